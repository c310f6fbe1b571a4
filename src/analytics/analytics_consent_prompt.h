// Asks the player about install attribution.
#pragma once

namespace qv {

namespace AnalyticsConsentPrompt {

void ResetForAccountChange();

}  // namespace AnalyticsConsentPrompt
}  // namespace qv
