#include <gtest/gtest.h>

#include "arena/main_menu_ranking_panel.h"
#include "core/records/arena_records.h"
#include "support/game_test.h"
#include "support/offline_game.h"

namespace qv {
namespace {

using Panel = MainMenuRankingPanel;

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
    const auto header = [&](bool canClaim, bool active, bool claimWindow, int score, int rank, bool pending,
                            bool clash) {
        return Panel::EventHeader(clash ? "ARENA CLASH" : "BOSS RUSH", true, canClaim, active, claimWindow,
                                  "2026-12-29T00:00:00Z", "2026-12-28T14:30:00Z", score, rank, pending, clash, now);
    };
    EXPECT_EQ(header(false, true, false, 1250, 3, false, true),
              "ARENA CLASH | ENDS IN 2D 2H | 1,250 EVENT PTS | EVENT RANK #3");
    EXPECT_EQ(header(false, true, false, 0, 0, false, true),
              "ARENA CLASH | ENDS IN 2D 2H | 0 EVENT PTS | EVENT RANK —");
    EXPECT_EQ(header(true, false, true, 40, 1, false, false), "BOSS RUSH | REWARD READY | 40 PTS | RANK #1");
    EXPECT_EQ(header(false, false, true, 40, 0, true, false), "BOSS RUSH | FINAL | 40 PTS | RANK SYNCING");
    EXPECT_EQ(header(false, false, false, 0, 0, false, false), "BOSS RUSH | STARTS IN 2D 12H | NO SCORE YET");
    EXPECT_EQ(Panel::RemainingTime("2026-12-26T12:06:30Z", now), "7M");
    EXPECT_EQ(Panel::RemainingTime("not a time", now), "-");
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
    offline.Attack(117, true);
    Panel::ShowArenaEvent();
    game.UntilText("ARENA CLASH | ENDS IN", 5);
    EXPECT_TRUE(Sees("EVENT RANK #"));
    EXPECT_TRUE(Sees("PROGRESS 1/12"));
    Shot("ranking_clash");
}

}  // namespace
}  // namespace qv
