/*
 * Drives the offline mock backend through the welcome offer, the ascension offer, the hero
 * choices, a summon and the essence exchange. The tests write straight into the shared profile and
 * then ask the backend, so each expectation rests on the state that the lines above it left
 * behind. Where several refusals are checked in a row, their order shows which condition the
 * backend looks at first.
 */
#include <gtest/gtest.h>

#include "base/clock.h"
#include "core/records/offer_records.h"
#include "core/records/roulette_records.h"
#include "core/records/summon_records.h"
#include "support/offline_game.h"

namespace qv {
namespace {

// Sixteen characters long; the hero choice test cuts one off to get invalid_request.
const std::string kRequestId = "0123456789abcdef";

class OfflineOffers : public testing::Test {
protected:
    // Result() is read without stepping any frames, so these helpers count on the mock having
    // finished its task when it returns.
    WelcomeOfferStateResult Welcome(int version) { return backend.StartWelcomeOffer(version).Result(); }
    auto Ascension(int version) { return backend.StartRuvavirAscensionOffer(version).Result(); }
    auto Choose(std::string hero, std::string requestId = kRequestId) {
        return backend.ClaimWelcomeHeroChoice({std::move(hero), std::move(requestId)}).Result();
    }

    test::OfflineGame game;
    // Both references point into game, so game has to stay declared above them: members are
    // initialised in the order of their declaration.
    LocalMockBackend& backend = *game.backend;
    PlayerProfile& profile = *game.profile;
};

TEST_F(OfflineOffers, TheWelcomeWindowStartsOnceAndEndsByItsContract) {
    profile.tutorialComplete = true;
    profile.playerLevel = 2;
    EXPECT_EQ(Welcome(3).errorCode, "not_eligible");
    profile.playerLevel = 3;
    const WelcomeOfferStateResult open = Welcome(3);
    // Version 3 opens the store in the same state in which version 2 still reports it closed.
    EXPECT_TRUE(open.active && open.storeAvailable && !Welcome(2).storeAvailable);

    backend.SavePlayerProfile(game.profile);
    Clock::Advance(TimeSpan::FromHours(48));
    const WelcomeOfferStateResult closed = Welcome(3);
    // The same expiresUtc as before shows that asking again did not start a second window. An
    // expired offer is still a successful answer, with the reason in errorCode.
    EXPECT_EQ(std::tuple(closed.success, closed.active, closed.errorCode, closed.expiresUtc),
              std::tuple(true, false, "offer_expired", open.expiresUtc));
    // Once the window has closed, version 2 sells the offer in the store without a promotion.
    const WelcomeOfferStateResult inStore = Welcome(2);
    EXPECT_TRUE(inStore.active && inStore.storeAvailable && !inStore.promotionActive);
}

TEST_F(OfflineOffers, TheAscensionOfferFollowsTheWelcomeOffer) {
    EXPECT_EQ(std::tuple(Ascension(3).errorCode, Ascension(3).choiceVersion), std::tuple("not_eligible", 1));
    profile.welcomeOfferPurchased = true;
    profile.welcomeOfferContractVersion = 3;
    profile.welcomeHeroChoiceHeroId = "Vaelith";
    // Version 3 needs neither a level nor the tutorial set here, and an empty expiresUtc means
    // that it does not run out. Version 2 refuses this same profile until both are set below.
    const auto permanent = Ascension(3);
    EXPECT_TRUE(permanent.eligible && permanent.mainMenuActive && permanent.expiresUtc.empty());
    EXPECT_EQ(permanent.ruvavirAscensionHeroStarFloor, 4);

    EXPECT_FALSE(Ascension(2).eligible);
    profile.playerLevel = 10;
    profile.tutorialComplete = true;
    EXPECT_TRUE(Ascension(2).promotionActive);
    profile.ruvavirAscensionOfferPurchased = true;
    EXPECT_EQ(std::tuple(Ascension(3).purchased, Ascension(3).choiceVersion), std::tuple(true, 2));
}

TEST_F(OfflineOffers, AHeroIsChosenOnce) {
    EXPECT_EQ(Choose("Ada").errorCode, "invalid_hero_choice");
    EXPECT_EQ(Choose("Ruvo", kRequestId.substr(1)).errorCode, "invalid_request");
    EXPECT_EQ(Choose("Ruvo").errorCode, "welcome_purchase_required");
    profile.welcomeOfferPurchased = true;
    EXPECT_EQ(Choose("Ruvo").errorCode, "choice_unavailable");
    profile.welcomeHeroChoicePending = true;
    // The suffixed id counts as owning "Ruvo". Its 4 stars also matter further down, where the
    // ascension choice refuses the hero for having reached the target.
    profile.ownedHeroes.push_back({.heroId = "Ruvo_01", .stars = 4});
    EXPECT_EQ(Choose("Ruvo").errorCode, "hero_already_owned");
    EXPECT_TRUE(Choose("Divov").heroUnlocked && profile.OwnsHero("Divov"));
    // The same hero with the same request id is a replay and is answered as done; a different hero
    // is refused, because the choice has been spent.
    EXPECT_TRUE(Choose("Divov").alreadyProcessed);
    EXPECT_EQ(Choose("Ruvavir").errorCode, "choice_locked");

    profile.ruvavirAscensionOfferPurchased = profile.ruvavirAscensionHeroChoicePending = true;
    EXPECT_EQ(backend.ClaimRuvavirAscensionHeroChoice({"Ruvo", kRequestId}).Result().errorCode, "target_stars_reached");
    // The refused claim above left the pending choice in place, so the same request id can still
    // be used for Divov, who gains 90 shards.
    const int shards = profile.GetShardCount("Divov");
    EXPECT_TRUE(backend.ClaimRuvavirAscensionHeroChoice({"Divov", kRequestId}).Result().success);
    EXPECT_EQ(profile.GetShardCount("Divov"), shards + 90);
}

TEST_F(OfflineOffers, SummonsOnlyRollAndEssenceIsSpentOncePerRequest) {
    const SummonResult summon = backend.RequestSummon({.pullCount = 10}).Result();
    EXPECT_EQ(std::tuple(summon.heroes.size(), summon.gemsSpent, profile.gems), std::tuple(10u, 500, 0));

    const std::vector<OrreryEssenceOffer> offers = backend.GetOrreryEssenceCatalog().Result().offers;
    const OrreryEssenceOffer& offer = offers.at(0);
    // Each exchange sends the same request id. A discount puts the highest accepted cost below the
    // price, as if the caller had seen an older, lower one.
    const auto exchange = [&](const OrreryEssenceOffer& wanted, int discount = 0) {
        return backend
            .ExchangeOrreryEssence(
                {.requestId = "r", .offerId = wanted.offerId, .maxEssenceCost = wanted.essenceCost - discount})
            .Result();
    };
    profile.orreryEssenceBalance = offer.essenceCost - 1;
    EXPECT_EQ(exchange(offer).errorCode, "insufficient_orrery_essence");
    profile.orreryEssenceBalance = offer.essenceCost + 3;
    EXPECT_EQ(exchange(offer, 1).errorCode, "essence_price_changed");
    // The two refusals did not use up the request id, so this call is the first to spend.
    EXPECT_TRUE(exchange(offer).success);
    EXPECT_TRUE(exchange(offer).alreadyProcessed);
    EXPECT_EQ(exchange(offers.at(1)).errorCode, "request_id_conflict");
    // The balance was the price plus 3, so 3 left over and one reward prove that the replay
    // neither charged nor paid again.
    EXPECT_EQ(std::tuple(profile.GetItemCount("OrreryEssence"), profile.GetItemCount(offer.rewardItemKey)),
              std::tuple(3, offer.rewardAmount));
}

}  // namespace
}  // namespace qv
