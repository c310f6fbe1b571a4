// The welcome and hero-ascension offers on the offline backend: they open for the players they are for, and a paid
// purchase gives every reward that the offer lists and its hero's stars, once.
#include "backend/offline/local_mock_backend.h"
#include "core/profile/player_profile.h"
#include "core/records/offer_records.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/shop_item_data.h"
#include "offers/welcome_offer_manager.h"
#include "platform/prefs.h"
#include "support/scripted_store.h"
#include "support/test_account.h"
#include "support/test_log.h"
#include "support/test_time.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

// Drives the two offer managers against an offline guest account and a scripted store, and reads
// the outcome from the PlayerProfile, the tracked events and the store's list of requests. The
// fixture logs in, loads one profile and sets it past the tutorial at level 12. The tests change
// that same profile, so the order of steps within a test matters: an offer is started, then
// bought, then bought again or followed by the next offer. The members are built before the
// constructor's body runs, so the scripted store is in place before the login, and the destructor
// takes it out again.
class OfferPurchasesTest : public testing::Test {
protected:
    OfferPurchasesTest() {
        // The login comes first, since the profile loaded next is that of the guest, and SignIn
        // needs both.
        backend->LoginAsGuest();
        profile = backend->LoadPlayerProfile().Result();
        SignIn(backend, profile);
        profile->tutorialComplete = true;
        profile->playerLevel = 12;
        // A known amount, so that the energy after a purchase can be checked as 10 plus the
        // reward.
        profile->energy = 10;
    }
    ~OfferPurchasesTest() override { store->Uninstall(); }

    std::shared_ptr<LocalMockBackend> backend = std::make_shared<LocalMockBackend>();
    std::shared_ptr<PlayerProfile> profile;
    std::shared_ptr<ScriptedStore> store = ScriptedStore::Install();
    TrackedEvents events;
};

TEST_F(OfferPurchasesTest, TheWelcomeOfferGivesEveryRewardOfItsBundleAndVaelithOnce) {
    ASSERT_TRUE(WelcomeOfferManager::ShouldShowInMainMenu(*profile));
    // Read before EnsureStartedAsync is called here: the menu already shows the full two days.
    EXPECT_EQ(WelcomeOfferManager::RemainingText(*profile), "2d 0h");
    ASSERT_TRUE(Await(WelcomeOfferManager::EnsureStartedAsync(profile)));
    EXPECT_TRUE(WelcomeOfferManager::HasVerifiedOfferContract(*profile));

    const ShopItemData* offer = WelcomeOfferManager::LoadOffer();
    ASSERT_TRUE(offer);
    // The balances are taken just before the purchase and compared as gains, so whatever the guest
    // account starts with does not matter.
    const int64_t gold = profile->gold, gems = profile->gems;
    store->Complete();
    EXPECT_EQ(Await(WelcomeOfferManager::PurchaseAsync(profile, offer)), WelcomeOfferManager::PurchaseOutcome::Granted);
    EXPECT_EQ(profile->gold, gold + offer->rewardGold);
    EXPECT_EQ(profile->gems, gems + offer->rewardGems);
    // The reward is added to the fixture's 10 in full; a cap that cut the sum short would fail
    // here.
    EXPECT_EQ(profile->energy, 10 + offer->rewardEnergy);
    EXPECT_EQ(profile->GetItemCount(offer->chestItemKey), 1);
    EXPECT_EQ(profile->GetHeroStars("Vaelith"), WelcomeOfferManager::FixedHeroTargetStars);
    EXPECT_TRUE(profile->welcomeOfferPurchased);
    EXPECT_EQ(events.Last("offer_hero_star_floor_applied")["target_stars"], 2);

    // The same offer again, with the store still set to complete: the refusal has to come from the
    // purchase flag, and the single request below shows that the store was not asked a second
    // time.
    EXPECT_EQ(Await(WelcomeOfferManager::PurchaseAsync(profile, offer)), WelcomeOfferManager::PurchaseOutcome::Failed);
    EXPECT_EQ(profile->GetItemCount(offer->chestItemKey), 1);
    EXPECT_EQ(store->Requests().size(), 1u);
    EXPECT_FALSE(WelcomeOfferManager::ShouldShowInMainMenu(*profile));
}

TEST_F(OfferPurchasesTest, TheAscensionFollowsTheWelcomeOfferAndGivesItsWholeBundle) {
    // A fresh account has neither bought the welcome offer nor let it run out, so the ascension
    // stays shut, and the tracked gate event carries the same reason.
    EXPECT_EQ(RuvavirAscensionOfferManager::GateReason(profile.get()), "welcome_offer_unresolved");
    RuvavirAscensionOfferManager::TrackGateOnce(profile.get());
    EXPECT_EQ(events.Last("limited_offer_gate")["gate"], "welcome_offer_unresolved");

    ASSERT_TRUE(Await(WelcomeOfferManager::EnsureStartedAsync(profile)));
    // Set once for both purchases of this test: the ascension's below completes without another
    // call.
    store->Complete();
    // The outcome is not checked here; the gate turning to "eligible" on the next line shows that
    // the purchase went through.
    Await(WelcomeOfferManager::PurchaseAsync(profile, WelcomeOfferManager::LoadOffer()));
    EXPECT_EQ(RuvavirAscensionOfferManager::GateReason(profile.get()), "eligible");
    ASSERT_TRUE(RuvavirAscensionOfferManager::ShouldShowInStore(*profile));
    EXPECT_EQ(RuvavirAscensionOfferManager::RemainingText(*profile), "PERMANENT");

    const ShopItemData* offer = RuvavirAscensionOfferManager::LoadOfferForProfile(*profile);
    ASSERT_TRUE(offer);
    // Counted after the welcome purchase, which gives a chest of its own: should both offers share
    // a key, the check below still asks for just one more.
    const int chests = profile->GetItemCount(offer->chestItemKey);
    EXPECT_EQ(Await(RuvavirAscensionOfferManager::PurchaseAsync(profile, offer)),
              RuvavirAscensionOfferManager::PurchaseOutcome::Granted);
    // Compared as a total rather than a gain, so this also needs the account to hold none of the
    // item beforehand.
    EXPECT_EQ(profile->GetItemCount(offer->rewardItemKey), offer->rewardItemAmount);
    EXPECT_EQ(profile->GetItemCount(offer->additionalItemRewards.at(0).itemKey),
              offer->additionalItemRewards[0].amount);
    EXPECT_EQ(profile->GetItemCount(offer->chestItemKey), chests + 1);
    // The welcome purchase has already given Vaelith stars, so this is the rank reached, not the
    // number added.
    EXPECT_EQ(profile->GetHeroStars("Vaelith"), RuvavirAscensionOfferManager::TargetStars);
    EXPECT_EQ(RuvavirAscensionOfferManager::GateReason(profile.get()), "already_purchased");
}

// Both offers open a purchase by the same checks, each refusal told with its reason before the store is asked.
TEST_F(OfferPurchasesTest, APurchaseThatCannotBeMadeIsRefusedBeforeTheStoreIsAsked) {
    using Welcome = WelcomeOfferManager;
    using Ascension = RuvavirAscensionOfferManager;
    // A copy, so that the changed product id does not reach the asset that LoadOffer hands to the
    // valid calls further down.
    ShopItemData foreign = *Welcome::LoadOffer();
    foreign.iapProductId = "com.quorvane.other";
    ExpectError("[WelcomeOffer] Offer asset has an unexpected product id: com.quorvane.other");
    ExpectError("[RuvavirAscension] Offer asset has an unexpected product id: com.quorvane.other");
    // Takes the item alone and always passes the fixture's profile, which is why the call without
    // a profile is written out below.
    const auto welcome = [&](const ShopItemData* item) {
        return Await(Welcome::PurchaseAsync(profile, item)) == Welcome::PurchaseOutcome::Failed;
    };
    const auto ascension = [&](const ShopItemData* item) {
        return Await(Ascension::PurchaseAsync(profile, item)) == Ascension::PurchaseOutcome::Failed;
    };
    EXPECT_TRUE(welcome(nullptr));
    EXPECT_EQ(events.Last("iap_purchase_failed")["reason"], "no_offer_asset");
    EXPECT_TRUE(ascension(&foreign));
    // Last reads the latest event of that name, so each refusal is checked before the next call
    // replaces it.
    EXPECT_EQ(events.Last("iap_purchase_failed")["reason"], "product_id_mismatch");
    EXPECT_EQ(events.Last("iap_purchase_failed")["source"], Ascension::Source);
    EXPECT_TRUE(welcome(&foreign));
    // The event names the offer's own product, not the foreign id found on the asset.
    EXPECT_EQ(events.Last("iap_purchase_failed")["product_id"], Welcome::kProductId);
    EXPECT_TRUE(Await(Welcome::PurchaseAsync(nullptr, Welcome::LoadOffer())) == Welcome::PurchaseOutcome::Failed);
    EXPECT_EQ(events.Last("iap_purchase_failed")["reason"], "no_profile");

    // The flags are set by hand and the assets are valid again, so ownership is what refuses the
    // next two calls, under an event name of its own.
    profile->welcomeOfferPurchased = profile->ruvavirAscensionOfferPurchased = true;
    EXPECT_TRUE(welcome(Welcome::LoadOffer()));
    EXPECT_EQ(events.Last("iap_purchase_blocked_duplicate")["reason"], "welcome_offer_already_owned");
    EXPECT_TRUE(ascension(Ascension::LoadOffer()));
    EXPECT_EQ(events.Last("iap_purchase_blocked_duplicate")["reason"], "ruvavir_ascension_already_owned");
    // Covers the six refused calls above together: none got as far as an intent or a store
    // request.
    EXPECT_EQ(events.Count("iap_purchase_intent"), 0);
    EXPECT_TRUE(store->Requests().empty());
}

TEST_F(OfferPurchasesTest, AStoreThatTakesNoMoneyChargesAndGrantsNothing) {
    // From here the purchase meets the store that was there before the scripted one, which refuses
    // with kUnavailable.
    store->Uninstall();
    ASSERT_TRUE(Await(WelcomeOfferManager::EnsureStartedAsync(profile)));
    // Taken after the start, so that what starting the offer writes is not mistaken for a grant.
    // Comparing the whole text also catches a change in a field that no check names.
    const std::string before = ToJsonText(*profile);
    EXPECT_EQ(Await(WelcomeOfferManager::PurchaseAsync(profile, WelcomeOfferManager::LoadOffer())),
              WelcomeOfferManager::PurchaseOutcome::Failed);
    EXPECT_EQ(ToJsonText(*profile), before);
    EXPECT_EQ(events.Last("iap_purchase_failed")["reason"], Store::kUnavailable);
}

TEST_F(OfferPurchasesTest, ABoughtHeroChoiceIsClaimedOnceAndTellsItsListeners) {
    const ShopItemData* offer = WelcomeOfferManager::LoadOffer();
    // Grants without going through the store. The legacy version leaves the hero to be chosen,
    // which puts the profile in the state that the claim needs.
    WelcomeOfferManager::GrantPurchase(*profile, *offer, WelcomeOfferManager::LegacyChoiceVersion);
    ASSERT_TRUE(WelcomeOfferManager::HasPendingHeroChoice(*profile));
    EXPECT_EQ(WelcomeOfferManager::LoadOfferForProfile(*profile)->priceUsdDisplay, "CLAIM");
    EXPECT_EQ(profile->GetItemCount(WelcomeOfferManager::LegacyChestItemKey), 1);  // the asset's own chest, once

    int resolved = 0;
    WelcomeOfferManager::HeroChoiceResolved().Subscribe(kForever, [&] { ++resolved; });
    // Vaelith is not among the heroes of this choice. The refusal must leave the choice pending,
    // or the claim of Ruvo on the next line would fail.
    EXPECT_EQ(Await(WelcomeOfferManager::ClaimHeroChoiceAsync(profile, "Vaelith")).errorCode, "invalid_hero_choice");
    const WelcomeHeroChoiceResult claimed = Await(WelcomeOfferManager::ClaimHeroChoiceAsync(profile, "Ruvo"));
    ASSERT_TRUE(claimed.success) << claimed.errorCode << " " << claimed.errorMessage;
    EXPECT_TRUE(profile->OwnsHero("Ruvo"));
    EXPECT_FALSE(WelcomeOfferManager::HasPendingHeroChoice(*profile));
    // One call for two attempts: the refused claim did not tell the listeners.
    EXPECT_EQ(resolved, 1);
    EXPECT_EQ(events.Last("welcome_hero_choice_claimed_client")["hero_id"], "Ruvo");
    EXPECT_EQ(Await(WelcomeOfferManager::ClaimHeroChoiceAsync(profile, "Divov")).errorCode, "choice_not_pending");
}

}  // namespace
}  // namespace qv::test
