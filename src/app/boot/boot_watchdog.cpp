#include "app/boot/boot_watchdog.h"

#include "analytics/analytics_tracker.h"
#include "analytics/boot_telemetry.h"
#include "app/boot/boot_controller.h"
#include "app/boot/boot_step_guard.h"
#include "app/scene_loader.h"
#include "base/math.h"
#include "base/time.h"
#include "engine/scene/scenes.h"

namespace qv {
namespace {

constexpr Color kTextColor{0.98f, 0.96f, 1, 1};
constexpr Vec2 kCardSize{760, 140};
constexpr Vec2 kCardSizeWithRetry{760, 220};

int Milliseconds(float seconds) { return RoundToInt(seconds * 1000); }

}  // namespace

void BootWatchdog::AutoBootstrap() {
    Scenes::Loaded().Subscribe(kForever, [](const Scene& scene) {
        if (SceneLoader::IsBootScene(scene.name)) EnsureInstance("BootWatchdog");
    });
}

void BootWatchdog::NotifyHandledTerminalUi() {
    if (!Instance()) return;
    Instance()->_watch.handledTerminalUi = true;
    Instance()->RefreshOverlay();
}

void BootWatchdog::NotifyFreshRetryAttempt() {
    if (Instance()) Instance()->ResetWatchdogAttempt();
}

void BootWatchdog::DeferRetryForPhase(int phaseBudgetMs) {
    if (!Instance() || phaseBudgetMs < 1) return;
    Watch& watch = Instance()->_watch;
    const float phaseEnd = Instance()->ForegroundElapsedSeconds() + phaseBudgetMs / 1000.0f;
    watch.retryNotBefore = std::max(watch.retryNotBefore, phaseEnd + PhaseSchedulingMarginSeconds);
    watch.retryShown = false;
    Instance()->RefreshOverlay();
}

void BootWatchdog::OnCreate() {
    if (ClaimInstance()) ResetWatchdogAttempt();
}

void BootWatchdog::Update() {
    ObserveBootAttemptBoundary();
    if (_watch.handledTerminalUi) return;
    if (AnalyticsTracker::BootFirstPlayablePresented()) return StandDown();

    const float elapsed = ForegroundElapsedSeconds();
    if (!_watch.cardShown && elapsed >= ReassureSeconds) {
        _watch.cardShown = true;
        EnsureOverlay();
        RefreshOverlay();
    }
    if (_watch.cardShown && !_watch.retryShown && elapsed >= _watch.retryNotBefore) ShowRetry();
}

float BootWatchdog::ForegroundElapsedSeconds() const {
    return static_cast<float>(Time::Foreground() - _watch.startedAt);
}

void BootWatchdog::ObserveBootAttemptBoundary() {
    const std::string& flowId = BootStepGuard::CurrentBootFlowId();
    if (flowId.empty() || flowId == _observedBootFlowId) return;
    if (!std::exchange(_observedBootFlowId, flowId).empty()) ResetWatchdogAttempt();
}

void BootWatchdog::ResetWatchdogAttempt() {
    _watch = {.startedAt = Time::Foreground()};
    RefreshOverlay();
}

void BootWatchdog::ShowRetry() {
    _watch.retryShown = true;
    RefreshOverlay();
    if (std::exchange(_watch.retryEverShown, true)) return;
    Report("boot_watchdog_stalled", {{"watchdog_elapsed_ms", Milliseconds(ForegroundElapsedSeconds())},
                                     {"boot_elapsed_ms", BootStepGuard::ElapsedMs()},
                                     {"scene", Scenes::ActiveName()},
                                     {"reassure_ms", Milliseconds(ReassureSeconds)},
                                     {"retry_ms", Milliseconds(_watch.retryNotBefore)}});
}

void BootWatchdog::OnRetryClicked() {
    Report("boot_watchdog_retry", {});
    AnalyticsTracker::FlushQueuedEvents();
    BootController::RetryFreshBoot();
}

void BootWatchdog::StandDown() {
    if (_watch.cardShown) {
        Report("boot_watchdog_recovered", {{"watchdog_elapsed_ms", Milliseconds(ForegroundElapsedSeconds())},
                                           {"reached_retry", _watch.retryEverShown}});
    }
    _canvas.Destroy();
    GetNode().Destroy();
}

void BootWatchdog::Report(const char* eventName, EventBody fields) const {
    fields.Set("schema_version", 1)
        .Set("last_boot_step", AnalyticsTracker::LastBootStepName())
        .Set("boot_flow_id", _observedBootFlowId);
    AnalyticsTracker::Track(eventName, fields);
}

void BootWatchdog::EnsureOverlay() {
    if (_canvas) return;
    _canvas = Widget::Overlay("BootWatchdogCanvas", 32760);
    _canvas->KeepAcrossScenes();
    _canvas.With<Canvas>().SetScaling(0.5f, {1080, 1920});
    _card = _canvas.Add("Card").Bottom(kCardSize, {0, 200}).Sliced("ui/panel_gold");
    _message = _card.Add("Message").Top({700, 90}, {0, -25}).Text("", {.size = 34, .color = kTextColor});
    _retryButton = _card.Add("RetryButton").Bottom({300, 80}, {0, 30}).Sliced("ui/button_red");
    _retryButton.Button(this, &BootWatchdog::OnRetryClicked).Label("RETRY", {.size = 32, .color = kTextColor}, {10, 5});
}

void BootWatchdog::RefreshOverlay() {
    if (!_canvas) return;
    _canvas.Active(_watch.cardShown && !_watch.handledTerminalUi);
    _card.Size(_watch.retryShown ? kCardSizeWithRetry : kCardSize);
    _retryButton.Active(_watch.retryShown);
    _message.SetText(_watch.retryShown ? "This is taking longer than usual."
                                       : "Still loading…\nCheck your connection.");
}

}  // namespace qv
