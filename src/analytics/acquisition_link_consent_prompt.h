// Asks whether the install's campaign labels may be copied into the account's gameplay analytics. A choice counts only
// for the account and the showing that its dialog was opened for.
#pragma once

#include <functional>
#include <string>

#include "base/lifetime.h"

namespace qv {

class ConfirmPopup;

namespace AcquisitionLinkConsentPrompt {

using OnSaved = std::function<void(bool consented)>;

void Bootstrap();
void ResetForAccountChange();

bool ShouldRequestChoice();
bool BlocksAutomaticMainMenuSurfaces();

// No callback comes while the dialog is up already.
void RequestConsentFromSettings(OnSaved onSaved);
Ref<ConfirmPopup> ShowConsentDialog(OnSaved onSaved, const std::string& context);

}  // namespace AcquisitionLinkConsentPrompt
}  // namespace qv
