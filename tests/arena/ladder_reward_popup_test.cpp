#include "arena/ui/ladder_reward_popup.h"

#include "core/profile/profile_records.h"
#include "support/game_test.h"

namespace qv {
namespace {

using LadderRewardPopupTest = test::GameTest;

// Every part of a card is drawn from the catalogue's own pictures; a missing one fails the test at its end.
TEST_F(LadderRewardPopupTest, ShowsACardForEachDayEarnedAndCloses) {
    LadderRewardPopup::Show({{.dateUtc = "2026-12-27", .rank = 3, .gems = 120, .tierLabel = "Top 3"},
                             {.dateUtc = "2026-12-28", .rank = 42, .gems = 40, .tierLabel = "Top 50"}});
    game.Wait(0.5);
    EXPECT_TRUE(Sees("#3"));
    EXPECT_TRUE(Sees("#42"));
    EXPECT_TRUE(Sees("TOP 50"));
    Shot("ladder_reward_popup");
    game.Tap("GREAT!");
    game.Wait(0.5);
    EXPECT_FALSE(Sees("#42"));
}

}  // namespace
}  // namespace qv
