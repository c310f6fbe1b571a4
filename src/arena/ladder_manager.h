// The client's one view of the arena ladder: the player's rank and attempts as the backend reports them, the opponents
// that may be attacked, the one under attack, and the result, defence and reward requests. Every answer is dropped when
// the account changed while it was on its way.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "arena/rules/arena_challenge_rules.h"
#include "engine/async/task.h"

namespace qv {

class IBackendService;
struct LadderAttackResult;
struct LadderEntry;
struct LadderPage;
struct PendingLadderReward;
struct PlayerProfile;

class LadderManager : public ArenaChallengeRules {
public:
    static constexpr double TemporarilyUnavailableTargetSeconds = 120.0;
    static constexpr double kFreshStateSeconds = 15.0;
    static constexpr int64_t kTicksPerSecond = 1000000;

    static int CurrentRank;
    static int TotalPlayers;
    static int CurrentDefensePower;
    static int64_t ArenaStateRefreshGeneration();

    static std::shared_ptr<PlayerProfile> Profile();
    static std::shared_ptr<IBackendService> Backend();
    static bool IsArenaContextCurrent(const std::shared_ptr<IBackendService>& backend,
                                      const std::shared_ptr<PlayerProfile>& profile, const std::string& playerId);

    // The day's attempts as the server has them. Unless forced, a state younger than 15 s is reused.
    static bool HasAuthoritativeArenaState();
    static Task<bool> RefreshArenaState(bool force);
    // Callers that ask together share one request, unless forced.
    static Task<std::shared_ptr<LadderEntry>> FetchMyArenaEntry(bool force);
    static Task<LadderPage> GetPage(int startRank, int count);
    // At most three, each one that the challenge rules allow.
    static Task<std::vector<std::shared_ptr<LadderEntry>>> GetAttackableOpponents();
    static bool RankChangedWhileLoadingOpponents(const std::shared_ptr<LadderEntry>& mine, const LadderPage* page);
    static void CacheRank(const std::shared_ptr<LadderEntry>& entry);

    static Event<>& ArenaStateChanged();
    // Each listener runs; one that throws is logged and skipped.
    static void NotifyArenaStateChanged();

    static std::shared_ptr<LadderEntry> AttackTarget();
    static void SetAttackTarget(std::shared_ptr<LadderEntry> target);
    static void ClearAttackTarget();
    // Against the running match's opponent, or else the attack target.
    static Task<LadderAttackResult> SubmitAttackResult(bool attackerWon);
    static Task<bool> SaveDefenseTeam(std::vector<std::string> heroIds);
    // Sends the stored defence again, so that the server has its current power; or just refreshes without one.
    static Task<bool> SyncDefenseTeamMetadataAsync();
    static void SyncDefenseTeamMetadataIfPossible();
    // Also stamps the day's claim on the profile, which the menu's ranking badge reads.
    static Task<std::vector<PendingLadderReward>> ClaimPendingRewards();

    static std::string TemporarilyUnavailableTargetKey(const std::string& ownerPlayerId,
                                                       const std::string& targetPlayerId);
    static bool IsAttackTargetTemporarilyUnavailable(const std::string& targetPlayerId);
    // For two minutes.
    static void MarkAttackTargetTemporarilyUnavailable(const std::string& ownerPlayerId,
                                                       const std::string& targetPlayerId);
    static int64_t MonotonicNow();
    static int64_t MonotonicDeadlineAfterSeconds(double seconds);
    static double MonotonicElapsedSeconds(int64_t start);

    // Forgets the old account's rank and state, so that a new account never sees them.
    static void ResetForAccountChange();

private:
    static Task<std::shared_ptr<LadderEntry>> RunOwnEntryFetch(std::shared_ptr<IBackendService> backend,
                                                               std::shared_ptr<PlayerProfile> profile,
                                                               std::string playerId, int64_t generation);
};

}  // namespace qv
