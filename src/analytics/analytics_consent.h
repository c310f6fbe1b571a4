// The player's stored privacy choices.
#pragma once

namespace qv {

namespace AnalyticsConsent {

bool IsOptedIn();
void SetOptIn(bool optedIn);

}  // namespace AnalyticsConsent
}  // namespace qv
