/*
 * Checks purchases, summons, market actions, referrals, hero choices and limited event claims from
 * the request to the typed result. Invalid requests must be refused locally with nothing pending,
 * while valid ones are stepped until sent, compared with the expected function or parameter, and
 * then answered, failed or lost. Later tests cover what is done with an answer: a hero choice is
 * verified against its request, and an event claim brings the shared profile up to date unless the
 * account has changed meanwhile.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "backend/server/requests_fixture.h"
#include "core/records/arena_records.h"
#include "core/records/limited_event_records.h"
#include "core/records/offer_records.h"
#include "core/records/referral_records.h"
#include "core/records/roulette_records.h"
#include "core/records/shop_records.h"
#include "core/records/summon_records.h"
#include "core/records/upgrade_records.h"

namespace qv {
namespace {

using test::Await;

// At 23 characters of lowercase letters, digits and underscores this id passes the check for
// request ids, so a refusal that uses it must have another cause.
constexpr const char* kChoiceId = "choice_0123456789abcdef";

class Purchases : public test::RequestsTest {
protected:
    // What an invalid request answers, and whether anything was sent for it.
    template <class T>
    std::tuple<std::string, std::string, size_t> Refusal(const Task<T>& task) {
        // The task is awaited before Pending is read, so a call sent for the invalid request would
        // be counted in the returned tuple.
        const T result = Await(task);
        EXPECT_FALSE(result.success);
        // Some result types name their text errorMessage and others message. The choice is made at
        // compile time for each T, and the branch not taken is not instantiated, so one helper
        // serves both kinds.
        if constexpr (requires { result.errorMessage; }) {
            return {result.errorCode, result.errorMessage, Pending()};
        } else {
            return {result.errorCode, result.message, Pending()};
        }
    }

    // 777 gems serves as a marker: a test sees from the profile's gems whether this snapshot was
    // applied.
    TrustedProfileSnapshot Snapshot() {
        TrustedProfileSnapshot snapshot;
        snapshot.success = true;
        snapshot.gems = 777;
        return snapshot;
    }
};

TEST_F(Purchases, InvalidRequestsAreRefusedWithoutACall) {
    using R = std::tuple<std::string, std::string, size_t>;
    // The pull count is what fails here. A request for one pull, also without a banner, is sent in
    // a later test.
    EXPECT_EQ(Refusal(backend->RequestSummon({.pullCount = 5, .requestId = "s1"})),
              R("invalid_request", "Invalid summon request", 0));
    // The stake is missing. The same request with the stake X5 is sent further down.
    EXPECT_EQ(Refusal(backend->RequestRouletteSpin({.requestId = "r1"})),
              R("invalid_request", "Invalid roulette request", 0));
    EXPECT_EQ(Refusal(backend->ExchangeOrreryEssence({.requestId = "e1"})),
              R("invalid_request", "Invalid Orrery Essence exchange request", 0));
    EXPECT_EQ(Refusal(backend->RequestEnergyRefill({})), R("invalid_request", "Invalid energy refill request", 0));
    EXPECT_EQ(Refusal(backend->RequestArenaAttemptRefill({})), R("invalid_request", "Invalid arena refill request", 0));
    EXPECT_EQ(Refusal(backend->RequestShopPurchase({.requestId = "p1"})),
              R("invalid_request", "Invalid shop purchase request", 0));
    EXPECT_EQ(Refusal(backend->RequestOpenChest({.requestId = "c1"})),
              R("invalid_request", "Invalid chest-open request", 0));
    // An empty action makes the whole request invalid, while a filled but unknown action, as in
    // the loop below, gets the separate code invalid_action.
    EXPECT_EQ(Refusal(backend->RequestDailyMarketAction({.requestId = "m1", .action = ""})),
              R("invalid_request", "Invalid market request", 0));
    for (const char* action : {"Refresh", "sell"}) {
        EXPECT_EQ(Refusal(backend->RequestDailyMarketAction({.requestId = "m1", .action = action})),
                  R("invalid_action", "Invalid market action", 0));
    }
    // Zero selects no reward, and 128 is the first value that needs an eighth bit. Masks 1 and 3
    // are sent in later tests.
    for (int mask : {0, 128}) {
        EXPECT_EQ(Refusal(backend->ClaimLimitedProgressEventRewards("ev", mask, "l1")),
                  R("invalid_request", "Invalid event reward claim", 0));
    }
    EXPECT_EQ(Refusal(backend->GetReferralOverviewAsync({.pageSize = 6})),
              R("invalid_request", "Invalid referral page request.", 0));
    // The request id is valid, so it is the code made of blanks alone that is refused.
    EXPECT_EQ(Refusal(backend->BindReferralAsync({.referralCode = "   ", .requestId = kChoiceId})),
              R("invalid_request", "Invalid referral request.", 0));
    // Hero ids are matched with their case: "divov" is refused here, while "Divov" is taken as a
    // choosable hero in the test of verified answers.
    EXPECT_EQ(Refusal(backend->ClaimWelcomeHeroChoice({.heroId = "divov", .requestId = kChoiceId})),
              R("invalid_request", "Welcome hero choice is invalid", 0));
    // A hero that exists elsewhere is not enough; it must be one of those offered for this choice.
    EXPECT_EQ(Refusal(backend->ClaimRuvavirAscensionHeroChoice({.heroId = "Vaelith", .requestId = kChoiceId})),
              R("invalid_request", "Ascension hero choice is invalid", 0));
}

TEST_F(Purchases, RequestIdsOfTheChoicesAndReferralsHaveOneForm) {
    // The pairs mark the edges of the form. Lengths from 16 to 64 pass, so 15 and 65 fail. Letters
    // of either case, digits, underscores and hyphens are accepted, but the dot is not, even
    // though that id has a fitting length of 17.
    for (const auto& [id, accepted] : std::vector<std::pair<std::string, bool>>{{std::string(15, 'a'), false},
                                                                                {std::string(16, 'a'), true},
                                                                                {std::string(64, 'Z'), true},
                                                                                {std::string(65, 'a'), false},
                                                                                {"abcdefgh.ijklmnop", false},
                                                                                {"ref_0123-4567_89abcdef", true}}) {
        EXPECT_EQ(PlayFabBackend::IsReferralRequestId(id), accepted) << id;
    }
}

TEST_F(Purchases, EachRequestGoesToItsFunctionAsTheServerNamesIt) {
    const auto summon = backend->RequestSummon({.summonBannerId = "standard", .pullCount = 10, .requestId = "s1"});
    ASSERT_TRUE(StepUntilSentOrDone(summon));
    EXPECT_EQ(FunctionName(), "RequestSummon");
    // The whole parameter is compared, so an extra field would fail too. The record's
    // summonBannerId goes out under the shorter name bannerId.
    EXPECT_EQ(Parameter(), Json::Object({{"bannerId", "standard"}, {"pullCount", 10}, {"requestId", "s1"}}));
    Answer(Json::Object({{"success", true}, {"requestId", "s1"}}));
    EXPECT_TRUE(Await(summon).success);

    // The action also selects the server function: claim_gift goes to ClaimDailyMarketGift, and
    // the action is still sent in the parameter.
    const auto gift = backend->RequestDailyMarketAction({.requestId = "m1", .action = "claim_gift"});
    ASSERT_TRUE(StepUntilSentOrDone(gift));
    EXPECT_EQ(FunctionName(), "ClaimDailyMarketGift");
    EXPECT_EQ(Parameter()["action"], "claim_gift");
    Answer(Json::Object({{"success", false}, {"errorCode", "already_claimed"}, {"message", "Claimed today"}}));
    EXPECT_EQ(Await(gift).message, "Claimed today") << "a refusal comes back as the server sent it";
}

TEST_F(Purchases, EmptyFailuresAreFilledExceptForTheSummon) {
    const auto summon = backend->RequestSummon({.pullCount = 1, .requestId = "s1"});
    ASSERT_TRUE(StepUntilSentOrDone(summon));
    // Both code and message are empty, so the summon reports empty_response, while the roulette
    // spin below receives the text of an interrupted request.
    AnswerScriptError("", "");
    EXPECT_EQ(Await(summon).errorCode, "empty_response");

    const auto spin = backend->RequestRouletteSpin({.requestId = "r1", .stake = "X5"});
    ASSERT_TRUE(StepUntilSentOrDone(spin));
    FailService(ServiceErrorCode::ServiceUnavailable, "");
    const RouletteSpinResult spun = Await(spin);
    EXPECT_EQ(spun.errorMessage, "Roulette request was interrupted");
    // The failure never reached the server's own result, so the stake is copied from the request.
    EXPECT_EQ(spun.stake, "X5");

    // Without a detailed factory every failure is the interrupted result, a time-out too.
    const auto catalog = backend->GetOrreryEssenceCatalog();
    ASSERT_TRUE(StepUntilSentOrDone(catalog));
    Lose();
    // No time has been stepped since the answer was lost, so Await itself has to run the clock
    // until the call gives up.
    const OrreryEssenceCatalogResult unanswered = Await(catalog);
    EXPECT_EQ(unanswered.errorCode, "retryable");
    EXPECT_EQ(unanswered.errorMessage, "Orrery Essence catalog request was interrupted");

    const auto purchase = backend->RequestShopPurchase({.requestId = "p1", .itemId = "gold_pack"});
    ASSERT_TRUE(StepUntilSentOrDone(purchase));
    Lose();
    const ShopPurchaseResult lost = Await(purchase);
    // The request id and item are filled from the request, which lets a caller match the failure
    // to the purchase it may try again.
    EXPECT_EQ(std::tie(lost.errorCode, lost.errorMessage, lost.requestId, lost.itemId),
              std::tuple("retryable", "Shop request interrupted", "p1", "gold_pack"));
}

TEST_F(Purchases, AHeroChoiceIsPassedOnOnlyWhenItsAnswerIsVerified) {
    struct Case {
        const char* name;
        Json answer;
        const char* expectedCode;
    };
    // Builds the profile part of an answer. It confirms a choice only when nothing is pending any
    // more and the hero is the one that was asked for.
    const auto confirmed = [](const char* hero, bool pending) {
        return Json::Object(
            {{"success", true}, {"welcomeHeroChoicePending", pending}, {"welcomeHeroChoiceHeroId", hero}});
    };
    // A success needs the request's own id and hero plus a settled snapshot. A failure needs the
    // request's own id, except choice_locked, which may come from an earlier request and name
    // another hero, as long as that hero can be chosen: Divov passes and Vaelith does not.
    // Whatever fails these checks becomes choice_identity_mismatch.
    const std::vector<Case> cases = {
        {"confirmed",
         Json::Object({{"success", true},
                       {"requestId", kChoiceId},
                       {"heroId", "Ruvo"},
                       {"trustedProfile", confirmed("Ruvo", false)}}),
         ""},
        {"still pending",
         Json::Object({{"success", true},
                       {"requestId", kChoiceId},
                       {"heroId", "Ruvo"},
                       {"trustedProfile", confirmed("Ruvo", true)}}),
         "choice_identity_mismatch"},
        {"no snapshot", Json::Object({{"success", true}, {"requestId", kChoiceId}, {"heroId", "Ruvo"}}),
         "choice_identity_mismatch"},
        {"locked earlier",
         Json::Object({{"success", false},
                       {"errorCode", "choice_locked"},
                       {"requestId", "earlier_request_0001"},
                       {"heroId", "Divov"}}),
         "choice_locked"},
        {"locked, foreign hero",
         Json::Object({{"success", false},
                       {"errorCode", "choice_locked"},
                       {"requestId", "earlier_request_0001"},
                       {"heroId", "Vaelith"}}),
         "choice_identity_mismatch"},
        {"another request's failure",
         Json::Object({{"success", false}, {"errorCode", "offer_expired"}, {"requestId", "earlier_request_0001"}}),
         "choice_identity_mismatch"},
        {"own failure", Json::Object({{"success", false}, {"errorCode", "offer_expired"}, {"requestId", kChoiceId}}),
         "offer_expired"},
    };
    for (const Case& c : cases) {
        // The same request is made for every case, so the answer alone decides the outcome.
        const auto choice = backend->ClaimWelcomeHeroChoice({.heroId = "Ruvo", .requestId = kChoiceId});
        ASSERT_TRUE(StepUntilSentOrDone(choice)) << c.name;
        EXPECT_EQ(Parameter(), Json::Object({{"heroId", "Ruvo"}, {"requestId", kChoiceId}}));
        Answer(c.answer);
        // An empty expected code stands for a choice that was accepted.
        EXPECT_EQ(Await(choice).errorCode, c.expectedCode) << c.name;
    }
}

TEST_F(Purchases, AnOfferStartNeedsASignedInPlayer) {
    backend->BeginAccountTransition();
    // Adopting an empty id after the transition has begun leaves the backend without a signed-in
    // player, so the offer must end before a call is made.
    backend->AdoptAuthenticatedPlayer("");
    const WelcomeOfferStateResult state = Await(backend->StartWelcomeOffer(2));
    EXPECT_EQ(state.errorCode, "not_authenticated");
    EXPECT_EQ(Pending(), 0u);
}

TEST_F(Purchases, ALimitedEventClaimAppliesItsSnapshotOrFetchesOne) {
    // Mask 3 is 1 + 2, so the two lowest bits are claimed in one request.
    const auto claim = backend->ClaimLimitedProgressEventRewards("expedition_20261221", 3, "limited-1");
    ASSERT_TRUE(StepUntilSentOrDone(claim));
    EXPECT_EQ(
        Parameter(),
        Json::Object(
            {{"schemaVersion", 1}, {"eventId", "expedition_20261221"}, {"targetMask", 3}, {"requestId", "limited-1"}}));
    // The answer says that the profile is still to be synchronised and brings no snapshot, so the
    // claim has to fetch one before it can finish.
    Answer(Json::Object({{"success", true}, {"requestId", "limited-1"}, {"profileSyncPending", true}}));
    ASSERT_TRUE(test::StepUntil([&] { return Pending() > 0; }, 5));
    EXPECT_EQ(FunctionName(), "GetTrustedProfile");
    AnswerRecord(Snapshot());
    const LimitedProgressEventClaimResult applied = Await(claim);
    EXPECT_TRUE(applied.success);
    // The flag was true in the answer and is cleared once the fetched snapshot has been applied.
    EXPECT_FALSE(applied.profileSyncPending);
    EXPECT_EQ(profile->gems, 777);

    // Which failures may be sent again.
    for (const auto& [code, retryable] : std::vector<std::pair<const char*, bool>>{
             {"resource_busy", true}, {"retryable", true}, {"timeout", false}, {"already_claimed", false}}) {
        const auto failed = backend->ClaimLimitedProgressEventRewards("expedition_20261221", 1, "limited-2");
        ASSERT_TRUE(StepUntilSentOrDone(failed));
        AnswerScriptError(code, "refused");
        EXPECT_EQ(Await(failed).retryable, retryable) << code;
    }
}

TEST_F(Purchases, ALimitedEventClaimAnsweredAfterAnAccountSwitchAppliesNothing) {
    const auto claim = backend->ClaimLimitedProgressEventRewards("expedition_20261221", 1, "limited-1");
    ASSERT_TRUE(StepUntilSentOrDone(claim));
    // This answer carries its snapshot with it, so no fetch stands between the answer and the
    // profile. Only the check for a changed account keeps the gems from becoming 777.
    const Json snapshot = ToJson(Snapshot());
    SwitchAccount();
    Answer(Json::Object({{"success", true}, {"requestId", "limited-1"}, {"trustedProfile", snapshot}}));
    const LimitedProgressEventClaimResult result = Await(claim);
    EXPECT_EQ(result.errorCode, "account_changed");
    EXPECT_NE(profile->gems, 777);
}

TEST_F(Purchases, AFailedReferralReadIsUnavailable) {
    const auto program = backend->GetReferralProgramAsync();
    ASSERT_TRUE(StepUntilSentOrDone(program));
    // An array cannot be read as the expected object, so the read ends as a retryable failure and
    // the status says unavailable.
    Answer(Json::Array());
    const ReferralProgramResult result = Await(program);
    EXPECT_EQ(std::tie(result.errorCode, result.status), std::tuple("retryable", "unavailable"));
}

}  // namespace
}  // namespace qv
