// Asks the player about marketing attribution: by itself on a calm main menu, from the settings, or as a gate before
// the tutorial. Automatic popups and permission requests wait while it, or a surface like it, is up.
#pragma once

#include <functional>
#include <string>

#include "engine/async/task.h"

namespace qv {

class ConfirmPopup;

namespace AnalyticsConsentPrompt {

using OnSaved = std::function<void(bool consented)>;

void Bootstrap();
void ResetForAccountChange();

bool ShouldRequestChoice();
bool IsAutomaticTimingEligible();
// After one question, the next automatic one waits for the next start.
bool DeferDependentAutomaticPromptsThisSession();
void DeferAutomaticFollowUpsForCurrentSession();

bool BlocksAutomaticMainMenuSurfaces();
bool BlocksAutomaticNativePermissionSurfaces();

// No callback comes while the dialog is up already, or when it closes without a choice.
void RequestConsentFromSettings(OnSaved onSaved);
Task<> WaitForChoiceBeforeTutorialAsync();
Ref<ConfirmPopup> ShowConsentDialog(OnSaved onSaved, bool onboardingGate, const std::string& context);

}  // namespace AnalyticsConsentPrompt
}  // namespace qv
