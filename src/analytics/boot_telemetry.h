// The boot's steps, and the journal that follows a start-up to its first playable frame.
#pragma once

#include <string>
#include <string_view>

namespace qv {

namespace AnalyticsTracker {

inline constexpr std::string_view BootPlayableJournalPref = "analytics_boot_playable_v1";

void TrackBootStep(const std::string& stepName, bool success = true, const std::string& detail = "",
                   float progress = -1, int timeoutBudgetMs = 0, const std::string& timeoutRecovery = "",
                   const std::string& timeoutNextStep = "", bool recordTimeout = true);
void TrackBootFlowOutcome(const std::string& outcome, bool success, bool isNewPlayer,
                          const std::string& requiredVersion);
void BeginBootToFirstPlayable();
void UpdateBootToFirstPlayableStep(const std::string& lastStep, const std::string& nextStep, bool timedOut = false);
void CompleteBootToFirstPlayable(const std::string& outcome, bool success, const std::string& destination = "");
void ExpectBootFirstPlayableScene(const std::string& sceneName);
void CancelBootFirstPlayableSceneExpectation();
void RecordBootToFirstPlayablePause(bool paused);
bool BootFirstPlayablePresented();
std::string LastBootStepName();

// Sends the signed-in player's pending outcomes, one at a time.
void DrainBootPlayableOutcomes();
void ClearBootPlayableJournal();

}  // namespace AnalyticsTracker
}  // namespace qv
