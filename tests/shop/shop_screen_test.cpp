// The shop screen itself: the tab it opens on, the order of its cards, where its market row rests after a rebuild,
// where its refresh panel stands at every window shape, and its fit to the screen's safe area.
#include <algorithm>

#include "base/format.h"
#include "engine/scene/scenes.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui.h"
#include "offers/shop_item_data.h"
#include "shop/chest_preview_popup.h"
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
    // The market's cards from left to right, and where each lies on the screen.
    static std::vector<ShopItemCard*> RowOfCards() {
        std::vector<ShopItemCard*> cards = Scenes::FindComponents<ShopItemCard>();
        std::ranges::sort(cards, {}, [](const ShopItemCard* card) { return card->GetNode().WorldRect().x; });
        return cards;
    }
    static float Left(const ShopItemCard* card) { return card->GetNode().WorldRect().x; }
    static bool Shown(const char* name) {
        const Node* node = Scenes::Find(name);
        return node && node->IsActiveInHierarchy();
    }
    static bool InSight(const ShopItemCard* card) {
        const Rect place = card->GetNode().WorldRect();
        return place.x >= 0 && place.Right() <= Screen::Size().x;
    }
    // A tap on a card's price, through the hit-testing, at the point that a screenshot shows.
    void TapThePrice(const ShopItemCard& card) {
        const Vec2 centre = card.gemPriceButton->GetNode().WorldRect().Center();
        game.Tap(fmt::format("{},{}", centre.x, Screen::Size().y - centre.y));
        game.Wait(1);
    }
    // Swipes the row along until its seventh card is in sight.
    void SwipeToTheSeventhCard() {
        for (int swipe = 0; !InSight(RowOfCards().at(6)); ++swipe) {
            ASSERT_LT(swipe, 6) << "the seventh card never came into sight";
            game.Drag("@CardScroll", {-600, 0});
            game.Wait(1);
        }
    }
    TrackedEvents events;
};

// A purchase deals the market's row again from its first card, with the bought card at its own place in the row and
// sold; a rebuild that keeps the scroll leaves the row where the player swiped it.
TEST_F(ShopScreenTest, AMarketPurchaseShowsTheRowFromItsStartAndAKeptRebuildStaysPut) {
    profile->gems = 5000;
    ShopController::RequestTabOnNextLoad(ShopCategory::Market);
    Open();
    std::vector<ShopItemCard*> cards = RowOfCards();
    ASSERT_GE(cards.size(), 8u);
    const float start = Left(cards.front());
    const float seventhAtRest = Left(cards[6]);
    const std::string bought = cards[6]->Item()->itemId;
    EXPECT_FALSE(InSight(cards[6]));

    SwipeToTheSeventhCard();
    Shot("shop_market_swiped");
    TapThePrice(*RowOfCards()[6]);
    EXPECT_EQ(profile->dailyMarketPurchasedOfferIds.size(), 1u);
    cards = RowOfCards();
    ASSERT_GE(cards.size(), 8u);
    EXPECT_NEAR(Left(cards.front()), start, 1);
    EXPECT_EQ(cards[6]->Item()->itemId, bought);
    EXPECT_NEAR(Left(cards[6]), seventhAtRest, 1);
    EXPECT_TRUE(cards[6]->Item()->marketOfferSoldOut);
    Shot("shop_market_bought");

    // The screen notices another account and puts its board, where nothing is sold, where the row stands, under a
    // header that counts that account's purse.
    SwipeToTheSeventhCard();
    const float swiped = Left(RowOfCards().front());
    SwitchAccount("second-player");
    profile->gems = 73;
    profile->gold = 4'321;
    game.Wait(1.5);
    const ShopController* shop = Scenes::FindComponent<ShopController>();
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->gemText->GetText(), "73");
    EXPECT_EQ(shop->goldText->GetText(), "4,321");
    cards = RowOfCards();
    ASSERT_GE(cards.size(), 8u);
    EXPECT_FALSE(cards[6]->Item()->marketOfferSoldOut);
    EXPECT_NEAR(Left(cards.front()), swiped, 1);
    EXPECT_TRUE(InSight(cards[6]));
    Shot("shop_market_kept");
}

// A price beyond the purse wears the gray face and a tap says how many gems it lacks; with the gems it is live again.
TEST_F(ShopScreenTest, APriceBeyondThePurseIsGrayAndSaysHowManyGemsItLacks) {
    profile->gems = 40;
    Open();
    const auto cards = RowOfCards();
    const auto chest =
        std::ranges::find_if(cards, [](const ShopItemCard* card) { return card->Item()->priceGems == 90; });
    ASSERT_NE(chest, cards.end());
    const auto face = [&] { return Widget((*chest)->gemPriceButton.Get()).With<Image>().GetSprite().Name(); };
    EXPECT_THAT(face(), testing::HasSubstr("gray"));
    TapThePrice(**chest);
    EXPECT_TRUE(Sees("You need 50 more gems."));
    EXPECT_FALSE(ChestPreviewPopup::IsOpen());
    EXPECT_EQ(profile->gems, 40);
    profile->gems = 5000;
    Scenes::FindComponent<ShopController>()->RefreshGemPurchaseButtons();
    game.Wait(3);
    EXPECT_EQ(face(), "button_green");
    TapThePrice(**chest);
    EXPECT_TRUE(ChestPreviewPopup::IsOpen());
}

// The first chest is free from the clear that earns it, although its lesson waits for a later sitting.
TEST_F(ShopScreenTest, TheEarnedChestIsFreeInTheSittingThatEarnsIt) {
    profile->shopTutorialChestClaimed = false;
    profile->tutorialComplete = true;
    profile->clearedStages = {"1-1", "1-2", "1-3", "1-4"};
    profile->gems = 0;
    Open();
    EXPECT_FALSE(Sees("This one's on me! Tap the FREE Chest and open it to see what's inside."));
    game.Tap("FREE");
    game.Wait(1);
    const Widget buy = ChestPreviewPopup::LastBuyButton();
    ASSERT_TRUE(buy);
    // FREE, as its card says, and no price.
    EXPECT_EQ(buy->GetComponentInChildren<Text>()->GetText(), "BUY  FREE");
    EXPECT_FALSE(buy.Find("SuffixIcon"));
    Shot("shop_free_chest_preview");
    game.Tap("BUY");
    game.Wait(2);
    EXPECT_EQ(profile->gems, 0);
    EXPECT_TRUE(profile->shopTutorialChestClaimed);
}

// The refresh asks first, on a button that names what it does, and then deals a new board for its gems; short of
// them, it wears the gray face and a tap tells how many more it takes.
TEST_F(ShopScreenTest, TheMarketsRefreshIsConfirmedOnARefreshButton) {
    profile->gems = 24;
    ShopController::RequestTabOnNextLoad(ShopCategory::Market);
    Open();
    const auto face = [] { return Widget(Scenes::Find("RefreshButton")).With<Image>().GetSprite().Name(); };
    EXPECT_EQ(face(), "button_gray");
    game.Tap("@RefreshButton");
    game.Wait(0.3);
    EXPECT_TRUE(Sees("You need 26 more gems."));
    EXPECT_FALSE(Sees("Refresh Market"));
    Shot("shop_market_refresh_short");
    game.Wait(3);
    profile->gems = 120;
    game.Wait(1.5);
    EXPECT_NE(face(), "button_gray") << "once the gems are there";
    game.Tap("@RefreshButton");
    game.Wait(1);
    EXPECT_TRUE(Sees("Refresh Market"));
    EXPECT_FALSE(Sees("OK"));
    Shot("shop_market_refresh_confirm");
    game.Tap("Refresh");
    game.Wait(1);
    EXPECT_FALSE(Sees("Refresh Market"));
    EXPECT_EQ(profile->gems, 70);
    EXPECT_EQ(events.Last("market_refreshed")["cost_gems"], 50);
}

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

// The Market tab's refresh panel sits between the tab strip and the cards, touching neither, at every window shape.
TEST_F(ShopScreenTest, TheRefreshPanelStandsClearOfTheTabsAndTheCardsAtEveryShape) {
    profile->gems = 5000;
    for (const WindowSize size : {WindowSize{1920, 1080}, {2400, 1080}, {1280, 720}, {1024, 768}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        game.Resize(size);
        ShopController::RequestTabOnNextLoad(ShopCategory::Market);
        Open();
        const Node* panel = Scenes::Find("MarketRefreshPanel");
        ASSERT_TRUE(panel && panel->IsActiveInHierarchy());
        const Rect place = panel->WorldRect();
        for (const char* tab : {"Tap_Text_Chest", "Tap_Text_HeroPacks", "Tap_Text_ResourcePacks", "Tap_Text_Gem",
                                "Tap_Text_Gold", "Tap_Text_Market"}) {
            EXPECT_LT(place.Top(), Scenes::Find(tab)->WorldRect().y) << tab;
        }
        for (const ShopItemCard* card : RowOfCards()) EXPECT_GT(place.y, card->GetNode().WorldRect().Top());
        Shot(fmt::format("shop_market_{}", size.width));
    }
}

// The chests and the gold packs stand whole in the window and in its middle, at every shape; the market's longer row
// scrolls, with an arrow that says so and moves it on.
TEST_F(ShopScreenTest, EachTabsRowStandsWholeAndCentredOrShowsThatItScrolls) {
    profile->shopTutorialChestClaimed = false;
    profile->tutorialComplete = true;
    profile->clearedStages = {"1-1", "1-2", "1-3", "1-4"};
    for (const WindowSize size : {WindowSize{2400, 1080}, {1280, 720}, {1024, 768}}) {
        for (const ShopCategory tab : {ShopCategory::Chest, ShopCategory::Gold}) {
            SCOPED_TRACE(fmt::format("{}x{} tab {}", size.width, size.height, static_cast<int>(tab)));
            game.Resize(size);
            ShopController::RequestTabOnNextLoad(tab);
            Open();
            const std::vector<ShopItemCard*> cards = RowOfCards();
            ASSERT_GE(cards.size(), 3u);
            for (const ShopItemCard* card : cards) EXPECT_TRUE(InSight(card)) << card->GetNode().Path();
            const float leftMargin = Left(cards.front());
            const float rightMargin = Screen::Size().x - cards.back()->GetNode().WorldRect().Right();
            EXPECT_NEAR(leftMargin, rightMargin, 0.02f * Screen::Size().x);
            EXPECT_FALSE(Shown("RowArrowRight"));
            if (tab == ShopCategory::Chest) EXPECT_TRUE(Sees("Wooden Chest")) << "the free chest, whole";
            Shot(fmt::format("shop_row_{}_{}", static_cast<int>(tab), size.width));
        }
    }

    ShopController::RequestTabOnNextLoad(ShopCategory::Market);
    Open();
    ASSERT_FALSE(InSight(RowOfCards().back()));
    EXPECT_FALSE(Shown("RowArrowLeft"));
    for (int tap = 0; !InSight(RowOfCards().back()); ++tap) {
        ASSERT_LT(tap, 6) << "the arrow never reached the row's end";
        game.Tap("@RowArrowRight");
        game.Wait(0.5);
    }
    EXPECT_TRUE(Shown("RowArrowLeft"));
    EXPECT_FALSE(Shown("RowArrowRight"));
}

// A tab opens its row at the start, whatever the size of the cards of the tab before: the chests shrink to fit a
// window 1024 wide, and the gem packs, which cannot, once opened part way along with the daily pass cut in half.
TEST_F(ShopScreenTest, EveryTabOpensItsRowAtItsStartWithItsFirstCardWhole) {
    game.Resize({1024, 768});
    Open();
    for (const char* tab : {"Gems", "Hero Packs", "Market", "Gold", "Resources", "Gems", "Chests"}) {
        SCOPED_TRACE(tab);
        game.Tap(tab);
        game.Wait(1);
        const std::vector<ShopItemCard*> cards = RowOfCards();
        ASSERT_FALSE(cards.empty());
        EXPECT_TRUE(InSight(cards.front())) << cards.front()->GetNode().Path();
        EXPECT_FALSE(Shown("RowArrowLeft"));
        // A row cut at the right edge (the market's fourth card) says that it goes on.
        EXPECT_EQ(Shown("RowArrowRight"), !InSight(cards.back())) << cards.back()->GetNode().Path();
        Shot(fmt::format("shop_tab_start_{}", tab));
    }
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
