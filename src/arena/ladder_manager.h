// The client's view of the arena ladder: who may be challenged, how a win moves the ladder, and who is under attack.
// Ranks count from 1 at the top.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/async/task.h"

namespace qv {

struct LadderAttackResult;
struct LadderEntry;

class LadderManager {
public:
    static constexpr int ChallengeRulesVersion = 2;
    static constexpr int LeapfrogRankThreshold = 50;
    static constexpr int MaximumLeapDistance = 100;
    static constexpr int OPPONENT_WINDOW = 3;

    // The day's attempts as the server has them. Unless forced, a state younger than 15 s is reused.
    static bool HasAuthoritativeArenaState();
    static Task<bool> RefreshArenaState(bool force);
    static Event<>& ArenaStateChanged();

    static std::shared_ptr<LadderEntry> AttackTarget();
    static void SetAttackTarget(std::shared_ptr<LadderEntry> target);
    static void ClearAttackTarget();
    // Against the running match's opponent, or else the attack target.
    static Task<LadderAttackResult> SubmitAttackResult(bool attackerWon);
    static bool IsAttackTargetTemporarilyUnavailable(const std::string& targetPlayerId);
    // For two minutes.
    static void MarkAttackTargetTemporarilyUnavailable(const std::string& ownerPlayerId,
                                                       const std::string& targetPlayerId);

    // The challenge rules. Version 1 only climbs; version 2 adds two leaps for players ranked below the top 50.
    static int NormalizeChallengeRulesVersion(int requested);
    static int LegacyClimbDistanceForScoring(int scoringVersion);
    static int MaxLeapDistanceForRank(int playerRank);
    static bool IsOpponentRankChallengeable(int playerRank, int targetRank, int maximumClimb);
    static bool IsOpponentRankChallengeableForRules(int playerRank, int targetRank, int scoringVersion,
                                                    int rulesVersion);
    // How far above the player the challenge cards are, nearest first.
    static std::vector<int> GetDisplayedChallengeDistances(int playerRank);
    static std::string MovementModeForChallenge(int playerRank, int targetRank, int rulesVersion);
    // Open bounties first, then by points, by nearness and by rank.
    static void SortArenaClashCandidates(std::vector<std::shared_ptr<LadderEntry>>& candidates, int playerRank);
};

}  // namespace qv
