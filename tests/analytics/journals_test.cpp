// The telemetry that outlives a killed process: boots, battles, session ends and outages.
#include "analytics/analytics.h"
#include "analytics/boot_journal.h"
#include "analytics/boot_telemetry.h"
#include "analytics/connectivity_telemetry.h"
#include "analytics/session_end_reporter.h"
#include "analytics/telemetry_fixture.h"
#include "app/connectivity_monitor.h"
#include "base/clock.h"
#include "base/strings.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "platform/prefs.h"

namespace qv::test {
namespace {

using namespace AnalyticsTracker;
using JournalTest = TelemetryTest;

constexpr const char* kBootOutcome = "boot_destination_render_outcome";

TEST_F(JournalTest, ABootIsFollowedToItsFirstRenderedFrame) {
    Scenes::Register("Other", [] {});
    Scenes::Register("Hub", [] {});
    SignInOnline();
    BeginBootToFirstPlayable();
    TrackBootStep("Title_Config", false, "timeout_15000ms", 0.125f);
    RecordBootToFirstPlayablePause(true);
    RecordBootToFirstPlayablePause(false);
    ExpectBootFirstPlayableScene("Hub");
    // A scene other than the expected one must not finish the boot, or the outcome would name a
    // destination the player was not waiting for.
    game.Load("Other");
    EXPECT_FALSE(BootFirstPlayablePresented());
    game.Load("Hub");
    StepFrames(2);

    EXPECT_TRUE(BootFirstPlayablePresented());
    EXPECT_TRUE(Has(events.Last("boot_step"), {{"progress", 12}}));
    const std::vector<Json> outcomes = DeliverAll(kBootOutcome);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(Has(outcomes[0], {{"outcome", "first_frame_presented"},
                                  {"success", true},
                                  {"destination", "hub"},
                                  {"timeout_step", "title_config"},
                                  {"timeout_budget_ms", 15000},
                                  {"timeout_recovery", "unspecified"},
                                  {"pause_count", 1},
                                  {"recovered_from_pause", true}}));
    // Delivery clears the journal, otherwise the next run would send the same outcome again.
    EXPECT_EQ(StoredKeys("boot_playable"), Texts{});
}

TEST(TelemetryAtomTest, NamesAreCleanedAndCappedBetweenOneAnd128Characters) {
    // The cases hold views and not copies, so this string has to be declared before them and
    // outlive them.
    const std::string longName(300, 'a');
    struct Case {
        std::string_view value, fallback;
        int maxLength;
        std::string expected;
    } cases[] = {
        {"Title Config!", "", 64, "title_config_"},
        {"timeout_15000ms", "", 7, "timeout"},
        {"", "unknown", 64, "unknown"},
        {"Abc", "", 0, "a"},
        {"Abc", "", -5, "a"},
        {longName, "", 1000, std::string(128, 'a')},
        {longName, "", -1, "a"},
    };
    // The length is clamped to 1 at the bottom and 128 at the top: 0 and -5 both leave one
    // character, and 1000 cuts the 300 letters to 128. A space and an exclamation mark each turn
    // into an underscore, and an empty value gives way to the fallback.
    for (const Case& c : cases)
        EXPECT_EQ(SafeTelemetryAtom(c.value, c.fallback, c.maxLength), c.expected) << c.value << " " << c.maxLength;
}

// The scene's loading is one commit, and its first frame with the outcome that it closes another.
TEST_F(JournalTest, TheFirstRenderedFrameIsRecordedAndClosedInOneCommit) {
    Scenes::Register("Hub", [] {});
    SignInOnline();
    BeginBootToFirstPlayable();
    ExpectBootFirstPlayableScene("Hub");
    int commits = 0;
    Prefs::SaveFailed().Subscribe(kForever, [&] { ++commits; });
    // A save that works leaves nothing to count, so the disk is made full and each failed commit
    // raises SaveFailed once. It is switched on after the setup, to leave earlier saves out of the
    // count. The boot must still count as presented although nothing could be stored.
    Prefs::SimulateFullDisk(true);
    game.Load("Hub");
    StepFrames(2);
    Prefs::SimulateFullDisk(false);
    EXPECT_TRUE(BootFirstPlayablePresented());
    EXPECT_EQ(commits, 2);
}
TEST_F(JournalTest, InterruptedBootsWaitForTheirOwnerAndOwnerlessOnesAreDropped) {
    BeginBootToFirstPlayable();
    TrackBootStep("login_started");
    // Starting again turns the first boot into an interrupted one. Nobody had signed in during it,
    // so it has no owner to wait for and is dropped.
    BeginBootToFirstPlayable();
    SignInOnline("account-A");
    TrackBootStep("Profile_Load_Started");
    // The owner is kept in the journal without the plain account name.
    EXPECT_FALSE(ContainsText(Prefs::GetString("analytics_boot_playable_v1"), "account-A"));
    SignInOnline("account-B");
    // Interrupts the boot that belongs to account-A while account-B is signed in, so account-B has
    // nothing to deliver.
    BeginBootToFirstPlayable();
    EXPECT_TRUE(DeliverAll(kBootOutcome).empty());

    SignInOnline("account-A");
    FlushQueuedEvents();
    // One attempt fails between the flushes. The record has to survive that, and the repeated
    // flushes must not make a second copy, so exactly one outcome is delivered.
    Fail();
    FlushQueuedEvents();
    const std::vector<Json> outcomes = DeliverAll(kBootOutcome);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(Has(outcomes[0], {{"outcome", "interrupted_before_playable"},
                                  {"recovered", true},
                                  {"last_step", "profile_load_started"},
                                  {"next_step", "profile_loaded"}}));
}

TEST_F(JournalTest, TheBootJournalIsBoundedAndSurvivesCorruption) {
    Prefs::SetString("analytics_boot_playable_v1", "{broken");
    // The unreadable text is logged and replaced, so new boots can still be recorded. Twenty
    // starts leave at least nineteen unfinished boots behind, yet pending stops at twelve.
    for (int i = 0; i < 20; ++i) BeginBootToFirstPlayable();
    EXPECT_TRUE(WasLogged("Invalid boot journal"));
    EXPECT_EQ((*Json::Parse(Prefs::GetString("analytics_boot_playable_v1")))["pending"].Size(), 12u);
}

TEST_F(JournalTest, ARunKilledMidBattleIsReportedOnceAtItsOwnersNextSignIn) {
    RunSession([&] {
        TrackBattleStarted({.battleType = "campaign", .stageId = "2-3"});
        // The phase is trimmed before it is stored. Neither "started" nor the unknown "dancing"
        // may replace it afterwards, so the report below still says paused.
        for (const char* phase : {" paused ", "started", "dancing"}) UpdateActiveBattlePhase(phase);
    });
    // Another account's run in between sends no report and leaves the record for the owner's next
    // one.
    RunSession([&] { EXPECT_EQ(events.Count("battle_interrupted"), 0); }, Ending::Kill, "someone-else");
    RunSession([&] {
        const std::vector<Json> reports = DeliverAll("battle_interrupted");
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(
            Has(reports[0], {{"gameplay_stage_id", "2-3"}, {"last_phase", "paused"}, {"seconds_since_start", 10}}));
        // The report is sent from a later session than the one it tells about, so it carries both
        // ids.
        EXPECT_NE(reports[0]["previous_session_id"], reports[0]["session_id"]);
    });
    RunSession([&] { EXPECT_EQ(events.Count("battle_interrupted"), 0); });
}

TEST_F(JournalTest, AnUndeliveredInterruptionSurvivesTheNextBattle) {
    RunSession([&] { TrackBattleStarted({.stageId = "1-1"}); });
    // The report about 1-1 is not delivered in this run while a new battle begins. The new battle
    // must not overwrite it, and the third run delivers both.
    RunSession([&] { TrackBattleStarted({.stageId = "1-2"}); });
    RunSession([&] {
        EXPECT_EQ(DeliverAll("battle_interrupted").size(), 2u);
        EXPECT_EQ(StoredKeys("_battle_v1"), Texts{});
    });
}

TEST_F(JournalTest, OnlyABattlesOwnerEndsIt) {
    SignInOnline("A");
    TrackBattleStarted({.stageId = "Hard_1-1", .gameplayStageId = "1-1"});
    const std::string battleId = CurrentBattleId();
    EXPECT_EQ(CaptureActiveBattleOwnerPlayerId(battleId), "A");

    SignInOnline("B");
    TrackBattleExit("give_up");
    // Naming the right battle and its owner is not enough: the signed-in account has to be the
    // owner too. None of B's three calls sends an exit or removes the battle, and B sees no
    // current battle at all.
    TrackBattleExit("give_up", battleId, "A");
    ClearActiveBattle();
    EXPECT_EQ(events.Count("battle_exit"), 0);
    EXPECT_EQ(CurrentBattleId(), "");

    SignInOnline("A");
    // A completion that names another battle is reported under that name and leaves the active one
    // running. The next call names none and therefore closes the active battle, with 12.5 seconds
    // reported as 12.
    TrackBattleCompleted({.expectedBattleId = "earlier", .capturedOwnerPlayerId = "A"});
    EXPECT_TRUE(Has(events.Last("battle_completed"), {{"battle_id", "earlier"}}));
    TrackBattleCompleted({.stageId = "Hard_1-1", .durationSeconds = 12.5f});
    EXPECT_TRUE(Has(events.Last("battle_completed"),
                    {{"battle_id", battleId}, {"gameplay_stage_id", "1-1"}, {"duration_seconds", 12}}));
    EXPECT_EQ(CurrentBattleId(), "");
}

TEST_F(JournalTest, APhaseThatCannotBeStoredIsOnlyAWarning) {
    SignInOnline();
    TrackBattleStarted({.stageId = "1-1"});
    // The disk is full just for the phase update, so the battle itself is already stored. Losing
    // the phase costs a warning and must not end the battle.
    Prefs::SimulateFullDisk(true);
    UpdateActiveBattlePhase(BattlePhasePaused);
    Prefs::SimulateFullDisk(false);
    EXPECT_TRUE(WasLogged("[Analytics] Battle phase breadcrumb write failed (SaveFailed)."));
    EXPECT_FALSE(CurrentBattleId().empty());
}

TEST_F(JournalTest, AConfirmationIsClassified) {
    struct Case {
        BattleResultConfirmation result;
        const char* state;
        const char* failure;
        const char* recovery;
    };
    // A timeout with the submission still in the outbox keeps the state terminal_rejected. The
    // recovery action is the field that tells it apart from a failure with nothing left to replay,
    // so the three fields have to be read together.
    for (const Case& each :
         {Case{{.success = true, .validated = true}, "confirmed", "none", "none"},
          Case{{.errorCode = "TICKET_EXPIRED"}, "ticket_expired", "ticket_lifecycle", "new_ticket_required"},
          Case{{.timedOut = true, .pendingOutbox = true}, "terminal_rejected", "timeout", "outbox_replay_pending"}}) {
        TrackBattleResultConfirmation(each.result);
        EXPECT_TRUE(Has(events.Last("battle_result_confirmation"), {{"settlement_state", each.state},
                                                                    {"settlement_failure_class", each.failure},
                                                                    {"recovery_action", each.recovery}}));
    }
}

TEST_F(JournalTest, TheLatestCheckpointOfASessionIsReplayedUntilDelivered) {
    RunSession(
        [&] {
            // Each round is ten seconds in front and five paused, so two rounds make 30 session
            // seconds and 20 in the foreground. The first pause already sends an end. The later
            // checkpoint replaces it in storage, and the next run sends the latest one alone, with
            // the reason quit.
            for (int i = 0; i < 2; ++i) {
                Application::Step(10);
                Application::SetPaused(true);
                Application::Step(5);
                Application::SetPaused(false);
            }
            EXPECT_EQ(events.Count("session_end"), 1) << "too little happened for a second one";
        },
        Ending::Quit);
    RunSession([&] {
        const std::vector<Json> ends = DeliverAll("session_end");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_TRUE(Has(ends[0], {{"end_reason", "quit"},
                                  {"checkpoint_index", 2},
                                  {"session_seconds", 30},
                                  {"foreground_seconds", 20},
                                  {"recovered", true}}));
        EXPECT_EQ(StoredKeys("session_end_pending"), Texts{});
    });
}

TEST_F(JournalTest, AnAccountChangeStartsANewSessionAndOldCheckpointsAreBounded) {
    // Offline, nothing can be delivered, so the checkpoints pile up until the bound drops one:
    // seventeen sessions leave sixteen.
    SignInOffline();
    std::string previous;
    for (int i = 0; i < 17; ++i) {
        SessionEndReporter::Begin();
        // The exchange stores the new id and returns the one before it. On the first pass that is
        // empty, so the check also proves that the first session has an id.
        EXPECT_NE(std::exchange(previous, SessionEndReporter::CurrentSessionId()),
                  SessionEndReporter::CurrentSessionId());
        // The end comes before the reset, while there is still a session for the checkpoint to
        // describe.
        SessionEndReporter::End("account_change");
        SessionEndReporter::ResetForAccountChange();
    }
    EXPECT_EQ((*Json::Parse(Prefs::GetString("analytics_session_end_pending_v3")))["checkpoints"].Size(), 16u);
}

TEST_F(JournalTest, AnOutageThatOutlastsTheRunIsReportedAgainOnce) {
    RunSession([&] {
        ConnectivityTelemetry::Install();
        ConnectivityMonitor::ConnectionLost().Raise();
        Clock::Advance(TimeSpan::FromSeconds(12.25));
        ConnectivityMonitor::ConnectionRestored().Raise();
        EXPECT_TRUE(Has(events.Last("connectivity_restored"), {{"offline_seconds", 12.2}}));
        // This second outage has no end in this run, unlike the first, whose 12.25 seconds were
        // reported as 12.2. It is the one the next run reports as having ended the run before.
        ConnectivityMonitor::ConnectionLost().Raise();
        Clock::Advance(TimeSpan::FromMinutes(3));
    });
    // The first pass expects the carried-over outage and the second expects nothing, which shows
    // that reporting it also removes it.
    for (const int reports : {1, 0}) {
        RunSession([&] {
            Scenes::Register("Hub", [] {});
            game.Load("Hub");
            ASSERT_EQ(events.Count("connectivity_lost"), reports);
            if (reports == 0) return;
            EXPECT_TRUE(
                Has(events.Last("connectivity_lost"), {{"ended_previous_run", true}, {"minutes_since_outage", 3.1}}));
        });
    }
}

}  // namespace
}  // namespace qv::test
