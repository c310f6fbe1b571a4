/*
 * Tests the simulated arena from its seeded random numbers up to matches played through the
 * offline backend. The LocalLadder tests drive the ladder's static functions directly and share
 * its one stored ladder. OfflineArena goes through the whole match: a begun match yields a ticket,
 * a submitted result settles it, and a journal in the preferences carries both over a restart.
 * Most tests start with the player last, at rank 120.
 */
#include <gtest/gtest.h>

#include "arena/pvp_context.h"
#include "backend/offline/arena/local_arena_matches.h"
#include "backend/offline/arena/local_ladder_sim.h"
#include "base/clock.h"
#include "base/seeded_random.h"
#include "base/strings.h"
#include "platform/prefs.h"
#include "support/offline_game.h"
#include "support/test_log.h"

namespace qv {
namespace {

std::vector<int> Ranks(const LadderPage& page) {
    std::vector<int> ranks;
    for (const auto& entry : page.entries) ranks.push_back(entry->rank);
    return ranks;
}

// Reads a page of one row; a rank beyond the ladder gives an empty page, and at() then throws.
std::string IdAt(int rank) { return LocalLadderSim::GetPage(rank, 1, nullptr).entries.at(0)->playerId; }

// Wins one attack by the swap rules: the player takes the given rank and its holder drops to the
// player's old one. It works only upwards, since a win over a lower row moves nobody.
void ClimbTo(int rank) { LocalLadderSim::ResolveAttack("", IdAt(rank), true, "swap_v1", nullptr); }

TEST(SeededRandom, GivesTheSameValuesEverywhere) {
    SeededRandom random(42);
    // These three draws come from one generator, so their order is part of what is checked: the
    // last one is 10 plus a draw of 12 out of 100.
    EXPECT_DOUBLE_EQ(random.Sample(), 0.6681064659115423);
    EXPECT_EQ(random.Next(100), 14);
    EXPECT_EQ(random.Next(10, 110), 22);
    // INT32_MIN has no positive counterpart in 32 bits, so it shares the sequence of INT32_MAX;
    // other negative seeds act like their positive value.
    EXPECT_EQ(SeededRandom(INT32_MIN).Sample(), SeededRandom(INT32_MAX).Sample());
    EXPECT_EQ(SeededRandom(-7).Sample(), SeededRandom(7).Sample());
    EXPECT_EQ(TextHash(""), 371857150);
    EXPECT_EQ(TextHash("bossrush_20260810"), -1403372259);
}

TEST(LocalLadder, IsTheSameOnEveryDeviceAndFillsItsDefencesOnceThereAreHeroes) {
    // Heroes must be installed before the ladder is first read, as its defences are filled from
    // them.
    test::InstallArenaHeroes();
    // An oversized count is cut to the rows there are.
    const LadderPage page = LocalLadderSim::GetPage(1, INT32_MAX, nullptr);
    ASSERT_EQ(page.entries.size(), 120u);
    EXPECT_EQ(std::tuple(page.entries[0]->displayName, page.entries[0]->rating),
              std::tuple("Ysoria Lightbringer", 2394));
    EXPECT_EQ(page.youEntry->rank, 120);
    // A rank and a count of 0 are both raised to 1, while a start past the end gives an empty
    // page.
    EXPECT_EQ(Ranks(LocalLadderSim::GetPage(0, 0, nullptr)), std::vector{1});
    EXPECT_TRUE(LocalLadderSim::GetPage(500, 5, nullptr).entries.empty());

    // The reset comes before the text is stored, so that the next lookup has to load these rows.
    LocalLadderSim::DebugReset();
    Prefs::SetString(
        LocalLadderSim::PREF_KEY,
        R"({"rows":[{"playerId":"ai_000","rating":1500,"defenseHeroIds":["Zure"]},{"playerId":"__you__"}]})");
    // The saved rating is kept, while the defence of one hero is filled up to three and gets a
    // team power.
    const auto repaired = LocalLadderSim::GetByPlayerId("ai_000", nullptr);
    EXPECT_EQ(std::tuple(repaired->rating, repaired->defenseHeroIds.size()), std::tuple(1500, 3u));
    EXPECT_GT(repaired->teamPower, 0);
}

TEST(LocalLadder, OffersCandidatesAndMovesRowsByTheRules) {
    test::InstallArenaHeroes();
    EXPECT_EQ(Ranks(LocalLadderSim::GetChallengeCandidates(nullptr, 1)), (std::vector{96, 108, 117}));
    ClimbTo(10);
    // Ids count from 0 and ranks from 1, so ai_009 held rank 10 and now has the player's old
    // place.
    EXPECT_EQ(IdAt(120), "ai_009");
    EXPECT_EQ(Ranks(LocalLadderSim::GetChallengeCandidates(nullptr, 1)), (std::vector{7, 8, 9}));
    // From rank 10, version 2 offers the five rows just above the player, version 1 just three.
    EXPECT_EQ(Ranks(LocalLadderSim::GetChallengeCandidates(nullptr, 2)), (std::vector{5, 6, 7, 8, 9}));

    // Inserting moves the player from 10 to 5 and shifts the rows between down by one: ai_004 goes
    // from 5 to 6, ai_008 from 9 to 10.
    EXPECT_EQ(LocalLadderSim::ResolveAttack("t", "ai_004", true, "insert_v2", nullptr).newRank, 5);
    EXPECT_EQ(std::tuple(IdAt(6), IdAt(10)), std::tuple("ai_004", "ai_008"));
    // A repeated ticket gets its first answer back, but not if the outcome it claims has changed.
    EXPECT_TRUE(LocalLadderSim::ResolveAttack("t", "ai_004", true, "insert_v2", nullptr).alreadyProcessed);
    EXPECT_EQ(LocalLadderSim::ResolveAttack("t", "ai_004", false, "insert_v2", nullptr).errorCode, "request_mismatch");
    EXPECT_FALSE(LocalLadderSim::ResolveAttack("u", "ai_050", true, "swap_v1", nullptr).positionsSwapped);
    ClimbTo(1);
    // Nobody stands above rank 1, so the rows below are offered instead.
    EXPECT_EQ(Ranks(LocalLadderSim::GetChallengeCandidates(nullptr, 2)), (std::vector{2, 3, 4}));
}

class OfflineArena : public testing::Test {
protected:
    LadderAttackResult Submit(const std::string& targetId, bool won) {
        return game.backend->SubmitLadderAttack(targetId, won).Result();
    }
    // The journal is kept per player, so the key needs a signed-in profile.
    std::string JournalKey() const {
        return LocalArenaMatches::LOCAL_ARENA_JOURNAL_KEY_PREFIX + game.profile->playerId;
    }
    // The text is saved before the restart, so that the new session starts from it.
    void RestartWithJournal(const std::string& text) {
        Prefs::SetString(JournalKey(), text);
        Prefs::Save();
        game.Restart();
    }

    test::OfflineGame game;
};

TEST_F(OfflineArena, AWinIsSettledOnceAndSurvivesARestart) {
    // Rank 108 is ai_107; the win takes one of the day's five attempts.
    const LadderAttackResult result = game.Attack(108, true);
    EXPECT_EQ(std::tuple(result.success, result.oldRank, result.newRank, result.attemptsRemaining),
              std::tuple(true, 120, 108, 4));
    EXPECT_FALSE(PvPContext::HasAuthoritativeArenaMatchTicket());

    game.Restart();
    // The settled match is still known after the restart: the same result is a repeat, another
    // outcome a mismatch, and another target has no ticket. None of the three changes the wins or
    // attempts read below.
    EXPECT_TRUE(Submit("ai_107", true).alreadyProcessed);
    EXPECT_EQ(Submit("ai_107", false).errorCode, "request_mismatch");
    EXPECT_EQ(Submit("ai_106", true).errorCode, "invalid_ticket");
    const auto you = game.backend->GetMyLadderEntry().Result();
    EXPECT_EQ(std::tuple(you->rank, you->wins, you->attemptsRemaining, game.profile->ladderBestRank),
              std::tuple(108, 1, 4, 108));
    EXPECT_GE(you->rating, 1016);
}

TEST_F(OfflineArena, StartsNeedAReachableTargetAnOwnedSquadAndAnAttack) {
    EXPECT_FALSE(game.BeginArenaMatch(100));
    game.squad[2] = "Dunn_01";
    EXPECT_FALSE(game.BeginArenaMatch(119));
    EXPECT_TRUE(test::WasLogged("Local attacker snapshot failed: The selected Arena hero is not owned."));
    // Takes the hero that isn't owned out again; the two that are left may fight.
    game.squad.pop_back();
    // Defeats leave the player at rank 120, so 119 stays in reach until the five attacks are used
    // up.
    for (int attack = 0; attack < 5; ++attack) EXPECT_TRUE(game.Attack(119, false).success);
    EXPECT_FALSE(game.BeginArenaMatch(119));
}

TEST_F(OfflineArena, ATicketIsReusedForTheSameMatchUntilItsLastMinute) {
    const std::string first = game.BeginArenaMatch(119)->ticket;
    game.Restart();
    // At exactly 29 minutes the ticket is still reused, even across the restart; one second later
    // a new one is issued.
    Clock::Advance(TimeSpan::FromMinutes(29));
    EXPECT_EQ(game.BeginArenaMatch(119)->ticket, first);
    Clock::Advance(TimeSpan::FromSeconds(1));
    const std::string second = game.BeginArenaMatch(119)->ticket;
    EXPECT_NE(second, first);
    // The order of the squad is part of the match, so swapping two heroes calls for a new ticket.
    std::swap(game.squad[0], game.squad[1]);
    EXPECT_NE(game.BeginArenaMatch(119)->ticket, second);

    // Naming the wrong target leaves the match open; the expired result below closes it and
    // removes the journal.
    EXPECT_EQ(Submit("ai_000", false).errorCode, "request_mismatch");
    Clock::Advance(TimeSpan::FromMinutes(31));
    EXPECT_EQ(Submit("ai_118", false).errorCode, "ticket_expired");
    EXPECT_FALSE(Prefs::HasKey(JournalKey()));
}

TEST_F(OfflineArena, ImplausibleWinsWaitOrCountAsLosses) {
    game.BeginArenaMatch(119);
    Clock::Advance(TimeSpan::FromSeconds(4));
    const LadderAttackResult early = Submit("ai_118", true);
    // After 4 seconds the player is asked to wait 6 more, so a win counts from 10 seconds on.
    EXPECT_EQ(std::tuple(early.errorCode, early.retryAfterMs), std::tuple("arena_result_too_early", 6000));
    game.backend->SaveDefenseTeam(game.squad);
    // The early refusal used up nothing: the same match settles without being begun again.
    EXPECT_EQ(Submit("ai_118", true).newRank, 119);

    // Such a weak squad can't plausibly win, so the claimed win is settled as a defeat and the
    // rank stays at 119.
    for (OwnedHeroData& hero : game.profile->ownedHeroes) hero.level = 1;
    const LadderAttackResult guarded = game.Attack(118, true);
    EXPECT_EQ(std::tuple(guarded.attackerWon, guarded.resultAdjustmentReason, guarded.newRank, game.profile->pvpLosses),
              std::tuple(false, "power_integrity_guard", 119, 1));
}

TEST_F(OfflineArena, TheJournalFinishesAnInterruptedCommitAndDropsWhatItCannotTrust) {
    const std::string before = Prefs::GetString(LocalMockBackend::PROFILE_KEY);
    game.Attack(119, true);
    // Puts back the profile from before the attack and marks the journal as pending, as if the
    // game had died between writing the two. The restart must then apply the win to the profile.
    Prefs::SetString(LocalMockBackend::PROFILE_KEY, before);
    RestartWithJournal(
        Replace(Prefs::GetString(JournalKey()), R"("profileCommitPending":false)", R"("profileCommitPending":true)"));
    EXPECT_EQ(std::tuple(game.profile->pvpWins, game.profile->ladderRank), std::tuple(1, 119));

    game.BeginArenaMatch(118);
    // Replace matches the exact text, so this depends on how the journal is written. A hero level
    // that was changed in it makes the restart drop the whole journal.
    RestartWithJournal(Replace(Prefs::GetString(JournalKey()), R"("level":60)", R"("level":99)"));
    EXPECT_FALSE(Prefs::HasKey(JournalKey()));

    // Text that does not parse is logged and set aside instead of being dropped.
    RestartWithJournal("{broken");
    EXPECT_TRUE(test::WasLogged("[Arena] Local result journal could not be read: "));
    EXPECT_EQ(Prefs::GetString(JournalKey() + ".unreadable"), "{broken");
}

TEST_F(OfflineArena, DailyRewardsArePaidOnce) {
    EXPECT_TRUE(game.backend->ClaimPendingLadderRewards().Result().empty());
    // Two days passed make two rewards, worth 50 gems together; the claim after the restart adds
    // none.
    Clock::Advance(TimeSpan::FromDays(2));
    EXPECT_EQ(game.backend->ClaimPendingLadderRewards().Result().size(), 2u);
    game.Restart();
    EXPECT_TRUE(game.backend->ClaimPendingLadderRewards().Result().empty());
    EXPECT_EQ(game.profile->gems, 50);
}

TEST_F(OfflineArena, AWipedAccountLeavesNothingOnTheLadderOrTheRankings) {
    game.Attack(96, true);
    // One more than the best simulated player's 9200, which is enough for rank 1.
    game.profile->totalMonsterKills = 9201;
    EXPECT_EQ(game.backend->GetRankingStatPage(RankingStatKind::MonsterKills, 1, 3).Result().youEntry->rank, 1);
    Prefs::DeleteAll();
    Prefs::Save();
    game.Restart();
    EXPECT_EQ(game.backend->GetMyLadderEntry().Result()->rank, 120);
    const LadderPage kills = game.backend->GetRankingStatPage(RankingStatKind::MonsterKills, 1, 3).Result();
    // After the wipe the player is last of 41, and the old score no longer leads.
    EXPECT_EQ(std::tuple(kills.totalPlayers, kills.youEntry->rank, kills.entries[0]->rating), std::tuple(41, 41, 9200));
}

}  // namespace
}  // namespace qv
