/*
 * Checks what the retention events say about sessions, days, milestones, energy, experiments and
 * content progress. A test signs a player in, either directly or through RunSession when it needs
 * several runs on one data folder, makes tracking calls, and then reads either the events as they
 * were tracked or the bodies that were delivered. The difference matters: a tracked event may wait
 * in the client's queue, be replayed in a later run or be dropped before it is sent. Delivering
 * empties that queue, so a second check sees just what was added since the first.
 */
#include "analytics/analytics.h"
#include "analytics/analytics_consent.h"
#include "analytics/content_progression_telemetry.h"
#include "analytics/retention_experiment_registry.h"
#include "analytics/retention_telemetry.h"
#include "analytics/session_end_reporter.h"
#include "analytics/telemetry_fixture.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/strings.h"
#include "economy/energy_manager.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "platform/prefs.h"

namespace qv::test {
namespace {

using namespace AnalyticsTracker;

// Adds a session start within the current run and a reading of the delivered milestones to the
// shared telemetry fixture.
class RetentionTest : public TelemetryTest {
protected:
    // Can be called again for another account in the same run. The session end reporter is reset
    // before the sign-in, so the old account's session is let go before the new player's id takes
    // effect, and the session start is tracked last, when analytics and account are both in place.
    void StartSession(const std::string& playerId = "player-1") {
        StartAnalytics();
        SessionEndReporter::ResetForAccountChange();
        SignInOnline(playerId);
        TrackSessionStart(false);
    }

    // Drains the whole queue, so events of other names are delivered and left out of the result.
    // The names come back in the order they were sent, and a second call with nothing new gives an
    // empty list.
    Texts DeliveredMilestones() {
        Texts names;
        for (const Json& body : DeliverAll("first_session_milestone")) names.push_back(body["milestone"].AsString());
        return names;
    }
};

TEST_F(RetentionTest, SessionsAreCountedInTheRealOfflineGameWhateverTheConsent) {
    for (const char* destination : {"Battle", "MainMenu"}) Scenes::Register(destination, [] {});
    // The three runs share one data folder, and the index goes 1, 2, 3. Consent is withdrawn at
    // the end of the second run, so the third shows that counting goes on without it.
    for (const int session : {1, 2, 3}) {
        Launch([&] {
            Boot();
            ASSERT_TRUE(
                StepUntil([] { return GameServices::Instance() && GameServices::Instance()->IsInitialized(); }));
            StepFrames(2);
            EXPECT_TRUE(GameServices::IsOffline());
            EXPECT_EQ(RetentionTelemetry::SessionIndex(), session);
            // The sessions are counted, yet offline no return event comes of it.
            EXPECT_EQ(events.Count("player_return"), 0);
            if (session == 2) AnalyticsConsent::SetOptIn(false);
        });
    }
}

TEST_F(RetentionTest, TheDayTurnsAtFourInTheAfternoonUtc) {
    // The two runs start 3h59 and 4h01 after the test's first moment, on either side of 16:00 UTC,
    // which is midnight at UTC+8. Two minutes apart, they still fall on different days.
    Clock::Advance(TimeSpan::FromMinutes(3 * 60 + 59));
    RunSession(
        [&] {
            // With no earlier play to measure from, both distances are -1 rather than 0, which
            // would mean "just now" or "today".
            EXPECT_TRUE(Has(events.Last("player_return"), {{"is_first_ever_session", true},
                                                           {"gap_source", "none"},
                                                           {"hours_since_last_play", -1},
                                                           {"days_away", -1}}));
        },
        Ending::Quit);
    Clock::Advance(TimeSpan::FromMinutes(2));
    RunSession([&] {
        // A new day is not a gap: days_away is 1 because the date changed, while
        // returned_after_gap stays false after an absence of two minutes.
        EXPECT_TRUE(Has(events.Last("player_return"), {{"session_index", 2},
                                                       {"day_index", 1},
                                                       {"is_d1_return", true},
                                                       {"days_away", 1},
                                                       {"distinct_days_played", 2},
                                                       {"calendar_day_ph", "2026-12-27"},
                                                       {"returned_after_gap", false}}));
        // The run began just after the day turned. The first 12-hour pause ends within the same
        // day and reports nothing; the second ends just after the next turn, with day_index 2. The
        // session start and that one resume make the two events counted below. The 12 hours are
        // those of the second pause, not the 24 since the start.
        for (int i = 0; i < 2; ++i) {
            Application::SetPaused(true);
            Clock::Advance(TimeSpan::FromHours(12));
            Application::SetPaused(false);
        }
        EXPECT_EQ(events.Count("player_return"), 2);
        EXPECT_TRUE(Has(events.Last("player_return"), {{"return_reason", "foreground_resume"},
                                                       {"day_index", 2},
                                                       {"hours_since_last_play", 12},
                                                       {"returned_after_gap", true}}));
    });
}

TEST_F(RetentionTest, EachMilestoneIsReportedOnce) {
    StartSession();
    // Builds the same victory on 1-2 with or without validation, so that this flag alone decides
    // whether the victory milestones are reached.
    const auto confirm = [](bool validated) {
        TrackBattleResultConfirmation(
            {.stageId = "1-2", .reportedVictory = true, .success = true, .validated = validated});
    };
    // An unvalidated victory reaches no milestone, and a gear upgrade does not complete a guide
    // that has not started. The hero counts as the first one, but not as the first non-starter.
    confirm(false);
    TrackGearUpgrade({}, 0, 1, 0);
    TrackHeroUnlocked("DIZA", "Rare", "summon");
    EXPECT_EQ(DeliveredMilestones(), Texts{"first_hero_unlocked"});

    // The second pass repeats the first call for call and must add nothing, even though none of
    // the first pass's events has been delivered yet.
    for (int i = 0; i < 2; ++i) {
        confirm(true);
        TrackHeroUnlocked("warrior_01", "Rare", "summon");
        TrackTutorialPopup("gear_menu_pointer", "step_shown", 0);
        TrackGearUpgrade({}, 0, 1, 0);
    }
    // The order is that of the calls: two milestones from the validated victory, two from the
    // hero, one from the guide's pointer and one from the upgrade, which counts now that the guide
    // has started.
    EXPECT_EQ(DeliveredMilestones(),
              (Texts{"first_victory", "first_stage_1_2_clear", "first_non_starter_hero_unlocked", "dedadev_unlocked",
                     "first_gear_guide_started", "first_gear_guide_completed"}));
    // Delivery does not make a milestone available again, and once the queue has been answered no
    // stored key carries the player's id.
    confirm(true);
    EXPECT_EQ(DeliveredMilestones(), Texts{});
    EXPECT_EQ(StoredKeys("player-1"), Texts{});
}

TEST_F(RetentionTest, AMilestoneSurvivesAKillButOneReachedWithoutConsentIsNeverSent) {
    RunSession([&] {
        AnalyticsConsent::SetOptIn(false);
        // A milestone reached without consent is used up there and then: the same unlock after
        // opting in does not bring it back. The tutorial is the one milestone left to send.
        TrackHeroUnlocked("Diza", "Rare", "summon");
        AnalyticsConsent::SetOptIn(true);
        TrackHeroUnlocked("Diza", "Rare", "summon");
        TrackTutorialCompleted(100);
    });
    // The first run was killed with its milestone still undelivered. The event sent now is marked
    // as replayed and keeps session_index 1, the session that reached it, though this is the
    // second.
    RunSession([&] {
        EXPECT_EQ(DeliveredMilestones(), Texts{"tutorial_complete"});
        EXPECT_TRUE(Has(events.Last("first_session_milestone"), {{"delivery_replayed", true}, {"session_index", 1}}));
    });
}

TEST_F(RetentionTest, TheDevicesOldValuesGoToTheFirstAccountOnly) {
    // These keys name no player. Account A takes them over: 9 sessions become 10, 3 distinct days
    // become 4, the first open on the 20th gives day 6 and the last play on the 24th gives 2 days
    // away, which both put today on the 26th. The tutorial flag keeps that milestone from being
    // sent again.
    Prefs::SetString("ret_first_open_utc_v1", "2026-12-20T00:00:00Z");
    Prefs::SetString("ret_last_play_utc_v1", "2026-12-24T12:00:00Z");
    Prefs::SetInt("ret_session_count_v1", 9);
    Prefs::SetInt("ret_distinct_days_v1", 3);
    Prefs::SetInt("ret_ms_v1_tutorial_complete", 1);
    StartSession("A");
    TrackTutorialCompleted(100);
    EXPECT_TRUE(Has(events.Last("player_return"), {{"session_index", 10},
                                                   {"day_index", 6},
                                                   {"distinct_days_played", 4},
                                                   {"gap_source", "legacy_session_start"},
                                                   {"days_away", 2}}));
    EXPECT_EQ(DeliveredMilestones(), Texts{});

    SessionEndReporter::ResetForAccountChange();
    // Between two accounts there is no session, so the index reads 0 and this unlock belongs to
    // nobody: it must not turn up among B's milestones.
    TrackHeroUnlocked("Diza", "Rare", "summon");
    EXPECT_EQ(RetentionTelemetry::SessionIndex(), 0);
    StartSession("B");
    TrackTutorialCompleted(100);
    // B inherits none of the old values. It starts at session 1 with no gap, and its tutorial
    // milestone is sent although the device's flag for it was set.
    EXPECT_TRUE(Has(events.Last("player_return"), {{"session_index", 1}, {"gap_source", "none"}}));
    EXPECT_EQ(DeliveredMilestones(), Texts{"tutorial_complete"});
}

TEST_F(RetentionTest, RunningOutOfEnergyIsReportedOnceForEachFall) {
    StartSession();
    // Raises the change event after each level, as the game does not notice a bare write to the
    // profile. The count returned covers the whole test, not just this call.
    const auto reportsAfter = [&](std::initializer_list<int> levels) {
        for (const int energy : levels) {
            profile->energy = energy;
            EnergyManager::OnEnergyChanged().Raise();
        }
        return events.Count("energy_depleted");
    };
    // Going from 5 to 3 is a fall and makes one report; 2 is still the same fall. At 4 the player
    // is out of it again, so the next 3 makes the second report.
    EXPECT_EQ(reportsAfter({5, 3, 2}), 1);
    EXPECT_EQ(reportsAfter({4, 3, 5}), 2);
    // Being refused a stage that costs 6 with 5 left counts as the third report, and the drop to 3
    // right after it adds none. That is why the last event still has the trigger "blocked".
    RetentionTelemetry::ReportEnergyBlocked("stage_select", 6);
    EXPECT_EQ(reportsAfter({3}), 3);
    EXPECT_TRUE(Has(events.Last("energy_depleted"), {{"trigger", "blocked"}, {"required", 6}, {"available", 5}}));
}

TEST_F(RetentionTest, OnlyValidAssignmentsCountAndEachIsReportedOnce) {
    using namespace RetentionExperimentRegistry;
    using Assignment = RetentionExperimentAssignment;
    SignInOnline();
    Assign(EarlyFlowExperimentId, "early_flow_v1", TreatmentVariant);
    const Assignment valid = profile->retentionExperiments[0];
    // Each entry spoils one field of an otherwise valid copy, so a refusal can be put down to that
    // field. The two ids fail differently: one is 15 plain letters, the other 20 characters with
    // dots among them.
    const std::pair<std::string Assignment::*, std::string> faults[] = {{&Assignment::featureKey, "return_gap_v1"},
                                                                        {&Assignment::variant, "other"},
                                                                        {&Assignment::assignmentId, Repeat("a", 15)},
                                                                        {&Assignment::assignmentId, Repeat("a.", 10)},
                                                                        {&Assignment::assignedAtUtc, "yesterday"}};
    for (const auto& [field, value] : faults) {
        Assignment broken = valid;
        broken.*field = value;
        EXPECT_FALSE(IsValid(broken)) << value;
    }

    EXPECT_TRUE(IsTreatment(EarlyFlowExperimentId));
    EventBody body;
    // Two assignments for the same experiment are ambiguous, so nothing is picked from them, even
    // when they are identical.
    EXPECT_FALSE(AppendExactResponseAssignmentMetadata(body, {valid, valid}, EarlyFlowExperimentId));
    EXPECT_TRUE(AppendExactResponseAssignmentMetadata(body, {valid}, EarlyFlowExperimentId));
    EXPECT_TRUE(Has(body, {{"experiment_variant", TreatmentVariant}}));
    // The assignment was asked about several times above, but it is reported once.
    EXPECT_EQ(events.Count("retention_experiment_assignment"), 1);
    // Without consent the player is no longer treated, although the assignment is still in the
    // profile.
    AnalyticsConsent::SetOptIn(false);
    EXPECT_FALSE(IsTreatment(EarlyFlowExperimentId));
}

TEST_F(RetentionTest, TheFrontierIsSampledWhenAMembersProgressionChanges) {
    StartSession();
    // The frontier is the end of the unbroken run from 1-1. Stage 1-2 counts through its star, 1-3
    // has none and ends the run, and the clears beyond that gap do not move it. The percentage
    // follows the run: 2 of 90 stages is 2.2. The tier 2 clear moves the hard campaign's next
    // stage on its own.
    profile->clearedStages = {"1-1", "1-4", "10-1", "difficulty/tier_2/campaign/1-1"};
    profile->stageStars = {{"1-2", 1}, {"1-3", 0}};
    StepSeconds(1);
    // Without an assignment the player is not a member of the experiment, so the progress is not
    // sampled.
    EXPECT_EQ(events.Count("content_cap_state"), 0);

    Assign("retention_e3_v1", "relic_path_v1", "control_v1");
    StepSeconds(2);
    EXPECT_EQ(DeliverAll("verified_content_frontier").size(), 1u);
    EXPECT_TRUE(
        Has(events.Last("content_cap_state"), {{"frontier_stage_id", "1-2"},
                                               {"next_stage_id", "1-3"},
                                               {"verified_main_stage_clears", 3},
                                               {"campaign_completion_percent", 2.2},
                                               {"hard_campaign_next_stage_id", "difficulty/tier_2/campaign/1-2"},
                                               {"content_cap_state", "pre_mode_unlock"},
                                               {"actionable_mode_count", 1},
                                               {"treatment_surface_eligible", false}}));

    // Runs from 1-1 (i = 0) to 9-10 (i = 89). Some of these stages are in the list already, and
    // the duplicates do no harm.
    for (int i = 0; i < 90; ++i) profile->clearedStages.push_back(fmt::format("{}-{}", i / 10 + 1, i % 10 + 1));
    // The applied profile is sampled at once, with no time step in between. The main campaign has
    // now reached its cap, while the hard one still has stages to play.
    GameServices::AuthoritativeProfileApplied().Raise();
    EXPECT_TRUE(Has(events.Last("content_cap_state"), {{"sample_reason", "authoritative_profile_applied"},
                                                       {"next_stage_id", "content_cap"},
                                                       {"content_cap_state", "hard_campaign_active"}}));
    // Membership is looked at again when events are sent, so the sample tracked above is not
    // delivered.
    profile->retentionExperiments.clear();
    EXPECT_TRUE(DeliverAll("content_cap_state").empty()) << "the assignment is no longer current";
}

TEST_F(RetentionTest, AFunnelStepsExtraFieldsAreNormalisedAndReplaceNothing) {
    StartSession();
    Assign("retention_e3_v1", "relic_path_v1", "treatment_v1");
    Scenes::Register("GuildRaid", [] {});
    // Loading the scene reports the funnel step by itself. The reason is lowercased, while the
    // screen name keeps its spelling.
    game.Load("GuildRaid");
    EXPECT_TRUE(Has(events.Last("mode_funnel_step"),
                    {{"mode", "raid"}, {"reason", "guildraid"}, {"screen_name", "GuildRaid"}}));

    // Extra keys are trimmed, lowercased and joined with underscores, and text values are cleaned
    // too: "Ice Golem!" becomes "ice_golem_", while the number stays a number. An extra "mode"
    // loses to the real one, and the empty phase and reason get the words "unknown" and "none".
    ContentProgressionTelemetry::TrackModeFunnel("relic_hunt", "", "popup", "", true,
                                                 {{"mode", "x"}, {" Boss Id ", "Ice Golem!"}, {"count", 2}});
    EXPECT_TRUE(Has(
        events.Last("mode_funnel_step"),
        {{"mode", "relic_hunt"}, {"phase", "unknown"}, {"reason", "none"}, {"boss_id", "ice_golem_"}, {"count", 2}}));
}

}  // namespace
}  // namespace qv::test
