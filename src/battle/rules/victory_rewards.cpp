/*
 * Carries out the single grants of a victory: each changes the profile and adds a matching line to
 * the result's drop list. Materials and tomes run through GrantItem and most hero shards through
 * GrantShards, and both end in Show; the public methods above them do the rolling and the
 * first-clear checks. The profile and the result are held by reference and must outlive the
 * object. Whether a win is a first clear is mostly passed in, because the settlement has recorded
 * the clear by the time it grants the drops.
 */
#include "battle/rules/victory_rewards.h"

#include "base/collections.h"
#include "base/date_time.h"
#include "base/log.h"
#include "base/random.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "core/definitions/gear_database.h"
#include "core/power/hard_campaign_balance.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "events/boss/rules/boss_reward_calculator.h"

namespace qv {
namespace {

// Serves both as the size of the gift and as the shard count from which it is no longer offered.
constexpr int kBonusShards = 15;
constexpr const char* kBonusSuffix = " (chapter clear bonus)";
constexpr int kLastStage = 10;

// These names are looked up in GearDatabase when an artifact drops; one that it does not know
// yields a warning and no artifact.
constexpr const char* DungeonArtifactTemplates[] = {"Artifact_CritChance", "Artifact_LifeSteal", "Artifact_Defense",
                                                    "Artifact_HP"};
constexpr const char* SunkenSunDungeonArtifactTemplates[] = {"Artifact_SunkenSun_CritChance",
                                                             "Artifact_SunkenSun_LifeSteal",
                                                             "Artifact_SunkenSun_Defense", "Artifact_SunkenSun_HP"};

struct ItemName {
    ItemCategory category;
    const char* name;
};

// Names for the panel only. The profile stores items under ToString(category), so a text can
// change here without touching saved items, and a category without a row is shown by that same
// key.
constexpr ItemName kItemNames[] = {
    {ItemCategory::UpgradeMaterial, "Ethereal Gemstone"},
    {ItemCategory::UpgradeIronOre, "Iron Ore"},
    {ItemCategory::UpgradeSteelIngot, "Steel Ingot"},
    {ItemCategory::UpgradeMythrilShard, "Mythril Shard"},
    {ItemCategory::UpgradeStardust, "Stardust"},
    {ItemCategory::RelicShardUncommon, "Uncommon Relic Shard"},
    {ItemCategory::RelicShardRare, "Rare Relic Shard"},
    {ItemCategory::RelicShardEpic, "Epic Relic Shard"},
    {ItemCategory::RelicShardLegendary, "Legendary Relic Shard"},
    {ItemCategory::SkillTomeUncommon, "Uncommon Skill Tome"},
    {ItemCategory::SkillTomeRare, "Rare Skill Tome"},
    {ItemCategory::SkillTomeEpic, "Epic Skill Tome"},
    {ItemCategory::SkillTomeLegendary, "Legendary Skill Tome"},
};

std::string DisplayName(ItemCategory category) {
    const ItemName* row = FindBy(kItemNames, &ItemName::category, category);
    return row ? row->name : ToString(category);
}

// The comparison is strict, so a chance of 0 cannot win as long as the random value is not
// negative. Stages that should drop nothing pass 0 and rely on this.
bool Roll(float chance) { return Random::Value() < chance; }

}  // namespace

void VictoryRewards::Show(const std::string& name, int count) {
    // Name and count are matched by index, so the two lists have to grow together.
    _display.dropItemNames.push_back(name);
    _display.dropItemCounts.push_back(count);
}

void VictoryRewards::GrantItem(ItemCategory category, int amount, const std::string& displayName) {
    // An amount of zero or less leaves neither an item nor an empty line on the panel.
    if (amount < 1) return;
    _profile.AddItem(ToString(category), amount);
    Show(displayName, amount);
}

void VictoryRewards::GrantMaterial(const StageRewardCalculator::MaterialDrop& drop) {
    GrantItem(drop.category, drop.amount, DisplayName(drop.category));
}

void VictoryRewards::GrantShards(const std::string& heroName, int amount, const char* suffix) {
    _profile.AddShards(heroName, amount);
    // Comes after the shards are added, so the unlock is judged on the new balance.
    _profile.TryUnlockHeroFromShards(heroName);
    Show(heroName + " Shard" + suffix, amount);
}

void VictoryRewards::GrantTrackedShards(const std::string& heroName, int amount, const char* source) {
    GrantShards(heroName, amount);
    // Only grants made through this method are reported. Boss shards, random shards and the
    // chapter gifts call GrantShards directly or add shards themselves.
    if (_itemEarned) _itemEarned("HeroShard:" + heroName, amount, source);
}

void VictoryRewards::TryDropGear(Rarity rarity) {
    const GearTemplate* gear = GearDatabase::GetRandomTemplateForRarity(rarity);
    // With no template for the rarity the won roll passes silently: nothing is added or shown.
    if (!gear) return;
    _profile.ownedGear.push_back(gear->CreateRandomInstance());
    Show(ToString(rarity) + " " + gear->gearName, 1);
}

void VictoryRewards::GrantStageDrops(const StageRewardCalculator::StageRewardPreview& preview) {
    // Every chance has a roll of its own, so one win can bring several tomes and pieces of gear,
    // or none. The materials at the end are not rolled here; their amounts are already fixed in
    // the preview.
    if (Roll(preview.commonTomeChance)) GrantMaterial({ItemCategory::SkillTomeUncommon, 1});
    if (Roll(preview.rareTomeChance)) GrantMaterial({ItemCategory::SkillTomeRare, 1});
    if (Roll(preview.commonGearChance)) TryDropGear(Rarity::Common);
    if (Roll(preview.uncommonGearChance)) TryDropGear(Rarity::Uncommon);
    if (Roll(preview.rareGearChance)) TryDropGear(Rarity::Rare);
    if (Roll(preview.epicGearChance)) TryDropGear(Rarity::Epic);
    for (const auto& drop : preview.materialDrops) GrantMaterial(drop);
}

void VictoryRewards::GrantBossDrops(const BossDropPreview& preview) {
    for (const BossRelicDrop& drop : preview.drops) {
        GrantItem(drop.category, drop.amount, BossRewardCalculator::GetRelicShardDisplayName(drop.category));
    }
    // The amount is checked here because GrantShards, unlike GrantItem, does not turn away zero.
    if (!preview.heroShardName.empty() && preview.heroShardAmount > 0) {
        GrantShards(preview.heroShardName, preview.heroShardAmount);
    }
}

void VictoryRewards::RollHeroShard(float chance, int chapter) {
    if (!Roll(chance)) return;
    // The hero is picked only after the roll has won, and an empty name means that the chapter has
    // nobody to give the shard to.
    const std::string recipient = StageRewardCalculator::PickShardRecipient(chapter);
    if (!recipient.empty()) GrantShards(recipient, 1);
}

void VictoryRewards::GrantChapterClearBonus(int chapter, int stage, bool firstClear) {
    if (chapter < CampaignDifficultyProgression::FirstChapter || chapter > CampaignDifficultyProgression::LastChapter) {
        return;
    }
    // This does not ask for a first clear, so a replay can still bring a gift that was missed. The
    // stage limit holds in chapter 1 only: 1-4 offers the first hero but not the second, 2-1
    // offers both. A player with 14 shards gets the full 15 and ends at 29; one with 15 gets none.
    const auto offer = [&](const char* hero, int fromStage) {
        if (chapter == 1 && stage < fromStage) return;
        if (_profile.OwnsHero(hero) || _profile.GetShardCount(hero) >= kBonusShards) return;
        GrantShards(hero, kBonusShards, kBonusSuffix);
    };
    offer("Dedadev", 3);
    offer("Cassian", 5);
    if (firstClear && chapter == 3 && stage == kLastStage) {
        // Bypasses GrantShards: the shards are added without an attempt to unlock the hero, and
        // without asking whether the player owns the hero. The first clear alone keeps it from
        // being paid again.
        _profile.AddShards("Diza", kBonusShards);
        Show(std::string("Diza Shard") + kBonusSuffix, kBonusShards);
    }
}

// False when the day's shards were taken already.
bool VictoryRewards::ClaimHardDay(int chapter, int stage, const std::string& today, bool firstClear) {
    const std::string stageId =
        CampaignDifficultyProgression::BuildBattleStageId(ContentDifficultyTier::Tier2, chapter, stage);
    auto& claims = _profile.hardCampaignDailyShardClaims;
    HardCampaignDailyShardClaim* claim = FindBy(claims, &HardCampaignDailyShardClaim::stageId, stageId);
    // Appending can move the vector's elements, so the pointer is taken from the new entry, and
    // nothing is appended while it is in use.
    if (!claim) claim = &claims.emplace_back(HardCampaignDailyShardClaim{stageId, ""});
    const bool later = IsLaterDay(today, claim->utcDay);
    if (later) claim->utcDay = today;
    // A first clear counts as claimed even if the day was used already. Otherwise the same day, or
    // an earlier one after the clock went back, leaves the entry as it is and returns false.
    return later || firstClear;
}

void VictoryRewards::ApplyHardCampaignShardReward(int chapter, int stage, bool firstClear, DateTime now) {
    const auto reward = HardCampaignBalance::TryGetHeroShardReward(chapter, stage);
    if (!reward) return;
    const std::string today = now.DayKey();
    // The amount is tested first, so a stage without daily shards never gets a claim entry.
    const bool dayClaimed = reward->DailyAmount > 0 && ClaimHardDay(chapter, stage, today, firstClear);
    _display.hardShardHeroName = reward->HeroName;
    _display.hardFirstClearShardsEarned = firstClear ? reward->FirstClearAmount : 0;
    // A first clear uses up the day but pays only its own amount. With amounts of 10 and 2, the
    // first win gives 10, a second one that day 0, and one on the next day 2.
    _display.hardDailyShardsEarned = dayClaimed && !firstClear ? reward->DailyAmount : 0;
    _display.hardDailyShardDay = dayClaimed ? today : "";

    const int total = _display.hardFirstClearShardsEarned + _display.hardDailyShardsEarned;
    // The display fields above are filled in even when nothing is paid; only the grant is skipped.
    if (total < 1) return;
    GrantTrackedShards(reward->HeroName, total,
                       firstClear ? "hard_campaign_first_clear_local" : "hard_campaign_daily_local");
}

void VictoryRewards::ApplyDungeonRewards(const ChapterData* chapter, int dungeonStage, const StageData* stage,
                                         bool firstClear) {
    using Table = StageRewardCalculator;
    for (const auto& drop : Table::ComputeDungeonMaterialDrops(chapter, dungeonStage, stage)) GrantMaterial(drop);
    // Materials drop on every win, all that follows on the first clear only. For a plain dungeon's
    // stage 10 that is 2 epic relic shards, a legendary tome and an artifact, but no hero shards,
    // which belong to stages 3, 6 and 9.
    if (!firstClear) return;
    if (const auto shards = Table::GetDungeonFirstClearRelicShards(chapter, dungeonStage)) GrantMaterial(*shards);
    if (const auto tome = Table::GetDungeonFirstClearTome(chapter, dungeonStage)) GrantMaterial(*tome);
    if (const auto hero = Table::TryGetDungeonStageHeroReward(chapter, dungeonStage)) {
        GrantTrackedShards(hero->heroName, hero->count, "dungeon_first_clear_local");
    }
    if (dungeonStage == kLastStage) TryDropWeeklyDungeonArtifact(chapter);
}

void VictoryRewards::TryDropWeeklyDungeonArtifact(const ChapterData* chapter) {
    const bool sunkenSun = DungeonWeeklyRotation::GetDungeonId(chapter) == DungeonWeeklyRotation::SunkenSunDungeonId;
    // Both lists must keep the same length. With equal array types the conditional yields the
    // array itself; with different ones it would decay to a pointer that no longer knows its size.
    const char* name = Random::Pick(sunkenSun ? SunkenSunDungeonArtifactTemplates : DungeonArtifactTemplates);
    const GearTemplate* artifact = GearDatabase::GetTemplateByName(name);
    if (!artifact) return Log::Warning("[Battle] Dungeon artifact template missing: {}", name);
    _profile.ownedGear.push_back(artifact->CreateRandomInstance());
    Show(artifact->gearName, 1);
}

void VictoryRewards::MirrorUiChapterProgress(const ChapterData* chapter, int stage, int starsEarned) {
    // Nothing to mirror without a chapter, when the map and the game use the same number, or when
    // no stage number could be read from the id, which arrives as 0.
    if (!chapter || chapter->chapterNumber == chapter->GameplayChapterNumber() || stage < 1) return;
    const std::string shownId = fmt::format("{}-{}", chapter->chapterNumber, stage);
    // Asked before the next line writes the progress, and about the shown id, so it can differ
    // from the victory's own first clear.
    const bool firstTime = !HasStageProgress(_profile, shownId);
    _profile.ApplyVerifiedStageProgress(shownId, starsEarned);
    const auto hero = firstTime ? StageRewardCalculator::TryGetDungeonStageHeroReward(chapter, stage) : std::nullopt;
    // RecordClear calls this before the settlement grants any drops, so the list holds only what
    // the answer arrived with. A hero named there already is not paid twice; the match needs the
    // exact text that GrantShards shows without a suffix.
    if (hero && !Contains(_display.dropItemNames, hero->heroName + " Shard")) {
        GrantTrackedShards(hero->heroName, hero->count, "dungeon_first_clear");
    }
}

bool HasStageProgress(const PlayerProfile& profile, const std::string& stageId) {
    // Either trace is enough, because the two are written separately: a dungeon win is recorded
    // through its stars, a campaign win in the cleared list as well.
    return profile.GetStarsForStage(stageId) > 0 || Contains(profile.clearedStages, stageId);
}

}  // namespace qv
