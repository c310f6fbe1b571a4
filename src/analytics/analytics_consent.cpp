/*
 * Keeps the player's answers in the preference store, each beside the version of the question it
 * answers, and announces changes through one event per choice. A setter stores first and announces
 * afterwards, so a subscriber that reads the choice again finds the value it was told. The link
 * choice rests on the attribution choice: it counts only while both are yes, and a change of
 * attribution announces both.
 */
#include "analytics/analytics_consent.h"

#include "analytics/telemetry_support.h"
#include "base/log.h"
#include "platform/attribution.h"

namespace qv {
namespace {

// A choice in the store: its answer, and the version of the question that was answered.
struct StoredChoice {
    std::string valueKey;
    std::string decisionVersionKey;
    int version;

    // Any version above zero counts as an answer, so raising a version constant does not by itself
    // reopen the question.
    bool IsDecided() const { return Prefs::GetInt(decisionVersionKey) > 0; }
    bool IsYes() const { return IsDecided() && Prefs::GetBool(valueKey); }
    void Store(bool yes) const {
        Prefs::SetBool(valueKey, yes);
        Prefs::SetInt(decisionVersionKey, version);
        Prefs::Save();
    }
};

StoredChoice GameplayChoice() {
    return {"analytics_opt_in", "analytics_consent_version", AnalyticsConsent::CurrentDecisionVersion};
}

StoredChoice AttributionChoice() {
    return {"marketing_attribution_opt_in", "marketing_attribution_consent_version",
            AnalyticsConsent::CurrentAttributionDecisionVersion};
}

// Both keys end in the hashed owner, so accounts on one device keep separate answers. Without an
// owner the readers below say no and the setter stores nothing.
std::optional<StoredChoice> AcquisitionLinkChoice() {
    const std::string scope = AnalyticsConsent::AcquisitionLinkOwnerScope();
    if (scope.empty()) return std::nullopt;
    return StoredChoice{"playfab_acquisition_link_opt_in_" + scope, "playfab_acquisition_link_consent_version_" + scope,
                        AnalyticsConsent::CurrentAcquisitionLinkDecisionVersion};
}

// An exception from a subscriber ends here as a warning and does not reach the setter, whose
// answer is stored by then.
void Announce(const Event<bool>& changed, std::string_view warning, bool value) {
    RunOrWarn(warning, [&] { changed.RaiseOrThrow(value); });
}

}  // namespace

bool AnalyticsConsent::HasDecision() { return GameplayChoice().IsDecided(); }

// IsYes alone is false for an open question, so the missing decision has to be tested first to
// give the default of yes.
bool AnalyticsConsent::IsOptedIn() { return !HasDecision() || GameplayChoice().IsYes(); }

void AnalyticsConsent::SetOptIn(bool optedIn) {
    GameplayChoice().Store(optedIn);
    NotifyCurrent();
}

Event<bool>& AnalyticsConsent::OnChanged() {
    static Event<bool> changed;
    return changed;
}

void AnalyticsConsent::NotifyCurrent() { Announce(OnChanged(), "[AnalyticsConsent] subscriber threw: ", IsOptedIn()); }

bool AnalyticsConsent::MarketingAttributionEnabled() { return Attribution::IsSupported(); }

bool AnalyticsConsent::HasAttributionDecision() { return AttributionChoice().IsDecided(); }

bool AnalyticsConsent::IsAttributionConsented() { return MarketingAttributionEnabled() && AttributionChoice().IsYes(); }

void AnalyticsConsent::SetAttributionConsent(bool consented) {
    // Where the service is unsupported a yes is stored as a no, and the question still counts as
    // answered.
    AttributionChoice().Store(consented && MarketingAttributionEnabled());
    NotifyAttributionCurrent();
    // The link consent includes this one, so its result may have changed although its own stored
    // answer was not touched.
    NotifyAcquisitionLinkCurrent();
}

Event<bool>& AnalyticsConsent::OnAttributionChanged() {
    static Event<bool> changed;
    return changed;
}

void AnalyticsConsent::NotifyAttributionCurrent() {
    Announce(OnAttributionChanged(), "[AnalyticsConsent] attribution subscriber threw: ", IsAttributionConsented());
}

std::string AnalyticsConsent::AcquisitionLinkOwnerScope() {
    return AnalyticsTracker::HashScopedId("acquisition-link-consent-owner:", telemetry::ProfileOwnerId());
}

bool AnalyticsConsent::HasAcquisitionLinkDecision() {
    const auto choice = AcquisitionLinkChoice();
    return choice && choice->IsDecided();
}

bool AnalyticsConsent::IsAcquisitionLinkOptedIn() {
    const auto choice = AcquisitionLinkChoice();
    return choice && choice->IsYes();
}

bool AnalyticsConsent::IsAcquisitionLinkConsented() { return IsAttributionConsented() && IsAcquisitionLinkOptedIn(); }

void AnalyticsConsent::SetAcquisitionLinkConsent(bool consented) {
    // A yes given while attribution is off is stored as a decided no. Allowing attribution later
    // does not turn it into a yes; the player has to choose again.
    if (const auto choice = AcquisitionLinkChoice()) choice->Store(consented && IsAttributionConsented());
    NotifyAcquisitionLinkCurrent();
}

Event<bool>& AnalyticsConsent::OnAcquisitionLinkChanged() {
    static Event<bool> changed;
    return changed;
}

void AnalyticsConsent::NotifyAcquisitionLinkCurrent() {
    Announce(OnAcquisitionLinkChanged(),
             "[AnalyticsConsent] acquisition-link subscriber threw: ", IsAcquisitionLinkConsented());
}

}  // namespace qv
