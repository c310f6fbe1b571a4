/*
 * Turns a previewed stage or a relic boss into an ordered list of reward boxes. ForStage() and
 * ForBoss() start with gold and experience, then add what the small builders return; a builder
 * answers with nothing when its reward cannot drop, and the box is left out. The builders fill
 * boxes through WithItems() and ShardBox(), which pair icons with rarity frames, and wrap one-time
 * dungeon prizes in UnlessClaimed(). Nothing is kept between calls.
 */
#include "prep/preview/reward_boxes.h"

#include "app/game_services.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/stage_victory.h"
#include "battle/rules/victory_rewards.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "core/definitions/gear_database.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/item_database.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/loot/chest_loot_roller.h"
#include "core/power/hard_campaign_balance.h"
#include "core/profile/player_profile.h"
#include "events/boss/rules/boss_definition.h"
#include "events/boss/rules/boss_reward_calculator.h"
#include "events/boss/rules/boss_stage_progress.h"
#include "prep/prep_display.h"
#include "ui/common/reward_icons.h"

namespace qv::RewardBoxes {
namespace {

using namespace PrepDisplay;
using Calculator = StageRewardCalculator;
using Kind = PreviewedStage::Kind;
using MaybeBox = std::optional<RewardBox>;

// The dungeon stage that offers an artifact, unless it has a hero reward, which goes first.
constexpr int kDungeonArtifactStage = 10;
constexpr std::string_view kGold = "#FFD060";
// A C string rather than a string_view, because FmtChance() converts it to std::string implicitly
// and MaterialsBox() chooses between it and a literal.
constexpr const char* kCertain = "<color=#5AE05A>100%</color>";

// A row that gives a category its ready-coloured text. LabelOf() searches by category, so the
// order of rows does not set the order of boxes.
struct ItemLabel {
    ItemCategory category;
    const char* label;
};

constexpr ItemLabel kDungeonTomeLabels[] = {
    {ItemCategory::SkillTomeRare, "<color=#80C0FF>R. TOME</color>"},
    {ItemCategory::SkillTomeUncommon, "<color=#7FE07F>U. TOME</color>"},
    {ItemCategory::SkillTomeEpic, "<color=#D880FF>E. TOME</color>"},
    {ItemCategory::SkillTomeLegendary, "<color=#FFD060>L. TOME</color>"},
};
constexpr ItemLabel kMaterialLabels[] = {
    {ItemCategory::UpgradeIronOre, "<color=#CFCFCF>IRON ORE</color>"},
    {ItemCategory::UpgradeSteelIngot, "<color=#80C0FF>STEEL INGOT</color>"},
    {ItemCategory::UpgradeMythrilShard, "<color=#D880FF>MYTHRIL</color>"},
    {ItemCategory::UpgradeStardust, "<color=#FFD060>STARDUST</color>"},
};
// Has no uncommon row: an uncommon relic from a stage gets the fallback, RELIC SHARD. The boss
// table below does have one.
constexpr ItemLabel kStageRelicLabels[] = {
    {ItemCategory::RelicShardEpic, "<color=#D880FF>EPIC RELIC</color>"},
    {ItemCategory::RelicShardLegendary, "<color=#FFD060>LEG. RELIC</color>"},
    {ItemCategory::RelicShardRare, "<color=#80C0FF>RARE RELIC</color>"},
};
constexpr ItemLabel kBossRelicLabels[] = {
    {ItemCategory::RelicShardEpic, "<color=#D880FF>EPIC RELIC</color>"},
    {ItemCategory::RelicShardLegendary, "<color=#FFD060>LEGENDARY</color>"},
    {ItemCategory::RelicShardUncommon, "<color=#80FF80>UNCOMMON RELIC</color>"},
    {ItemCategory::RelicShardRare, "<color=#80C0FF>RARE RELIC</color>"},
};

// A category missing from the table gets `fallback`, so a new category still shows a label, though
// an uncoloured one.
template <class Table>
std::string LabelOf(const Table& labels, ItemCategory category, std::string fallback) {
    const ItemLabel* row = FindBy(labels, &ItemLabel::category, category);
    return row ? row->label : fallback;
}

// Item icons come in their own colours, so it is the frame that tells the rarity.
RewardBox WithItems(RewardBox box, const std::vector<ItemCategory>& categories) {
    for (const ItemCategory category : categories) {
        const ItemData* item = ItemDatabase::GetItem(category);
        // Skips the icon and the frame together, which keeps the two lists in step: frame n
        // belongs to icon n.
        if (!item || item->icon.empty()) continue;
        box.icons.push_back(item->icon);
        box.frames.push_back(item->rarity);
    }
    return box;
}

// Common to all shard prizes. `heroes` may hold nulls, as callers pass lookups by name straight
// in.
RewardBox ShardBox(std::string count, std::string label, const std::vector<const HeroData*>& heroes) {
    RewardBox box{"ShardBox", std::move(count), std::move(label)};
    for (const HeroData* hero : heroes) {
        // The portrait is what TilePortrait() falls back to, so after this test its key cannot be
        // empty.
        if (!hero || hero->portrait.empty()) continue;
        box.icons.push_back(TilePortrait(*hero));
        box.frames.push_back(hero->rarity);
    }
    box.portraits = !box.icons.empty();
    // With no hero picture at all the box shows the general shard icon, without a frame.
    // BossShardBox() reads `portraits` to notice this case.
    if (!box.portraits) box.icons = {RewardIcons::ICON_SHARD};
    return box;
}

// These two boxes come first in each preview, even when an amount is 0.
std::vector<RewardBox> GoldAndXp(int gold, int xp) {
    return {{"GoldBox", "+" + Grouped(gold), "GOLD", {"icon/coins"}}, {"XpBox", "+" + Grouped(xp), "XP", {"icon/xp"}}};
}

// Replaces the amount of a one-time dungeon prize once it has been taken. Stages of other kinds
// get `count` back unchanged.
std::string UnlessClaimed(const PreviewedStage& stage, std::string count) {
    return stage.DungeonFirstClearConsumed() ? "<color=#A0A0B0>CLAIMED</color>" : count;
}

// For tomes that drop by chance, as opposed to the fixed amount in DungeonTomeBox(). A chance of 0
// gives no box; 1 or more reads 100%.
MaybeBox TomeChanceBox(const char* name, float chance, const char* label, ItemCategory tome) {
    if (chance <= 0) return std::nullopt;
    return WithItems({name, FmtChance(chance), label}, {tome});
}

// A first-clear prize, so after the clear the box stays and says CLAIMED instead of the amount.
// Without a dungeon kind there is no box, even if a tome was found.
MaybeBox DungeonTomeBox(const PreviewedStage& stage) {
    const auto tome = Calculator::GetDungeonFirstClearTome(stage.chapter, stage.stageNum);
    if (stage.kind != Kind::Dungeon || !tome) return std::nullopt;
    return WithItems({"CommonTomeBox", UnlessClaimed(stage, fmt::format("+{}", tome->amount)),
                      LabelOf(kDungeonTomeLabels, tome->category, "TOME")},
                     {tome->category});
}

MaybeBox MaterialsBox(const PreviewedStage& stage) {
    const bool dungeon = stage.kind == Kind::Dungeon;
    const auto categories =
        dungeon ? Calculator::GetDungeonMaterialCategories(stage.chapter, stage.stageNum, stage.data)
                : Calculator::GetExpectedMaterialCategories(stage.MaterialChapter(), stage.rewards.isBoss);
    if (categories.empty()) return std::nullopt;
    // Only a boss outside dungeons advertises the double drop; a dungeon boss stage reads 100%
    // like an ordinary stage.
    const char* count = stage.rewards.isBoss && !dungeon ? "<color=#5AE05A>2x DROP</color>" : kCertain;
    // The last is the most valuable.
    return WithItems({"MaterialsBox", count, LabelOf(kMaterialLabels, categories.back(), "MATERIALS")}, categories);
}

// Two sources share the box. Outside dungeons the category depends on the balance chapter and the
// boss flag, and the text stays BOSS DROP. In a dungeon it is a first-clear prize with an amount:
// 3 shards read +3 until the stage is cleared, then CLAIMED.
MaybeBox RelicShardBox(const PreviewedStage& stage) {
    std::optional<ItemCategory> category;
    std::string count = "BOSS DROP";
    if (stage.kind != Kind::Dungeon) {
        category = Calculator::GetExpectedRelicShardCategory(stage.balanceChapter, stage.rewards.isBoss);
    } else if (const auto drop = Calculator::GetDungeonFirstClearRelicShards(stage.chapter, stage.stageNum)) {
        category = drop->category;
        count = UnlessClaimed(stage, fmt::format("+{}", drop->amount));
    }
    // Covers both sources: a stage with no relic category and a dungeon stage with no such prize.
    if (!category) return std::nullopt;
    return WithItems({"RelicShardBox", count, LabelOf(kStageRelicLabels, *category, "RELIC SHARD")}, {*category});
}

MaybeBox GearBox(const Calculator::StageRewardPreview& rewards) {
    if (!rewards.HasGear()) return std::nullopt;
    const float chance = std::max(
        {rewards.commonGearChance, rewards.uncommonGearChance, rewards.rareGearChance, rewards.epicGearChance});
    // Tested from epic downwards, so the best grade with any chance at all names the box. With
    // uncommon and rare both above 0 and epic at 0, the label is RARE GEAR.
    const char* label = rewards.epicGearChance > 0       ? "<color=#D880FF>EPIC GEAR</color>"
                        : rewards.rareGearChance > 0     ? "<color=#80C0FF>RARE GEAR</color>"
                        : rewards.uncommonGearChance > 0 ? "<color=#7FE07F>UNCOMMON GEAR</color>"
                                                         : "GEAR";
    // The top rarity chooses both the frame and the chest picture; the icon's key ends in the
    // rarity's name in lower case, so a new rarity needs an asset named that way.
    const Rarity rarity = Calculator::GetTopGearRarity(rewards);
    return RewardBox{"GearBox", FmtChance(chance), label, {"icon/gear/chest_" + ToLower(ToString(rarity))}, {rarity}};
}

// Serves campaign and faction stages alike. Heroes below kShownShardWeight are left out of the
// list, which affects the pictures and the label but not the chance.
MaybeBox CampaignShardBox(const PreviewedStage& stage) {
    const float chance = stage.rewards.shardChance;
    if (chance <= 0) return std::nullopt;
    const auto heroes = HeroShardEconomy::GetExpectedHeroesForChapter(stage.HeroChapter(), kShownShardWeight);
    const bool guaranteed = stage.rewards.isBoss && chance >= 1;

    // The label depends on how many heroes are worth showing: one is named with SHARD, two are
    // joined by a slash, and none or more than two keep the general wording, in gold only when the
    // drop is guaranteed.
    std::string label = guaranteed ? Colored(kGold, "HERO SHARD") : "HERO SHARD";
    if (heroes.size() == 1) label = Colored(kGold, ToUpper(heroes[0]->heroName) + " SHARD");
    if (heroes.size() == 2) label = Colored(kGold, ToUpper(heroes[0]->heroName + " / " + heroes[1]->heroName));
    return ShardBox(guaranteed ? "100%" : FmtChance(chance), label, heroes);
}

// Before the first clear it shows the first-clear amount, afterwards the daily one: a DailyAmount
// of 2 reads +2 / DAY. A completed stage with no daily shards has no box.
MaybeBox HardCampaignShardBox(const PreviewedStage& stage) {
    const auto reward = HardCampaignBalance::TryGetHeroShardReward(stage.chapterNum, stage.stageNum);
    const bool completed = stage.IsHardCompleted();
    if (!reward || (completed && reward->DailyAmount < 1)) return std::nullopt;
    return ShardBox(
        completed ? fmt::format("+{} / DAY", reward->DailyAmount) : fmt::format("+{} FIRST", reward->FirstClearAmount),
        Colored(kGold, ToUpper(reward->HeroName) + " SHARDS"), {ChestLootRoller::FindHeroByName(reward->HeroName)});
}

// Walks all gear templates and keeps boss artifacts of one group: those with the SunkenSun prefix
// when `sunkenSun` is true, the rest when it is false.
std::vector<std::string> CollectDungeonArtifactIcons(bool sunkenSun) {
    std::vector<std::string> icons;
    for (const GearTemplate* gear : GearDatabase::GetAllTemplates()) {
        if (!gear->bossArtifact || gear->icon.empty()) continue;
        // Comparing the two booleans lets one test serve both groups. Templates may share a
        // picture, so each icon is added once.
        if (gear->name.starts_with("Artifact_SunkenSun_") == sunkenSun) AddUnique(icons, gear->icon);
    }
    return icons;
}

// A hero reward takes precedence, even on the artifact stage. Other stages without one have no
// prize box.
MaybeBox DungeonPrizeBox(const PreviewedStage& stage) {
    if (const auto reward = Calculator::TryGetDungeonStageHeroReward(stage.chapter, stage.stageNum)) {
        RewardBox box = ShardBox(UnlessClaimed(stage, fmt::format("+{}", reward->count)),
                                 Colored(kGold, ToUpper(reward->heroName) + " SHARD"),
                                 {HeroDatabase::GetByDisplayName(reward->heroName)});
        // Fades the box of a hero prize already taken, on top of the CLAIMED text.
        if (stage.DungeonFirstClearConsumed()) box.tint.a = 0.45f;
        return box;
    }
    if (stage.stageNum != kDungeonArtifactStage) return std::nullopt;
    const bool sunkenSun =
        DungeonWeeklyRotation::GetDungeonId(stage.chapter) == DungeonWeeklyRotation::SunkenSunDungeonId;
    // The icons show the artifacts of the group, while the single frame gives the rarity that the
    // label speaks of.
    return RewardBox{"ShardBox",
                     UnlessClaimed(stage, "x1"),
                     sunkenSun ? "<color=#58A8FF>RARE ARTIFACT</color>" : "<color=#D880FF>RANDOM ARTIFACT</color>",
                     CollectDungeonArtifactIcons(sunkenSun),
                     {sunkenSun ? Rarity::Rare : Rarity::Epic}};
}

// Faction stages go to CampaignShardBox() as well; there the zero chance set by PreviewedStage
// removes the box from stages without a shard.
MaybeBox PrizeBox(const PreviewedStage& stage) {
    if (stage.kind == Kind::Dungeon) return DungeonPrizeBox(stage);
    return stage.kind == Kind::Hard ? HardCampaignShardBox(stage) : CampaignShardBox(stage);
}

// The boss's relic category maps to a hero rarity, and that rarity sets both the drop chance and
// the label. The heroes come from the boss's own pool.
MaybeBox BossShardBox(const BossDefinition& boss) {
    const Rarity tier = HeroShardEconomy::RelicCategoryToHeroRarity(boss.GetRelicShardCategory());
    const float chance = HeroShardEconomy::GetBossTierHeroDropChance(static_cast<int>(tier));
    std::vector<const HeroData*> heroes;
    for (const std::string& name : HeroShardEconomy::GetRelicBossHeroPool(boss.bossId)) {
        heroes.push_back(ChestLootRoller::FindHeroByName(name));
    }
    RewardBox box = ShardBox(FmtChance(chance), Colored(kGold, ToUpper(ToString(tier)) + " HERO SHARD"), heroes);
    // Unlike other shard prizes, this one is not shown with the general icon: no picture of a hero
    // means no box.
    if (!box.portraits || chance <= 0) return std::nullopt;
    // One frame in the boss's tier replaces the heroes' own, so that it agrees with the label.
    box.frames = {tier};
    return box;
}

}  // namespace

// Takes a fraction: 1 and above give the green 100%, anything less goes through Percent().
std::string FmtChance(float chance) { return chance >= 1 ? kCertain : Percent(chance); }

std::vector<RewardBox> ForStage(const PreviewedStage& stage) {
    const Calculator::StageRewardPreview& rewards = stage.rewards;
    // The experience includes the first-clear bonus as long as the stage has no recorded progress.
    std::vector<RewardBox> boxes =
        GoldAndXp(rewards.gold, TotalDisplayedBattleXp(rewards.xp, stage.IsFirstClear(), false));
    // The order of this list is the order on screen. All builders run before the loop starts, and
    // the elements of such a list are const, so the boxes are copied out.
    for (const MaybeBox& box :
         {TomeChanceBox("CommonTomeBox", rewards.commonTomeChance, "U. TOME", ItemCategory::SkillTomeUncommon),
          TomeChanceBox("RareTomeBox", rewards.rareTomeChance, "R. TOME", ItemCategory::SkillTomeRare),
          DungeonTomeBox(stage), MaterialsBox(stage), RelicShardBox(stage), GearBox(rewards), PrizeBox(stage)}) {
        if (box) boxes.push_back(*box);
    }
    return boxes;
}

// Parallels ForStage(), but the relic box is always there. Without a player the clear does not
// count as a first one, so no bonus is shown.
std::vector<RewardBox> ForBoss(const BossDefinition& boss, int stage) {
    const auto player = GameServices::Player();
    const bool firstClear = player && !HasStageProgress(*player, BossStageProgress::BossStageKey(boss, stage));
    std::vector<RewardBox> boxes =
        GoldAndXp(BossRewardCalculator::GetGoldReward(stage),
                  TotalDisplayedBattleXp(BossRewardCalculator::GetXpReward(stage), firstClear, true));
    // One boss alone has this tome. Its 10% is fixed text, not computed, so it does not follow a
    // change of the drop chance.
    if (boss.bossId == "Demon02") {
        boxes.push_back(
            WithItems({"RareTomeBox", "10%", "<color=#D880FF>EPIC SKILL TOME</color>"}, {ItemCategory::SkillTomeEpic}));
    }
    const ItemCategory relic = boss.GetRelicShardCategory();
    // A relic category without a row in the boss table is labelled with its own name in capitals.
    boxes.push_back(WithItems({"RelicShardBox", BossRewardCalculator::GetRelicShardRewardText(stage),
                               LabelOf(kBossRelicLabels, relic, ToUpper(ToString(relic)))},
                              {relic}));
    if (const MaybeBox shards = BossShardBox(boss)) boxes.push_back(*shards);
    return boxes;
}

}  // namespace qv::RewardBoxes
