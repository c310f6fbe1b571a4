// The welcome offer popup from the main menu's event hub: its frame and its one hero, a purchase that the desktop's
// store refuses, a missing store, and a scripted store that completes it once.
#include "offers/welcome_offer_popup.h"
#include "backend/offline/local_mock_backend.h"
#include "base/clock.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "offers/main_menu_event_hub_popup.h"
#include "offers/offer_popup_fixture.h"
#include "offers/rules/offer_popup_texts.h"
#include "offers/ruvavir_ascension_offer_popup.h"
#include "offers/shop_item_data.h"
#include "offers/welcome_offer_manager.h"
#include "platform/store.h"
#include "support/scripted_store.h"
#include "support/test_account.h"
#include "support/tracked_events.h"
#include "tutorial/energy_onboarding.h"
#include "tutorial/tutorial_state.h"

namespace qv::test {
namespace {

using OfferPopupTexts::BuyButtonLabel;
using OfferPopupTexts::BuyState;

TEST(OfferPopupTexts, TheBuyButtonSaysWhatATapWouldDo) {
    const BuyState epic{.selectedHero = "Vaelith", .selectable = true, .price = "$4.99"};
    BuyState ascensionChoice{.ascension = true,
                             .legacySelector = true,
                             .claimOnly = true,
                             .selectedHero = "Ruvo",
                             .selectable = true,
                             .shardAmount = 90};
    BuyState ownedAll{
        .legacySelector = true, .selectedHero = "Divov", .selectable = true, .shardReward = true, .price = "$4.99"};
    BuyState noneEligible{.ascension = true, .legacySelector = true, .price = "$9.99"};
    BuyState atFloor{.ascension = true, .selectedHero = "Vaelith", .targetStars = 4, .price = "$9.99"};
    BuyState expired = epic;
    expired.expired = true;
    const struct {
        BuyState state;
        std::string text;
        bool interactable;
    } cases[] = {
        {epic, "GET 2-STAR VAELITH  \u2022  $4.99", true},
        {ascensionChoice, "CLAIM 90 RUVO SHARDS", true},
        {ownedAll, "GET 30 DIVOV SHARDS  \u2022  $4.99", true},
        {noneEligible, "NO ELIGIBLE HERO  \u2022  $9.99", false},
        {atFloor, "VAELITH ALREADY 4 STARS  \u2022  $9.99", false},
        {expired, "OFFER EXPIRED", false},
    };
    for (const auto& [state, text, interactable] : cases) {
        const OfferPopupTexts::BuyLabel label = BuyButtonLabel(state);
        EXPECT_EQ(label.text, text);
        EXPECT_EQ(label.interactable, interactable) << text;
    }
    EXPECT_EQ(OfferPopupTexts::RewardCellWidth(1), 230);
    EXPECT_EQ(OfferPopupTexts::RewardCellWidth(5), 210);
    EXPECT_EQ(OfferPopupTexts::RewardCellWidth(7), 172);
    EXPECT_EQ(OfferPopupTexts::StarPlateWidth(2), 103);
    EXPECT_EQ(OfferPopupTexts::StarPlateWidth(4), 181);
    EXPECT_EQ(OfferPopupTexts::ChoiceBenefit("vaelith", 2),
              "VAELITH  \u2022  2-STAR Epic Tank with Taunt and team shields");
    EXPECT_EQ(OfferPopupTexts::ChoiceBenefit("Kragg", 2), "KRAGG  -  Rare hero unlock");
}

TEST_F(WelcomeOfferPopupTest, FromTheHubItShowsVaelithAndItsBundleAndCountsOneImpression) {
    OpenFromHub();
    Shot("welcome_offer_popup");
    ASSERT_TRUE(WelcomeOfferPopup::IsOpen());
    EXPECT_FALSE(RuvavirAscensionOfferPopup::IsOpen());
    EXPECT_EQ(MainMenuEventHubPopup::Active(), nullptr);
    EXPECT_TRUE(Sees("WELCOME PACK"));
    EXPECT_TRUE(Sees("VAELITH JOINS AT 2 STARS"));
    EXPECT_TRUE(Sees("INCLUDED AT 2 STARS"));
    EXPECT_TRUE(Sees("GUARANTEED CONTENTS"));
    EXPECT_TRUE(Sees("ENDS IN 2d 0h"));
    ASSERT_TRUE(WelcomeOfferPopup::Active()->SelectedHero());
    EXPECT_EQ(WelcomeOfferPopup::Active()->SelectedHero()->heroName, "Vaelith");
    EXPECT_EQ(BuyLabel().rfind("GET 2-STAR VAELITH  \u2022  ", 0), 0u) << BuyLabel();
    EXPECT_EQ(events.Last("welcome_offer_opened")["source"], "event_hub");
    EXPECT_EQ(events.Last("welcome_offer_impression")["placement"], "main_menu_offers");

    game.Tap("@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/CancelButton");
    game.Wait(0.5);
    EXPECT_FALSE(WelcomeOfferPopup::IsOpen());
    EXPECT_EQ(events.Last("welcome_offer_dismissed")["reason"], "closed");
    game.Wait(1.5);
    game.Tap("@Hub_Offers");
    game.Wait(1);
    game.Tap("@WelcomeOfferRow");
    game.Wait(1);
    EXPECT_EQ(events.Count("welcome_offer_opened"), 2);
    EXPECT_EQ(events.Count("welcome_offer_impression"), 1);
}

TEST_F(WelcomeOfferPopupTest, WithoutAStoreOrWithOneThatTakesNoMoneyBuyingSaysSoAndKeepsThePopup) {
    store->Uninstall();
    const std::shared_ptr<Store> desktop = Store::Current();
    OpenFromHub();
    const int64_t gems = profile->gems, gold = profile->gold;
    game.Tap("@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/BuyButton");
    game.Wait(1);
    EXPECT_TRUE(Sees(Store::kUnavailableMessage));
    EXPECT_TRUE(WelcomeOfferPopup::IsOpen());
    EXPECT_EQ(BuyLabel().rfind("GET 2-STAR VAELITH", 0), 0u) << BuyLabel();

    Store::Current() = nullptr;
    game.Wait(4);
    game.Tap("@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/BuyButton");
    game.Wait(0.5);
    Shot("welcome_offer_no_store");
    EXPECT_TRUE(Sees(Store::kUnavailableMessage));
    EXPECT_TRUE(WelcomeOfferPopup::IsOpen());
    Store::Current() = desktop;
    EXPECT_EQ(profile->gems, gems);
    EXPECT_EQ(profile->gold, gold);
    EXPECT_FALSE(profile->welcomeOfferPurchased);
    EXPECT_EQ(profile->GetHeroStars("Vaelith"), 0);
}

TEST_F(WelcomeOfferPopupTest, ACompletedPurchaseGrantsTheBundleOnceAndCloses) {
    store->Complete();
    OpenFromHub();
    const ShopItemData* offer = WelcomeOfferManager::LoadOffer();
    ASSERT_TRUE(offer);
    const int64_t gems = profile->gems;
    game.Tap("@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/BuyButton");
    game.Wait(2);
    EXPECT_FALSE(WelcomeOfferPopup::IsOpen());
    EXPECT_TRUE(profile->welcomeOfferPurchased);
    EXPECT_EQ(profile->gems, gems + offer->rewardGems);
    EXPECT_EQ(profile->GetHeroStars("Vaelith"), 2);
    EXPECT_EQ(events.Last("welcome_hero_choice_submitted")["hero_id"], "Vaelith");
    EXPECT_EQ(events.Count("welcome_offer_dismissed"), 0);
    EXPECT_EQ(store->Requests().size(), 1u);
}

}  // namespace
}  // namespace qv::test
