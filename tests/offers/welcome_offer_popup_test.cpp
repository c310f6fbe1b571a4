// The welcome offer popup from the main menu's event hub: its frame and its one hero, a purchase that the desktop's
// store refuses, a missing store, and a scripted store that completes it once.
#include "offers/welcome_offer_popup.h"

#include <chrono>
#include <thread>

#include "app/global_escape_handler.h"
#include "arena/main_menu_ranking_panel.h"
#include "backend/offline/local_mock_backend.h"
#include "base/clock.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "gear/inventory_screen.h"
#include "menu/main/main_menu_controller.h"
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
#include "ui/common/toast.h"

namespace qv::test {
namespace {

using OfferPopupTexts::BuyButtonLabel;
using OfferPopupTexts::BuyState;

// Checks the buy button's words on their own, then plays the main menu through a driver and
// watches when the welcome popup opens, what it shows and how it closes. The popup is reached in
// two ways: by the menu's own presentation, which is restarted under a panel or a message, and
// from the event hub. Buttons are tapped by their path in the scene, and a wait follows so that
// the game can react before anything is read. Results are read from the visible texts, the
// profile, the tracked events and the scripted store, which the purchase tests complete, remove or
// bypass.
TEST(OfferPopupTexts, TheBuyButtonSaysWhatATapWouldDo) {
    // Sets no star target, yet its label below says 2-STAR: that is what a state without one
    // gives.
    const BuyState epic{.selectedHero = "Vaelith", .selectable = true, .price = "$4.99"};
    BuyState ascensionChoice{.ascension = true,
                             .legacySelector = true,
                             .claimOnly = true,
                             .selectedHero = "Ruvo",
                             .selectable = true,
                             .shardAmount = 90};
    // With shardReward the label offers shards instead of the hero. No amount is set here and the
    // label says 30, where ascensionChoice sets 90 and says 90.
    BuyState ownedAll{
        .legacySelector = true, .selectedHero = "Divov", .selectable = true, .shardReward = true, .price = "$4.99"};
    // No hero is selected, so the button names none and cannot be tapped, though it still shows
    // the price.
    BuyState noneEligible{.ascension = true, .legacySelector = true, .price = "$9.99"};
    // A hero is named but not selectable: the label then gives the star target, here 4, as already
    // reached.
    BuyState atFloor{.ascension = true, .selectedHero = "Vaelith", .targetStars = 4, .price = "$9.99"};
    // A copy of a state that could be bought, so expiry alone turns the button off and drops both
    // hero and price.
    BuyState expired = epic;
    expired.expired = true;
    const struct {
        BuyState state;
        std::string text;
        bool interactable;
    } cases[] = {
        {epic, "GET 2-STAR VAELITH  •  $4.99", true},          {ascensionChoice, "CLAIM 90 RUVO SHARDS", true},
        {ownedAll, "GET 30 DIVOV SHARDS  •  $4.99", true},     {noneEligible, "NO ELIGIBLE HERO  •  $9.99", false},
        {atFloor, "VAELITH ALREADY 4 STARS  •  $9.99", false}, {expired, "OFFER EXPIRED", false},
    };
    for (const auto& [state, text, interactable] : cases) {
        const OfferPopupTexts::BuyLabel label = BuyButtonLabel(state);
        EXPECT_EQ(label.text, text);
        // The expected text is printed on failure, since the loop would not otherwise tell which
        // case it was.
        EXPECT_EQ(label.interactable, interactable) << text;
    }
    // The cells narrow as the rewards grow in number: 230 for one, 210 for five, 172 for seven.
    EXPECT_EQ(OfferPopupTexts::RewardCellWidth(1), 230);
    EXPECT_EQ(OfferPopupTexts::RewardCellWidth(5), 210);
    EXPECT_EQ(OfferPopupTexts::RewardCellWidth(7), 172);
    // Two more stars add 78 to the plate, which is 39 for each.
    EXPECT_EQ(OfferPopupTexts::StarPlateWidth(2), 103);
    EXPECT_EQ(OfferPopupTexts::StarPlateWidth(4), 181);
    // The id is given in lower case and still finds the hero, shown in capitals. Kragg's line
    // below has no star count, although 2 is passed for both.
    EXPECT_EQ(OfferPopupTexts::ChoiceBenefit("vaelith", 2), "VAELITH  •  2-STAR Epic Tank with Taunt and team shields");
    EXPECT_EQ(OfferPopupTexts::ChoiceBenefit("Kragg", 2), "KRAGG  -  Rare hero unlock");
}

// The menu looks for a clear screen in unscaled seconds, which the game's frames count here as the window's would;
// this plays on for as many, or until the offer opens, however long a busy machine takes over them.
void PlayUntilTheOfferOpens(Driver& game, double seconds) {
    // Steps of 0.1 game seconds, each with a real sleep of 20 milliseconds: a limit of 20 is about
    // 200 steps and at least 4 real seconds. The popup is looked for before each step, so the loop
    // ends as soon as it is open, and the caller has to check which of the two ended it.
    for (double played = 0; !WelcomeOfferPopup::IsOpen() && played < seconds; played += 0.1) {
        game.Wait(0.1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// It opens by itself on the menu, but not under a panel that the player opened there: it waits for the panel to close.
void WaitsForAPanelOfTheMenuToClose(Driver& game, const std::function<void()>& open, const std::string& close) {
    game.Load("MainMenu");
    game.Wait(0.5);
    // The panel is up before the presentation restarts, so the offer meets it from its first look
    // at the screen.
    open();
    Scenes::FindComponent<MainMenuController>()->RestartSequentialOfferPresentation();
    // Here the limit is meant to run out: 20 seconds without the offer show that it is held back.
    // Should it open, the loop returns at once and the next check fails.
    PlayUntilTheOfferOpens(game, 20);
    EXPECT_FALSE(WelcomeOfferPopup::IsOpen());
    game.Run("tap " + close + " \n wait 0.5");
    // A limit, not a fixed wait: the 60 seconds are used up only if the offer never opens.
    PlayUntilTheOfferOpens(game, 60);
    EXPECT_TRUE(WelcomeOfferPopup::IsOpen());
}

TEST_F(WelcomeOfferPopupTest, ItWaitsForTheRankingsToClose) {
    WaitsForAPanelOfTheMenuToClose(game, [] { MainMenuRankingPanel::Show(); }, "@TopBar/Button_Back");
    // Read after the offer has opened, so the rankings were closed by the tap and did not come
    // back with it.
    EXPECT_FALSE(MainMenuRankingPanel::IsOpen());
}

TEST_F(WelcomeOfferPopupTest, ItWaitsForTheInventoryToClose) {
    WaitsForAPanelOfTheMenuToClose(game, [] { InventoryScreen::Open(); }, "@TopBar/Button_Back");
    EXPECT_FALSE(InventoryScreen::IsOpen());
}

// Nor under the message of the player's last tap, which would stand over its words: it opens once the message is gone.
TEST_F(WelcomeOfferPopupTest, ItWaitsForAMessageToGo) {
    game.Load("MainMenu");
    game.Wait(0.5);
    // The message lasts 6 seconds and the checks come after 5, while it still stands; a longer
    // wait would find it gone and prove nothing about the offer.
    Toast::Show("This feature unlocks at level 20.", 6);
    Scenes::FindComponent<MainMenuController>()->RestartSequentialOfferPresentation();
    game.Wait(5);
    EXPECT_TRUE(Toast::IsShowing());
    EXPECT_FALSE(WelcomeOfferPopup::IsOpen());
    PlayUntilTheOfferOpens(game, 60);
    ASSERT_TRUE(WelcomeOfferPopup::IsOpen());
    // The loop stops at the first step that sees the popup, so a message still standing at that
    // moment would be caught here.
    EXPECT_FALSE(Toast::IsShowing());
}

TEST_F(WelcomeOfferPopupTest, FromTheHubItShowsVaelithAndItsBundleAndCountsOneImpression) {
    OpenFromHub();
    Shot("welcome_offer_popup");
    ASSERT_TRUE(WelcomeOfferPopup::IsOpen());
    EXPECT_FALSE(RuvavirAscensionOfferPopup::IsOpen());
    // The hub gives way to the popup rather than staying beneath it.
    EXPECT_EQ(MainMenuEventHubPopup::Active(), nullptr);
    EXPECT_TRUE(Sees("WELCOME PACK"));
    EXPECT_TRUE(Sees("VAELITH JOINS AT 2 STARS"));
    EXPECT_TRUE(Sees("INCLUDED AT 2 STARS"));
    EXPECT_TRUE(Sees("GUARANTEED CONTENTS"));
    EXPECT_TRUE(Sees("ENDS IN 2d 0h"));
    // Asserted, since the next line reads through the pointer.
    ASSERT_TRUE(WelcomeOfferPopup::Active()->SelectedHero());
    EXPECT_EQ(WelcomeOfferPopup::Active()->SelectedHero()->heroName, "Vaelith");
    // rfind from position 0 asks whether the label starts with these words; the price after them
    // is left open.
    EXPECT_EQ(BuyLabel().rfind("GET 2-STAR VAELITH  •  ", 0), 0u) << BuyLabel();
    EXPECT_EQ(events.Last("welcome_offer_opened")["source"], "event_hub");
    EXPECT_EQ(events.Last("welcome_offer_impression")["placement"], "main_menu_offers");

    game.Tap("@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/CancelButton");
    game.Wait(0.5);
    EXPECT_FALSE(WelcomeOfferPopup::IsOpen());
    EXPECT_EQ(events.Last("welcome_offer_dismissed")["reason"], "closed");
    ASSERT_TRUE(MainMenuEventHubPopup::Active()) << "back to the offers";
    // Opened a second time from the row: the opening is counted again, the impression is not.
    game.Tap("@WelcomeOfferRow");
    game.Wait(1);
    EXPECT_EQ(events.Count("welcome_offer_opened"), 2);
    EXPECT_EQ(events.Count("welcome_offer_impression"), 1);
}

// One back, one close: the hub's list that the pack was opened from is back, and the next back closes that.
TEST_F(WelcomeOfferPopupTest, BackClosesItAsItsCloseButtonWouldAndLeadsBackToTheOffers) {
    // Made before the loop, so that the first back press finds a handler.
    GlobalEscapeHandler::EnsureInstance("GlobalEscapeHandler");
    // Each entry is a driver command that game.Run plays as it stands, so both ways of closing go
    // through the same checks.
    for (const char* close : {"back", "tap @WelcomeOfferPopup/SafeArea/Panel/Close"}) {
        SCOPED_TRACE(close);
        OpenFromHub();
        ASSERT_TRUE(WelcomeOfferPopup::IsOpen());
        // With the hub gone while the pack is open, the one found after closing must have been
        // opened again.
        ASSERT_FALSE(MainMenuEventHubPopup::Active());
        game.Run(close);
        game.Wait(0.5);
        EXPECT_FALSE(WelcomeOfferPopup::IsOpen());
        EXPECT_EQ(events.Last("welcome_offer_dismissed")["reason"], "closed");
        ASSERT_TRUE(MainMenuEventHubPopup::Active()) << "the list it was opened from";
        EXPECT_TRUE(Sees("WELCOME PACK"));
        Shot("welcome_back_to_offers");
        // This second back is for the hub. It must end there, with the main menu still the active
        // scene.
        game.Back();
        game.Wait(0.5);
        EXPECT_FALSE(MainMenuEventHubPopup::Active());
        EXPECT_EQ(Scenes::ActiveName(), "MainMenu");
        game.Wait(1.5);
    }
}

TEST_F(WelcomeOfferPopupTest, WithoutAStoreOrWithOneThatTakesNoMoneyBuyingSaysSoAndKeepsThePopup) {
    store->Uninstall();
    // Holds the store that remains once the scripted one is out. Keeping a shared pointer lets it
    // outlive the slot being emptied below and be put back.
    const std::shared_ptr<Store> desktop = Store::Current();
    OpenFromHub();
    const int64_t gems = profile->gems, gold = profile->gold;
    game.Tap("@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/BuyButton");
    game.Wait(1);
    EXPECT_TRUE(Sees(Store::kUnavailableMessage));
    EXPECT_TRUE(WelcomeOfferPopup::IsOpen());
    // After the refusal the button offers the purchase again, so the player can retry.
    EXPECT_EQ(BuyLabel().rfind("GET 2-STAR VAELITH", 0), 0u) << BuyLabel();

    // Current gives the slot itself, so this leaves the game with no store at all, the second case
    // of the test.
    Store::Current() = nullptr;
    // The same message is expected twice. The pause gives the first one time to go, or it could
    // pass for the second.
    game.Wait(4);
    game.Tap("@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/BuyButton");
    game.Wait(0.5);
    Shot("welcome_offer_no_store");
    EXPECT_TRUE(Sees(Store::kUnavailableMessage));
    EXPECT_TRUE(WelcomeOfferPopup::IsOpen());
    // Put back before the checks on the profile, since the slot is shared beyond this test.
    Store::Current() = desktop;
    EXPECT_EQ(profile->gems, gems);
    EXPECT_EQ(profile->gold, gold);
    EXPECT_FALSE(profile->welcomeOfferPurchased);
    // Zero stars mean that the hero was not granted; neither of the two attempts left anything
    // behind.
    EXPECT_EQ(profile->GetHeroStars("Vaelith"), 0);
}

TEST_F(WelcomeOfferPopupTest, ACompletedPurchaseGrantsTheBundleOnceAndCloses) {
    // Set before the popup opens, so the tap on the buy button finds a store that completes.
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
    // The popup closes itself after a purchase, and that is not counted as the player turning the
    // offer down.
    EXPECT_EQ(events.Count("welcome_offer_dismissed"), 0);
    EXPECT_EQ(store->Requests().size(), 1u);
}

TEST_F(WelcomeOfferPopupTest, ABoughtThreeHeroChoiceIsClaimedInThePopupWithTheHeroPicked) {
    // The grant comes before the popup is opened, which then finds a paid choice waiting and shows
    // three heroes with a claim in place of the price.
    WelcomeOfferManager::GrantPurchase(*profile, *WelcomeOfferManager::LoadOffer(),
                                       WelcomeOfferManager::LegacyChoiceVersion);
    ASSERT_TRUE(WelcomeOfferManager::HasPendingHeroChoice(*profile));
    OpenFromHub();
    Shot("welcome_offer_three_heroes");
    ASSERT_TRUE(WelcomeOfferPopup::IsOpen());
    EXPECT_TRUE(Sees("PURCHASE COMPLETE  •  CLAIM RUVAVIR"));
    EXPECT_TRUE(Sees("PURCHASE COMPLETE  •  CHOOSE ONE HERO"));
    // Ruvavir is selected before any tap, so the claim is already possible.
    EXPECT_EQ(BuyLabel(), "CLAIM RUVAVIR");
    const std::string cards = "@WelcomeOfferPopup/SafeArea/Panel/Content/HeroChoices/";
    // Reads the text anew at each call. The driver's taps want the leading @ and TextAt does not,
    // hence the substr(1).
    const auto ruvavirStatus = [&] { return TextAt(cards.substr(1) + "Choice_Ruvavir/SelectButton/Status"); };
    EXPECT_EQ(ruvavirStatus(), "SELECTED");
    // A first tap on the selected hero confirms it and offers a change; the next one only takes that back.
    game.Tap(cards + "Choice_Ruvavir/SelectButton");
    game.Wait(0.3);
    EXPECT_EQ(ruvavirStatus(), "CHANGE HERO");
    EXPECT_EQ(events.Count("welcome_hero_choice_selected"), 1);
    game.Tap(cards + "Choice_Ruvavir/SelectButton");
    game.Wait(0.3);
    EXPECT_EQ(ruvavirStatus(), "SELECTED");
    // Still one: taking the change back is neither a new selection nor, as the next line checks, a
    // change of hero.
    EXPECT_EQ(events.Count("welcome_hero_choice_selected"), 1);
    EXPECT_EQ(events.Count("welcome_hero_choice_changed"), 0);

    game.Tap(cards + "Choice_Ruvo/SelectButton");
    game.Wait(0.3);
    EXPECT_EQ(BuyLabel(), "CLAIM RUVO");
    EXPECT_EQ(events.Last("welcome_hero_choice_changed")["to_hero_id"], "Ruvo");
    // The pick is written to the profile as soon as it is made, before anything is claimed.
    EXPECT_EQ(WelcomeOfferManager::SavedHeroChoice(*profile), "Ruvo");
    // The same button that buys now claims, as claim_only in the event below confirms.
    game.Tap("@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/BuyButton");
    game.Wait(2);
    EXPECT_FALSE(WelcomeOfferPopup::IsOpen());
    EXPECT_TRUE(profile->OwnsHero("Ruvo"));
    EXPECT_FALSE(WelcomeOfferManager::HasPendingHeroChoice(*profile));
    EXPECT_EQ(events.Last("welcome_hero_choice_submitted")["claim_only"], true);
    // Accepted from the start, so closing never counted as a dismissal.
    EXPECT_EQ(events.Count("welcome_offer_dismissed"), 0);
}

}  // namespace
}  // namespace qv::test
