// Asks whether the install may be linked to the account.
#pragma once

namespace qv {

namespace AcquisitionLinkConsentPrompt {

void ResetForAccountChange();

}  // namespace AcquisitionLinkConsentPrompt
}  // namespace qv
