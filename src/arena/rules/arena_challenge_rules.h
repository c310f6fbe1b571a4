// Who may challenge whom on the arena ladder, and how a won challenge moves it. Ranks count from 1 at the top.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qv {

struct LadderEntry;

class ArenaChallengeRules {
public:
    static constexpr int ChallengeRulesVersion = 2;
    static constexpr int LeapfrogRankThreshold = 50;
    static constexpr int MaximumLeapDistance = 100;
    static constexpr int OPPONENT_WINDOW = 3;

    // Version 1 only climbs; version 2 adds two leaps for players ranked below the top 50.
    static int NormalizeChallengeRulesVersion(int requested);
    static int LegacyClimbDistanceForScoring(int scoringVersion);
    static int MaxLeapDistanceForRank(int playerRank);
    static bool IsOpponentRankChallengeable(int playerRank, int targetRank, int maximumClimb);
    static bool IsOpponentRankChallengeableForRules(int playerRank, int targetRank, int scoringVersion,
                                                    int rulesVersion);
    // How far above the player the challenge cards are, nearest first.
    static std::vector<int> GetDisplayedChallengeDistances(int playerRank);
    // The ranks that a ladder offers the player, top first: the challenge distances, or with the arena clash's
    // bounties the nearest five above a player of the top 50; below the first place the next three.
    static std::vector<int> CandidateRanks(int playerRank, int scoringVersion);
    // A win by a leap inserts the winner above the target; any other win swaps the two.
    static std::string MovementModeForChallenge(int playerRank, int targetRank, int rulesVersion);
    // Open bounties first, then by points, by nearness and by rank.
    static void SortArenaClashCandidates(std::vector<std::shared_ptr<LadderEntry>>& candidates, int playerRank);
};

}  // namespace qv
