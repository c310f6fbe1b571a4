/*
 * Runs the countdown behind an automatic consent question: it waits for the player's state to
 * load, then for an unbroken calm period on the main menu, and then asks. TrySchedule starts it
 * and Cancel stops it, and a scene load does both in turn.
 */
#include "analytics/consent/calm_menu_watcher.h"

#include "analytics/analytics_consent_prompt.h"
#include "analytics/retention_telemetry.h"
#include "app/game_services.h"
#include "base/time.h"
#include "engine/scene/application.h"

namespace qv {
namespace {

bool AutomaticTimingStateIsReady() { return GameServices::Player() && RetentionTelemetry::SessionIndex() > 0; }

}  // namespace

Ref<CalmMenuWatcher> CalmMenuWatcher::Create(std::string nodeName, Question question) {
    Node& node = Node::Create(std::move(nodeName));
    node.KeepAcrossScenes();
    auto& watcher = node.AddComponent<CalmMenuWatcher>();
    watcher._question = std::move(question);
    Scenes::Loaded().Subscribe(&watcher, &CalmMenuWatcher::OnSceneLoaded);
    return watcher;
}

void CalmMenuWatcher::TrySchedule() {
    // The handle check keeps repeated triggers from starting a second countdown beside a running
    // one.
    if (!_routine && Scenes::ActiveName() == MainMenuScene && IsDue()) _routine = StartRoutine(ShowAfterMenuSettles());
}

void CalmMenuWatcher::OnSceneLoaded() {
    Cancel();
    TrySchedule();
}

bool CalmMenuWatcher::IsDue() const {
    return !AnalyticsConsentPrompt::DeferDependentAutomaticPromptsThisSession() && _question.isDue();
}

bool CalmMenuWatcher::MainMenuSurfaceIsBusy() const { return !Application::IsFocused() || _question.hasCompetition(); }

Routine CalmMenuWatcher::ShowAfterMenuSettles() {
    co_await NextFrame();
    Stopwatch waited;
    // Gives up waiting after 15 seconds; a player still missing then fails the eligibility check
    // below.
    while (!AutomaticTimingStateIsReady() && waited.ElapsedSeconds() < AutomaticStateReadyTimeoutSeconds) {
        co_await NextFrame();
    }
    for (waited.Restart();; co_await NextFrame()) {
        // Checked on every frame and ahead of the time, so the conditions still hold on the frame
        // that asks.
        if (!IsDue() || !AnalyticsConsentPrompt::IsAutomaticTimingEligible() || MainMenuSurfaceIsBusy()) co_return;
        if (waited.ElapsedSeconds() >= AutomaticCalmWindowSeconds) break;
    }
    _question.ask();
}

}  // namespace qv
