// The player's three privacy choices. Every read goes to the preference store.
#pragma once

#include <string>

#include "base/event.h"

namespace qv {
namespace AnalyticsConsent {

inline constexpr int CurrentDecisionVersion = 1;
inline constexpr int CurrentAttributionDecisionVersion = 1;
inline constexpr int CurrentAcquisitionLinkDecisionVersion = 1;

// Gameplay analytics, for the device: on until the player says no.
bool HasDecision();
bool IsOptedIn();
void SetOptIn(bool optedIn);
Event<bool>& OnChanged();
void NotifyCurrent();

// Marketing attribution, for the device: off until the player says yes, and always where there is no such service.
bool MarketingAttributionEnabled();
bool HasAttributionDecision();
bool IsAttributionConsented();
void SetAttributionConsent(bool consented);
Event<bool>& OnAttributionChanged();
void NotifyAttributionCurrent();

// Copying campaign labels into gameplay analytics, for the signed-in account: off until the player says yes.
// With an empty scope (no account) nothing is read or written.
std::string AcquisitionLinkOwnerScope();
bool HasAcquisitionLinkDecision();
bool IsAcquisitionLinkOptedIn();    // the stored choice alone
bool IsAcquisitionLinkConsented();  // and attribution is consented
void SetAcquisitionLinkConsent(bool consented);
Event<bool>& OnAcquisitionLinkChanged();
void NotifyAcquisitionLinkCurrent();

}  // namespace AnalyticsConsent
}  // namespace qv
