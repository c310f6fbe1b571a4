/*
 * Follows a start-up from its first step to the first rendered frame of its destination scene.
 * TrackBootStep both sends an event and edits the journal's open attempt, while the other step
 * updates touch just the journal and its pending outcomes. Expecting a scene starts a wait in two
 * stages, first for the load and then for a frame about to render, and the second stage closes the
 * attempt. BeginBootToFirstPlayable has to come first, because edits do nothing without an open
 * attempt. The wait and the last step name live in one process-wide record.
 */
#include "analytics/boot_telemetry.h"

#include <algorithm>

#include "analytics/analytics_consent.h"
#include "analytics/boot_journal.h"
#include "analytics/telemetry_support.h"
#include "app/boot/boot_step_guard.h"
#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "platform/prefs.h"

namespace qv {
namespace {

constexpr int kMaxSceneNameLength = 64;

struct StepOrder {
    std::string_view step;
    std::string_view next;
};

// What the boot waits for once a step has succeeded. The keys have to be in the form
// SafeTelemetryAtom produces, because the lookup normalises the name first.
constexpr StepOrder kStepOrder[] = {
    {"initialize_start", "backend_initialize"},
    {"backend_initialized", "login"},
    {"login_started", "login"},
    {"login_succeeded", "title_config"},
    {"title_config_started", "title_config_loaded"},
    {"title_config_loaded", "profile_load"},
    {"profile_load_started", "profile_loaded"},
    {"profile_loaded", "content_load"},
    {"loading_heroes", "initialize_complete"},
    {"initialize_complete", "daily_reward"},
};

struct Boot {
    // Not cleared when a new attempt begins; the next step replaces it.
    std::string lastStepName;
    bool firstPlayablePresented = false;
    // Empty while no destination is awaited.
    std::string expectedScene;
    // Owns the subscription that waits for the destination; replacing it ends the wait.
    std::optional<Lifetime> watch;
};

Boot& TheBoot() {
    static Boot boot;
    return boot;
}

// "Login_Succeeded" is lowered first and so finds "title_config". A step outside the table leads
// to "services_initialize".
std::string NextBootStep(std::string_view stepName) {
    const StepOrder* order = FindBy(kStepOrder, &StepOrder::step, SafeTelemetryAtom(stepName));
    return std::string(order ? order->next : "services_initialize");
}

bool IsBootTimeoutSignal(std::string_view detail) {
    return ContainsIgnoreCase(detail, "timeout") || ContainsIgnoreCase(detail, "budget_exhausted");
}

// The step guard writes "timeout_15000ms".
int TimeoutBudgetFromDetail(std::string_view detail) {
    constexpr std::string_view kPrefix = "timeout_";
    constexpr std::string_view kSuffix = "ms";
    // In "timeout_15000ms" the prefix takes 8 characters and the suffix 2, which leaves "15000". A
    // detail of another shape, or without a number in the middle, gives 0.
    const std::string text = ToLower(detail);
    if (!text.starts_with(kPrefix) || !text.ends_with(kSuffix)) return 0;
    return std::max(0,
                    ParseInt(text.substr(kPrefix.size(), text.size() - kPrefix.size() - kSuffix.size())).value_or(0));
}

void MarkBootToFirstPlayableTimeout(std::string_view lastStep, std::string_view nextStep, int budgetMs,
                                    std::string_view recovery) {
    BootJournal::EditAttempt([&](BootPlayableAttempt& attempt) {
        attempt.lastStep = attempt.timeoutStep = SafeTelemetryAtom(lastStep, "unknown");
        // An empty next step keeps the one already stored.
        attempt.nextStep = SafeTelemetryAtom(nextStep, attempt.nextStep);
        attempt.timedOut = true;
        attempt.timeoutBudgetMs = std::max(0, budgetMs);
        attempt.timeoutRecovery = SafeTelemetryAtom(recovery, "unspecified");
        // A negative stored count is taken as 0 first, and the sum stops at the largest int
        // instead of overflowing.
        attempt.timeoutCount = SaturatingAdd(std::max(0, attempt.timeoutCount), 1);
    });
    AnalyticsTracker::DrainBootPlayableOutcomes();
}

void TrackInBootFlow(std::string_view eventName, const EventBody& fields) {
    EventBody body{{"boot_flow_id", BootStepGuard::CurrentBootFlowId()},
                   {"boot_elapsed_ms", BootStepGuard::ElapsedMs()}};
    AnalyticsTracker::Track(eventName, body.Merge(fields));
}

// Runs before each render once the destination has loaded. A frame with another scene active
// leaves the wait in place for the next one.
void OnBeforeRender() {
    // A copy, because the cancel below clears expectedScene and the name is still needed to close
    // the attempt.
    const std::string destination = TheBoot().expectedScene;
    if (Scenes::ActiveName() != destination) return;
    AnalyticsTracker::CancelBootFirstPlayableSceneExpectation();
    TheBoot().firstPlayablePresented = true;
    // The last step and the outcome that closes it are one commit: a kill between them would only report a boot that
    // had already rendered as interrupted.
    const Prefs::Batch together;
    AnalyticsTracker::UpdateBootToFirstPlayableStep("first_frame_presented", "destination_render_confirmed");
    AnalyticsTracker::CompleteBootToFirstPlayable("first_frame_presented", true, destination);
}

void OnSceneLoaded(const Scene& scene) {
    if (scene.name != TheBoot().expectedScene) return;
    AnalyticsTracker::UpdateBootToFirstPlayableStep("scene_loaded", "first_frame_presented");
    // Replaces the load subscription with the render one in the same slot, so a loaded scene
    // counts only when a frame is about to show it.
    Application::At(FramePoint::BeforeRender).Subscribe(TheBoot().watch.emplace(), &OnBeforeRender);
}

}  // namespace

void AnalyticsTracker::TrackBootStep(const std::string& stepName, bool success, const std::string& detail,
                                     float progress, int timeoutBudgetMs, const std::string& timeoutRecovery,
                                     const std::string& timeoutNextStep, bool recordTimeout) {
    // The timeout branch below does not pass through UpdateBootToFirstPlayableStep, so this is
    // where the name is set for it.
    TheBoot().lastStepName = stepName;
    const std::string afterFailure = IsBlank(timeoutNextStep) ? "retry_boot" : timeoutNextStep;
    // With recordTimeout off, a timed-out step is stored as an ordinary failed step and the
    // attempt's timeout fields stay as they were.
    if (!success && recordTimeout && IsBootTimeoutSignal(detail)) {
        // A positive budget from the caller wins. Given 0, the detail "timeout_15000ms" yields
        // 15000 and "budget_exhausted" yields 0.
        const int budgetMs = timeoutBudgetMs > 0 ? timeoutBudgetMs : TimeoutBudgetFromDetail(detail);
        MarkBootToFirstPlayableTimeout(stepName, afterFailure, budgetMs, timeoutRecovery);
    } else {
        UpdateBootToFirstPlayableStep(stepName, success ? NextBootStep(stepName) : afterFailure);
    }
    // Progress goes out as a whole percentage, so 0.25 becomes 25, and a negative value becomes
    // -1.
    TrackInBootFlow("boot_step", {{"step_name", stepName},
                                  {"success", success},
                                  {"detail", detail},
                                  {"progress", progress < 0 ? -1 : RoundToInt(progress * 100)}});
}

void AnalyticsTracker::TrackBootFlowOutcome(const std::string& outcome, bool success, bool isNewPlayer,
                                            const std::string& requiredVersion) {
    TrackInBootFlow("boot_flow_outcome", {{"outcome", outcome},
                                          {"success", success},
                                          {"is_new_player", isNewPlayer},
                                          {"required_version", requiredVersion}});
}

void AnalyticsTracker::BeginBootToFirstPlayable() {
    // A wait left from an earlier attempt must end first, or its scene could complete the new one.
    CancelBootFirstPlayableSceneExpectation();
    TheBoot().firstPlayablePresented = false;
    BootJournal::OpenAttempt();
    // Comes after opening, so an interrupted attempt that was just closed can be sent at once.
    DrainBootPlayableOutcomes();
}

void AnalyticsTracker::UpdateBootToFirstPlayableStep(const std::string& lastStep, const std::string& nextStep,
                                                     bool timedOut) {
    TheBoot().lastStepName = SafeTelemetryAtom(lastStep, TheBoot().lastStepName);
    const bool recorded = BootJournal::EditAttempt([&](BootPlayableAttempt& attempt) {
        attempt.lastStep = SafeTelemetryAtom(lastStep, attempt.lastStep);
        attempt.nextStep = SafeTelemetryAtom(nextStep, attempt.nextStep);
        // Once set, the flag stays set for the attempt; later steps cannot clear it.
        attempt.timedOut |= timedOut;
    });
    if (recorded) DrainBootPlayableOutcomes();
}

void AnalyticsTracker::RecordBootToFirstPlayablePause(bool paused) {
    BootJournal::EditAttempt([&](BootPlayableAttempt& attempt) {
        // Repeated signals change nothing: pause, pause, resume gives a pauseCount of 1 and sets
        // recoveredFromPause. A resume with no pause before it is ignored too.
        if (std::exchange(attempt.paused, paused) == paused) return;
        if (paused) {
            attempt.pauseCount = SaturatingAdd(attempt.pauseCount, 1);
        } else {
            attempt.recoveredFromPause = true;
        }
    });
}

void AnalyticsTracker::CompleteBootToFirstPlayable(const std::string& outcome, bool success,
                                                   const std::string& destination) {
    BootJournal::CloseAttempt(outcome, success, destination);
    DrainBootPlayableOutcomes();
}

void AnalyticsTracker::ExpectBootFirstPlayableScene(const std::string& sceneName) {
    // Comes before the blank check, so a blank name simply ends the current wait.
    CancelBootFirstPlayableSceneExpectation();
    if (IsBlank(sceneName)) return;
    TheBoot().expectedScene = Utf16Prefix(Trim(sceneName), kMaxSceneNameLength);
    UpdateBootToFirstPlayableStep("scene_transition", "scene_loaded");
    // The wait begins with a load event; a scene that is already active is not looked at here.
    Scenes::Loaded().Subscribe(TheBoot().watch.emplace(), &OnSceneLoaded);
}

void AnalyticsTracker::CancelBootFirstPlayableSceneExpectation() {
    TheBoot().watch.reset();
    TheBoot().expectedScene.clear();
}

bool AnalyticsTracker::BootFirstPlayablePresented() { return TheBoot().firstPlayablePresented; }

std::string AnalyticsTracker::LastBootStepName() { return TheBoot().lastStepName; }

}  // namespace qv
