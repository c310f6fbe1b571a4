// Whether the promise of a comeback supply drop brings a player back: each phase of the promise is recorded once per
// account, kept on the device as a pending event and sent as "return_gap_promise" until the backend has accepted it.
#include <charconv>
#include <cmath>
#include <set>

#include "analytics/analytics_consent.h"
#include "analytics/analytics_tracker.h"
#include "analytics/retention_telemetry.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "platform/prefs.h"
#include "progression/comeback_reward_manager.h"
#include "tutorial/onboarding_gate.h"

namespace qv::ComebackRewardManager {
namespace {

// Owners joined with '|', in the order they were registered. Both the eviction in RegisterOwner
// and the privacy wipe find the stored keys of accounts that are not bound through this list.
constexpr const char* kOwnersIndex = "ret_gap_owner_index_v1";
constexpr const char* kMilestone = "trusted_stage_1_3_clear";
// Each phase is a bit in the occurred and reported masks and also a part of its pending key.
// Deletion and retry walk this array, so a phase left out of it would be neither retried nor
// wiped.
constexpr std::array kPhases{ArmedEligible, PromiseShown, Ready, TrueOpen, Claimed, NextBattle, QuickRecoveryRelaunch};

// The defaults mean "not set": BodyOf leaves out a negative remainingSeconds, a notificationId of
// 0, empty strings and an unknown gap. The other flags are sent even when false.
struct PhaseValues {
    int remainingSeconds = -1;
    std::string milestoneSource;
    double returnGapSeconds = -1;
    bool returnGapKnown = false;
    std::string returnGapClass;
    bool inObservationWindow = false;
    int notificationId = 0;
    bool warmOpen = false;
    bool quickRecovery = false;
    std::string openSource;
    std::string claimSource;
    bool hadTrueOpen = false;
    bool hadPromiseShown = false;
    std::string surface;
};

// A phase as it waits for delivery: its own values, and when and where it happened.
struct PendingReturnGapEvent : PhaseValues {
    int phaseBit = 0;
    std::string phase;
    int64_t occurredUtcTicks = 0;
    // Stays 0 until TryDeliver raises it just before sending, so the first event sent carries 1.
    int deliveryAttempt = 0;
    int sessionIndex = 0;
    int dayIndex = 0;
    QV_RECORD(phaseBit, phase, occurredUtcTicks, deliveryAttempt, sessionIndex, dayIndex, remainingSeconds,
              milestoneSource, returnGapSeconds, returnGapKnown, returnGapClass, inObservationWindow, notificationId,
              warmOpen, quickRecovery, openSource, claimSource, hadTrueOpen, hadPromiseShown, surface)
};

struct ListenerState {
    bool installed = false;
    // Set while OnAnalyticsEvent runs, so that events tracked from inside the handler do not enter
    // it again.
    bool handling = false;
    // Keys of the form "owner|phase" for sends with no outcome yet. They live in memory only, so
    // after a restart a phase still pending can be sent again.
    std::set<std::string> deliveriesInFlight;
};

ListenerState& Listener() {
    static ListenerState state;
    return state;
}

const char* PhaseName(int phase) {
    switch (phase) {
        case ArmedEligible: return "armed_eligible";
        case PromiseShown: return "promise_shown";
        case Ready: return "ready";
        case TrueOpen: return "true_open";
        case Claimed: return "claimed";
        case NextBattle: return "next_battle";
        case QuickRecoveryRelaunch: return "quick_recovery_relaunch";
        // An empty name makes TryDeliver refuse the event.
        default: return "";
    }
}

std::string MilestoneKey(const std::string& owner) { return "ret_gap_milestone_v1_" + owner; }
std::string OccurredKey(const std::string& owner) { return "ret_gap_occurred_mask_v2_" + owner; }
std::string ReportedKey(const std::string& owner) { return "ret_gap_reported_mask_v2_" + owner; }
std::string SessionEndKey(const std::string& owner) { return "ret_gap_last_session_end_v1_" + owner; }
std::string PendingKey(int phase, const std::string& owner) {
    return "ret_gap_pending_v2_" + std::to_string(phase) + "_" + owner;
}

bool Has(const std::string& key, int phase) { return (Prefs::GetInt(key, 0) & phase) != 0; }
// An empty owner counts as "not occurred", so callers that need an owner must test for that
// separately.
bool Occurred(const std::string& owner, int phase) { return !owner.empty() && Has(OccurredKey(owner), phase); }

std::vector<std::string> Owners() {
    std::vector<std::string> owners;
    for (const std::string& owner : Split(Prefs::GetString(kOwnersIndex, ""), '|')) {
        // Empty parts and duplicates are dropped: "a||b|a" yields a, b. An empty index yields no
        // owners.
        if (!owner.empty() && !Contains(owners, owner)) owners.push_back(owner);
    }
    return owners;
}

// Removes the stored values but leaves the owner in the index; both callers update or delete the
// index themselves.
void DeleteTelemetryForOwner(const std::string& owner) {
    for (const std::string& key : {MilestoneKey(owner), OccurredKey(owner), ReportedKey(owner), SessionEndKey(owner)})
        Prefs::DeleteKey(key);
    for (const int phase : kPhases) Prefs::DeleteKey(PendingKey(phase, owner));
}

void RegisterOwner(const std::string& owner) {
    if (!AnalyticsConsent::IsOptedIn() || owner.empty()) return;
    std::vector<std::string> owners = Owners();
    if (Contains(owners, owner)) return;
    // At the limit the owner registered first makes room, along with its masks and pending events.
    // An owner already listed returns above without moving, so the order is that of registration,
    // not of last use.
    if (static_cast<int>(owners.size()) >= MaxReturnGapTelemetryOwners) {
        DeleteTelemetryForOwner(owners.front());
        owners.erase(owners.begin());
    }
    owners.push_back(owner);
    Prefs::SetString(kOwnersIndex, Join(owners, "|"));
    Prefs::Save();
}

// The consent, the experiment and a bound owner.
std::string GatedOwner() {
    // The experiment gates new phases that go through here, but not delivery: TryDeliver and
    // RetryPendingReturnGapEvents do not ask for it, so phases already pending are still sent once
    // it is switched off.
    if (!AnalyticsConsent::IsOptedIn() || !OnboardingGate::ReturnGapPromiseEnabled()) return {};
    return BoundOwnerHash();
}

// As GatedOwner, once the account was found eligible.
std::string EligibleOwner() {
    const std::string owner = GatedOwner();
    return Occurred(owner, ArmedEligible) ? owner : std::string();
}

bool ClearedStage13(const PlayerProfile& profile) { return Contains(profile.clearedStages, "1-3"); }

std::optional<std::string> HasMeaningfulMilestone(const std::string& owner, const PlayerProfile* profile) {
    if (!AnalyticsConsent::IsOptedIn() || owner.empty()) return std::nullopt;
    // A stored milestone wins and needs no profile. Otherwise it is derived from the cleared
    // stages and stored, so later calls get it from here.
    if (const std::string stored = Prefs::GetString(MilestoneKey(owner), ""); !stored.empty()) return stored;
    if (!profile || !ClearedStage13(*profile)) return std::nullopt;
    Prefs::SetString(MilestoneKey(owner), kMilestone);
    Prefs::Save();
    return std::string(kMilestone);
}

// Builds the payload from the stored event alone, so a retry reports the time, session and day of
// the phase itself, not those of the retry. TryDeliver has checked the ticks before they are
// turned into a date here.
EventBody BodyOf(const PendingReturnGapEvent& event) {
    EventBody body{{"phase", event.phase},
                   {"policy_version", "return_gap_promise_v2"},
                   {"promise_maturity_min_seconds", PromiseMaturityMinSeconds},
                   {"promise_maturity_max_seconds", PromiseMaturityMaxSeconds},
                   {"qualifying_return_gap_min_seconds", QualifyingReturnGapMinSeconds},
                   {"phase_occurred_utc", DateTime::FromTicks(event.occurredUtcTicks).ToIso()},
                   {"delivery_attempt", event.deliveryAttempt},
                   {"session_index", event.sessionIndex},
                   {"day_index", event.dayIndex},
                   {"quick_recovery", event.quickRecovery}};
    if (event.remainingSeconds >= 0) body.Merge({{"remaining_seconds", event.remainingSeconds}});
    if (!event.milestoneSource.empty()) body.Merge({{"milestone_source", event.milestoneSource}});
    // The flag decides and not the value, because a gap of 0 seconds is a valid measurement.
    if (event.returnGapKnown) body.Merge({{"return_gap_known", true}, {"return_gap_seconds", event.returnGapSeconds}});
    if (!event.returnGapClass.empty()) body.Merge({{"return_gap_class", event.returnGapClass}});
    body.Merge({{"in_observation_window", event.inObservationWindow}});
    if (event.notificationId > 0) body.Merge({{"notification_id", event.notificationId}});
    body.Merge({{"warm_open", event.warmOpen}});
    if (!event.openSource.empty()) body.Merge({{"source", event.openSource}});
    if (!event.claimSource.empty()) body.Merge({{"claim_source", event.claimSource}});
    body.Merge({{"had_true_open", event.hadTrueOpen}, {"had_promise_shown", event.hadPromiseShown}});
    if (!event.surface.empty()) body.Merge({{"surface", event.surface}});
    return body;
}

// Sends one pending phase if it is neither reported nor in flight. It does not check consent on
// entry: both callers do so first. Returning early leaves the pending event stored for a later
// retry.
void TryDeliver(int phase, const std::string& owner) {
    const std::string flight = owner + "|" + std::to_string(phase);
    if (owner.empty() || Has(ReportedKey(owner), phase) || Listener().deliveriesInFlight.contains(flight)) return;
    const std::string text = Prefs::GetString(PendingKey(phase, owner), "");
    std::optional<PendingReturnGapEvent> event =
        text.empty() ? std::nullopt : FromJsonText<PendingReturnGapEvent>(text);
    // The record comes from device storage, so it must parse, match the phase of its key and hold
    // a usable time before anything is sent.
    if (!event || event->phaseBit != phase || event->phase.empty() || event->occurredUtcTicks < 1 ||
        !DateTime::IsValidTicks(event->occurredUtcTicks))
        return;
    const std::shared_ptr<IBackendService> backend = GameServices::ActiveBackend();
    const std::string playerId = backend ? backend->PlayerId() : std::string();
    // Only the bound owner's events go out, since they are sent under the player id of the current
    // backend session. Those of another owner wait until it is bound again.
    if (playerId.empty() || BoundOwnerHash() != owner) return;
    ++event->deliveryAttempt;
    // The raised count is saved before sending, so an attempt cut short by the app closing still
    // counts.
    Prefs::SetString(PendingKey(phase, owner), ToJsonText(*event));
    Prefs::Save();
    // Marked before the call, because both callbacks erase the mark. Were it inserted afterwards,
    // a callback that ran during the call would leave it behind and block further attempts in this
    // run.
    Listener().deliveriesInFlight.insert(flight);
    const bool accepted = AnalyticsTracker::TrackWithDeliveryCallbacks(
        "return_gap_promise", BodyOf(*event),
        {.onDelivered =
             [phase, owner, flight] {
                 Listener().deliveriesInFlight.erase(flight);
                 // Consent may have been withdrawn while the event was under way. Then everything
                 // is wiped, rather than a new reported mask being written for the owner.
                 if (!AnalyticsConsent::IsOptedIn()) {
                     ClearReturnGapTelemetryForPrivacyOptOut();
                     return;
                 }
                 // The reported bit is what stops further sends; the pending copy is dropped only
                 // now that delivery is confirmed. On failure it stays for
                 // RetryPendingReturnGapEvents.
                 Prefs::SetInt(ReportedKey(owner), Prefs::GetInt(ReportedKey(owner), 0) | phase);
                 Prefs::DeleteKey(PendingKey(phase, owner));
                 Prefs::Save();
             },
         .onFailed = [flight] { Listener().deliveriesInFlight.erase(flight); },
         .requiredPlayerId = playerId});
    // A refused event is unmarked here so that it can be retried in the same run.
    if (!accepted) Listener().deliveriesInFlight.erase(flight);
}

// Records a phase at most once per owner, then tries to send it at once. The occurred bit is set
// whether or not delivery works, so callers can test Occurred right after this returns.
void TrackReturnGapPhase(int phase, const PhaseValues& values) {
    const std::string owner = BoundOwnerHash();
    if (phase == None || !AnalyticsConsent::IsOptedIn() || owner.empty() || Occurred(owner, phase)) return;
    RegisterOwner(owner);
    PendingReturnGapEvent event;
    static_cast<PhaseValues&>(event) = values;
    event.phaseBit = phase;
    event.phase = PhaseName(phase);
    event.occurredUtcTicks = Clock::UtcNow().Ticks();
    event.sessionIndex = RetentionTelemetry::SessionIndex();
    event.dayIndex = RetentionTelemetry::DayIndex();
    // The event is written before its bit. A pending event without the bit is repaired by
    // RetryPendingReturnGapEvents, whereas a bit without an event would leave nothing to send.
    Prefs::SetString(PendingKey(phase, owner), ToJsonText(event));
    Prefs::SetInt(OccurredKey(owner), Prefs::GetInt(OccurredKey(owner), 0) | phase);
    Prefs::Save();
    TryDeliver(phase, owner);
}

// Seconds since the stored session end, or nothing if none is stored or the text is not wholly a
// number in the valid tick range.
std::optional<double> ReturnGapSeconds(const std::string& owner) {
    const std::string text = Prefs::GetString(SessionEndKey(owner), "");
    uint64_t ticks = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    if (error != std::errc() || end != text.data() + text.size() || ticks == 0 || ticks > DateTime::kMaxTicks)
        return std::nullopt;
    const double gap = (Clock::UtcNow() - DateTime::FromTicks(static_cast<int64_t>(ticks))).TotalSeconds();
    // Allows for a clock set back by up to five minutes, the same margin as in SaveSessionEnd: a
    // gap of -120 becomes 0, one of -400 is discarded.
    if (gap < -300) return std::nullopt;
    return std::max(0.0, gap);
}

// Rounds to tenths of a second: 1834.26 becomes 18342.6, then 18343, then 1834.3.
double RoundedGap(double gap) { return std::nearbyint(gap * 10) / 10; }

void SaveSessionEnd(DateTime ended) {
    const std::string owner = BoundOwnerHash();
    if (!AnalyticsConsent::IsOptedIn() || owner.empty()) return;
    RegisterOwner(owner);
    // An end more than five minutes ahead of the clock is ignored, and the earlier stored value
    // stays.
    if (ended.Ticks() < 1 || ended > Clock::UtcNow() + TimeSpan::FromMinutes(5)) return;
    Prefs::SetString(SessionEndKey(owner), std::to_string(ended.Ticks()));
    Prefs::Save();
}

void RecordMeaningfulMilestone() {
    const std::string owner = BoundOwnerHash();
    if (!AnalyticsConsent::IsOptedIn() || owner.empty()) return;
    RegisterOwner(owner);
    if (const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
        profile && ClearedStage13(*profile) && Prefs::GetString(MilestoneKey(owner), "").empty()) {
        Prefs::SetString(MilestoneKey(owner), kMilestone);
        Prefs::Save();
    }
    // The drop may have been armed before the milestone was reached, so eligibility is tried again
    // here with the time still left.
    if (IsArmed() && RemainingSeconds() > 0) TryTrackReturnGapEligibility(RemainingSeconds());
}

// Sorts an app open by the time since the last session end. It counts only for an eligible owner
// whose drop has become ready, and no longer once a true open is recorded.
void ReportQualifyingOpen(const std::string& source, int notificationId, bool warmOpen) {
    const std::string owner = EligibleOwner();
    if (owner.empty()) return;
    RetryPendingReturnGapEvents();
    // May set the Ready bit that the next line tests, so a drop that ripened while the app was
    // closed counts for this very open.
    ReportReturnGapReadyIfNeeded();
    if (!Occurred(owner, Ready) || Occurred(owner, TrueOpen)) return;
    const std::optional<double> gap = ReturnGapSeconds(owner);
    if (!gap) return;
    PhaseValues values{.returnGapSeconds = RoundedGap(*gap),
                       .returnGapKnown = true,
                       .notificationId = notificationId,
                       .warmOpen = warmOpen,
                       .openSource = source,
                       .hadPromiseShown = Occurred(owner, PromiseShown)};
    // The unrounded gap is compared, so one just under the minimum is still a quick recovery even
    // if its reported value rounds up to it. This branch leaves TrueOpen unset, so a later, longer
    // absence can still be recorded as one.
    if (*gap < QualifyingReturnGapMinSeconds) {
        values.quickRecovery = true;
        TrackReturnGapPhase(QuickRecoveryRelaunch, values);
        return;
    }
    // The upper bound is inclusive: a gap of exactly PromiseMaturityMaxSeconds is inside the
    // observation window, and anything longer is outside but still a true open.
    values.returnGapClass = *gap <= PromiseMaturityMaxSeconds ? "qualifying_30_120m" : "qualifying_over_120m";
    values.inObservationWindow = *gap <= PromiseMaturityMaxSeconds;
    TrackReturnGapPhase(TrueOpen, values);
}

void ReportNextBattle() {
    const std::string owner = EligibleOwner();
    if (owner.empty() || !Occurred(owner, Claimed)) return;
    TrackReturnGapPhase(NextBattle,
                        {.hadTrueOpen = Occurred(owner, TrueOpen), .hadPromiseShown = Occurred(owner, PromiseShown)});
}

// Accepts a JSON true or the text "true" in any case; a number such as 1 does not count.
bool IsTrue(const Json& value) {
    return (value.IsBool() && value.AsBool()) || (value.IsString() && ToLower(value.AsString()) == "true");
}

void OnAnalyticsEvent(const std::string& name, const EventBody& body) {
    // The phases recorded below are sent through the same tracker this listens to. The flag stops
    // re-entry, and the name check also covers promise events sent from outside this handler.
    if (Listener().handling || name.empty() || name == "return_gap_promise") return;
    Listener().handling = true;
    try {
        if (name == "session_end") {
            const Json& ended = body["ended_client_utc"];
            if (ended.IsString() && !ended.AsString().empty()) {
                if (const std::optional<DateTime> time = DateTime::Parse(ended.AsString())) SaveSessionEnd(*time);
            }
        } else if (name == "tutorial_completed") {
            RecordMeaningfulMilestone();
        } else if (name == "battle_result_confirmation") {
            // All three flags must be true, so a defeat or an unvalidated result does not count as
            // progress.
            if (IsTrue(body["success"]) && IsTrue(body["validated"]) && IsTrue(body["reported_victory"]))
                RecordMeaningfulMilestone();
        } else if (name == "battle_started") {
            ReportNextBattle();
        }
    } catch (const std::exception& error) {
        Log::Warning("[ComebackReward] Return-gap event hook failed ({}): {}", name, error.what());
    }
    // Also reached after a caught exception; left set, the flag would silence the listener for the
    // rest of the run.
    Listener().handling = false;
}

}  // namespace

void InstallReturnGapListener() {
    if (Listener().installed) return;
    Listener().installed = true;
    AnalyticsTracker::OnEvent().Subscribe(
        kForever, [](const std::string& name, const EventBody& body) { OnAnalyticsEvent(name, body); });
}

// The entry to the whole sequence: the other reports do nothing until ArmedEligible is recorded
// here. Both ends of the maturity range are included.
void TryTrackReturnGapEligibility(int remainingSeconds) {
    if (!AnalyticsConsent::IsOptedIn() || remainingSeconds < PromiseMaturityMinSeconds ||
        remainingSeconds > PromiseMaturityMaxSeconds || !OnboardingGate::ReturnGapPromiseEnabled())
        return;
    const std::string owner = BoundOwnerHash();
    if (owner.empty() || Occurred(owner, ArmedEligible)) return;
    const std::shared_ptr<IBackendService> backend = GameServices::ActiveBackend();
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // The loaded profile must belong to the backend's player, or one account's progress could make
    // another eligible.
    if (!backend || !profile || profile->playerId != backend->PlayerId()) return;
    // Stage 1-3 must be cleared, but with no more than MaxClearedStagesToArm stages in all, which
    // keeps players further along out.
    if (!ClearedStage13(*profile) || static_cast<int>(profile->clearedStages.size()) > MaxClearedStagesToArm) return;
    const std::optional<std::string> milestone = HasMeaningfulMilestone(owner, profile.get());
    if (!milestone) return;
    TrackReturnGapPhase(ArmedEligible, {.remainingSeconds = remainingSeconds, .milestoneSource = *milestone});
}

void ReportReturnGapPromiseShown(int remainingSeconds, const std::string& surface) {
    const std::string owner = EligibleOwner();
    if (owner.empty() || Occurred(owner, PromiseShown)) return;
    // A negative time is raised to 0, because BodyOf would otherwise leave it out. The shown flag
    // is set by hand, as the occurred bit is written only inside this call.
    TrackReturnGapPhase(
        PromiseShown, {.remainingSeconds = std::max(0, remainingSeconds), .hadPromiseShown = true, .surface = surface});
}

void ReportReturnGapReadyIfNeeded() {
    const std::string owner = EligibleOwner();
    if (owner.empty() || Occurred(owner, Ready)) return;
    const int64_t readyTicks = LoadReadyTicks();
    // Either the stored ready time has passed, or the drop is armed with less than a second left.
    const bool ready =
        (readyTicks >= 1 && readyTicks <= Clock::UtcNow().Ticks()) || (IsArmed() && RemainingSeconds() < 1);
    if (!ready) return;
    TrackReturnGapPhase(Ready, {.remainingSeconds = 0, .hadPromiseShown = Occurred(owner, PromiseShown)});
}

void ReportReturnGapClaimedIfNeeded(const std::string& claimSource) {
    const std::string owner = EligibleOwner();
    if (owner.empty() || Occurred(owner, Claimed)) return;
    // Records Ready first if it is due, so that a claim made before any other check does not skip
    // that phase.
    ReportReturnGapReadyIfNeeded();
    TrackReturnGapPhase(Claimed, {.claimSource = claimSource,
                                  .hadTrueOpen = Occurred(owner, TrueOpen),
                                  .hadPromiseShown = Occurred(owner, PromiseShown)});
}

void RetryPendingReturnGapEvents() {
    const std::string owner = AnalyticsConsent::IsOptedIn() ? BoundOwnerHash() : std::string();
    if (owner.empty()) return;
    // Runs through the bound owner's phases only, in the order of kPhases.
    for (const int phase : kPhases) {
        if (Prefs::GetString(PendingKey(phase, owner), "").empty()) continue;
        // Restores a bit missing from the mask, so that a phase already waiting is not recorded a
        // second time.
        if (!Occurred(owner, phase)) {
            Prefs::SetInt(OccurredKey(owner), Prefs::GetInt(OccurredKey(owner), 0) | phase);
            Prefs::Save();
        }
        TryDeliver(phase, owner);
    }
}

void ReportTrueOpenFromPush(const std::string& pushKind, int notificationId, bool warmOpen) {
    if (pushKind == "comeback_reward") ReportQualifyingOpen("push", notificationId, warmOpen);
}

// The id 0 keeps notification_id out of the event. Only the trigger "foreground" counts as a warm
// open.
void ReportOrganicOpen(const std::string& trigger) { ReportQualifyingOpen("organic", 0, trigger == "foreground"); }

void ClearReturnGapTelemetryForPrivacyOptOut() {
    std::vector<std::string> owners = Owners();
    // The bound owner may be absent from the index, for instance after being evicted, yet still
    // have stored keys. The list must be complete before the index is deleted below.
    if (const std::string bound = BoundOwnerHash(); !bound.empty() && !Contains(owners, bound)) owners.push_back(bound);
    for (const std::string& owner : owners) DeleteTelemetryForOwner(owner);
    Prefs::DeleteKey(kOwnersIndex);
    // Callbacks may still arrive for these sends: erasing an absent mark does nothing, and a
    // delivery without consent leads back to this wipe.
    Listener().deliveriesInFlight.clear();
    Prefs::Save();
}

}  // namespace qv::ComebackRewardManager
