/*
 * Sells arena attempts for gems through a server request that can be repeated without losing track
 * of it. A tap goes through OnClick, which either resumes a journalled refill or checks the terms
 * and asks for confirmation; both ways meet in CompleteRefillPurchase, which starts the Purchase
 * coroutine. Purchase journals the request, awaits the answer and hands it to SettleRefillAnswer,
 * and a committed refill goes on to GrantRefill, which updates the profile and notifies the
 * ladder. The request id ties these steps together: it is kept while the outcome is in doubt and
 * dropped once it is settled.
 */
#include "arena/arena_attempt_refill_button.h"

#include "analytics/analytics_tracker.h"
#include "analytics/gameplay_events.h"
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "arena/ladder_manager.h"
#include "arena/pvp_manager.h"
#include "backend/backend_service.h"
#include "base/format.h"
#include "base/log.h"
#include "base/random.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/arena_records.h"
#include "economy/durable_pending_economy.h"
#include "engine/ui/ui.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr const char* kFlow = "arena";
constexpr const char* kAction = "refill";
constexpr const char* kNeedsServer = "Arena refills need a connection to the server.";
constexpr const char* kUnavailable = "Arena refills are not available right now.";

std::string Plural(int count) { return count == 1 ? "" : "s"; }

// A missing backend and an offline one are treated alike: neither can carry out a refill.
bool IsServerBackend(const std::shared_ptr<IBackendService>& backend) { return backend && !backend->IsOffline(); }

// Closes one try of a request in the journal with its outcome. The start time is in seconds and
// the latency in milliseconds: from 12.25 to 12.5 gives 250.
void Resolve(const std::string& requestId, bool committed, std::string code, std::string message, double started,
             bool alreadyProcessed = false, bool syncPending = false) {
    DurablePendingEconomy::Resolve(kFlow, requestId,
                                   {.committed = committed,
                                    .alreadyProcessed = alreadyProcessed,
                                    .profileSyncPending = syncPending,
                                    .errorCode = std::move(code),
                                    .errorMessage = std::move(message),
                                    .latencyMs = static_cast<int64_t>((Time::RealtimePrecise() - started) * 1000)});
}

// The answer carries only the balance after the purchase, so the one before is worked out: 400
// left after spending 100 means 500 before.
void TrackPurchase(const ArenaRefillResult& result) {
    AnalyticsTracker::TrackCurrency("gems_spent", "gems", result.gemsSpent, result.gemsBalance + result.gemsSpent,
                                    result.gemsBalance, "arena_refill");
    AnalyticsTracker::Track("arena_refill_purchased", {{"cost_gems", result.gemsSpent},
                                                       {"attempts_granted", result.attemptsGranted},
                                                       {"attempts_before", result.attemptsBefore},
                                                       {"attempts_after", result.attemptsAfter},
                                                       {"max_daily_attempts", result.maxDailyAttempts},
                                                       {"refill_number_today", result.refillNumberToday},
                                                       {"max_refills_per_day", result.maxRefillsPerDay}});
}

}  // namespace

QV_COMPONENT(ArenaAttemptRefillButton);

ArenaAttemptRefillButton* ArenaAttemptRefillButton::Bind(const Ref<Button>& button) {
    if (!button) return nullptr;
    ArenaAttemptRefillButton& refill = Widget(button).With<ArenaAttemptRefillButton>();
    refill.EnsureBound();
    return &refill;
}

// Refill numbers count from 1. The first and second have their own price, and from the third on
// the price stays the same; zero or less is priced as the first.
int ArenaAttemptRefillButton::CostForRefillNumber(int refillNumber) const {
    if (refillNumber <= 1) return firstRefillCost;
    return refillNumber == 2 ? secondRefillCost : thirdPlusRefillCost;
}

int ArenaAttemptRefillButton::ComputeCost(const PlayerProfile* profile) const {
    if (!profile) return firstRefillCost;
    // A price from the server wins over the local schedule. Without one, the refills already used
    // pick the step: with one used today, the next is number 2 and costs secondRefillCost.
    if (profile->arenaRefillCost > 0) return profile->arenaRefillCost;
    return CostForRefillNumber(RefillsUsed(profile) + 1);
}

int ArenaAttemptRefillButton::MaxRefillsPerDay(const PlayerProfile* profile) const {
    if (profile && profile->arenaRefillsMaxPerDay > 0) return profile->arenaRefillsMaxPerDay;
    // A negative setting becomes zero, which CanBuyNow and OnClick take to mean that refills are
    // not available.
    return std::max(0, maxRefillsPerDay);
}

int ArenaAttemptRefillButton::RefillsUsed(const PlayerProfile* profile) {
    return profile ? std::max(0, profile->arenaRefillsToday) : 0;
}

int ArenaAttemptRefillButton::AttemptsGranted(const PlayerProfile* profile) const {
    if (profile && profile->arenaRefillAttemptsGranted > 0) return profile->arenaRefillAttemptsGranted;
    // A refill grants at least one attack, even if the setting is zero or negative.
    return attemptsPerRefill < 2 ? 1 : attemptsPerRefill;
}

void ArenaAttemptRefillButton::OnCreate() { EnsureBound(); }

void ArenaAttemptRefillButton::OnEnable() {
    EnsureBound();
    // Removing the subscription first keeps it single, however often the component is enabled.
    LadderManager::ArenaStateChanged().Unsubscribe(Owner(this));
    LadderManager::ArenaStateChanged().Subscribe(this, &ArenaAttemptRefillButton::Refresh);
    Refresh();
}

void ArenaAttemptRefillButton::OnDisable() { LadderManager::ArenaStateChanged().Unsubscribe(Owner(this)); }

// Runs from Bind, OnCreate and OnEnable, so it has to be repeatable: the click handler is removed
// before it is added, or one tap would call OnClick several times. If the node now has another
// button, the handler is taken off the old one first. The button is made interactable here, and
// the Refresh in OnEnable disables it again if a request is still running.
void ArenaAttemptRefillButton::EnsureBound() {
    Button* button = GetNode().GetComponent<Button>();
    if (!button) return;
    if (_button && _button.Get() != button) _button->OnClick().Unsubscribe(Owner(this));
    _button = button;
    _button->OnClick().Unsubscribe(Owner(this));
    _button->OnClick().Subscribe(this, &ArenaAttemptRefillButton::OnClick);
    _button->SetInteractable(true);
}

// Covers the daily limit and the empty bar only. Gems and the connection are left to OnClick, so a
// button shown as available can still answer with a toast.
bool ArenaAttemptRefillButton::CanBuyNow(const PlayerProfile* profile) const {
    if (!profile || MaxRefillsPerDay(profile) < 1) return false;
    return RefillsUsed(profile) < MaxRefillsPerDay(profile) && (!requireEmptyBar || profile->pvpDailyAttacks < 1);
}

void ArenaAttemptRefillButton::Refresh() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (costLabel) {
        const int cost = ComputeCost(profile.get());
        costLabel->SetText(cost < 1 ? "-" : Grouped(cost));
    }
    // When the root is this button's own node it is left alone, since switching it off would take
    // the button away with it.
    if (availabilityRoot && availabilityRoot.Get() != &GetNode()) availabilityRoot.Active(CanBuyNow(profile.get()));
    // Only a running request disables the button. At the daily limit it stays tappable, so that
    // OnClick can tell the player why nothing can be bought.
    if (_button) _button->SetInteractable(!_requestInFlight);
}

void ArenaAttemptRefillButton::OnClick() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!GameServices::Instance() || !profile) return;
    // A journalled refill comes before all checks and skips the confirmation: the player has
    // already agreed to it, and the server may already have carried it out. Checking gems or the
    // limit first could block the very tap that would settle it.
    if (const auto pending = DurablePendingEconomy::GetPending(kFlow, kAction)) {
        _pendingRequestId = pending->requestId;
        return CompleteRefillPurchase();
    }
    const int cap = MaxRefillsPerDay(profile.get());
    const int cost = ComputeCost(profile.get());
    if (!IsServerBackend(GameServices::ActiveBackend())) return Toast::Show(kNeedsServer, 2.5f);
    if (cap < 1) return Toast::Show(kUnavailable, 2.5f);
    // With a limit of 3, the third refill is still sold at 2 used, and at 3 used the tap ends
    // here.
    if (RefillsUsed(profile.get()) >= cap) {
        return Toast::Show(fmt::format("Daily Arena refill limit reached ({}/day)", cap), 2.5f);
    }
    if (requireEmptyBar && profile->pvpDailyAttacks >= 1) {
        return Toast::Show(fmt::format("Use your {} remaining attack{} first.", profile->pvpDailyAttacks,
                                       Plural(profile->pvpDailyAttacks)),
                           2.5f);
    }
    if (cost < 1) return Toast::Show(kUnavailable, 2.5f);
    if (profile->gems < cost) return Toast::Show(fmt::format("Not enough gems ({} / {})", profile->gems, cost), 2.5f);
    Confirm(*profile);
}

void ArenaAttemptRefillButton::Confirm(const PlayerProfile& profile) {
    const int granted = AttemptsGranted(&profile);
    ConfirmPopup::Show(
        {.title = "ARENA REFILL",
         .message = fmt::format("Buy +{} Arena attack{} for {} Gems?\n\nDaily refill: {}/{}\nYou have: {} "
                                "Gems",
                                granted, Plural(granted), ComputeCost(&profile), RefillsUsed(&profile) + 1,
                                MaxRefillsPerDay(&profile), FormatNumber(profile.gems)),
         .confirmLabel = "BUY",
         .cancelLabel = "CANCEL",
         .onConfirm = [this] { CompleteRefillPurchase(); }});
}

// Checks the player and the backend again, because either may have changed while the popup was
// open and a resumed refill comes here without the checks in OnClick. The in-flight test keeps a
// second confirmation from sending another request.
void ArenaAttemptRefillButton::CompleteRefillPurchase() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!GameServices::Instance() || !profile) return;
    if (!IsServerBackend(GameServices::ActiveBackend())) return Toast::Show(kNeedsServer, 2.5f);
    if (_requestInFlight) return;
    Purchase(profile);
}

// The profile is held by shared pointer in the coroutine, so it outlives the wait even if the game
// lets go of it meanwhile.
Task<> ArenaAttemptRefillButton::Purchase(std::shared_ptr<PlayerProfile> profile) {
    const std::shared_ptr<IBackendService> backend = GameServices::ActiveBackend();
    const ArenaRefillRequest request = RefillRequest();
    // Journalled before the request is sent. The other way round, a crash after sending would
    // leave a refill that nobody knows to ask about.
    DurablePendingEconomy::Put(kFlow, kAction, "arena", request.requestId, ToJsonText(request));
    const double started = Time::RealtimePrecise();
    _requestInFlight = true;
    if (_button) _button->SetInteractable(false);
    try {
        const ArenaRefillResult result = co_await backend->RequestArenaAttemptRefill(request);
        SettleRefillAnswer(*profile, request, result, started);
    } catch (const std::exception& fault) {
        // An exception does not tell whether the server carried out the refill. _pendingRequestId
        // is therefore kept, and the next tap asks again under the same id.
        Resolve(request.requestId, false, "transport_exception", fault.what(), started);
        Log::Warning("[ArenaRefill] Verified refill failed: {}", fault.what());
        Toast::Show("Connection interrupted. Tap the Arena refill button to resume.", 3.5f);
    }
    // The button may have been destroyed during the wait, and the lines below use its members.
    if (!IsAlive()) co_return;
    _requestInFlight = false;
    if (_button) _button->SetInteractable(true);
    Refresh();
}

// The journal's pending refill is sent again under its id; else a new one is made.
ArenaRefillRequest ArenaAttemptRefillButton::RefillRequest() {
    std::optional<ArenaRefillRequest> request;
    if (const auto pending = DurablePendingEconomy::GetPending(kFlow, kAction)) {
        _pendingRequestId = pending->requestId;
        // The stored payload is sent as it was first written. If there is none, a request is
        // rebuilt around the same id.
        if (!pending->payload.empty()) request = FromJsonText<ArenaRefillRequest>(pending->payload);
    }
    // An id left from an earlier try is used again even when the journal holds nothing; a new one
    // is made only when none is left.
    if (_pendingRequestId.empty()) _pendingRequestId = Guid::New();
    return request ? *request : ArenaRefillRequest{.schemaVersion = 1, .requestId = _pendingRequestId};
}

void ArenaAttemptRefillButton::SettleRefillAnswer(PlayerProfile& profile, const ArenaRefillRequest& request,
                                                  const ArenaRefillResult& result, double started) {
    if (!result.success) {
        // A refusal that the server says changed nothing lets the next tap start a new refill.
        const bool answered = !result.errorCode.empty() || !result.errorMessage.empty();
        // An answer with neither code nor message is recorded as "empty_response", to tell it
        // apart from a real refusal.
        Resolve(request.requestId, false, answered ? result.errorCode : "empty_response",
                answered ? result.errorMessage : "Empty server response", started);
        Toast::Show(
            answered && !result.errorMessage.empty() ? result.errorMessage : "Arena refill could not be verified.",
            3.5f);
        // For other refusals the id stays, so the next tap repeats this request and does not start
        // a second purchase.
        if (answered && DurablePendingEconomy::IsDefinitiveNoChange(result.errorCode, result.errorMessage))
            _pendingRequestId.clear();
    } else if (!result.requestId.empty() && result.requestId != request.requestId) {
        // An answer that names another request proves nothing about this one, so no attempts are
        // granted and the id is kept. An answer without an id is accepted as matching.
        Resolve(request.requestId, false, "response_mismatch", "Arena refill response did not match the request",
                started);
        Toast::Show("Arena refill status is being reconciled. Tap again shortly.", 3.5f);
    } else {
        GrantRefill(profile, request, result, started);
    }
}

// The refill is committed: the profile takes the server's, or at least its gems and attacks, and the player is told.
void ArenaAttemptRefillButton::GrantRefill(PlayerProfile& profile, const ArenaRefillRequest& request,
                                           const ArenaRefillResult& result, double started) {
    bool synced = false;
    // The full snapshot is taken only when the server has it ready and marks it successful.
    // Otherwise the gem balance comes from the answer, and a refresh is requested for the rest.
    if (!result.profileSyncPending && result.trustedProfile && result.trustedProfile->success) {
        profile.ApplyTrustedSnapshot(*result.trustedProfile, true, false);
        synced = true;
    } else {
        profile.gems = std::max<int64_t>(0, result.gemsBalance);
        if (GameServices* services = GameServices::Instance()) services->RefreshTrustedProfileAsync(true);
    }
    // Runs after the snapshot, so the attempt counts of this answer have the last word in both
    // branches.
    ApplyAttemptState(profile, result);
    Resolve(request.requestId, true, result.errorCode, result.errorMessage, started, result.alreadyProcessed, !synced);
    LadderManager::NotifyArenaStateChanged();
    // A repeated answer for a refill that was already processed is not tracked as another
    // purchase.
    if (!result.alreadyProcessed) TrackPurchase(result);
    _pendingRequestId.clear();
    AudioManager::PlayLevelUp();
    const int granted = std::max(1, result.attemptsGranted);
    Toast::Show(fmt::format("+{} Arena attack{} ({}/{})", granted, Plural(granted),
                            std::max(0, profile.pvpDailyAttacks), PvPManager::MaxDailyAttacksToday(&profile)),
                2.5f);
}

// Copies only what the answer really states. Zero is a valid number of remaining attempts, so
// there just a negative value means "not given", while for the other fields zero does too. The new
// maximum is written before the remaining count, which is capped by the profile's maximum for
// today.
void ArenaAttemptRefillButton::ApplyAttemptState(PlayerProfile& profile, const ArenaRefillResult& result) {
    if (result.maxDailyAttempts > 0) profile.pvpMaxDailyAttacks = result.maxDailyAttempts;
    if (result.attemptsRemaining >= 0) {
        profile.pvpDailyAttacks = std::min(result.attemptsRemaining, PvPManager::MaxDailyAttacksToday(&profile));
    }
    if (result.refillNumberToday > 0) profile.arenaRefillsToday = result.refillNumberToday;
    if (result.maxRefillsPerDay > 0) profile.arenaRefillsMaxPerDay = result.maxRefillsPerDay;
    if (result.attemptsGranted > 0) profile.arenaRefillAttemptsGranted = result.attemptsGranted;
    // The stored price belonged to the refill just bought. Zero makes ComputeCost use the local
    // schedule until a new price is set.
    profile.arenaRefillCost = 0;
}

std::string ArenaAttemptRefillButton::FormatNumber(int64_t value) { return ShortAmount(value); }

}  // namespace qv
