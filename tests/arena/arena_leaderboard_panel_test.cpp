/*
 * Opens the leaderboard panel through its static Show, without loading a scene, and checks the
 * player's rank, closing and row colours.
 */
#include <gtest/gtest.h>

#include "arena/legacy/arena_leaderboard_panel.h"
#include "support/game_test.h"
#include "support/offline_game.h"

namespace qv {
namespace {

using Panel = legacy::ArenaLeaderboardPanel;

class ArenaLeaderboardPanelTest : public test::GameTest {
protected:
    test::OfflineGame offline;
};

TEST_F(ArenaLeaderboardPanelTest, ListsTheTopFiftyAndThePlayerBelowThem) {
    Panel::Show();
    game.UntilText("Your Rank:", 5);
    EXPECT_TRUE(Sees("Your Rank: #120"));
    EXPECT_TRUE(Sees("#1"));
    Shot("arena_leaderboard");
    game.Tap("CLOSE");
    EXPECT_FALSE(Sees("LEADERBOARD"));
    // The flag picks the highlighted colour here; rank 0 without it still yields a valid, fainter
    // colour.
    EXPECT_EQ(Panel::RowColor(5, true).g, 0.65f);
    EXPECT_EQ(Panel::RowColor(0, false).a, 0.35f);
}

}  // namespace
}  // namespace qv
