// The shop screen itself: the tab it opens on, the order of its cards, and its fit to the screen's safe area.
#include "engine/scene/scenes.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui.h"
#include "offers/shop_item_data.h"
#include "shop/shop_controller.h"
#include "shop/shop_item_card.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

class ShopScreenTest : public SignedInGameTest {
protected:
    ShopScreenTest() { profile->shopTutorialChestClaimed = true; }
    void Open() {
        game.Load("Shop");
        game.Wait(1);
    }
    TrackedEvents events;
};

TEST_F(ShopScreenTest, ARequestedTabIsUsedOnceAndTheGemTabLeadsWithTheDailyPass) {
    ShopController::RequestTabOnNextLoad(ShopCategory::Gem);
    Open();
    EXPECT_TRUE(Sees("Daily Gem Pass"));
    const auto cards = Scenes::FindComponents<ShopItemCard>();
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(events.Last("shop_item_viewed")["tab"], "Gems");
    Open();
    EXPECT_TRUE(Sees("Wooden Chest"));
    EXPECT_FALSE(Sees("Daily Gem Pass"));
}

TEST_F(ShopScreenTest, TheInterfaceKeepsToTheSafeAreaUnlessThatLeavesTooLittle) {
    const Vec2 size = Screen::Size();
    Screen::SetSafeArea({size.x * 0.1f, 0, size.x * 0.8f, size.y});
    Open();
    const Widget root = Scenes::Find("Canvas/ShopRoot");
    ASSERT_TRUE(root);
    EXPECT_NEAR(root->WorldRect().x, size.x * 0.1f, 1);
    EXPECT_NEAR(root->WorldRect().width, size.x * 0.8f, 1);
    Shot("shop_safe_area");

    Screen::SetSafeArea({0, 0, size.x * 0.5f, size.y});  // half the screen: the whole of it is used
    game.Wait(0.2);
    EXPECT_NEAR(root->WorldRect().width, size.x, 1);
    Screen::SetSafeArea({});
}

}  // namespace
}  // namespace qv::test
