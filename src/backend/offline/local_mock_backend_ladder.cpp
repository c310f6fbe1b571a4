// The arena ladder and the ranking boards.
#include "app/game_services.h"
#include "arena/ladder_daily_rewards.h"
#include "arena/ladder_manager.h"
#include "backend/offline/arena/local_arena_matches.h"
#include "backend/offline/arena/local_ladder_sim.h"
#include "backend/offline/events/local_weekly_arena_event_stats.h"
#include "backend/offline/local_mock_backend.h"
#include "backend/offline/local_profile_store.h"
#include "backend/offline/local_ranking_stats.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "events/weekly_arena_event_schedule.h"

namespace qv {
namespace {

// Serves the arena ladder, its fights, defense teams and daily rewards, and the ranking boards,
// from simulations on the device. Pages come from LocalLadderSim and are then decorated for the
// weekly arena event, under the rules version that the page itself carries. Methods that change
// the profile save it through LocalProfileStore, and most of them tolerate a missing player. This
// constant caps the challenge candidates shown to a player near the top.
constexpr size_t kChallengeCards = 3;

}  // namespace

Task<LadderPage> LocalMockBackend::GetLadderPage(int startRank, int count) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    LadderPage page = LocalLadderSim::GetPage(startRank, count, profile.get());
    LocalWeeklyArenaEventStats::DecorateLadderPage(page, profile.get(), page.arenaChallengeRulesVersion);
    return FromResult(std::move(page));
}

Task<LadderPage> LocalMockBackend::GetArenaChallengeCandidates() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const int scoringVersion = WeeklyArenaEventSchedule::ActiveScoringVersion(Clock::UtcNow());
    LadderPage page = LocalLadderSim::GetChallengeCandidates(profile.get(), scoringVersion);
    LocalWeeklyArenaEventStats::DecorateLadderPage(page, profile.get(), page.arenaChallengeRulesVersion);
    // youEntry can be null, so it is tested before its rank is read. Players ranked below the
    // threshold, and older scoring versions, keep the whole page in its own order.
    if (scoringVersion >= WeeklyArenaEventSchedule::kBountyScoringVersion && page.youEntry &&
        page.youEntry->rank <= LadderManager::LeapfrogRankThreshold) {
        LadderManager::SortArenaClashCandidates(page.entries, page.youEntry->rank);
        // The smaller size wins, so 8 candidates are cut to 3, while 2 stay 2 and are not padded
        // with blank entries.
        page.entries.resize(std::min(page.entries.size(), kChallengeCards));
    }
    return FromResult(std::move(page));
}

Task<std::shared_ptr<LadderEntry>> LocalMockBackend::GetMyLadderEntry() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    std::shared_ptr<LadderEntry> you = LocalLadderSim::GetYou(profile.get());
    if (profile && you) {
        // The simulated entry takes its attempts and its record from the profile, which holds the
        // player's real counts.
        you->arenaStateVersion = 1;
        you->attemptsRemaining = profile->pvpDailyAttacks;
        you->wins = profile->pvpWins;
        you->losses = profile->pvpLosses;
    }
    return FromResult(std::move(you));
}

// The device trusts its own fight, so the log goes no further.
Task<LadderAttackResult> LocalMockBackend::SubmitLadderAttack(std::string targetPlayerId, bool attackerWon, FightLog) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (profile) return FromResult(ArenaOf(*profile).Settle(*profile, targetPlayerId, attackerWon));
    return FromResult(
        LadderAttackResult{.errorMessage = "No local Arena profile is active", .errorCode = "not_authenticated"});
}

Task<bool> LocalMockBackend::SaveDefenseTeam(std::vector<std::string> heroIds) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (profile) profile->pvpDefenseTeam = heroIds;
    LocalLadderSim::SaveDefense(heroIds, profile.get());
    // Without a profile there is nothing to write, which counts as success; otherwise the answer
    // is that of the save.
    return FromResult(!profile || LocalProfileStore::Save(*profile));
}

Task<std::vector<PendingLadderReward>> LocalMockBackend::ClaimPendingLadderRewards() {
    std::vector<PendingLadderReward> granted;
    if (const std::shared_ptr<PlayerProfile> profile = GameServices::Player()) {
        // Rewards that have fallen due are added first, so that this same claim pays them out.
        LadderDailyRewards::AccrueIfNeeded(*profile, LocalLadderSim::GetYourRank(profile.get()));
        // The pending list is emptied before the first grant, and the loop walks the list that was
        // taken out of it.
        for (PendingLadderReward& reward : std::exchange(profile->pendingLadderRewards, {})) {
            // The exchange marks the reward as granted and yields the old mark: false goes on to
            // the grant, true is skipped. The copy returned below therefore carries the mark.
            if (std::exchange(reward.granted, true)) continue;
            LadderDailyRewards::Grant(*profile, reward);
            granted.push_back(reward);
        }
        LocalProfileStore::Save(*profile);
    }
    return FromResult(std::move(granted));
}

Task<LadderPage> LocalMockBackend::GetRankingStatPage(RankingStatKind stat, int startRank, int count) {
    return FromResult(LocalRankingStats::GetPage(stat, startRank, count, GameServices::Player().get()));
}

Task<bool> LocalMockBackend::SubmitRankingStats(int totalMonsterKills, int bossKillPoints) {
    return FromResult(LocalRankingStats::Submit(totalMonsterKills, bossKillPoints, GameServices::Player().get()));
}

}  // namespace qv
