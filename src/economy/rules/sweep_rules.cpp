/*
 * Replays stages for their rewards without a battle, paid with energy or, for faction stages, with
 * war orders. Each sweep first brings the energy or the orders up to date, and that change stays
 * in the profile even if the sweep is then refused. The runs collect their drops in a SweepResult,
 * the bonuses are applied to its totals, and only then does Grant write the rewards to the
 * profile. Whatever should be paid out must therefore be in the result before Grant. Hard stages
 * add a daily shard reward, which is tracked by claims kept in the profile.
 */
#include "economy/rules/sweep_rules.h"

#include <array>

#include "base/collections.h"
#include "base/date_time.h"
#include "base/format.h"
#include "base/math.h"
#include "base/random.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_reward_calculator.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/stage_position.h"
#include "campaign/rules/war_orders.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/power/hard_campaign_balance.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "economy/rules/energy_rules.h"
#include "events/boss/rules/boss_definition.h"
#include "events/boss/rules/boss_reward_calculator.h"

namespace qv::SweepRules {
namespace {

using Preview = StageRewardCalculator::StageRewardPreview;

// What one sweep may drop, in the order of the draws.
struct ChanceDrop {
    // Pointers to members let one table serve both steps: the roll reads the chance and raises the
    // count, and the grant reads the count and the item key.
    float Preview::* chance;
    int SweepResult::* count;
    const char* itemKey;
};

// Each row takes one random draw in RollOnce, so moving or adding a row changes which draw decides
// which drop under a given random sequence.
constexpr std::array<ChanceDrop, 6> kChanceDrops{{
    {&Preview::commonTomeChance, &SweepResult::commonTomesEarned, "SkillTomeUncommon"},
    {&Preview::rareTomeChance, &SweepResult::rareTomesEarned, "SkillTomeRare"},
    {&Preview::commonGearChance, &SweepResult::commonGearEarned, "GearCommon"},
    {&Preview::uncommonGearChance, &SweepResult::uncommonGearEarned, "GearUncommon"},
    {&Preview::rareGearChance, &SweepResult::rareGearEarned, "GearRare"},
    {&Preview::epicGearChance, &SweepResult::epicGearEarned, "GearEpic"},
}};

struct Rolled {
    bool hard = false;
    StagePosition balance;  // the stage whose drops these are
    Preview preview;
};

// Finds the drop table once for a whole sweep. The chances stay fixed for all its runs, and only
// the draws in RollOnce differ.
Rolled Describe(const SweptStage& swept) {
    if (swept.hard) {
        return {true,
                {swept.chapterNum, swept.stageNum},
                StageRewardCalculator::ComputeForChapter(ContentDifficultyTier::Tier2, swept.chapter, swept.stageNum,
                                                         swept.stage)};
    }
    // A normal stage states its own balance position, which need not equal its chapter and stage
    // numbers. The preview, the shard recipient and the materials all follow that position, while
    // a hard stage uses its plain numbers.
    const StagePosition balance{swept.stage->ResolveBalanceChapterNumber(swept.chapterNum),
                                swept.stage->BalanceStageNumber()};
    return {false, balance,
            StageRewardCalculator::Compute(ContentDifficultyTier::Tier1, balance.chapter, balance.stage, swept.stage)};
}

void RollOnce(const Rolled& rolled, SweepResult& result) {
    const auto [chapter, stage] = rolled.balance;
    // Saturating, so that many runs cannot overflow the int total into a negative amount.
    result.totalGold = SaturatingAdd(result.totalGold, rolled.preview.gold);
    result.totalXp += rolled.preview.xp;
    for (const ChanceDrop& drop : kChanceDrops) {
        if (Random::Value() < rolled.preview.*drop.chance) ++(result.*drop.count);
    }
    // Hard stages make no shard draw at all; their shards come from the daily reward that Sweep
    // adds after the runs.
    if (!rolled.hard && Random::Value() < rolled.preview.shardChance) {
        const std::string hero = StageRewardCalculator::PickShardRecipient(chapter);
        // A successful draw can still pay nothing: the shard is dropped, not rerolled, when no
        // hero was picked or the hero is excluded.
        if (!hero.empty() && !HeroShardEconomy::IsGenericAcquisitionExcluded(hero)) ++result.shardsEarned[hero];
    }
    const auto materials = rolled.hard
                               ? StageRewardCalculator::ComputeHardMaterialDrops(chapter, stage)
                               : StageRewardCalculator::ComputeMaterialDrops(chapter, stage, rolled.preview.isBoss);
    for (const auto& [category, amount] : materials) {
        if (amount > 0) result.materialsEarned[ToString(category)] += amount;
    }
}

void AddBossDrop(SweepResult& result, const BossDropPreview& drop) {
    result.totalGold += drop.gold;
    result.totalXp += drop.xp;
    for (const BossRelicDrop& relic : drop.drops) {
        if (relic.amount > 0) result.materialsEarned[ToString(relic.category)] += relic.amount;
    }
    // A boss names its hero and amount in the preview, so there is no draw here, but the same
    // exclusion applies as for story shards.
    if (!drop.heroShardName.empty() && drop.heroShardAmount > 0 &&
        !HeroShardEconomy::IsGenericAcquisitionExcluded(drop.heroShardName)) {
        result.shardsEarned[drop.heroShardName] += drop.heroShardAmount;
    }
}

// The bonuses see the total of all runs once, not each run: three runs of 100 gold call goldBonus
// with 300. An unset function leaves its total as it is. This has to precede Grant, which pays out
// the totals.
void ApplyBonuses(SweepResult& result, const SweepEffects& effects) {
    if (effects.goldBonus) result.totalGold = effects.goldBonus(result.totalGold);
    if (effects.xpBonus) result.totalXp = effects.xpBonus(result.totalXp);
}

// Shards of a hard stage or a boss may unlock their hero; the story's wait for the summon.
void Grant(PlayerProfile& profile, const SweepResult& result, bool shardsUnlock, const SweepEffects& effects) {
    profile.gold += result.totalGold;
    if (effects.addXp) effects.addXp(result.totalXp);
    for (const ChanceDrop& drop : kChanceDrops) {
        if (result.*drop.count > 0) profile.AddItem(drop.itemKey, result.*drop.count);
    }
    for (const auto& [hero, count] : result.shardsEarned) {
        // The shards go in before the unlock is tried, so that the new ones count towards it.
        profile.AddShards(hero, count);
        if (shardsUnlock) profile.TryUnlockHeroFromShards(hero);
    }
    for (const auto& [itemKey, count] : result.materialsEarned) profile.AddItem(itemKey, count);
}

// A spendEnergy given by the caller replaces the energy rule entirely, so it has to do both the
// check and the deduction.
bool Spend(PlayerProfile& profile, int amount, DateTime now, const SweepEffects& effects) {
    return effects.spendEnergy ? effects.spendEnergy(amount) : EnergyRules::TrySpend(profile, amount, now);
}

// Orders and tokens add up over the runs, while the token's item name and the progress towards the
// next one describe the state after the latest victory and are overwritten. The two award flags
// stay set once any run has set them.
void AddFactionVictory(SweepResult& result, const BattleResult& won) {
    result.factionOrdersSpent += won.factionOrdersSpent;
    result.factionTokensEarned += won.factionTokensEarned;
    result.factionTokenItemTypeName = won.factionTokenItemTypeName;
    result.factionWinsTowardNext = won.factionWinsTowardNext;
    result.factionWinsRequired = won.factionWinsRequired;
    result.factionFirstVictoryTokenAwarded |= won.factionFirstVictoryTokenAwarded;
    result.factionWeeklyStage10TokenAwarded |= won.factionWeeklyStage10TokenAwarded;
}

// Looking up a daily claim and storing it both go through this id; if they differed, a stored
// claim would not be found again.
std::string HardStageId(int chapterNum, int stageNum) {
    return CampaignDifficultyProgression::BuildBattleStageId(ContentDifficultyTier::Tier2, chapterNum, stageNum);
}

}  // namespace

bool CanSweep(const SweptStage& swept, const PlayerProfile& profile) {
    if (swept.chapterNum == DungeonWeeklyRotation::PrimaryDungeonChapterNumber) return false;
    // The stars are stored under a separate key for each tier, so three stars on the normal stage
    // do not open the hard one.
    const std::string key = swept.hard ? CampaignDifficultyProgression::GetStageKey(ContentDifficultyTier::Tier2,
                                                                                    swept.chapterNum, swept.stageNum)
                                       : StagePosition{swept.chapterNum, swept.stageNum}.Id();
    return profile.GetStarsForStage(key) >= kRequiredStars;
}

int EnergyCostEach(const SweptStage& swept) {
    return swept.hard ? HardCampaignBalance::EnergyCost : EnergyRules::StageCost(swept.chapterNum);
}

std::optional<SweepResult> Sweep(const SweptStage& swept, int count, PlayerProfile& profile, DateTime now,
                                 const SweepEffects& effects) {
    const int each = EnergyCostEach(swept);
    if (count <= 0 || !swept.stage || !CanSweep(swept, profile)) return std::nullopt;
    // Energy that has built up until now must be credited before the check, or a player who has
    // waited long enough would be refused.
    EnergyRules::Regenerate(profile, now);
    // The whole sweep must be affordable at the start. The product saturates because a wrapped one
    // could turn negative and pass the check.
    if (profile.energy < SaturatingMultiply(count, each)) return std::nullopt;

    SweepResult result{.battlesRun = count, .energySpent = SaturatingMultiply(count, each)};
    const Rolled rolled = Describe(swept);
    for (int run = 0; run < count && Spend(profile, each, now, effects); ++run) RollOnce(rolled, result);
    // Once for the sweep, not for each run: with a daily amount of 2, ten runs still add 2 shards.
    // It must come before Grant, which pays out result.shardsEarned.
    if (swept.hard) ConsumeHardDailyShardReward(profile, swept.chapterNum, swept.stageNum, now, result);
    ApplyBonuses(result, effects);
    Grant(profile, result, swept.hard, effects);
    return result;
}

std::optional<SweepResult> SweepFaction(const SweptStage& swept, int count, PlayerProfile& profile, DateTime now,
                                        const SweepEffects& effects) {
    if (count <= 0 || !swept.stage || !CanSweep(swept, profile)) return std::nullopt;
    // Brings the war orders up to the present before they are counted.
    WarOrders::CatchUp(profile, now);
    if (profile.factionOrders < count) return std::nullopt;

    SweepResult result;
    const Rolled rolled = Describe(swept);
    for (int run = 0; run < count; ++run) {
        // A fresh result for each run, since AddFactionVictory adds its numbers to the totals and
        // old ones would count twice.
        BattleResult won;
        WarOrders::SettleVictory(profile, {swept.chapterNum, swept.stageNum}, now, won);
        // A victory that spent no order ends the sweep before the run is counted or its drops are
        // rolled.
        if (won.factionOrdersSpent < 1) break;
        ++result.battlesRun;
        AddFactionVictory(result, won);
        RollOnce(rolled, result);
    }
    ApplyBonuses(result, effects);
    // Faction shards never try to unlock their hero here, even if the swept stage is marked hard.
    Grant(profile, result, false, effects);
    return result;
}

std::optional<SweepResult> SweepBoss(const BossDefinition& boss, int stage, int count, PlayerProfile& profile,
                                     DateTime now, const SweepEffects& effects) {
    if (count < 1) return std::nullopt;
    EnergyRules::Regenerate(profile, now);
    if (profile.energy < SaturatingMultiply(count, boss.energyCost)) return std::nullopt;
    SweepResult result;
    // battlesRun is both the loop counter and the reported number, so it rises only after the
    // energy for that run has been spent.
    while (result.battlesRun < count && Spend(profile, boss.energyCost, now, effects)) {
        ++result.battlesRun;
        result.energySpent += boss.energyCost;
        AddBossDrop(result, BossRewardCalculator::Compute(&boss, stage));
    }
    ApplyBonuses(result, effects);
    Grant(profile, result, true, effects);
    // Sweeping the same boss stage again leaves a single entry in the list.
    AddUnique(profile.clearedStages, BossStageId(boss, stage));
    return result;
}

std::optional<HardDailyShardReward> AvailableHardDailyShardReward(int chapterNum, int stageNum,
                                                                  const PlayerProfile& profile, DateTime now) {
    const auto reward = HardCampaignBalance::TryGetHeroShardReward(chapterNum, stageNum);
    // A stage with no reward and one with an amount below 1 are treated alike.
    if (!reward || reward->DailyAmount < 1) return std::nullopt;
    const auto* claim = FindBy(profile.hardCampaignDailyShardClaims, &HardCampaignDailyShardClaim::stageId,
                               HardStageId(chapterNum, stageNum));
    // Only a day later than the claimed one opens the reward again. The same day is refused, and
    // so is an earlier one, should the clock have gone back.
    if (claim && !IsLaterDay(now.DayKey(), claim->utcDay)) return std::nullopt;
    return HardDailyShardReward{reward->HeroName, reward->DailyAmount};
}

void ConsumeHardDailyShardReward(PlayerProfile& profile, int chapterNum, int stageNum, DateTime now,
                                 SweepResult& result) {
    // Availability is checked again here, so a second call on the same day adds nothing and leaves
    // the claim as it is.
    const auto reward = AvailableHardDailyShardReward(chapterNum, stageNum, profile, now);
    if (!reward) return;
    auto& claims = profile.hardCampaignDailyShardClaims;
    const std::string stageId = HardStageId(chapterNum, stageNum);
    auto* claim = FindBy(claims, &HardCampaignDailyShardClaim::stageId, stageId);
    // The first claim of a stage creates its record, and later ones only move the day forward. The
    // pointer leads into the vector, so it must not be used after another insertion.
    if (!claim) claim = &claims.emplace_back(HardCampaignDailyShardClaim{stageId});
    claim->utcDay = now.DayKey();
    result.shardsEarned[reward->heroName] += reward->amount;
}

std::string BossStageId(const BossDefinition& boss, int stage) { return fmt::format("Boss_{}_{}", boss.bossId, stage); }

}  // namespace qv::SweepRules
