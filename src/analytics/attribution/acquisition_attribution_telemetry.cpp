/*
 * Collects the campaign labels of an install and sends them as one event for the signed-in
 * account. A trigger (first frame, session start, return from pause or a consent given) opens a
 * window in which Update makes attempts. An attempt sends the stored journal if there is one, and
 * otherwise asks Tenjin for the labels, which are stored and then sent. Delivery marks the journal
 * as reported, which ends later attempts for that account; a withdrawn consent erases what is
 * unsent and drops the request.
 */
#include "analytics/acquisition_attribution_telemetry.h"

#include "analytics/analytics_consent.h"
#include "analytics/attribution/acquisition_outbox.h"
#include "analytics/attribution/campaign_label.h"
#include "analytics/retention_experiment_registry.h"
#include "analytics/telemetry_support.h"
#include "analytics/tenjin_manager.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/time.h"

namespace qv {
namespace {

using AcquisitionOutbox::Journal;

// After a trigger at second 100, attempts can run at 100, 101 and so on, but none from 120 on
// unless another trigger moves the window.
constexpr double PumpWindowSeconds = 20;
constexpr double RetryIntervalSeconds = 1;
constexpr double SdkRequestTimeoutSeconds = 20;

bool IsCollectionPermitted() {
    return AcquisitionAttributionTelemetry::IsFeatureEnabled() && AnalyticsConsent::IsOptedIn() &&
           AnalyticsConsent::IsAcquisitionLinkConsented();
}

// Empty when there is none.
std::string EligiblePlayerId() {
    // Permission and sign-in are asked anew on each call, so comparing the result with a
    // remembered id checks the consents, the feature switch and the account together.
    return IsCollectionPermitted() && telemetry::IsClientSignedIn() ? GameServices::SignedInPlayerId() : "";
}

Journal JournalOf(const AttributionProvider::Info& info, const std::string& playerId) {
    Journal journal{.schemaVersion = AcquisitionOutbox::kSchemaVersion,
                    .ownerKey = AcquisitionOutbox::OwnerKeyFor(playerId),
                    .occurred = true,
                    .occurredClientUtc = Clock::UtcNow().ToIso()};
    const auto read = [&](const char* key, std::string& label) {
        // A label that is missing or comes back empty is not counted: a usable network and
        // campaign without a creative give a fieldCount of 2.
        if (const std::string* given = Lookup(info, key)) label = ReadBusinessLabel(*given);
        if (!label.empty()) ++journal.fieldCount;
    };
    read("ad_network", journal.network);
    read("campaign_name", journal.campaign);
    read("creative_name", journal.creative);
    return journal;
}

EventBody BodyOf(const Journal& journal) {
    // An empty text would be sent as a field, so an empty label becomes an absent value, which
    // drops its field.
    const auto unlessEmpty = [](const std::string& label) { return label.empty() ? Json() : Json(label); };
    return {{"acquisition_schema_version", AcquisitionOutbox::kSchemaVersion},
            {"attribution_authority", "client_reported"},
            {"security_authority", false},
            {"provider", "tenjin_sdk_client"},
            {"payload_policy", "campaign_labels_only_v1"},
            {"link_scope", "account_install"},
            {"link_consent_version", AnalyticsConsent::CurrentAcquisitionLinkDecisionVersion},
            {"occurred_client_utc", journal.occurredClientUtc},
            {"acquisition_field_count", journal.fieldCount},
            {"acquisition_network", unlessEmpty(journal.network)},
            {"acquisition_campaign", unlessEmpty(journal.campaign)},
            {"acquisition_creative", unlessEmpty(journal.creative)}};
}

// After each trigger, tries once a second for a short while to collect the labels or to send them.
class AcquisitionPump : public Singleton<AcquisitionPump> {
    void OnEnable() override {
        AnalyticsTracker::OnEvent().Subscribe(this, [this](const std::string& eventName, const EventBody&) {
            if (eventName == "session_start") RequestPump();
        });
        AnalyticsConsent::OnChanged().Subscribe(this, &AcquisitionPump::OnConsentAnnounced);
        AnalyticsConsent::OnAttributionChanged().Subscribe(this, &AcquisitionPump::OnConsentAnnounced);
        AnalyticsConsent::OnAcquisitionLinkChanged().Subscribe(this, &AcquisitionPump::OnConsentAnnounced);
    }

    void OnFirstFrame() override { RequestPump(); }

    void OnApplicationPause(bool paused) override {
        if (!paused) RequestPump();
    }

    void Update() override {
        const double now = Time::RealtimePrecise();
        // An answer that takes too long is given up. Destroying the lifetime makes a late answer
        // count for nothing, and pumping rests until the next trigger.
        if (_sdkRequest && now >= _sdkRequestDeadline) {
            _sdkRequest.reset();
            _pumpRequested = false;
        }
        if (!_pumpRequested || now < _nextPumpAttempt) return;
        // Cleared before the attempt, because a delivery that fails inside it calls RetryLater,
        // and clearing afterwards would lose that retry.
        _pumpRequested = false;
        if (now < _pumpDeadline && !TryCollectOrFlush()) RetryLater();
    }

    void RequestPump() {
        // A trigger during an open window starts the full window again from now.
        _pumpRequested = true;
        _nextPumpAttempt = Time::RealtimePrecise();
        _pumpDeadline = _nextPumpAttempt + PumpWindowSeconds;
    }

    // Within the window of the last trigger, so that a write that keeps failing comes to an end.
    void RetryLater() {
        _pumpRequested = true;
        _nextPumpAttempt = Time::RealtimePrecise() + RetryIntervalSeconds;
    }

    void OnConsentAnnounced(bool given) {
        if (given) return RequestPump();
        // Takes the id straight from the services, because EligiblePlayerId is already empty once
        // a consent is gone.
        AcquisitionOutbox::EraseUnsent(AcquisitionOutbox::OwnerKeyFor(GameServices::SignedInPlayerId()));
        _pumpRequested = false;
        _sdkRequest.reset();
        // Frees the slot, so that a later yes can send again without waiting for the old event's
        // answer.
        _writeOwnerKey.clear();
    }

    // False when it is worth trying again.
    bool TryCollectOrFlush() {
        // Counts as done, since retrying cannot bring permission; a consent given later is a
        // trigger of its own. A missing sign-in, in contrast, may be settled within the window and
        // is retried.
        if (!IsCollectionPermitted()) return true;
        const std::string playerId = EligiblePlayerId();
        if (playerId.empty()) return false;
        const std::string ownerKey = AcquisitionOutbox::OwnerKeyFor(playerId);
        // Comes before any journal is saved, so that EraseUnsent can find the journal even after
        // another account has signed in.
        AcquisitionOutbox::RegisterOwner(ownerKey);
        if (const auto journal = AcquisitionOutbox::LoadJournal(ownerKey)) {
            if (journal->reported) return true;
            if (journal->occurred) return TryFlushJournal(playerId, *journal);
        }
        // A request still under way counts as progress, so a second one is not started beside it.
        return _sdkRequest || TryRequestLabels(playerId);
    }

    bool TryRequestLabels(const std::string& playerId) {
        _sdkRequestDeadline = Time::RealtimePrecise() + SdkRequestTimeoutSeconds;
        // The lifetime is created before the call is made, so an answer that comes during the call
        // already passes the check.
        const bool accepted = TenjinManager::TryRequestAttributionInfo(
            [this, request = Owner(_sdkRequest.emplace()), playerId](const AttributionProvider::Info& info) {
                if (request.IsAlive()) OnAttributionInfoReceived(playerId, info);
            });
        // Without this, the next attempt would take the refused request for one under way and not
        // ask again.
        if (!accepted) _sdkRequest.reset();
        return accepted;
    }

    void OnAttributionInfoReceived(const std::string& playerId, const AttributionProvider::Info& info) {
        _sdkRequest.reset();
        const Journal journal = JournalOf(info, playerId);
        // The account or a consent may have changed while the SDK was working, and labels asked
        // for one player must not be stored for another. An answer without labels stores nothing,
        // so a later attempt asks again.
        if (EligiblePlayerId() != playerId || journal.fieldCount < 1) return;
        // Saved before sending, so if the game ends before delivery, the next run sends from the
        // store without asking the SDK.
        AcquisitionOutbox::SaveJournal(journal);
        TryFlushJournal(playerId, journal);
    }

    bool TryFlushJournal(const std::string& playerId, const Journal& journal) {
        // One event at a time: while an earlier one is unanswered this reports false, and the pump
        // looks again a second later.
        if (journal.fieldCount < 1 || !_writeOwnerKey.empty()) return false;
        // Set before the event is tracked, because a callback can run inside that call. Set
        // afterwards, the key would stay and block later sends.
        _writeOwnerKey = journal.ownerKey;
        // The callbacks look up the instance instead of holding `this`, since the queued event may
        // outlast the pump. The mark is stored even when the pump is gone.
        const auto onDelivered = [journal] {
            AcquisitionOutbox::MarkReported(journal);
            if (Instance()) Instance()->ReleaseWrite(journal.ownerKey);
        };
        const auto onFailed = [ownerKey = journal.ownerKey] {
            if (!Instance()) return;
            Instance()->ReleaseWrite(ownerKey);
            Instance()->RetryLater();
        };
        // TrackInternal calls no callback when gameplay consent is off, and the key set above
        // would then remain. Both callers therefore check permission before they come here.
        AnalyticsTracker::TrackInternal(AcquisitionAttributionTelemetry::EventName, BodyOf(journal),
                                        {.onDelivered = onDelivered,
                                         .onFailed = onFailed,
                                         .requiredPlayerId = playerId,
                                         .isDeliveryAllowed = [playerId] { return EligiblePlayerId() == playerId; }});
        return true;
    }

    void ReleaseWrite(const std::string& ownerKey) {
        // After a withdrawal the slot may belong to another account's event, so a late answer for
        // the first account must not free it.
        if (_writeOwnerKey == ownerKey) _writeOwnerKey.clear();
    }

    bool _pumpRequested = false;
    double _pumpDeadline = 0;
    double _nextPumpAttempt = 0;
    std::optional<Lifetime> _sdkRequest;  // an answer that outlives it is ignored
    double _sdkRequestDeadline = 0;
    std::string _writeOwnerKey;  // while the event waits in the tracker
};

}  // namespace

void AcquisitionAttributionTelemetry::Bootstrap() {
    AcquisitionPump::EnsureInstance("[AcquisitionAttributionTelemetry]");
}

bool AcquisitionAttributionTelemetry::IsFeatureEnabled() {
    return GameServices::IsOnline() && telemetry::IsTitleSwitchOn(TitleDataKey) &&
           RetentionExperimentRegistry::IsTreatment(RetentionExperimentRegistry::AttributionExperimentId);
}

}  // namespace qv
