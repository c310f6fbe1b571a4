#include "economy/sweep_manager.h"

#include "app/game_services.h"
#include "arena/ranking_stats_manager.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/random.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_reward_calculator.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/definitions/hero_database.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/power/hard_campaign_balance.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "economy/energy_manager.h"
#include "economy/player_level_manager.h"
#include "guild/service/guild_reward_bonuses.h"
#include "platform/prefs.h"
#include "progression/mission_tracker.h"

namespace qv::SweepManager {
namespace {

using Preview = StageRewardCalculator::StageRewardPreview;

constexpr int kRequiredStars = 3;
constexpr int kMaxFactionSweeps = 4;

// What one sweep may drop, in the order of the draws.
struct ChanceDrop {
    float Preview::* chance;
    int SweepResult::* count;
    const char* itemKey;
};

constexpr std::array<ChanceDrop, 6> kChanceDrops{{
    {&Preview::commonTomeChance, &SweepResult::commonTomesEarned, "SkillTomeUncommon"},
    {&Preview::rareTomeChance, &SweepResult::rareTomesEarned, "SkillTomeRare"},
    {&Preview::commonGearChance, &SweepResult::commonGearEarned, "GearCommon"},
    {&Preview::uncommonGearChance, &SweepResult::uncommonGearEarned, "GearUncommon"},
    {&Preview::rareGearChance, &SweepResult::rareGearEarned, "GearRare"},
    {&Preview::epicGearChance, &SweepResult::epicGearEarned, "GearEpic"},
}};

struct SweptStage {
    bool hard = false;
    StagePosition balance;  // the stage whose drops these are
    Preview preview;
};

SweptStage Describe(const StageData& stage, int chapterNum, int stageNum) {
    if (IsHardCampaignContext(chapterNum)) {
        return {true,
                {chapterNum, stageNum},
                StageRewardCalculator::ComputeForChapter(CampaignContext::SelectedChapter(), stageNum, &stage)};
    }
    const StagePosition balance{stage.ResolveBalanceChapterNumber(chapterNum), stage.BalanceStageNumber()};
    return {false, balance, StageRewardCalculator::Compute(balance.chapter, balance.stage, &stage)};
}

void RollOnce(const SweptStage& swept, SweepResult& result) {
    const auto [chapter, stage] = swept.balance;
    result.totalGold = SaturatingAdd(result.totalGold, swept.preview.gold);
    result.totalXp += swept.preview.xp;
    for (const ChanceDrop& drop : kChanceDrops) {
        if (Random::Value() < swept.preview.*drop.chance) ++(result.*drop.count);
    }
    if (!swept.hard && Random::Value() < swept.preview.shardChance) {
        const std::string hero = StageRewardCalculator::PickShardRecipient(chapter);
        if (!hero.empty() && !HeroShardEconomy::IsGenericAcquisitionExcluded(hero)) ++result.shardsEarned[hero];
    }
    const auto materials = swept.hard
                               ? StageRewardCalculator::ComputeHardMaterialDrops(chapter, stage)
                               : StageRewardCalculator::ComputeMaterialDrops(chapter, stage, swept.preview.isBoss);
    for (const auto& [category, amount] : materials) {
        if (amount > 0) result.materialsEarned[ToString(category)] += amount;
    }
}

void Grant(PlayerProfile& profile, const SweepResult& result, bool hard) {
    profile.gold += result.totalGold;
    PlayerLevelManager::AddXp(result.totalXp);
    for (const ChanceDrop& drop : kChanceDrops) {
        if (result.*drop.count > 0) profile.AddItem(drop.itemKey, result.*drop.count);
    }
    for (const auto& [hero, count] : result.shardsEarned) {
        profile.AddShards(hero, count);
        if (hard) profile.TryUnlockHeroFromShards(hero);
    }
    for (const auto& [itemKey, count] : result.materialsEarned) profile.AddItem(itemKey, count);
}

void ReportToMissions(const SweepResult& result) {
    MissionTracker::OnEvent(MissionEvent::StageCleared, std::max(1, result.battlesRun));
    if (result.totalGold > 0) MissionTracker::OnEvent(MissionEvent::GoldGained, result.totalGold);
}

bool MaySimulate(int chapterNum, int stageNum, int count, const PlayerProfile& profile) {
    if (IsFactionChapter(chapterNum)) {
        Log::Warning("[Sweep] Faction campaign simulation requires server authority");
    } else if (!CanSweep(chapterNum, stageNum, profile)) {
        Log::Warning("[Sweep] Stage {}-{} not 3-starred", chapterNum, stageNum);
    } else if (profile.energy < EnergyCost(count, chapterNum)) {
        Log::Warning("[Sweep] Not enough energy");
    } else {
        return true;
    }
    return false;
}

std::string HardStageId(int chapterNum, int stageNum) {
    return CampaignDifficultyProgression::BuildBattleStageId(ContentDifficultyTier::Tier2, chapterNum, stageNum);
}

}  // namespace

bool IsFactionChapter(int chapterNum) { return FactionCampaignProgression::IsFactionChapter(chapterNum); }

bool IsHardCampaignContext(int chapterNum) {
    return CampaignContext::IsHardCampaign() && CampaignContext::SelectedChapter()->chapterNumber == chapterNum;
}

bool CanSweep(int chapterNum, int stageNum, const PlayerProfile& profile) {
    if (chapterNum == DungeonWeeklyRotation::PrimaryDungeonChapterNumber) return false;
    const std::string key = IsHardCampaignContext(chapterNum) ? CampaignDifficultyProgression::GetStageKey(
                                                                    ContentDifficultyTier::Tier2, chapterNum, stageNum)
                                                              : StagePosition{chapterNum, stageNum}.Id();
    return profile.GetStarsForStage(key) >= kRequiredStars;
}

int MaxAffordableCount(const PlayerProfile& profile, int chapterNum) {
    if (IsFactionChapter(chapterNum)) {
        return Clamp(profile.factionOrders, 0, Clamp(profile.maxFactionOrders, 1, kMaxFactionSweeps));
    }
    return profile.energy / EnergyCost(1, chapterNum);
}

int MaxAffordableCount(const PlayerProfile& profile) {
    return profile.energy / (CampaignDifficultyProgression::IsHardActive() ? HardCampaignBalance::EnergyCost
                                                                           : EnergyManager::BATTLE_COST);
}

int EnergyCost(int count, int chapterNum) {
    const int each =
        IsHardCampaignContext(chapterNum) ? HardCampaignBalance::EnergyCost : EnergyManager::StageCost(chapterNum);
    return SaturatingMultiply(std::max(0, count), each);
}

int EnergyCost(int count) { return SaturatingMultiply(std::max(0, count), EnergyManager::BATTLE_COST); }

std::optional<SweepResult> Sweep(const StageData* stage, int chapterNum, int stageNum, int count,
                                 PlayerProfile& profile) {
    if (count <= 0 || !stage || !MaySimulate(chapterNum, stageNum, count, profile)) return std::nullopt;

    const Prefs::Batch wholeSweep;
    SweepResult result{.battlesRun = count, .energySpent = EnergyCost(count, chapterNum)};
    const SweptStage swept = Describe(*stage, chapterNum, stageNum);
    for (int run = 0; run < count && EnergyManager::TryConsume(EnergyCost(1, chapterNum), profile); ++run) {
        RollOnce(swept, result);
    }
    if (swept.hard) ConsumeLocalHardDailyShardReward(profile, chapterNum, stageNum, result);
    result.totalGold = GuildRewardBonuses::ApplyGoldBonus(result.totalGold);
    result.totalXp = GuildRewardBonuses::ApplyXpBonus(result.totalXp);

    Grant(profile, result, swept.hard);
    ReportToMissions(result);
    RankingStatsManager::RecordCampaignSweep(profile, stage, chapterNum, stageNum, result.battlesRun);
    GameServices::SavePlayer();
    Log::Info("[Sweep] Completed {}x {}{}-{} — {} gold, {} xp", count, swept.hard ? "Hard_" : "", chapterNum, stageNum,
              result.totalGold, result.totalXp);
    return result;
}

std::optional<SweepResult> ApplyServerResult(const ServerSweepResult& serverResult) {
    const auto& snapshot = serverResult.trustedProfile;
    if (!serverResult.success || !snapshot || !snapshot->success || !GameServices::Player()) return std::nullopt;
    PlayerLevelManager::ApplyAuthoritativeSnapshot(*snapshot, serverResult.levelReward);

    SweepResult result{
        .battlesRun = std::max(0, serverResult.battlesRun),
        .totalGold = std::max(0, serverResult.totalGold),
        .totalXp = std::max<int64_t>(0, serverResult.totalXp),
        .commonTomesEarned = std::max(0, serverResult.commonTomesEarned),
        .rareTomesEarned = std::max(0, serverResult.rareTomesEarned),
        .shardsEarned = serverResult.shardsEarned,
        .materialsEarned = serverResult.materialsEarned,
        .energySpent = std::max(0, serverResult.energySpent),
        .factionOrdersSpent = std::max(0, serverResult.factionOrdersSpent),
        .factionTokensEarned = std::max(0, serverResult.factionTokensEarned),
        .factionTokenItemTypeName = serverResult.factionTokenItemTypeName,
        .factionWinsTowardNext = std::max(0, serverResult.factionWinsTowardNext),
        .factionWinsRequired = std::max(0, serverResult.factionWinsRequired),
        .factionFirstVictoryTokenAwarded = serverResult.factionFirstVictoryTokenAwarded,
        .factionWeeklyStage10TokenAwarded = serverResult.factionWeeklyStage10TokenAwarded,
    };
    if (result.factionTokensEarned > 0 && !result.factionTokenItemTypeName.empty()) {
        int& tokens = result.materialsEarned[result.factionTokenItemTypeName];
        tokens = std::max(tokens, result.factionTokensEarned);
    }
    if (!serverResult.alreadyProcessed) ReportToMissions(result);
    Log::Info("[Sweep] Applied trusted {}x result for {} (duplicate={})", result.battlesRun, serverResult.stageId,
              BoolText(serverResult.alreadyProcessed));
    return result;
}

std::optional<HardDailyShardReward> TryGetAvailableHardDailyShardReward(int chapterNum, int stageNum,
                                                                        const PlayerProfile& profile) {
    const auto reward = HardCampaignBalance::TryGetHeroShardReward(chapterNum, stageNum);
    if (!reward || reward->DailyAmount < 1) return std::nullopt;
    const auto* claim = FindBy(profile.hardCampaignDailyShardClaims, &HardCampaignDailyShardClaim::stageId,
                               HardStageId(chapterNum, stageNum));
    if (claim && claim->utcDay == Clock::UtcNow().DayKey()) return std::nullopt;
    return HardDailyShardReward{reward->HeroName, reward->DailyAmount};
}

void ConsumeLocalHardDailyShardReward(PlayerProfile& profile, int chapterNum, int stageNum, SweepResult& result) {
    const auto reward = TryGetAvailableHardDailyShardReward(chapterNum, stageNum, profile);
    if (!reward) return;
    auto& claims = profile.hardCampaignDailyShardClaims;
    const std::string stageId = HardStageId(chapterNum, stageNum);
    auto* claim = FindBy(claims, &HardCampaignDailyShardClaim::stageId, stageId);
    if (!claim) claim = &claims.emplace_back(HardCampaignDailyShardClaim{stageId});
    claim->utcDay = Clock::UtcNow().DayKey();
    result.shardsEarned[reward->heroName] += reward->amount;
}

std::string PickShardHero() {
    std::vector<const HeroData*> heroes = HeroDatabase::AllHeroes();
    std::erase_if(heroes, [](const HeroData* hero) {
        return hero->rarity == Rarity::Legendary || HeroShardEconomy::IsGenericAcquisitionExcluded(hero->heroName);
    });
    return heroes.empty() ? "" : Random::Pick(heroes)->heroName;
}

}  // namespace qv::SweepManager
