/*
 * Follows events from the tracking call to the client that sends them. `events` shows each body as
 * listeners receive it, while Deliver, DeliverAll and Fail answer the client's waiting requests
 * and give back what was really sent, so a test can compare the two forms. As one write is in
 * flight at a time, whatever is tracked after it stays queued until the test answers. Several
 * tests depend on that to change the account or the consent between tracking and sending.
 */
#include "analytics/analytics_tracker.h"

#include "analytics/analytics.h"
#include "analytics/analytics_consent.h"
#include "analytics/boot_telemetry.h"
#include "analytics/connectivity_telemetry.h"
#include "analytics/telemetry_fixture.h"
#include "app/connectivity_monitor.h"
#include "base/strings.h"
#include "engine/scene/application.h"
#include "menu/energy_notification_manager.h"
#include "offers/shop_item_data.h"
#include "platform/device.h"
#include "platform/prefs.h"

namespace qv::test {
namespace {

using namespace AnalyticsTracker;
using TrackerTest = TelemetryTest;

TEST_F(TrackerTest, HashesAreOfTheTrimmedText) {
    const std::string hash = "sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_EQ(HashSensitiveTelemetryId(" abc\n"), hash);
    EXPECT_EQ(HashSensitiveTelemetryId("  "), "");
    EXPECT_TRUE(IsSha256TelemetryHash(hash));
    // Dropping 7 characters removes "sha256:", so each near miss breaks one rule: capital digits,
    // a digit too many, or another algorithm's name.
    for (const std::string& other : {"sha256:" + ToUpper(hash.substr(7)), hash + "0", "sha512:" + hash.substr(7)}) {
        EXPECT_FALSE(IsSha256TelemetryHash(other)) << other;
    }
}

TEST_F(TrackerTest, TheBodyGetsTheCommonFieldsAndTheCallersWin) {
    SignInOnline();
    // Five thousand million does not fit in 32 bits, so the amount has to stay 64 bits wide all
    // the way into the body.
    profile->gold = 5'000'000'000;
    Track("test", {{"player_level", 7}, {"label", "text"}, {"empty", ""}, {"absent", std::optional<int>()}});

    const Json body = events.Last("test");
    EXPECT_TRUE(Has(body, {{"player_id", "player-1"},
                           {"gold", 5'000'000'000},
                           {"player_level", 7},
                           {"label", "text"},
                           {"empty", ""},
                           {"absent", Json()},
                           {"client_utc", "2026-12-26T12:00:00.0000000Z"}}));
    EXPECT_EQ(body.Members().front().key, "telemetry_schema_version");
    // The caller's last field was an empty optional. That "empty" comes last shows that no null
    // member was appended for it.
    EXPECT_EQ(body.Members().back().key, "empty");
}

TEST_F(TrackerTest, ReservedFieldsAreRenamedAndSecretsHashedOnlyOnTheWayOut) {
    SignInOnline();
    // Both "src" and "source" are given because they meet on the way out: "source" is sent as
    // "src", and its "shop" has to replace the caller's "old".
    Track("test",
          {{"src", "old"}, {"source", "shop"}, {"Timestamp", 5}, {"transaction_id", " T-1 "}, {"Receipt", "R-2"}});
    // The closing -5 and -1 are an impossible latency and retry count, which must be sent as 0 and
    // 0.
    TrackEconomyActionResolved("shop", "buy", "chest", "request-77", "committed", true, false, "", -5, -1);

    // The listener still sees "source" under its own name, so the renaming belongs to the sending
    // and not to the tracking.
    EXPECT_TRUE(Has(events.Last("test"), {{"source", "shop"}}));
    const std::vector<Json> sent = DeliverAll();
    ASSERT_EQ(sent.size(), 2u);
    // " T-1 " is trimmed before "store:" is put in front of it, or the hash would differ. The
    // receipt is hashed without a prefix.
    EXPECT_TRUE(Has(sent[0], {{"src", "shop"},
                              {"source", Json()},
                              {"c_Timestamp", 5},
                              {"Timestamp", Json()},
                              {"transaction_id_hash", HashSensitiveTelemetryId("store:T-1")},
                              {"transaction_id", Json()},
                              {"Receipt_hash", HashSensitiveTelemetryId("R-2")},
                              {"Receipt", Json()}}));
    EXPECT_TRUE(Has(sent[1],
                    {{"request_hash", HashSensitiveTelemetryId("request-77")}, {"latency_ms", 0}, {"retry_count", 0}}));
    EXPECT_FALSE(ContainsText(sent[1].Dump(), "request-77"));
}

// Callbacks that track again must neither open a second request nor overtake the queue:
// "from_delivered" joins behind "second", and "from_failed" behind both.
TEST_F(TrackerTest, OneWriteIsInFlightAndCallbacksMayTrack) {
    SignInOnline();
    TrackWithDeliveryCallbacks("first", {}, {.onDelivered = [] { Track("from_delivered"); }});
    TrackWithDeliveryCallbacks("second", {}, {.onFailed = [] { Track("from_failed"); }});

    Texts order;
    while (!client->requests.empty()) {
        ASSERT_EQ(client->requests.size(), 1u);
        // Only the first request succeeds, as `order` is empty just then. The other three fail,
        // yet the warning is expected once, so repeated failures do not fill the log.
        order.push_back((order.empty() ? Deliver() : Fail("busy"))["EventName"].AsString());
    }
    EXPECT_EQ(order, (Texts{"first", "second", "from_delivered", "from_failed"}));
    EXPECT_EQ(TimesLogged("event write failed"), 1);
}

TEST_F(TrackerTest, OfflineNothingIsSentAndTheQueueKeepsTheNewest) {
    SignInOffline();
    int failures = 0;
    // The `<=` tracks one event more than the queue holds: 0 to 80 for a limit of 80. Event 0 is
    // pushed out and its onFailed runs, so the first one sent later is 1.
    for (int i = 0; i <= MaxQueuedEvents; ++i)
        TrackWithDeliveryCallbacks("test", {{"i", i}}, {.onFailed = [&] { ++failures; }});
    EXPECT_TRUE(client->requests.empty());
    EXPECT_EQ(failures, 1);

    SignInOnline();
    FlushQueuedEvents();
    const std::vector<Json> sent = DeliverAll();
    ASSERT_EQ(sent.size(), 80u);
    EXPECT_TRUE(Has(sent.front(), {{"i", 1}}));
}

// Everything is tracked under A while "in_flight" holds the only write, and is judged when its
// turn comes under B. The currency event names A as its owner and is dropped; the item event names
// nobody and is sent. A predicate that throws counts as a refusal, so both callbacks run and
// `failures` is 2.
TEST_F(TrackerTest, AnEventIsDroppedForAnotherAccountOrByItsPredicate) {
    SignInOnline("A");
    int failures = 0;
    const Action count = [&] { ++failures; };
    Track("in_flight");
    TrackCurrencyEarned("gold", 1, "test", 1, {}, "A");
    TrackWithDeliveryCallbacks("refused", {}, {.onFailed = count, .isDeliveryAllowed = [] { return false; }});
    TrackWithDeliveryCallbacks(
        "broken", {}, {.onFailed = count, .isDeliveryAllowed = []() -> bool { throw std::runtime_error("no"); }});
    TrackItemEarned("Key", 1, "test");
    SignInOnline("B");

    Deliver();
    EXPECT_EQ(Deliver()["EventName"], "item_earned");
    EXPECT_TRUE(client->requests.empty());
    EXPECT_EQ(failures, 2);
}

// One listener throws on the event and one on the consent change. The event is still sent, the
// opt-out still holds, and each fault is logged once.
TEST_F(TrackerTest, AListenersFaultNeverReachesTheCaller) {
    SignInOnline();
    OnEvent().Subscribe(events, [] { throw std::runtime_error("listener"); });
    AnalyticsConsent::OnChanged().Subscribe(events, [] { throw std::runtime_error("listener"); });
    Track("test");
    AnalyticsConsent::SetOptIn(false);

    EXPECT_EQ(client->requests.size(), 1u);
    EXPECT_FALSE(AnalyticsConsent::IsOptedIn());
    EXPECT_EQ(TimesLogged("subscriber threw: listener"), 2);
}

TEST_F(TrackerTest, AfterAnOptOutNothingMoreIsSentAndTheJournalsAreGone) {
    StartAnalytics();
    ConnectivityTelemetry::Install();
    int forgotten = 0;
    RegisterJournal([&] { ++forgotten; });
    SignInOnline();
    // Played once with consent and once without, so the same calls that leave journals the first
    // time must leave none the second.
    const auto play = [] {
        BeginBootToFirstPlayable();
        TrackSessionStart(true);
        TrackBattleStarted({.stageId = "1-1"});
        ConnectivityMonitor::ConnectionLost().Raise();
        Application::LowMemory().Raise();
        Application::SetPaused(true);
        Application::SetPaused(false);
    };
    // Collects the journals by parts of their key names, since no single part is common to them.
    const auto journals = [] {
        Texts keys = StoredKeys("pending");
        for (const char* part : {"_battle_v1", "boot_playable"}) {
            for (const std::string& key : StoredKeys(part)) keys.push_back(key);
        }
        return keys;
    };
    play();
    EXPECT_EQ(journals().size(), 7u);

    AnalyticsConsent::SetOptIn(false);
    EXPECT_EQ(journals(), Texts{});
    // The opt-out calls each registered journal's callback, which is how a feature with storage of
    // its own gets to erase it.
    EXPECT_EQ(forgotten, 1);
    events.Clear();
    play();
    EXPECT_EQ(journals(), Texts{});
    EXPECT_EQ(events.Names(), Texts{});
    EXPECT_FALSE(TrackWithDeliveryCallbacks("test", {}, {}));

    // A request already handed to the client cannot be called back, so it is answered here. Opting
    // in again then finds nothing to send: the queue was emptied by the opt-out, not merely
    // paused.
    Deliver();  // was in flight already
    AnalyticsConsent::SetOptIn(true);
    EXPECT_TRUE(client->requests.empty());
}

TEST_F(TrackerTest, AnOptOutAlsoDeletesTheJournalsThatWereSetAsideAsUnreadable) {
    StartAnalytics();
    EnergyNotificationManager::Install();
    // The prefix tells the opt-out which set-aside keys belong to this journal;
    // "feature.journal.owner" below is found through it.
    RegisterJournal([] {}, {"feature.journal."});
    const Texts damaged = {"analytics_boot_playable_v1",
                           "analytics_active_battle_v1",
                           "analytics_interrupted_battle_v1",
                           "analytics_session_end_pending_v3",
                           "analytics_session_end_pending_v2",
                           "analytics_low_memory_pending_v1",
                           "connectivity_pending_v1",
                           "ret_account_v3_sha256:00_pending_ms_first_victory",
                           "acquisition_attribution_outbox_v1_0123",
                           "push.pending_open_report.v2.sha256:00",
                           "feature.journal.owner"};
    // Each key is damaged and set aside twice, and the second copy must not replace the first: 11
    // keys give 22 copies, and the profile's makes 23.
    for (const std::string& key : damaged) {
        Prefs::SetString(key, "{cut sho");
        Prefs::SetAside(key);
        Prefs::SetString(key, "{cut short again");
        Prefs::SetAside(key);
    }
    // A damaged player profile is no journal, so an opt-out must leave its copy alone.
    Prefs::SetString("player_profile_v1.unreadable", "{}");
    ASSERT_EQ(StoredKeys(".unreadable").size(), 2 * damaged.size() + 1);

    AnalyticsConsent::SetOptIn(false);
    EXPECT_EQ(StoredKeys(".unreadable"), Texts{"player_profile_v1.unreadable"});
}

// The opt-out has already gone through the registered journals, so registration itself has to run
// the callback of a late one.
TEST_F(TrackerTest, AJournalThatJoinsWhileConsentIsOffForgetsAtOnce) {
    AnalyticsConsent::SetOptIn(false);
    bool forgotten = false;
    RegisterJournal([&] { forgotten = true; });
    EXPECT_TRUE(forgotten);
}

TEST_F(TrackerTest, TheSessionStartsOnlyForAnExactOwnerAndDescribesTheDeviceSafely) {
    SignInOnline();
    // 30 times 7 characters makes 210, well over the 96 that are sent. The system name holds
    // nothing but control characters and becomes "unknown".
    Device::Facts().model = Repeat("Model x", 30);
    Device::Facts().operatingSystem = "\x01\x02";
    Device::Facts().memoryMb = -1;
    // The profile in memory belongs to someone other than the signed-in account, so no start may
    // be recorded. The refusal must not use up the start either: the call after the repair
    // succeeds.
    profile->playerId = "someone-else";
    TrackSessionStart(true);
    EXPECT_EQ(events.Count("session_start"), 0);

    profile->playerId = "player-1";
    TrackSessionStart(true);
    EXPECT_TRUE(Has(events.Last("session_start"), {{"is_new_player", true},
                                                   {"device_model", Device::Facts().model.substr(0, 96)},
                                                   {"operating_system", "unknown"},
                                                   {"system_memory_mb", 0}}));
}

TEST_F(TrackerTest, TypedEventsApplyTheirValueRules) {
    // Known kinds are trimmed, put in lower case and made singular, as " Gems " becomes "gem".
    // "Item_X" keeps its capitals, and the raw field keeps the text just as it was given.
    for (const auto& [given, kind] : {std::pair{" Gems ", "gem"}, {"Hero_Shard", "hero_shard"}, {"Item_X", "Item_X"}}) {
        TrackRewardClaimed("test", given, "key", 1);
        EXPECT_TRUE(Has(events.Last("reward_claimed"),
                        {{"reward_type", kind}, {"reward_type_raw", given}, {"context", Json()}}));
    }
    // Both fractions are exact in binary, so they are true ties and show rounding to the even
    // digit: 12.5 hundredths go down to 12, 37.5 go up to 38. A negative time is left without a
    // value.
    for (const auto& [seconds, sent] : {std::pair{-1.0f, Json()}, {0.125f, Json(0.12)}, {0.375f, Json(0.38)}}) {
        TrackTutorialPopup("", "step_shown", 0, seconds);
        EXPECT_TRUE(Has(events.Last("tutorial_popup"), {{"sequence", "unnamed"}, {"seconds", sent}}));
    }
    TrackShopItemViewed({.category = ShopCategory::Market}, "Daily", true, true);
    EXPECT_TRUE(
        Has(events.Last("shop_item_viewed"), {{"category", "Market"}, {"can_afford", false}, {"player_gems", -1}}));
}

TEST_F(TrackerTest, TheAcquisitionLinkIsEachAccountsOwnChoiceAndNeedsAttribution) {
    using namespace AnalyticsConsent;
    SetAttributionConsent(true);
    EXPECT_FALSE(IsAttributionConsented()) << "this platform has no attribution";

    InstallAttribution();
    // The consent given before attribution was installed does not count afterwards; it has to be
    // given again.
    EXPECT_FALSE(IsAttributionConsented());
    SetAttributionConsent(true);
    SetAcquisitionLinkConsent(true);
    EXPECT_EQ(StoredKeys("acquisition_link"), Texts{}) << "nobody is signed in";

    SignInOnline("account-A");
    SetAcquisitionLinkConsent(true);
    SignInOnline("account-B");
    EXPECT_FALSE(HasAcquisitionLinkDecision());
    SignInOnline("account-A");
    EXPECT_TRUE(IsAcquisitionLinkConsented());
    // The choice is stored for each account, but the account's name must not be readable in any
    // key.
    EXPECT_EQ(StoredKeys("account-A"), Texts{});

    std::optional<bool> announced;
    OnAcquisitionLinkChanged().Subscribe(events, [&](bool value) { announced = value; });
    // Withdrawing attribution ends the link's effect, and listeners hear `false`, but the
    // account's own choice stays stored as opted in.
    SetAttributionConsent(false);
    EXPECT_EQ(announced, false);
    EXPECT_TRUE(IsAcquisitionLinkOptedIn());
}

}  // namespace
}  // namespace qv::test
