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

}  // namespace
}  // namespace qv
