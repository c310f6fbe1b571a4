/*
 * Checks the event calendar, the offline claim path and the online trust rules of the limited
 * progress events. The schedule test passes in fixed dates and needs no game, while the offline
 * tests build one whose profile and recorded progress feed the status. The online tests sign in to
 * a scripted backend, where a loaded status is what a later claim is judged against, so GetStatus
 * has to finish before a claim can pass. The manager is reached through static calls, so the steps
 * of a test share its account and trusted status and their order matters.
 */
#include <gtest/gtest.h>

#include "backend/offline/local_limited_progress_event_state.h"
#include "events/limited_progress_event_manager.h"
#include "events/limited_progress_event_schedule.h"
#include "support/builders.h"
#include "support/game_test.h"
#include "support/offline_game.h"
#include "support/scripted_backend.h"
#include "support/test_account.h"
#include "support/test_time.h"

namespace qv {
namespace {

using Manager = LimitedProgressEventManager;
using Schedule = LimitedProgressEventSchedule;

TEST(LimitedEventSchedule, AscensionRunsFromTuesdayAndExpeditionFromFriday) {
    // An empty active id marks a gap between two events. The start counts as inside: 22 December
    // at midnight is already Ascension, and by midnight on the 24th it is over.
    const struct {
        DateTime now;
        std::string previous, active, next;
    } cases[] = {
        {{2026, 12, 21, 12}, "astral_expedition_20261218", "", "hall_of_ascension_20261222"},
        {{2026, 12, 22}, "astral_expedition_20261218", "hall_of_ascension_20261222", "astral_expedition_20261225"},
        {{2026, 12, 24}, "hall_of_ascension_20261222", "", "astral_expedition_20261225"},
        {{2026, 12, 27, 10}, "astral_expedition_20261225", "", "hall_of_ascension_20261229"},
    };
    for (const auto& [now, previous, active, next] : cases) {
        // Previous does not count the running event: on 22 December it is still the Expedition of
        // the 18th.
        EXPECT_EQ(Schedule::Previous(now).eventId, previous);
        EXPECT_EQ(Schedule::Active(now).eventId, active);
        EXPECT_EQ(Schedule::Next(now).eventId, next);
    }
    EXPECT_EQ(LimitedProgressEventCatalog::Get("ASCENSION").kind, LimitedProgressEventKind::Ascension);
    EXPECT_FALSE(LimitedProgressEventCatalog::TryParseKind("arena"));
}

TEST(LimitedEventManager, ClaimsThroughTheOfflineBackend) {
    // Asked before the offline game exists, so there is no backend yet and the error is ready
    // without a wait. Below the next line this check would fail.
    EXPECT_EQ(Manager::GetStatus().Result().errorCode, "backend_unavailable");
    test::OfflineGame game;
    LocalLimitedProgressEventState::RecordExpedition(game.profile->playerId, "battle", 1300);
    const LimitedProgressEventStatus status = test::Await(Manager::GetStatus());
    // A mask of zero names no reward and is refused at once; the status stays usable for the real
    // claim that follows.
    EXPECT_EQ(Manager::Claim(status.eventId, 0).Result().errorCode, "invalid_request");
    EXPECT_EQ(Manager::Claim(status.eventId, status.claimableMask).Result().requestId,
              "lpe_astral_expedition_20261225_F");
    EXPECT_EQ(game.profile->gold, 25000);
}

class EnergyPackCapacity : public test::GameTest {
protected:
    // Built after the GameTest base and destroyed before it, so the game harness outlives the
    // offline profile.
    test::OfflineGame offline;
};

TEST_F(EnergyPackCapacity, AnEnergyPackBoughtInTheShopWidensTheRunningExpeditionsAllowance) {
    // Set before the shop loads, with enough for the pack: 1000 - 300 leaves the 700 checked
    // below.
    offline.profile->gems = 1'000;
    offline.profile->shopTutorialChestClaimed = true;
    game.Load("Shop");
    game.Wait(1);
    game.Tap("Resource Packs");
    game.Wait(0.5);
    Shot("shop_energy_packs");
    game.Tap("300");
    game.Wait(0.5);
    game.Tap("BUY • 300 GEMS");
    game.Wait(0.5);
    EXPECT_EQ(offline.profile->gems, 700);
    // Read straight after the purchase, with no battle or claim between, so buying the pack must
    // itself have raised the allowance.
    EXPECT_EQ(LocalLimitedProgressEventState::GetStatus(offline.profile->playerId).paidScoreCapacity, 600);
}

class OnlineLimitedEvent : public testing::Test {
protected:
    void SetUp() override {
        // Mask 3 is 1 + 2, so a claim for 1 fits the status and a claim for 4 does not.
        backend->On(&IBackendService::GetLimitedProgressEventStatus)
            .Answer({.success = true, .eventId = "event", .claimableMask = 3});
        test::SignIn(backend, test::MakeProfile());
    }

    // Shared with the sign-in, so a test can go on changing the scripted answers after the account
    // is active.
    std::shared_ptr<test::ScriptedBackend> backend = std::make_shared<test::ScriptedBackend>();
};

TEST_F(OnlineLimitedEvent, CallersShareALoadWhoseAnswerBelongsToOneAccount) {
    const Task<LimitedProgressEventStatus> first = Manager::GetStatus();
    // Equal tasks mean that the second caller joined the load in flight instead of starting its
    // own.
    EXPECT_TRUE(Manager::GetStatus() == first);
    // A new sign-in while the first load is open. That load must end in an error rather than hand
    // its answer to the new account, which gets a load of its own.
    test::SignIn(backend, test::MakeProfile());
    const Task<LimitedProgressEventStatus> second = Manager::GetStatus();
    EXPECT_EQ(test::Await(first).errorCode, "account_changed");
    EXPECT_TRUE(test::Await(second).success);

    // A throwing backend comes back as an error code in the result, so callers need not catch.
    backend->On(&IBackendService::GetLimitedProgressEventStatus).Throw("down");
    EXPECT_EQ(test::Await(Manager::GetStatus()).errorCode, "status_failed");
}

TEST_F(OnlineLimitedEvent, AClaimNeedsTheTrustedStatusOfItsEvent) {
    // The backend would answer, but no status has been loaded yet, and a claim does not fetch one
    // for itself.
    EXPECT_EQ(Manager::Claim("event", 1).Result().errorCode, "status_stale");
    test::Await(Manager::GetStatus());
    EXPECT_EQ(Manager::Claim("event", 4).Result().errorCode, "status_stale");
    EXPECT_EQ(Manager::Claim("other", 1).Result().errorCode, "status_stale");
    EXPECT_TRUE(Manager::IsTrustedClaimContextCurrent("player-1", "event", 1));

    // The last argument of the context check is a revision of the trusted status, not a mask. The
    // load gave 1; this confirmed status has nothing claimable, yet moves it to 2, so work begun
    // under 1 is out of date.
    Manager::ApplyConfirmedClaimStatus("player-1", {{.success = true, .eventId = "event"}});
    EXPECT_FALSE(Manager::IsTrustedClaimContextCurrent("player-1", "event", 1));
    EXPECT_TRUE(Manager::IsTrustedClaimContextCurrent("player-1", "event", 2));

    const Lifetime listener;
    int rejections = 0;
    Manager::InstantClaimProjectionRejected().Subscribe(&listener, [&] { ++rejections; });
    Manager::NotifyInstantProjectionRejected("player-1", "event", 1, "No");
    EXPECT_EQ(rejections, 1);
    // A rejection drops the trust instead of storing a new status, so the next number, 3, does not
    // hold either.
    EXPECT_FALSE(Manager::IsTrustedClaimContextCurrent("player-1", "event", 3));
}

}  // namespace
}  // namespace qv
