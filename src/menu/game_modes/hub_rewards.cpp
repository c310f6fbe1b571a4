/*
 * Chooses the icons for the four reward slots of a hub mode. HubRewardsFor asks RewardsByRule,
 * which picks a builder by the mode's id. Campaign, faction, raid and dungeon artifact icons are
 * drawn from the game's reward and gear data, while other slots name fixed heroes or pictures. The
 * builders use small resolvers that turn an item, hero or file into a sprite. A slot without icons
 * counts as unfilled, and HubRewardsFor may then fill it from the mode's own list.
 */
#include "menu/game_modes/hub_rewards.h"

#include "base/collections.h"
#include "battle/rules/stage_reward_calculator.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/definitions/gear_database.h"
#include "core/definitions/gear_template.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/item_data.h"
#include "core/definitions/item_database.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "menu/game_modes/hub_mode.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_boss_definition.h"
#include "ui/common/reward_icons.h"

namespace qv {
namespace {

using Slots = std::array<HubRewardSlot, 4>;
using Names = std::vector<std::string>;

constexpr float RewardIconNormalSize = 70;
constexpr float RewardIconMaterialSize = 72;
constexpr float RewardIconHeroPortraitSize = 78;
constexpr const char* RpgItemIcon512Base = QV_PACK_SPRITE("Component/Icon_ItemIcons/NoShadow/512/");

// Weakest first.
constexpr ItemCategory kRelicShards[] = {ItemCategory::RelicShardUncommon, ItemCategory::RelicShardRare,
                                         ItemCategory::RelicShardEpic, ItemCategory::RelicShardLegendary};

Sprite LoadRpgItemIcon512(const std::string& file) {
    // The large picture is tried first, and the same file name under the common reward icons
    // serves when it is absent.
    const Sprite large = Assets::TryLoadSprite(RpgItemIcon512Base + file);
    return large ? large : RewardIcons::Load(RewardIcons::ICON_BASE + file);
}

Sprite ResolveGoldRewardSprite() { return LoadRpgItemIcon512("icon_coins.png"); }

// The item's own picture, so that the hub promises what the inventory will show.
Sprite ResolveItemSprite(ItemCategory category) {
    const ItemData* item = ItemDatabase::GetItem(category);
    // An item that the database does not know gives an empty sprite, which the callers leave out
    // of their slots.
    return item ? Assets::LoadSprite(item->icon) : Sprite();
}

// The upper part of the figure.
Sprite CreateHeroRewardPortrait(const Sprite& portrait) {
    const Rect whole = portrait.Pixels();
    // Cuts 8% from the left and right and keeps 68% of the height, starting at 28%. A 100 by 200
    // picture at the origin gives x 8, y 56, width 84 and height 136.
    const Rect crop{whole.x + 0.08f * whole.width, whole.y + 0.28f * whole.height, 0.84f * whole.width,
                    0.68f * whole.height};
    return Sprite::Create(portrait.GetTexture(), {.name = portrait.Name() + "_RewardPortrait", .pixels = crop});
}

Sprite ResolveHeroShardSprite(const std::string& heroName) {
    // NOLINTNEXTLINE(readability-identifier-naming): the name it is known by
    static std::map<const HeroData*, Sprite> HeroRewardPortraitCache;
    const HeroData* hero = HeroDatabase::GetByDisplayName(heroName);
    // An unknown name or a hero without a portrait gets a generic gemstone, so the slot still
    // shows something.
    if (!hero || hero->portrait.empty()) return LoadRpgItemIcon512("icon_gemstone_rune.png");
    // The crop is made once for a hero and then reused, so repeated requests return the same
    // sprite and the duplicate checks in HeroShards and FactionRewards can recognise it.
    Sprite& cached = HeroRewardPortraitCache[hero];
    if (!cached) cached = CreateHeroRewardPortrait(Assets::LoadSprite(hero->portrait));
    return cached;
}

HubRewardSlot Icon(const Sprite& sprite) {
    // A missing sprite gives an empty list, not a list holding an empty sprite, because an
    // unfilled slot is recognised by icons.empty().
    return {sprite ? std::vector{sprite} : std::vector<Sprite>{}, RewardIconNormalSize};
}

HubRewardSlot HeroShards(const Names& heroNames) {
    HubRewardSlot slot{.size = RewardIconHeroPortraitSize};
    for (const std::string& name : heroNames) AddUnique(slot.icons, ResolveHeroShardSprite(name));
    return slot;
}

Slots CampaignRewards(int chapter) {
    HubRewardSlot materials{.size = RewardIconMaterialSize};
    for (const ItemCategory category : StageRewardCalculator::GetExpectedMaterialCategories(chapter, false)) {
        if (const Sprite icon = ResolveItemSprite(category)) materials.icons.push_back(icon);
    }
    const auto shardDrops = HeroShardEconomy::GetStageDistribution(chapter);
    // Just the first hero of the stage distribution is shown. A chapter without shard drops leaves
    // the fourth slot empty, and HubRewardsFor keeps it so.
    return {Icon(ResolveGoldRewardSprite()), Icon(LoadRpgItemIcon512("icon_potion_green.png")), materials,
            shardDrops.empty() ? HubRewardSlot{} : HeroShards({shardDrops.front().heroName})};
}

Sprite ResolveBestRaidRelicShardSprite() {
    // An index into kRelicShards, whose weakest-first order makes the larger index the better
    // shard. Uncommon and Epic among the rewards give 0 and 2, so Epic is shown.
    int best = -1;
    const auto consider = [&best](const std::vector<RaidItemReward>& items) {
        for (const RaidItemReward& item : items) best = std::max(best, IndexOf(kRelicShards, item.category));
    };
    if (const RaidBossDefinition* boss = RaidBossDatabase::Default()) {
        for (const auto& tier : boss->rewardTiers) consider(tier.items);
        consider(boss->killBonusItems);
    }
    // With no boss, or no relic shard among its rewards, the Legendary shard is shown.
    return ResolveItemSprite(best < 0 ? ItemCategory::RelicShardLegendary : kRelicShards[best]);
}

HubRewardSlot DungeonArtifacts(bool sunkenSun) {
    // Keyed by name, so the icons come out in name order whatever the database's order, and
    // templates that share a name give one icon.
    std::map<std::string, Sprite> byName;
    for (const GearTemplate* gear : GearDatabase::GetAllTemplates()) {
        // The prefix test is compared with the flag, so one condition serves both dungeons: true
        // keeps the artifacts with the prefix, false keeps the boss artifacts without it.
        if (gear->bossArtifact && !gear->icon.empty() && gear->name.starts_with("Artifact_SunkenSun_") == sunkenSun) {
            byName[gear->name] = Assets::LoadSprite(gear->icon);
        }
    }
    HubRewardSlot slot{.size = RewardIconNormalSize};
    for (const auto& [name, icon] : byName) slot.icons.push_back(icon);
    return slot;
}

Sprite ResolveFactionRewardSprite(const ChapterStarReward& reward) {
    switch (reward.type) {
        case ChapterStarRewardType::Gold: return ResolveGoldRewardSprite();
        case ChapterStarRewardType::Gems: return LoadRpgItemIcon512("icon_gem_1_blue.png");
        // For hero shards the reward's id is used as the hero's display name.
        case ChapterStarRewardType::HeroShards: return ResolveHeroShardSprite(reward.id);
        case ChapterStarRewardType::Energy: return RewardIcons::Load(RewardIcons::ICON_ENERGY);
        case ChapterStarRewardType::Item: break;
    }
    // Items go on to here. Their id is normalised and read as a category, and one that matches
    // none gives an empty sprite, which FactionRewards skips.
    const auto category = ParseEnum<ItemCategory>(PlayerProfile::NormalizeInventoryItemKey(reward.id));
    return category ? ResolveItemSprite(*category) : Sprite();
}

// Tokens, the first hero, the other heroes, and everything else.
Slots FactionRewards() {
    constexpr int kMaxStars = 30;
    // The empty calls set just the icon size: 70 for the outer slots and 78 for the two hero
    // slots.
    Slots slots{Icon({}), HeroShards({}), HeroShards({}), Icon({})};
    // Stops at the first number that is not a faction chapter, so the faction chapters have to be
    // numbered without a gap.
    for (int chapter = FactionCampaignProgression::CoreHumanChapter;
         FactionCampaignProgression::IsFactionChapter(chapter); ++chapter) {
        // Asks at 5, 10, 15, 20, 25 and 30 stars.
        for (int stars = 5; stars <= kMaxStars; stars += 5) {
            for (const ChapterStarReward& reward : ChapterStarRewardManager::GetRewards(chapter, stars, kMaxStars)) {
                const Sprite icon = ResolveFactionRewardSprite(reward);
                const bool token = reward.type == ChapterStarRewardType::Item && reward.id.starts_with("FactionToken");
                // The first hero met claims slot 1. That hero's later rewards lead back there and
                // are dropped as duplicates, while a different portrait goes to slot 2.
                const bool firstHero = slots[1].icons.empty() || slots[1].icons[0] == icon;
                const int slot =
                    reward.type == ChapterStarRewardType::HeroShards ? (firstHero ? 1 : 2) : (token ? 0 : 3);
                if (icon) AddUnique(slots[slot].icons, icon);
            }
        }
    }
    return slots;
}

Slots RewardsByRule(const HubMode& mode, const HubChapter* chapter) {
    // Without a chapter the campaign matches no rule and ends with four empty slots, which
    // HubRewardsFor can fill from the mode's list.
    if (mode.Is("campaign") && chapter) return CampaignRewards(chapter->number);
    if (mode.Is("factions")) return FactionRewards();
    if (mode.Is("arena")) {
        return {Icon(LoadRpgItemIcon512("icon_trophy.png")), Icon(ResolveGoldRewardSprite()), HeroShards({"Zirezo"}),
                Icon(LoadRpgItemIcon512("icon_chest.png"))};
    }
    if (mode.Is("raid")) {
        return {Icon(ResolveGoldRewardSprite()), Icon(ResolveBestRaidRelicShardSprite()), HeroShards({"Duzoror"}),
                Icon(LoadRpgItemIcon512("icon_trophy.png"))};
    }
    if (mode.Is("dungeons")) {
        // No chosen chapter counts as the primary dungeon. Three slots are given below, and the
        // fourth stays empty.
        const bool sunkenSun = chapter && chapter->number == 2;
        return {HeroShards({sunkenSun ? "Vespera" : "Vazada"}), HeroShards({sunkenSun ? "Corvin" : "Kragg"}),
                DungeonArtifacts(sunkenSun)};
    }
    if (mode.Is("roulette") || mode.Is("summon")) {
        return {HeroShards({"Dedadev", "Cassian", "Garrik", "Aeryn"}), HeroShards({"Diza", "Ruvo", "Divov", "Ruvavir"}),
                HeroShards({"Seraphine"}), HeroShards({"Duzoror"})};
    }
    return {};
}

}  // namespace

Slots HubRewardsFor(const HubMode& mode, const HubChapter* chapter) {
    Slots slots = RewardsByRule(mode, chapter);
    // What a chapter does not drop is not promised.
    if (chapter && (mode.Is("campaign") || mode.Is("dungeons"))) return slots;
    // Icons pair with slots by position, and the shorter list ends the loop. A slot that a rule
    // has filled keeps its icons, so for dungeons without a chapter the fourth listed icon can
    // fill the slot left open.
    for (size_t i = 0; i < std::min(slots.size(), mode.rewardIcons.size()); ++i) {
        if (slots[i].icons.empty()) slots[i] = Icon(Assets::LoadSprite(mode.rewardIcons[i]));
    }
    return slots;
}

}  // namespace qv
