/*
 * Plans, cancels and reports the game's push notifications against a scripted phone on a virtual
 * clock. Loading a profile through the manager plans notifications, energy changes plan them
 * again, and losing and regaining focus is how a tap on one reaches the game. The tests check what
 * is pending on the phone, which keys are stored in Prefs and which analytics events were sent.
 * Those three can disagree on purpose, for instance when a stored schedule is outdated while the
 * phone still holds its notification.
 */
#include "analytics/analytics_consent.h"
#include "analytics/retention_telemetry.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "core/records/title_config.h"
#include "economy/energy_manager.h"
#include "engine/scene/application.h"
#include "menu/energy_notification_manager.h"
#include "menu/menu_fixture.h"
#include "menu/notifications/push_holdout.h"
#include "menu/notifications/push_schedule.h"
#include "platform/local_notifications.h"
#include "platform/prefs.h"
#include "support/fake_service_client.h"
#include "support/tracked_events.h"
#include "ui/common/localization_manager.h"

namespace qv::test {
namespace {

namespace Manager = EnergyNotificationManager;
using Status = NotificationPermissionStatus;

// The permission answer is scripted, so a test can leave the request hanging and release it later.
// The tapped notification stays set after it has been queried, so each later query returns the
// same tap again, as the tests for repeated reports need.
class Phone : public LocalNotifications {
public:
    ScriptedOperation<Status> permission;
    std::optional<LocalNotification> tapped;

    Task<Status> RequestPermission() override { return permission.Call(); }
    Task<std::optional<LocalNotification>> QueryLastResponded() override { return FromResult(tapped); }
};

class NotificationsTest : public MenuTest {
protected:
    // The phone is installed before the manager, so the manager meets it from the start. Energy is
    // two points short with regeneration starting now, which gives the 720 seconds until full that
    // later tests count on, 360 for each point.
    NotificationsTest() {
        phone->permission.Answer(Status::Granted);
        LocalNotifications::Install(phone);
        AnalyticsTracker::InitializePrivacyGate();
        Manager::Install();
        profile->energy = profile->maxEnergy - 2;
        profile->lastEnergyRegenUtc = Clock::UtcNow().ToIso();
    }

    bool IsPending(const PushKind& kind) const { return phone->Pending().contains(kind.id); }

    static int StoredKeys(const std::string& prefix) {
        return CountIf(Prefs::Keys(), [&](const std::string& key) { return key.starts_with(prefix); });
    }

    // The day goes into the notification's data and makes taps of one kind distinct: the same kind
    // and day is the same tap again, another day is a new one. The two frames let the query that
    // follows the regained focus finish.
    void ReturnThrough(const PushKind& kind, int day, const std::string& owner = "player-1") {
        phone->tapped = {.id = kind.id, .data = Push::BuildNotificationData(kind, StartTime().AddDays(day), owner)};
        Application::SetFocused(false);
        Application::SetFocused(true);
        StepFrames(2);
    }

    // The profile is loaded again after the account is adopted with the new title data, since that
    // load is where the tests expect the assignment to be made. The doubled braces are fmt's
    // escape for single ones in the JSON.
    void RunExperiment(int percent, const std::string& id = "exp-1") {
        auto title = std::make_shared<TitleConfig>();
        title->balanceValues[PushHoldout::PushHoldoutTitleDataKey] = fmt::format(
            R"({{"version":1,"enabled":true,"holdoutPercent":{},"experimentId":"{}","salt":"saltsalt"}})", percent, id);
        GameServices::Instance()->AdoptAccount(backend, profile, title);
        Manager::OnProfileLoaded(profile);
    }

    std::shared_ptr<Phone> phone = std::make_shared<Phone>();
    TrackedEvents events;
};

TEST_F(NotificationsTest, ANewPlayerIsNudgedOnceWhenTheFirstSessionIsLeft) {
    RetentionTelemetry::BeginSession();
    Manager::OnProfileLoaded(profile);
    EXPECT_FALSE(IsPending(Push::kNewPlayerNudge));
    Application::SetFocused(false);
    EXPECT_TRUE(IsPending(Push::kNewPlayerNudge));

    // Leaving a second time in the same session plans no new nudge, even though the first one was
    // cancelled.
    Application::SetFocused(true);
    Manager::CancelNotifications(false);
    Application::SetFocused(false);
    EXPECT_FALSE(IsPending(Push::kNewPlayerNudge));
}

TEST_F(NotificationsTest, NightTimesMoveToTenInTheMorning) {
    Clock::SetVirtual(StartTime(), TimeSpan::FromHours(2));
    // Local time is two hours ahead of UTC. 18:59 UTC is 20:59 local and stays; 19:00 is 21:00
    // local and moves to 10:00 the next day, 08:00 UTC; 06:59 is 08:59 local and moves to 10:00
    // the same day.
    const std::pair<DateTime, DateTime> utcCases[] = {{{2026, 12, 26, 18, 59}, {2026, 12, 26, 18, 59}},
                                                      {{2026, 12, 26, 19, 0}, {2026, 12, 27, 8, 0}},
                                                      {{2026, 12, 27, 6, 59}, {2026, 12, 27, 8, 0}},
                                                      {{2026, 12, 26, 3, 0}, {2026, 12, 26, 13, 0}}};
    for (const auto& [asked, moved] : utcCases) EXPECT_EQ(PushSchedule::ClampToDaytime(asked).ToIso(), moved.ToIso());
}

TEST_F(NotificationsTest, FullEnergyIsPlannedKeptWhileUnchangedAndReceived) {
    Manager::OnProfileLoaded(profile);
    EXPECT_EQ(Manager::LastScheduledDelaySeconds(), 720);
    EXPECT_TRUE(IsPending(Push::kReturnReminder));
    events.Clear();
    StepSeconds(5);
    Manager::OnProfileLoaded(profile);
    EXPECT_EQ(events.Count("push_scheduled"), 0) << "the stored schedules were taken up";

    LocalizationManager::SetLanguage(AppLanguage::Danish);
    EnergyManager::NotifyAuthoritativeChanged();
    EXPECT_EQ(phone->Pending().at(41001).title, "Din energi er fuld!");
    // Five seconds have already passed since planning, so 720 more put the clock beyond the due
    // time, and the next frame reports the delivery.
    Clock::Advance(TimeSpan::FromSeconds(720));
    StepFrames();
    EXPECT_EQ(events.Last("push_native_delivery_observed")["push_kind"], "energy_full");
}

TEST_F(NotificationsTest, WithinAMinuteTheHigherPriorityWins) {
    Manager::OnProfileLoaded(profile);
    // Full energy is due at 720 seconds. 781 is 61 seconds later, so both stand; 780 is exactly 60
    // later and counts as a conflict, which the comeback reward wins. The first reward is
    // cancelled in between so that only the second can cause it.
    Manager::ScheduleComebackReward(781);
    EXPECT_TRUE(Manager::HasScheduledNotification());
    Manager::CancelComebackReward();
    Manager::ScheduleComebackReward(780);
    EXPECT_FALSE(IsPending(Push::kEnergyFull));
    EXPECT_EQ(events.Last("push_schedule_conflict")["action"], "replaced_lower_priority");

    events.Clear();
    // The same conflict met twice is reported once.
    EnergyManager::NotifyAuthoritativeChanged();
    EnergyManager::NotifyAuthoritativeChanged();
    EXPECT_FALSE(Manager::HasScheduledNotification());
    EXPECT_EQ(events.Count("push_schedule_conflict"), 1);
}

TEST_F(NotificationsTest, TheSwitchAndAnAccountChangeCancelEverything) {
    Manager::OnProfileLoaded(profile);
    Manager::SetEnabled(false, false);
    // Spending energy would normally plan a new full-energy notification, so it shows that nothing
    // is planned while the switch is off, and again below after the account was reset.
    EnergyManager::TryConsume(1);
    EXPECT_TRUE(phone->Pending().empty());
    Manager::SetEnabled(true, false);
    EXPECT_EQ(StoredKeys("push.schedule.v2."), 2);
    Manager::ResetForAccountChange();
    EnergyManager::TryConsume(1);
    EXPECT_TRUE(phone->Pending().empty());
    EXPECT_EQ(StoredKeys("push.schedule.v2."), 0);
}

// A kind is cancelled at every start that does not plan it. Only a cancellation that outdates a stored schedule, of
// this account or another, writes anything.
TEST_F(NotificationsTest, ACancellationWritesOnlyWhenItOutdatesAStoredSchedule) {
    const PushKind& kind = Push::kComebackReward;
    const std::string epochKey = "push.schedule_epoch.v1.comeback_reward";
    int commits = 0;
    // A full disk makes every commit fail and signal, so this counts attempted writes: zero means
    // that the two cancellations did not even try.
    Prefs::SaveFailed().Subscribe(kForever, [&] { ++commits; });
    Prefs::SimulateFullDisk(true);
    PushSchedule first("player-1");
    first.Cancel(kind);
    first.Cancel(kind);
    Prefs::SimulateFullDisk(false);
    EXPECT_EQ(commits, 0);
    EXPECT_FALSE(Prefs::HasKey(epochKey));

    first.Schedule(kind, 3600);
    const int epoch = Prefs::GetInt(epochKey, 1);
    // The epoch is shared by the accounts on the device. Another player's cancellation raises it
    // by one, which outdates the schedule stored for player-1; cancelling that outdated schedule
    // again below leaves the epoch where it is.
    PushSchedule("player-2").Cancel(kind);
    EXPECT_EQ(Prefs::GetInt(epochKey, 1), epoch + 1);
    // The platform still holds the first account's notification, but its stored schedule is out of date.
    phone->Schedule({.id = kind.id, .fireAtUtc = Clock::UtcNow().AddSeconds(3600)});
    EXPECT_FALSE(PushSchedule("player-1").IsPending(kind));
    PushSchedule("player-1").Cancel(kind);
    EXPECT_EQ(Prefs::GetInt(epochKey, 1), epoch + 1);
}

TEST_F(NotificationsTest, PermissionIsAskedOnceOnACalmMenuAndAgainOnlyFromTheSettings) {
    phone->permission.Hang();
    OpenMenu();
    Press("@SettingsButton");
    // The settings panel is open, so the request waits; closing the panel lets it through.
    Manager::OnProfileLoaded(profile);
    game.Wait(1);
    EXPECT_EQ(phone->permission.Calls(), 0);
    Press("@Button_Close");
    EXPECT_TRUE(Manager::IsNativePermissionSheetActive());
    phone->permission.Release(Status::Denied);
    game.Wait(0.5);
    EXPECT_TRUE(phone->Pending().empty());
    EXPECT_FALSE(game.Sees("blocked"));

    // Neither an account change nor a milestone asks a second time: the count stays at 1. Only the
    // switch in the settings does, and only there is the player told that notifications are
    // blocked.
    Manager::ResetForAccountChange();
    Manager::OnProfileLoaded(profile);
    Manager::RequestPermissionAfterMilestone();
    game.Wait(1);
    EXPECT_EQ(phone->permission.Calls(), 1);
    phone->permission.Answer(Status::Denied);
    Manager::SetEnabled(true, true);
    game.UntilText("Notifications are blocked in your device settings.", 1);
    EXPECT_EQ(events.Last("push_permission_status_checked")["prompt_source"], "settings");
}

TEST_F(NotificationsTest, ATapIsReportedOnceAndOnlyForItsOwnAccount) {
    GoOnline();
    const auto client = FakeServiceClient::InstallFor("player-1");
    const auto answerAll = [&](bool accept) {
        // An answer can lead to a further request, so a frame is stepped before each look at the
        // queue. The request is copied and removed before it is answered, because answering may
        // change the queue.
        for (StepFrames(); !client->requests.empty(); StepFrames()) {
            const FakeServiceClient::Request request = client->requests.front();
            client->requests.pop_front();
            accept ? request.succeed(Json::Object()) : request.fail({});
        }
    };
    Manager::OnProfileLoaded(profile);
    StepFrames(2);
    EXPECT_EQ(events.Last("push_opened")["push_kind"], "none");
    events.Clear();

    ReturnThrough(Push::kDailyGift, 0, "someone-else");
    EXPECT_EQ(events.Count("push_opened"), 0);
    // A failed report stays stored as one pending key and is sent on a later return. Once
    // accepted, the key goes, and the same tap is not reported again.
    ReturnThrough(Push::kDailyGift, 0);
    answerAll(false);
    EXPECT_EQ(StoredKeys("push.pending_open_report"), 1);
    ReturnThrough(Push::kDailyGift, 0);
    answerAll(true);
    EXPECT_EQ(StoredKeys("push.pending_open_report"), 0);
    events.Clear();
    ReturnThrough(Push::kDailyGift, 0);
    EXPECT_EQ(events.Count("push_opened"), 0);

    // Nine different taps come in with no answer from the service, one more than the journal
    // takes. The last is still the phone's tapped notification, so it can be picked up once the
    // answers have made room.
    for (int day = 1; day <= 9; ++day) ReturnThrough(Push::kEnergyFull, day);
    EXPECT_TRUE(WasLogged("journal full"));
    answerAll(true);
    EXPECT_EQ(events.Count("push_opened"), 9) << "the ninth was asked for again";

    ReturnThrough(Push::kEnergyFull, 10);
    AnalyticsConsent::SetOptIn(false);
    EXPECT_EQ(StoredKeys("push.pending_open") + StoredKeys("push.last_open") + StoredKeys("push.open_owner"), 0);
}

TEST_F(NotificationsTest, AHeldOutAccountKeepsItsVariantUntilThePlayerOptsIn) {
    EXPECT_EQ(PushHoldout::StablePushExperimentBucket("player-1", "saltsalt"), 4624);
    profile->playerId = backend->playerId = "player-1";
    // None of these settings makes an assignment: 51 percent is over the limit, 0 holds nobody out
    // and the last id contains a space.
    for (const auto& [percent, id] : {std::pair(51, "exp-1"), {0, "exp-1"}, {50, "e 1"}}) RunExperiment(percent, id);
    EXPECT_EQ(events.Count("push_experiment_assignment"), 0);

    // Bucket 4624 stands for 46.24 percent, so the player is outside a 10 percent holdout but
    // inside one of 50. Raising exp-1 to 50 changes nothing because its assignment is stored;
    // exp-2 is assigned afresh and holds the player out.
    RunExperiment(10);
    RunExperiment(50);
    EXPECT_TRUE(Manager::IsSchedulingEnabled()) << "a stored assignment stands";
    RunExperiment(50, "exp-2");
    EXPECT_FALSE(Manager::IsSchedulingEnabled());
    EXPECT_TRUE(phone->Pending().empty());

    Manager::SetEnabled(true, false);
    EXPECT_TRUE(IsPending(Push::kEnergyFull));
    EXPECT_EQ(events.Last("push_experiment_override")["override"], "explicit_settings_opt_in");
    // The earlier opt-in also covers experiments that start later, and is reported with a reason
    // of its own.
    RunExperiment(50, "exp-3");
    EXPECT_EQ(events.Last("push_experiment_override")["override"], "preexisting_explicit_opt_in");
}

}  // namespace
}  // namespace qv::test
