/*
 * Checks the ladder's rules and bookkeeping: who may be challenged and how opponents are sorted,
 * which heroes are refused, and how match results, daily attacks and daily rewards reach the
 * profile. The challenge and message tests are pure calls. The others work on a profile, some
 * within an offline game whose clock can be moved or which can be restarted to see what was
 * stored.
 */
#include <gtest/gtest.h>

#include "arena/ladder_daily_rewards.h"
#include "arena/ladder_manager.h"
#include "arena/pvp_manager.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "arena/rules/ladder_reward_tiers.h"
#include "base/clock.h"
#include "support/offline_game.h"
#include "support/scripted_backend.h"
#include "support/test_account.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

// Tries each target from -1 to nine ranks below the player, so that invalid ranks, the player's
// own rank and players further down are offered too and must be turned away by the rule.
std::vector<int> Challengeable(int rank, int scoringVersion, int rulesVersion) {
    std::vector<int> targets;
    for (int target = -1; target < rank + 10; ++target) {
        if (LadderManager::IsOpponentRankChallengeableForRules(rank, target, scoringVersion, rulesVersion)) {
            targets.push_back(target);
        }
    }
    return targets;
}

TEST(ChallengeRules, AllowShortClimbsAndExactLeapsBelowTheTopFifty) {
    // Nobody stands above rank 1, so it alone here may challenge downwards. From rank 60 the three
    // ranks above are open, and so are the leaps of 6 and 12 to 54 and 48. Scoring version 2 opens
    // all six ranks above, and rules version 3 drops the leaps.
    EXPECT_EQ(Challengeable(1, 2, 2), (std::vector{2, 3, 4}));
    EXPECT_EQ(Challengeable(50, 1, 2), (std::vector{47, 48, 49}));
    EXPECT_EQ(Challengeable(60, 1, 2), (std::vector{48, 54, 57, 58, 59}));
    EXPECT_EQ(Challengeable(60, 2, 2), (std::vector{48, 54, 55, 56, 57, 58, 59}));
    EXPECT_EQ(Challengeable(60, 1, 3), (std::vector{57, 58, 59}));
    EXPECT_TRUE(Challengeable(0, 1, 2).empty());

    EXPECT_EQ(LadderManager::GetDisplayedChallengeDistances(3), (std::vector{1, 2}));
    EXPECT_EQ(LadderManager::GetDisplayedChallengeDistances(51), (std::vector{3, 5, 10}));
    EXPECT_EQ(LadderManager::GetDisplayedChallengeDistances(INT32_MAX), (std::vector{3, 50, 100}));
    // The leaps fit a tenth and a fifth of rank - 1, rounded up: rank 52 gives 5.1 and 10.2, so 6
    // and 11. Rank 496 gives 49.5 and exactly 99, so 50 and 99. The largest rank shows that they
    // are capped at 50 and 100.
    for (const auto& [rank, shortLeap, longLeap] :
         {std::tuple{52, 6, 11}, {57, 6, 12}, {100, 10, 20}, {200, 20, 40}, {496, 50, 99}, {497, 50, 100}}) {
        EXPECT_EQ(LadderManager::GetDisplayedChallengeDistances(rank), (std::vector{3, shortLeap, longLeap})) << rank;
    }
    EXPECT_TRUE(LadderManager::GetDisplayedChallengeDistances(1).empty());
    EXPECT_EQ(LadderManager::GetDisplayedChallengeDistances(50), (std::vector{1, 2, 3}));
    // A climb of three ranks swaps the two players. One of four ranks inserts instead, but only
    // with 2 as the last argument.
    EXPECT_EQ(LadderManager::MovementModeForChallenge(10, 7, 2), "swap_v1");
    EXPECT_EQ(LadderManager::MovementModeForChallenge(10, 6, 2), "insert_v2");
    EXPECT_EQ(LadderManager::MovementModeForChallenge(10, 6, 1), "swap_v1");
}

TEST(ChallengeRules, CandidatesSortByBountyPointsNearnessAndRank) {
    const auto entry = [](int rank, int points, bool bounty = false) {
        return std::make_shared<LadderEntry>(
            LadderEntry{.rank = rank, .arenaEventPointsOnWin = points, .arenaEventBountyAvailable = bounty});
    };
    std::vector<std::shared_ptr<LadderEntry>> list = {entry(16, 5), nullptr,      entry(22, 5),
                                                      entry(18, 5), entry(15, 9), entry(17, 1, true)};
    // Seen from rank 20, the bounty puts 17 first although it has just 1 point, then 15 leads with
    // 9 points. The rest have 5 each: 18 and 22 are both two ranks away, so the better rank goes
    // first, and 16 is four away. Empty entries go last.
    LadderManager::SortArenaClashCandidates(list, 20);
    std::vector<int> ranks;
    for (const auto& candidate : list) ranks.push_back(candidate ? candidate->rank : 0);
    EXPECT_EQ(ranks, (std::vector{17, 15, 18, 22, 16, 0}));
}

TEST(SnapshotContract, NamesTheHeroesThatTheArenaRefuses) {
    const auto message = ArenaCombatSnapshotContract::UnsupportedHeroMessage;
    // A repeated hero is named once, and the flag chooses between the wording for defence and for
    // attack.
    EXPECT_EQ(message({"Zure", "Diza", "Zure"}, true),
              "Zure is currently available in PvE only. Choose another hero for Arena defense.");
    EXPECT_EQ(message({"Ysolde", "Ignaris"}, false), "Ysolde and Ignaris are currently available in PvE and Faction "
                                                     "Campaigns only. Choose another hero for Arena.");
    EXPECT_TRUE(message({"Ysolde", "Vaelith", "Seren"}, false)
                    .starts_with("Ysolde, Vaelith, and Seren are currently available in PvE only."));
    // The lookup minds upper and lower case: "zure" is refused but not recognised, so the message
    // falls back to a general phrase instead of showing the raw id.
    EXPECT_TRUE(message({"zure"}, false).starts_with("That hero is"));
}

TEST(PvPManager, BooksAMatchOnlyOffline) {
    test::OfflineGame game;
    EXPECT_EQ(PvPManager::ApplyMatchResult(game.profile, 1200, true), 24);
    // A loss between equal ratings costs 16, which would take 10 to -6. The stored rating stops at
    // 0, and so does the attack count, while the returned change stays the full -16.
    game.profile->pvpRating = 10;
    game.profile->pvpDailyAttacks = 0;
    EXPECT_EQ(PvPManager::ApplyMatchResult(game.profile, 10, false), -16);
    // The restart shows that both matches were saved. The reference to the profile is taken only
    // afterwards, so it refers to the reloaded one.
    game.Restart();
    PlayerProfile& profile = *game.profile;
    EXPECT_EQ(std::tuple(profile.pvpRating, profile.pvpWins, profile.pvpLosses, profile.pvpDailyAttacks),
              std::tuple(0, 1, 1, 0));

    test::SignIn(std::make_shared<test::ScriptedBackend>(), game.profile);
    // Once signed in the rating change is still worked out and returned, but the profile is left
    // alone, so the wins stay at 1.
    EXPECT_EQ(PvPManager::ApplyMatchResult(game.profile, 0, true), 16);
    EXPECT_EQ(profile.pvpWins, 1);
    EXPECT_FALSE(PvPManager::HasAttacksRemaining(profile));
    // A stored limit below 5 is raised to 5, and a higher one is kept.
    for (const auto& [stored, limit] : {std::pair{3, 5}, {6, 6}, {8, 8}}) {
        profile.pvpMaxDailyAttacks = stored;
        EXPECT_EQ(PvPManager::MaxDailyAttacksToday(&profile), limit);
    }
}

TEST(PvPManager, AttacksReturnEachDayAndTheMirrorOnlyMovesForward) {
    test::OfflineGame game;
    PlayerProfile& profile = *game.profile;
    PvPManager::RefreshDailyAttacks(profile);
    profile.pvpDailyAttacks = 0;
    EXPECT_FALSE(PvPManager::HasAttacksRemaining(profile));
    // A copy from before the day changed, used below as the outdated profile that the mirror has
    // to bring up to date.
    PlayerProfile older = profile;
    Clock::Advance(TimeSpan::FromHours(12));
    EXPECT_TRUE(PvPManager::HasAttacksRemaining(profile));

    profile.pvpRating = 1200;
    profile.pvpDailyAttacks = 2;
    PvPManager::SyncPvpStateToPrefs(profile);
    older.pvpWins = 7;
    PvPManager::MergePrefsIntoProfile(older);
    // The newer rating and attack count come from the mirror, but the 7 wins stay, so a merge
    // cannot take progress away.
    EXPECT_EQ(std::tuple(older.pvpRating, older.pvpWins, older.pvpDailyAttacks), std::tuple(1200, 7, 2));
}

TEST(LadderRewards, AccrueForUpToSevenMissedDaysAndNeverForTheFuture) {
    // An empty or unreadable stamp pays nothing and only starts the count from today. Three missed
    // days give 3 rewards, and a gap of many weeks is cut to 7. A stamp in the future is left as
    // it is, so a clock set back and forth earns nothing.
    const struct {
        const char* last;
        size_t rewards;
        const char* stamp;
    } cases[] = {{"", 0, "2026-12-26"},           {"nonsense", 0, "2026-12-26"},   {"2026-12-26", 0, "2026-12-26"},
                 {"2026-12-23", 3, "2026-12-26"}, {"2026-11-01", 7, "2026-12-26"}, {"2026-12-30", 0, "2026-12-30"}};
    for (const auto& [last, rewards, stamp] : cases) {
        PlayerProfile profile{.ladderLastResetUtc = last};
        LadderDailyRewards::AccrueIfNeeded(profile, 11);
        EXPECT_EQ(profile.pendingLadderRewards.size(), rewards) << last;
        EXPECT_EQ(profile.ladderLastResetUtc, stamp) << last;
    }
    // The pairs sit on tier edges: rank 10 still earns 100 and rank 11 drops to 50, rank 200 earns
    // 25 and rank 201 falls to the last tier.
    for (const auto& [rank, gems] : {std::pair{1, 400}, {3, 200}, {10, 100}, {11, 50}, {200, 25}, {201, 10}}) {
        EXPECT_EQ(LadderRewardTiers::ForRank(rank)->gems, gems);
    }
    EXPECT_EQ(LadderRewardTiers::TierLabelForRank(0), "Unranked");

    test::TrackedEvents events;
    PlayerProfile profile;
    PendingLadderReward shardsOnly = *LadderRewardTiers::ForRank(201);
    // With the gems removed, only the shard may be granted and tracked; a currency event for 0
    // gems would be a false entry.
    shardsOnly.gems = 0;
    LadderDailyRewards::Grant(profile, shardsOnly);
    EXPECT_EQ(std::pair(profile.gems, profile.GetShardCount("Zirezo")), std::pair(int64_t{0}, 1));
    EXPECT_EQ(events.Count("currency_earned"), 0);
    EXPECT_EQ(events.Last("item_earned")["item_key"], "HeroShard:Zirezo");
}

}  // namespace
}  // namespace qv
