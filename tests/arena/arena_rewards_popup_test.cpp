/*
 * Checks the rewards popup as the arena opens it: the highlighted tier, the featured hero, closing
 * and opening again. The popup is optional and hangs on the arena controller, so
 * OpenArenaWithPopup places one there, while the last test leaves it out and expects the shared
 * tiers popup instead.
 */
#include <gtest/gtest.h>

#include "arena/legacy/arena_rewards_popup_controller.h"
#include "arena/legacy/reward_tier_row_view.h"
#include "arena/pro/qv_arena_pro_controller.h"
#include "engine/scene/scenes.h"
#include "support/game_test.h"
#include "support/offline_game.h"

namespace qv {
namespace {

using Popup = legacy::ArenaRewardsPopupController;

class ArenaRewardsPopup : public test::GameTest {
protected:
    // The arena screen with the rewards popup placed in its scene.
    Popup* OpenArenaWithPopup() {
        game.Load("QV_Arena_Pro");
        game.UntilText("CHALLENGERS", 5);
        auto* arena = Scenes::FindComponent<QVArenaProController>();
        // A missing controller ends in a null popup, which the caller's ASSERT_TRUE reports
        // instead of crashing here.
        if (!arena) return nullptr;
        arena->rewardsPopup = Widget(arena).AddTemplate("ArenaRewardsPopup");
        return arena->rewardsPopup.Get();
    }

    // Returns the tier ids of all highlighted rows, so a test also notices when two are lit. It
    // pairs row i with tier i, which requires the popup to build its rows in the order of its
    // tiers.
    static std::vector<std::string> Highlighted(const Popup& popup) {
        std::vector<std::string> ids;
        for (size_t i = 0; i < popup.Rows().size(); ++i) {
            if (popup.Rows()[i]->IsHighlighted()) ids.push_back(popup.tiers[i].id);
        }
        return ids;
    }

    test::OfflineGame offline;
};

TEST_F(ArenaRewardsPopup, TheArenaOpensItOnThePlayersTierWithTheFeaturedHero) {
    Popup* popup = OpenArenaWithPopup();
    ASSERT_TRUE(popup);
    EXPECT_FALSE(Sees("DAILY LADDER REWARDS"));
    game.Tap("VIEW TIERS");
    game.Wait(0.2);
    EXPECT_TRUE(Sees("DAILY LADDER REWARDS"));
    EXPECT_FALSE(Sees("ARENA REWARDS"));  // not the shared popup as well
    EXPECT_TRUE(Sees("Zirezo"));
    ASSERT_EQ(popup->Rows().size(), popup->tiers.size());
    // The catch-all tier has an empty id, so one empty string means that its row is lit. No
    // highlight at all would give an empty list.
    EXPECT_EQ(Highlighted(*popup), std::vector<std::string>{""});  // rank 120 is past the named tiers
    EXPECT_TRUE(Sees("1st Place"));
    EXPECT_TRUE(Sees("Ranks 4-10"));
    Shot("arena_rewards_popup");

    popup->SetCurrentTier("top10");
    EXPECT_EQ(Highlighted(*popup), std::vector<std::string>{"top10"});
    popup->SetFeatured("nobody");
    EXPECT_TRUE(Sees("Zirezo"));  // an unknown hero leaves the one shown
    game.Tap("CLOSE");
    EXPECT_FALSE(Sees("DAILY LADDER REWARDS"));

    // Opened again, the rows stay the ones built at the first opening.
    const Node* firstRow = Widget(popup->Rows().front()).Get();
    popup->Open("rank1", "zirezo");
    game.Wait(0.2);
    EXPECT_EQ(Widget(popup->Rows().front()).Get(), firstRow);
    EXPECT_EQ(Highlighted(*popup), std::vector<std::string>{"rank1"});
    game.Tap("@Dim");
    EXPECT_FALSE(Sees("DAILY LADDER REWARDS"));
}

TEST_F(ArenaRewardsPopup, WithoutOneTheSharedTiersPopupOpens) {
    game.Load("QV_Arena_Pro");
    game.UntilText("CHALLENGERS", 5);
    game.Tap("VIEW TIERS");
    EXPECT_TRUE(Sees("ARENA REWARDS"));
    EXPECT_FALSE(Sees("DAILY LADDER REWARDS"));
}

}  // namespace
}  // namespace qv
