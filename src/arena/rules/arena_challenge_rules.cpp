/*
 * Works on plain rank numbers and keeps no state, so each answer depends on the arguments alone.
 * Two leap lengths derived from the player's rank feed both the displayed cards and the check of a
 * challenge. CandidateRanks turns distances into ranks, and IsOpponentRankChallengeableForRules
 * decides whether a given pair of ranks may fight. MovementModeForChallenge then names how a win
 * moves the ladder, and the snapshot contract calls these last two again to verify a ticket.
 */
#include "arena/rules/arena_challenge_rules.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "arena/rules/arena_combat_snapshot_contract.h"
#include "base/math.h"
#include "core/records/arena_records.h"
#include "events/weekly_arena_event_schedule.h"

namespace qv {
namespace {

// Half of the longest leap, rounded up: at rank 125 the longest is 25, so this is 13.
int ShortLeap(int playerRank) { return (ArenaChallengeRules::MaxLeapDistanceForRank(playerRank) + 1) / 2; }

}  // namespace

// Any number other than the current version, higher ones included, falls back to 1.
int ArenaChallengeRules::NormalizeChallengeRulesVersion(int requested) {
    return requested == ChallengeRulesVersion ? 2 : 1;
}

int ArenaChallengeRules::LegacyClimbDistanceForScoring(int scoringVersion) { return scoringVersion < 2 ? 3 : 5; }

int ArenaChallengeRules::MaxLeapDistanceForRank(int playerRank) {
    if (playerRank <= LeapfrogRankThreshold) return OPPONENT_WINDOW;
    // The saturating sum keeps a rank near the int limit from overflowing. Rank 51 gives 54 / 5 =
    // 10 and rank 100 gives 20; from rank 497 on, the cap of 100 holds.
    return Clamp(SaturatingAdd(playerRank, 3) / 5, 5, MaximumLeapDistance);
}

bool ArenaChallengeRules::IsOpponentRankChallengeable(int playerRank, int targetRank, int maximumClimb) {
    if (playerRank == targetRank || playerRank < 1 || targetRank < 1 || maximumClimb < 1) return false;
    // Nobody stands above the first place, so it challenges downwards, to ranks 2 to 4, whatever
    // maximumClimb says.
    if (playerRank == 1) return targetRank <= 1 + OPPONENT_WINDOW;
    return targetRank < playerRank && playerRank - targetRank <= maximumClimb;
}

bool ArenaChallengeRules::IsOpponentRankChallengeableForRules(int playerRank, int targetRank, int scoringVersion,
                                                              int rulesVersion) {
    // The ordinary climb is tried first and holds under both rules versions; the leaps only add to
    // it.
    if (IsOpponentRankChallengeable(playerRank, targetRank, LegacyClimbDistanceForScoring(scoringVersion))) return true;
    if (rulesVersion != ChallengeRulesVersion || playerRank <= LeapfrogRankThreshold || targetRank < 1) return false;
    const int distance = playerRank - targetRank;
    // A leap must hit one of two exact distances, not fall within a range. From rank 100 these are
    // 10 and 20, so ranks 90 and 80 are open while 85 is not.
    return distance == ShortLeap(playerRank) || distance == MaxLeapDistanceForRank(playerRank);
}

std::vector<int> ArenaChallengeRules::GetDisplayedChallengeDistances(int playerRank) {
    if (playerRank > LeapfrogRankThreshold) {
        return {OPPONENT_WINDOW, ShortLeap(playerRank), MaxLeapDistanceForRank(playerRank)};
    }
    std::vector<int> distances;
    // The second condition stops at the first place: rank 3 gets distances 1 and 2, and rank 1
    // gets none.
    for (int distance = 1; distance <= OPPONENT_WINDOW && distance < playerRank; ++distance) {
        distances.push_back(distance);
    }
    return distances;
}

std::vector<int> ArenaChallengeRules::CandidateRanks(int playerRank, int scoringVersion) {
    if (playerRank == 1) return {2, 3, 4};
    std::vector<int> distances = GetDisplayedChallengeDistances(playerRank);
    if (scoringVersion >= WeeklyArenaEventSchedule::kBountyScoringVersion && playerRank <= LeapfrogRankThreshold) {
        // The second bound keeps the ranks at 1 or better. With a climb of 5, rank 4 still gets
        // only distances 1 to 3.
        distances.resize(std::min(LegacyClimbDistanceForScoring(scoringVersion), playerRank - 1));
        std::iota(distances.begin(), distances.end(), 1);
    }
    std::vector<int> ranks;
    // Distances come nearest first, so inserting at the front puts the best rank first: rank 100
    // gives 80, 90, 97.
    for (const int distance : distances) ranks.insert(ranks.begin(), playerRank - distance);
    return ranks;
}

std::string ArenaChallengeRules::MovementModeForChallenge(int playerRank, int targetRank, int rulesVersion) {
    // Distance alone decides, not whether it was a leap: a climb of 4 or 5 also inserts under
    // version 2. When the first place challenges downwards, the target is not above it, so the
    // mode is a swap.
    const bool inserts = rulesVersion == ChallengeRulesVersion && targetRank >= 1 && targetRank < playerRank &&
                         playerRank - targetRank > OPPONENT_WINDOW;
    return inserts ? ArenaCombatSnapshotContract::InsertMovementMode : ArenaCombatSnapshotContract::SwapMovementMode;
}

void ArenaChallengeRules::SortArenaClashCandidates(std::vector<std::shared_ptr<LadderEntry>>& candidates,
                                                   int playerRank) {
    const auto order = [playerRank](const LadderEntry& entry) {
        // Smaller tuples sort first, hence the negations for open bounties and high points. The
        // 64-bit values keep the negation and the difference from overflowing. Rank settles equal
        // distances: for a player at 10, rank 8 comes before 12.
        return std::tuple(!entry.arenaEventBountyAvailable, -int64_t{entry.arenaEventPointsOnWin},
                          std::abs(int64_t{entry.rank} - playerRank), entry.rank);
    };
    std::sort(candidates.begin(), candidates.end(),
              [&](const auto& a, const auto& b) { return a && (!b || order(*a) < order(*b)); });
}

}  // namespace qv
