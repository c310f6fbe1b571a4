/*
 * Runs sweeps in two ways: Sweep simulates one on the device, and ApplyServerResult takes over one
 * that the server has already carried out. The device path checks the stage, the stars and the
 * energy first, then lets SweepRules::Sweep spend and grant through the callbacks of
 * DeviceEffects, and only then reports to missions and rankings and saves. Both paths end in the
 * same SweepResult. The selected campaign chapter is shared state: it decides whether a chapter
 * number is priced and checked as hard.
 */
#include "economy/sweep_manager.h"

#include "app/game_services.h"
#include "arena/ranking_stats_manager.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/random.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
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

// Upper bound on faction sweeps at once, even if the profile's own maximum is higher.
constexpr int kMaxFactionSweeps = 4;

void ReportToMissions(const SweepResult& result) {
    // Counts at least one cleared stage, even when the result says that no battle was run.
    MissionTracker::OnEvent(MissionEvent::StageCleared, std::max(1, result.battlesRun));
    if (result.totalGold > 0) MissionTracker::OnEvent(MissionEvent::GoldGained, result.totalGold);
}

// Logs only the first reason that applies. The energy is compared with the price of the whole
// count, so a sweep that is only partly affordable is refused, not shortened.
bool MaySimulate(const SweepRules::SweptStage& swept, int count, const PlayerProfile& profile) {
    if (IsFactionChapter(swept.chapterNum)) {
        Log::Warning("[Sweep] Faction campaign simulation requires server authority");
    } else if (!SweepRules::CanSweep(swept, profile)) {
        Log::Warning("[Sweep] Stage {}-{} not 3-starred", swept.chapterNum, swept.stageNum);
    } else if (profile.energy < EnergyCost(count, swept.chapterNum)) {
        Log::Warning("[Sweep] Not enough energy");
    } else {
        return true;
    }
    return false;
}

}  // namespace

SweepRules::SweepEffects DeviceEffects(PlayerProfile& profile) {
    // The callback holds the profile by reference, so the returned effects must not outlive it.
    return {.spendEnergy = [&profile](int amount) { return EnergyManager::TryConsume(amount, profile); },
            .addXp = [](int64_t xp) { PlayerLevelManager::AddXp(xp); },
            .goldBonus = GuildRewardBonuses::ApplyGoldBonus,
            .xpBonus = GuildRewardBonuses::ApplyXpBonus};
}

bool IsFactionChapter(int chapterNum) { return FactionCampaignProgression::IsFactionChapter(chapterNum); }

bool IsHardCampaignContext(int chapterNum) {
    // The selected chapter is dereferenced only once the hard campaign is known to be on.
    return CampaignContext::IsHardCampaign() && CampaignContext::SelectedChapter()->chapterNumber == chapterNum;
}

bool CanSweep(int chapterNum, int stageNum, const PlayerProfile& profile) {
    return SweepRules::CanSweep(
        {.chapterNum = chapterNum, .stageNum = stageNum, .hard = IsHardCampaignContext(chapterNum)}, profile);
}

int MaxAffordableCount(const PlayerProfile& profile, int chapterNum) {
    if (IsFactionChapter(chapterNum)) {
        // Faction chapters are limited by orders, not energy. The profile's maximum is first
        // forced into 1 to 4, so 6 orders with a maximum of 10 give 4, and 3 orders with a maximum
        // of 0 give 1.
        return Clamp(profile.factionOrders, 0, Clamp(profile.maxFactionOrders, 1, kMaxFactionSweeps));
    }
    // Whole sweeps only: at a cost of 6 each, 20 energy give 3.
    return profile.energy / EnergyCost(1, chapterNum);
}

// Without a chapter number the price follows the active difficulty, not the selected chapter.
int MaxAffordableCount(const PlayerProfile& profile) {
    return profile.energy / (CampaignDifficultyProgression::IsHardActive() ? HardCampaignBalance::EnergyCost
                                                                           : EnergyManager::BATTLE_COST);
}

int EnergyCost(int count, int chapterNum) {
    const int each =
        IsHardCampaignContext(chapterNum) ? HardCampaignBalance::EnergyCost : EnergyManager::StageCost(chapterNum);
    // A negative count costs nothing. Saturating matters because a product that wrapped to a
    // negative number would pass the energy check in MaySimulate.
    return SaturatingMultiply(std::max(0, count), each);
}

int EnergyCost(int count) { return SaturatingMultiply(std::max(0, count), EnergyManager::BATTLE_COST); }

std::optional<SweepResult> Sweep(const StageData* stage, int chapterNum, int stageNum, int count,
                                 PlayerProfile& profile) {
    const bool hard = IsHardCampaignContext(chapterNum);
    // The chapter data is handed over only for a hard sweep; otherwise the rules get null and the
    // chapter number.
    const SweepRules::SweptStage swept{hard ? CampaignContext::SelectedChapter() : nullptr, stage, chapterNum, stageNum,
                                       hard};
    // The count and the stage are tested first, so those two refusals leave no log line.
    if (count <= 0 || !stage || !MaySimulate(swept, count, profile)) return std::nullopt;

    // Stays alive until the function returns, so it spans the spending, the reports and the final
    // save.
    const Prefs::Batch wholeSweep;
    const std::optional<SweepResult> result =
        SweepRules::Sweep(swept, count, profile, Clock::UtcNow(), DeviceEffects(profile));
    // Nothing is reported, recorded or saved when the rules refuse after all.
    if (!result) return std::nullopt;
    ReportToMissions(*result);
    RankingStatsManager::RecordCampaignSweep(profile, stage, chapterNum, stageNum, result->battlesRun);
    GameServices::SavePlayer();
    Log::Info("[Sweep] Completed {}x {}{}-{} — {} gold, {} xp", count, hard ? "Hard_" : "", chapterNum, stageNum,
              result->totalGold, result->totalXp);
    return result;
}

// Gives nothing, and leaves the profile alone, unless the answer and its snapshot both succeeded
// and there is a current player.
std::optional<SweepResult> ApplyServerResult(const ServerSweepResult& serverResult) {
    const auto& snapshot = serverResult.trustedProfile;
    if (!serverResult.success || !snapshot || !snapshot->success || !GameServices::Player()) return std::nullopt;
    // The snapshot already holds the rewards. The figures gathered below only describe them and
    // are not granted again.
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
    };
    FactionOrderResult& faction = result;
    // Copies the faction part in one go. The clamping has to follow, since this assignment would
    // overwrite it.
    faction = serverResult;
    for (int* figure : {&faction.factionOrdersSpent, &faction.factionTokensEarned, &faction.factionWinsTowardNext,
                        &faction.factionWinsRequired})
        *figure = std::max(0, *figure);
    if (result.factionTokensEarned > 0 && !result.factionTokenItemTypeName.empty()) {
        int& tokens = result.materialsEarned[result.factionTokenItemTypeName];
        // Takes the larger number instead of adding, because the materials may already list the
        // tokens: 3 listed and 5 earned give 5, not 8. A missing entry starts at 0 and becomes 5.
        tokens = std::max(tokens, result.factionTokensEarned);
    }
    // A repeated answer still refreshes the profile and returns its figures, but does not advance
    // the missions a second time.
    if (!serverResult.alreadyProcessed) ReportToMissions(result);
    Log::Info("[Sweep] Applied trusted {}x result for {} (duplicate={})", result.battlesRun, serverResult.stageId,
              BoolText(serverResult.alreadyProcessed));
    return result;
}

std::string PickShardHero() {
    std::vector<const HeroData*> heroes = HeroDatabase::AllHeroes();
    std::erase_if(heroes, [](const HeroData* hero) {
        return hero->rarity == Rarity::Legendary || HeroShardEconomy::IsGenericAcquisitionExcluded(hero->heroName);
    });
    // The filter may leave no hero, so the empty list is handled before a pick is made.
    return heroes.empty() ? "" : Random::Pick(heroes)->heroName;
}

}  // namespace qv::SweepManager
