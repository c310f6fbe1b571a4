// Watches the start-up until the first playable frame. When it takes long it shows a card, and later a RETRY button.
// Only foreground time counts. It never ends or changes a boot by itself.
#pragma once

#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"

namespace qv {

class EventBody;

class BootWatchdog : public Singleton<BootWatchdog> {
public:
    static constexpr float ReassureSeconds = 14;
    static constexpr float RetrySeconds = 45;
    static constexpr float PhaseSchedulingMarginSeconds = 1;

    // The start-up hook: arms a watchdog whenever a boot scene loads.
    static void AutoBootstrap();
    // The boot has put up a final screen of its own.
    static void NotifyHandledTerminalUi();
    static void NotifyFreshRetryAttempt();
    // A phase that may take this long is starting, so RETRY must wait.
    static void DeferRetryForPhase(int phaseBudgetMs);

private:
    struct Watch {
        double startedAt = 0;
        float retryNotBefore = RetrySeconds;
        bool cardShown = false;
        bool retryShown = false;
        bool retryEverShown = false;
        bool handledTerminalUi = false;
    };

    void OnCreate() override;
    void Update() override;

    float ForegroundElapsedSeconds() const;
    void ObserveBootAttemptBoundary();
    void ResetWatchdogAttempt();
    void ShowRetry();
    void OnRetryClicked();
    void StandDown();
    void Report(const char* eventName, EventBody fields) const;
    void EnsureOverlay();
    void RefreshOverlay();

    Watch _watch;
    std::string _observedBootFlowId;
    Widget _canvas;
    Widget _card;
    Widget _message;
    Widget _retryButton;
};

}  // namespace qv
