/*
 * Decides which ranks a player may challenge, how far away the offered opponents are and whether a
 * win swaps or inserts. The short rule allows a climb of a few ranks; the newer rules add two
 * exact longer leaps for players below the leapfrog threshold. Displayed distances and the check
 * share ShortLeap and MaxLeapDistanceForRank, so a change to either moves both together.
 */
#include "arena/arena_combat_snapshot_contract.h"
#include "arena/ladder_manager.h"
#include "base/math.h"
#include "core/records/arena_records.h"

#include <tuple>

namespace qv {
namespace {

// Half the longest leap, rounded up: a leap of 11 gives 6.
int ShortLeap(int playerRank) { return (LadderManager::MaxLeapDistanceForRank(playerRank) + 1) / 2; }

}  // namespace

int LadderManager::NormalizeChallengeRulesVersion(int requested) { return requested == ChallengeRulesVersion ? 2 : 1; }

int LadderManager::LegacyClimbDistanceForScoring(int scoringVersion) { return scoringVersion < 2 ? 3 : 5; }

int LadderManager::MaxLeapDistanceForRank(int playerRank) {
    if (playerRank <= LeapfrogRankThreshold) return OPPONENT_WINDOW;
    // Rank 52 gives 55 / 5 = 11, if the upper limit allows it. The saturating add keeps a huge
    // rank from overflowing into a negative one.
    return Clamp(SaturatingAdd(playerRank, 3) / 5, 5, MaximumLeapDistance);
}

bool LadderManager::IsOpponentRankChallengeable(int playerRank, int targetRank, int maximumClimb) {
    if (playerRank == targetRank || playerRank < 1 || targetRank < 1 || maximumClimb < 1) return false;
    // The leader has nobody above, so the direction turns round and the ranks just below are
    // allowed. The climb limit plays no part in this case.
    if (playerRank == 1) return targetRank <= 1 + OPPONENT_WINDOW;
    return targetRank < playerRank && playerRank - targetRank <= maximumClimb;
}

bool LadderManager::IsOpponentRankChallengeableForRules(int playerRank, int targetRank, int scoringVersion,
                                                        int rulesVersion) {
    if (IsOpponentRankChallengeable(playerRank, targetRank, LegacyClimbDistanceForScoring(scoringVersion))) return true;
    if (rulesVersion != ChallengeRulesVersion || playerRank <= LeapfrogRankThreshold || targetRank < 1) return false;
    const int distance = playerRank - targetRank;
    // Only the two exact distances count, not the ranks between them. With leaps of 6 and 11, rank
    // 52 may reach 46 and 41 but not 44.
    return distance == ShortLeap(playerRank) || distance == MaxLeapDistanceForRank(playerRank);
}

std::vector<int> LadderManager::GetDisplayedChallengeDistances(int playerRank) {
    if (playerRank > LeapfrogRankThreshold) {
        return {OPPONENT_WINDOW, ShortLeap(playerRank), MaxLeapDistanceForRank(playerRank)};
    }
    std::vector<int> distances;
    // Stops short of the player's own rank, so no distance leads to rank 0 or beyond. Rank 1 gets
    // an empty list.
    for (int distance = 1; distance <= OPPONENT_WINDOW && distance < playerRank; ++distance) {
        distances.push_back(distance);
    }
    return distances;
}

std::string LadderManager::MovementModeForChallenge(int playerRank, int targetRank, int rulesVersion) {
    const bool inserts = rulesVersion == ChallengeRulesVersion && targetRank >= 1 && targetRank < playerRank &&
                         playerRank - targetRank > OPPONENT_WINDOW;
    return inserts ? ArenaCombatSnapshotContract::InsertMovementMode : ArenaCombatSnapshotContract::SwapMovementMode;
}

void LadderManager::SortArenaClashCandidates(std::vector<std::shared_ptr<LadderEntry>>& candidates, int playerRank) {
    const auto order = [playerRank](const LadderEntry& entry) {
        // Open bounties come first, then more points, then the nearest rank, then the better rank.
        // For a player at 10, ranks 8 and 12 are equally near and 8 wins. The 64-bit values keep
        // the negation and the subtraction from overflowing.
        return std::tuple(!entry.arenaEventBountyAvailable, -int64_t{entry.arenaEventPointsOnWin},
                          std::abs(int64_t{entry.rank} - playerRank), entry.rank);
    };
    std::sort(candidates.begin(), candidates.end(),
              [&](const auto& a, const auto& b) { return a && (!b || order(*a) < order(*b)); });
}

}  // namespace qv
