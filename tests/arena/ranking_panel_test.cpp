/*
 * Tests the ranking screen in three layers. Static functions of the panel turn ranks, scores and
 * event states into text; RankingEventPages brings a leaderboard page and the player's event
 * status into agreement; and the panel itself is opened on an offline game and read from the
 * screen. The middle layer changes its arguments in place, so those tests examine the same page
 * and status after the call.
 */
#include <gtest/gtest.h>

#include "arena/main_menu_ranking_panel.h"
#include "arena/rules/ranking_event_pages.h"
#include "core/records/arena_records.h"
#include "core/records/weekly_event_records.h"
#include "engine/scene/scenes.h"
#include "support/game_test.h"
#include "support/offline_game.h"

namespace qv {
namespace {

using Panel = MainMenuRankingPanel;

// Ranks of 0 and below become a dash. The name Hero, even with spaces around it, gives way to the
// rank, and a negative score is shown as 0.
TEST(RankingRows, AnUnrankedPlayerIsNeverShownAsTheFirst) {
    EXPECT_EQ(Panel::RankText(0), "—");
    EXPECT_EQ(Panel::RankText(-3), "—");
    EXPECT_EQ(Panel::RankText(7), "7");
    EXPECT_EQ(Panel::NameOf({.displayName = " Hero ", .rank = 4}), "Player #4");
    EXPECT_EQ(Panel::NameOf({.displayName = "Mira", .isYou = true}), "Mira (You)");
    EXPECT_EQ(Panel::ScoreText(Panel::RankingCategory::MonsterKills, -5), "0 KILLS");
    EXPECT_EQ(Panel::ScoreText(Panel::RankingCategory::Attack, 12345), "12,345 PWR");
}

TEST(RankingRows, EventHeadersTellTheStateTheScoreAndTheRank) {
    const DateTime now(2026, 12, 26, 12);
    // One start and one end serve all calls of this helper. The end lies 2 days, 2 hours and 30
    // minutes after now and the start 2 days and 12 hours, so the text shows which was used; the
    // half hour is dropped.
    const auto header = [&](bool canClaim, bool active, bool claimWindow, int score, int rank, bool pending,
                            bool clash) {
        return Panel::EventHeader(clash ? "ARENA CLASH" : "BOSS RUSH", true, canClaim, active, claimWindow,
                                  "2026-12-29T00:00:00Z", "2026-12-28T14:30:00Z", score, rank, pending, clash, now);
    };
    EXPECT_EQ(header(false, true, false, 1250, 3, false, true),
              "ARENA CLASH | ENDS IN 2D 2H | 1,250 EVENT PTS | EVENT RANK #3");
    EXPECT_EQ(header(false, true, false, 0, 0, false, true),
              "ARENA CLASH | ENDS IN 2D 2H | 0 EVENT PTS | EVENT RANK —");
    // The claim window is open in this call and the next, but a claimable reward goes before it;
    // without one the header says FINAL. A pending rank reads as syncing, not as a dash.
    EXPECT_EQ(header(true, false, true, 40, 1, false, false), "BOSS RUSH | REWARD READY | 40 PTS | RANK #1");
    EXPECT_EQ(header(false, false, true, 40, 0, true, false), "BOSS RUSH | FINAL | 40 PTS | RANK SYNCING");
    EXPECT_EQ(header(false, false, false, 0, 0, false, false), "BOSS RUSH | STARTS IN 2D 12H | NO SCORE YET");
    // Final standings tell when the next event starts, as the event hub calls it upcoming meanwhile.
    EXPECT_EQ(Panel::EventHeader("BOSS RUSH", true, false, false, true, "2026-12-21T00:00:00Z", "2026-12-23T00:00:00Z",
                                 0, 0, false, false, now, "2026-12-28T00:00:00Z"),
              "BOSS RUSH | FINAL | NEXT STARTS IN 1D 12H | NO SCORE YET");
    // Minutes round up, so 6 minutes 30 seconds gives 7M. A time that cannot be parsed gives a
    // hyphen.
    EXPECT_EQ(Panel::RemainingTime("2026-12-26T12:06:30Z", now), "7M");
    EXPECT_EQ(Panel::RemainingTime("not a time", now), "-");
}

LadderPage Board(std::initializer_list<LadderEntry> rows) {
    LadderPage page{.success = true};
    for (const LadderEntry& row : rows) page.entries.push_back(std::make_shared<LadderEntry>(row));
    return page;
}

const RankingEventPages::Viewer kMe{.playerId = "me", .displayName = "Mira"};

TEST(RankingEventPages, TheRelicHuntShowsAPendingRankOnlyOnTheOwnRowUntilTheBoardCatchesUp) {
    // The board has not yet counted the last 20 points: the player leaves the list and waits unranked.
    WeeklyRelicEventStatus pending{.success = true, .score = 500, .rankPending = true};
    LadderPage behind = Board({{.playerId = "a", .rank = 1, .rating = 900},
                               {.playerId = "me", .rank = 7, .rating = 480},
                               {.playerId = "b", .rank = 8, .rating = 0}});
    // The player's 480 is below the status's 500, so that row goes, and b goes for its score of 0.
    // The own entry takes the new score with rank 0, as the board's rank 7 was reached with the
    // old one.
    RankingEventPages::ReconcileRelic(behind, pending, kMe);
    ASSERT_EQ(behind.entries.size(), 1u);
    EXPECT_EQ(behind.entries[0]->playerId, "a");
    ASSERT_TRUE(behind.youEntry);
    EXPECT_EQ(behind.youEntry->rank, 0);
    EXPECT_EQ(behind.youEntry->rating, 500);
    EXPECT_EQ(behind.youEntry->displayName, "Mira");
    EXPECT_TRUE(pending.rankPending);

    // Once it shows the player at the status's score or more, the status takes the board's rank.
    WeeklyRelicEventStatus caughtUp{.success = true, .score = 500, .rankPending = true};
    LadderPage counted =
        Board({{.playerId = "a", .rank = 1, .rating = 900}, {.playerId = "me", .rank = 7, .rating = 520}});
    // The board's 520 is at least 500, so the data flows the other way: the status takes score 520
    // and rank 7 and is no longer pending. The header below is built from the status and so shows
    // the board's numbers.
    RankingEventPages::ReconcileRelic(counted, caughtUp, kMe);
    EXPECT_FALSE(caughtUp.rankPending);
    EXPECT_EQ(caughtUp.rank, 7);
    EXPECT_EQ(caughtUp.score, 520);
    EXPECT_EQ(caughtUp.leaderboardRank, 7);
    ASSERT_EQ(counted.entries.size(), 2u);
    EXPECT_TRUE(counted.entries[1]->isYou);
    EXPECT_EQ(counted.entries[1]->rank, 7);
    EXPECT_EQ(counted.youEntry->rank, 7);
    EXPECT_EQ(Panel::EventHeader("RELIC HUNT", true, false, true, false, "", "2026-12-28T00:00:00Z", caughtUp.score,
                                 caughtUp.rank, caughtUp.rankPending, false, DateTime(2026, 12, 27)),
              "RELIC HUNT | ENDS IN 1D 0H | 520 PTS | RANK #7");

    // Without a score the board is only cleared of empty rows.
    WeeklyRelicEventStatus none{.success = true, .rankPending = true};
    LadderPage empty = Board({{.playerId = "me", .rank = 2, .rating = 0}});
    RankingEventPages::ReconcileRelic(empty, none, kMe);
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_FALSE(empty.youEntry);
}

TEST(RankingEventPages, TheBossRushAndTheClashStandThePlayerWhereTheStatusSays) {
    LadderPage page = Board({{.playerId = "a", .rank = 1, .rating = 90}, {.playerId = "me", .rank = 4, .rating = 30}});
    // Here the status wins: its 40 points and rank 3 replace the board's 30 and 4 on the player's
    // row and on the own entry.
    RankingEventPages::ReconcileRanked(page, true, 40, 3, kMe);
    ASSERT_TRUE(page.youEntry);
    EXPECT_EQ(page.youEntry->rank, 3);
    EXPECT_EQ(page.youEntry->teamPower, 40);
    EXPECT_EQ(page.entries[1]->rank, 3);
    EXPECT_EQ(page.entries[1]->rating, 40);
    EXPECT_TRUE(page.entries[1]->isYou);

    LadderPage unranked = Board({{.playerId = "me", .rank = 4, .rating = 30}});
    // Rank 0 gives no place to put the player in, so the board's row keeps rank 4 and no own entry
    // is made.
    RankingEventPages::ReconcileRanked(unranked, true, 40, 0, kMe);
    EXPECT_FALSE(unranked.youEntry);
    EXPECT_EQ(unranked.entries[0]->rank, 4);
}

class RankingPanelTest : public test::GameTest {
protected:
    test::OfflineGame offline;
};

TEST_F(RankingPanelTest, TheShortcutOpensTheBoardsByTab) {
    Panel::Show();
    game.UntilText("PWR", 5);
    EXPECT_TRUE(Sees("Ranking"));
    EXPECT_TRUE(Panel::IsOpen());
    Shot("ranking_arena");
    game.Tap("MONSTER KILLS");
    game.UntilText("KILLS", 5);
    game.Tap("BOSS POINTS");
    game.UntilText("PTS", 5);
    Shot("ranking_boss");
    game.Tap("@Button_Back");
    game.Wait(0.2);
    EXPECT_FALSE(Panel::IsOpen());
}

TEST_F(RankingPanelTest, TheArenaClashOpensOnItsOwnTabWithItsHeader) {
    // Fought before the panel opens, so that the player has an event rank and one step of progress
    // to show.
    offline.Attack(117, true);
    Panel::ShowArenaEvent();
    game.UntilText("ARENA CLASH | ENDS IN", 5);
    EXPECT_TRUE(Sees("EVENT RANK #"));
    EXPECT_TRUE(Sees("PROGRESS 1/12"));
    Shot("ranking_clash");
}

TEST_F(RankingPanelTest, TheRelicHuntTabClaimsTheEndedHuntsRankRewardOnce) {
    // Wednesday and Thursday's hunt is over; its score waits for its reward.
    offline.profile->weeklyRelicEventId = "relichunt_20261223";
    offline.profile->weeklyRelicEventScore = 40;
    const int64_t gems = offline.profile->gems;
    Panel::Show();
    game.UntilText("PWR", 5);
    game.Tap("RELIC HUNT");
    game.UntilText("Relic Hunt reward claimed: ", 5);
    Shot("ranking_relic_claimed");
    EXPECT_GT(offline.profile->gems, gems);
    EXPECT_EQ(offline.profile->weeklyRelicEventLastClaimedId, "relichunt_20261223");
    const int64_t paid = offline.profile->gems;
    // Gives the claim message time to leave the screen, since the second opening is judged by its
    // absence.
    game.Wait(3);

    game.Tap("@Button_Back");
    game.Wait(0.2);
    Panel::ShowRelicEvent();
    game.UntilText("RELIC HUNT", 5);
    game.Wait(1);
    EXPECT_FALSE(game.Sees("Relic Hunt reward claimed: "));
    EXPECT_EQ(offline.profile->gems, paid);
}

// A new player's event boards have no one on them: the tab's emblem stands in the middle of the board, with the
// status line, which says so, under it.
TEST_F(RankingPanelTest, AnEmptyBoardSaysSoInItsMiddle) {
    Panel::ShowBossEvent();
    game.UntilText("NO RANKED PLAYERS YET", 5);
    for (const WindowSize size : {WindowSize{1920, 1080}, {1280, 720}}) {
        game.Resize(size);
        game.Wait(0.5);
        Shot(fmt::format("ranking_empty_boss_event_{}x{}", size.width, size.height));
        ASSERT_TRUE(Scenes::Find("EmptyBoard/Emblem"));
        const Rect emblem = Scenes::Find("EmptyBoard/Emblem")->WorldRect();
        const Rect board = Scenes::Find("Board/Scroll")->WorldRect();
        const Rect status = Scenes::Find("Content/StatusText")->WorldRect();
        // Y grows upwards, so the status lies under the emblem when its top is no higher than the
        // emblem's bottom. The middle of the two together may be off the board's centre by an
        // eighth of the board's height, for example 100 on a board 800 high.
        EXPECT_LE(status.Top(), emblem.Bottom());
        EXPECT_NEAR((emblem.Top() + status.Bottom()) / 2, board.Center().y, board.height / 8);
    }
    game.Tap("MONSTER KILLS");
    game.UntilText("KILLS", 5);
    // The emblem belongs to the empty board and must go once a tab with rows is shown.
    EXPECT_FALSE(Scenes::Find("EmptyBoard"));
}

}  // namespace
}  // namespace qv
