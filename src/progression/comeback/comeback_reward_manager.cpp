// The comeback supply drop as the service arms and times it: the device asks, counts down on its real-time clock,
// keeps the ready time and the claim per account, schedules the push for the moment it is ready, and claims it.
#include "progression/comeback_reward_manager.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <map>

#include "analytics/analytics_tracker.h"
#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "core/records/daily_reward_records.h"
#include "economy/optimistic_claim_coordinator.h"
#include "engine/async/wait.h"
#include "menu/energy_notification_manager.h"
#include "platform/prefs.h"
#include "progression/mission_tracker.h"
#include "progression/rules/comeback_supply_drop.h"
#include "ui/common/toast.h"

namespace qv::ComebackRewardManager {
namespace {

// The waits before the first, second and third retry. After the third, no timed retry follows
// until something sets the count back to zero.
constexpr std::array SyncRetryDelaysMs{750, 2'000, 5'000};
// Used only for analytics; the countdown runs on the seconds the service returns.
constexpr int TargetDelaySeconds = 7'200;

struct State {
    bool syncRunning = false;
    // Set by an answer that settles the sync, and also when the service lacks the function. While
    // true, EnsureArmed does not ask again.
    bool syncedThisSession = false;
    bool unsupported = false;
    bool claimRunning = false;
    // Remembers a sync asked for during a claim; ClaimAsync runs it at its end.
    bool syncRequestedAfterClaim = false;
    // The id of a claim without a final answer. It is kept in the prefs too and sent again
    // unchanged, so that a repeat is the same request and not a second claim.
    std::string pendingClaimRequestId;
    int syncRetryCount = 0;
    int serverRemainingSeconds = -1;
    double serverRemainingAtRealtime = 0;
    int trustedRewardPreviewVersion = 0;
    std::string trustedRewardPolicyId;
    std::vector<ServerLootDrop> trustedRewardPreviewDrops;
    // Hash of the bound player id, empty while no account is bound. The three prefs keys end in
    // it, so it must be set before they are used.
    std::string ownerHash;
    // Grows with each bind or reset. It exposes a switch away and back to the same account, where
    // the hash alone would match again.
    int accountGeneration = 0;
    // Grows whenever the reward preview is replaced or dropped, which voids instant claims
    // prepared from the old one.
    int64_t trustedStateRevision = 0;
    bool armed = false;
};

State& Self() {
    static State state;
    return state;
}

std::string ClaimedKey() { return "comeback_reward_claimed_v2_" + Self().ownerHash; }
std::string ReadyKey() { return "comeback_reward_ready_utc_v2_" + Self().ownerHash; }
std::string PendingKey() { return "comeback_reward_pending_claim_v2_" + Self().ownerHash; }

std::string OwnerHashOf(const std::string& playerId) {
    const std::string trimmed = Trim(playerId);
    // A blank id gives an empty hash, which means no account throughout this code.
    return trimmed.empty() ? std::string() : AnalyticsTracker::HashSensitiveTelemetryId("comeback-owner:" + trimmed);
}

std::string NewRequestId(const char* kind) { return std::string("comeback_") + kind + "_" + Guid::New(); }

void CancelPush() { EnergyNotificationManager::CancelComebackReward(); }

void ResetRuntimeState() {
    const std::string owner = Self().ownerHash;
    const int generation = Self().accountGeneration;
    const int64_t revision = Self().trustedStateRevision + 1;
    // Three fields survive. The revision is carried on and raised rather than restarted, so a
    // projection made before the reset cannot match a later state by chance. The running flags are
    // cleared, which is why a coroutine of the old account must not touch them afterwards.
    Self() = {.ownerHash = owner, .accountGeneration = generation, .trustedStateRevision = revision};
    CancelPush();
}

void ForgetTrustedPreview() {
    Self().trustedRewardPolicyId.clear();
    Self().trustedRewardPreviewVersion = 0;
    Self().trustedRewardPreviewDrops.clear();
    ++Self().trustedStateRevision;
}

void CaptureTrustedRewardPreview(const ComebackRewardResult& result) {
    // Forgetting first means that a refused preview leaves none behind; a claim then goes through
    // the server instead of being applied at once. An armed answer that is still counting down is
    // accepted, so the preview is already there when the time is up.
    ForgetTrustedPreview();
    std::vector<ServerLootDrop> clone;
    if (!result.success || result.claimed || !result.armed || result.rewardPreviewVersion <= 0 ||
        !ComebackSupplyDrop::IsSafeRewardPolicyId(result.rewardPolicyId) ||
        !ComebackSupplyDrop::TryCloneDeterministicDrops(&result.rewardPreviewDrops, clone))
        return;
    Self().trustedRewardPolicyId = result.rewardPolicyId;
    Self().trustedRewardPreviewVersion = result.rewardPreviewVersion;
    Self().trustedRewardPreviewDrops = std::move(clone);
}

// The account of the service root's backend and profile, when that is the bound one.
bool BelongsToBoundAccount(const std::string& playerId) {
    GameServices* services = GameServices::Instance();
    const std::shared_ptr<IBackendService> backend = services ? services->Backend() : nullptr;
    const std::shared_ptr<PlayerProfile> profile = services ? services->CurrentPlayer() : nullptr;
    // Backend, profile and bound hash must all name the same player, since they need not change at
    // the same moment during an account switch.
    return backend && profile && !playerId.empty() && backend->PlayerId() == playerId &&
           profile->playerId == playerId && OwnerHashOf(playerId) == Self().ownerHash && !Self().ownerHash.empty();
}

std::string LoadPendingClaimRequestId() {
    const std::string stored = Prefs::GetString(PendingKey(), "");
    if (stored.empty() || ComebackSupplyDrop::IsValidRequestId(stored)) return stored;
    // With the bad id removed, the next sync asks for the state instead of resuming a claim.
    Prefs::DeleteKey(PendingKey());
    Prefs::Save();
    Log::Warning("[ComebackReward] Removed an invalid pending claim request id.");
    return {};
}

void SavePendingClaimRequestId(const std::string& id) {
    if (Self().ownerHash.empty() || !ComebackSupplyDrop::IsValidRequestId(id)) return;
    Prefs::SetString(PendingKey(), id);
    Prefs::Save();
}

// Binds on demand: a player id that differs from the bound one switches the state over before the
// caller goes on. False means that no player is known.
bool EnsureBound() {
    const std::shared_ptr<IBackendService> backend = GameServices::ActiveBackend();
    const std::string playerId = backend ? backend->PlayerId() : std::string();
    if (OwnerHashOf(playerId) != Self().ownerHash) BindAccount(playerId);
    return !Self().ownerHash.empty();
}

// Who a server conversation runs for: it changes nothing once another account is bound.
struct Operation {
    int generation = 0;
    std::string ownerHash;
    std::shared_ptr<IBackendService> backend;
    std::shared_ptr<PlayerProfile> profile;

    static Operation Capture() {
        GameServices* services = GameServices::Instance();
        return {Self().accountGeneration, Self().ownerHash, services ? services->Backend() : nullptr,
                services ? services->CurrentPlayer() : nullptr};
    }
    // The weaker test, enough for the flags and runtime state of this account. IsCurrent also
    // demands the same backend and profile objects and is needed before the profile is changed. If
    // the profile object was replaced for the same account, an answer is dropped, yet the running
    // flag can still be cleared.
    bool IsCurrentOwner() const { return generation == Self().accountGeneration && ownerHash == Self().ownerHash; }
    bool IsCurrent() const {
        GameServices* services = GameServices::Instance();
        return IsCurrentOwner() && !ownerHash.empty() && services && backend && profile &&
               services->Backend() == backend && services->CurrentPlayer() == profile &&
               backend->PlayerId() == profile->playerId;
    }
};

void PurgeLegacyState() {
    bool deleted = false;
    // These two keys carry no owner hash, so they cannot be tied to one account.
    for (const char* key : {"comeback_reward_claimed_v1", "comeback_reward_ready_utc_v1"}) {
        if (!Prefs::HasKey(key)) continue;
        Prefs::DeleteKey(key);
        deleted = true;
    }
    if (deleted) Prefs::Save();
}

// Stores the claim and removes the ready time and the pending id in a single save, then clears the
// runtime copy. The event comes last, so listeners see the finished state. From here on IsClaimed
// keeps EnsureArmed and the retries from asking the service.
void MarkClaimedLocally() {
    if (Self().ownerHash.empty()) return;
    Prefs::SetInt(ClaimedKey(), 1);
    Prefs::DeleteKey(ReadyKey());
    Prefs::DeleteKey(PendingKey());
    Prefs::Save();
    Self().pendingClaimRequestId.clear();
    Self().armed = false;
    ForgetTrustedPreview();
    Self().serverRemainingSeconds = -1;
    CancelPush();
    StateChanged().Raise();
}

// Tests claimed before armed, so a claimed answer ends the drop whatever else it says. `fromSync`
// is false for a refused claim, whose new countdown is applied without being tracked as armed or
// ready.
void ApplyState(const ComebackRewardResult& result, bool fromSync) {
    if (result.claimed) {
        ReportReturnGapClaimedIfNeeded("state_reconciled");
        MarkClaimedLocally();
        return;
    }
    Self().armed = result.armed;
    if (!result.armed) {
        CancelPush();
        StateChanged().Raise();
        return;
    }
    const int remaining = std::max(0, result.remainingSeconds);
    Self().serverRemainingSeconds = remaining;
    // Taken together with the remaining seconds; RemainingSeconds subtracts the time elapsed since
    // this moment.
    Self().serverRemainingAtRealtime = Time::RealtimePrecise();
    // The moment of readiness in UTC ticks: 3600 seconds left at 10:00 stores 11:00. The running
    // countdown does not read it back.
    Prefs::SetString(ReadyKey(), std::to_string((Clock::UtcNow() + TimeSpan::FromSeconds(remaining)).Ticks()));
    Prefs::Save();
    TryTrackReturnGapEligibility(remaining);
    if (remaining < 1) ReportReturnGapReadyIfNeeded();
    if (remaining > 0) EnergyNotificationManager::ScheduleComebackReward(remaining);
    if (fromSync) {
        AnalyticsTracker::Track("comeback_reward", {{"action", remaining < 1 ? "ready" : "armed"},
                                                    {"remaining_seconds", remaining},
                                                    {"target_delay_seconds", TargetDelaySeconds}});
    }
    StateChanged().Raise();
}

void ApplyTrustedSnapshot(PlayerProfile& profile, const ComebackRewardResult& result) {
    if (result.trustedProfile && result.trustedProfile->success) profile.ApplyTrustedSnapshot(*result.trustedProfile);
}

void TrackDrops(const PlayerProfile& profile, const ComebackRewardResult& result) {
    // Only the reconciliation is reported, because tracking the drops of a repeated answer could
    // count the same gold and mission progress twice.
    if (result.alreadyProcessed) {
        ReportReturnGapClaimedIfNeeded("claim_reconciled");
        AnalyticsTracker::Track("comeback_reward",
                                {{"action", "claim_reconciled"}, {"reason_code", "already_processed"}});
        return;
    }
    const bool trusted = result.trustedProfile && result.trustedProfile->success;
    for (const ServerLootDrop& drop : result.drops) {
        // Such a drop earns nothing, but it still counts in `drop_count` below.
        if (drop.amount < 1) continue;
        std::string kind = "Item";
        if (drop.isGold) {
            kind = "Gold";
            AnalyticsTracker::TrackCurrencyEarned("gold", drop.amount, "comeback_reward",
                                                  trusted ? result.trustedProfile->gold : profile.gold);
            MissionTracker::OnEvent(MissionEvent::GoldGained, drop.amount);
        } else if (drop.isGems) {
            kind = "Gem";
            AnalyticsTracker::TrackCurrencyEarned("gems", drop.amount, "comeback_reward",
                                                  trusted ? result.trustedProfile->gems : profile.gems);
        } else {
            AnalyticsTracker::TrackItemEarned(drop.key, drop.amount, "comeback_reward");
        }
        AnalyticsTracker::TrackRewardClaimed("comeback_reward", kind, drop.key, drop.amount, "supply_drop");
    }
    AnalyticsTracker::Track("comeback_reward",
                            {{"action", "claimed"}, {"drop_count", static_cast<int>(result.drops.size())}});
    ReportReturnGapClaimedIfNeeded("trusted_claim");
}

// The order matters: the snapshot comes first, so that TrackDrops and the listeners of
// StateChanged, raised by MarkClaimedLocally, meet the new balances.
void Collected(PlayerProfile& profile, const ComebackRewardResult& result) {
    ApplyTrustedSnapshot(profile, result);
    TrackDrops(profile, result);
    PurgeLegacyState();
    MarkClaimedLocally();
    Toast::Show(ComebackSupplyDrop::SummarizeDrops(result.drops), 3);
}

bool IsMissingHandler(const std::string& code) {
    // Case, underscores and hyphens do not matter: "Function_Not-Found" becomes "functionnotfound"
    // and matches.
    const std::string normal = Replace(Replace(ToLower(Trim(code)), "_", ""), "-", "");
    return normal == "cloudscriptnotfound" || normal == "functionnotfound";
}

Task<> RetrySyncAfterDelayAsync(int generation, std::string ownerHash, int delayMs);

void ScheduleRetry(const Operation& operation) {
    if (Self().syncRetryCount >= static_cast<int>(SyncRetryDelaysMs.size())) return;
    // The count picks the wait and then moves on: 0 gives 750 ms, 1 gives 2 s, 2 gives 5 s, and at
    // 3 the test above stops it.
    const int delay = SyncRetryDelaysMs[static_cast<std::size_t>(Self().syncRetryCount++)];
    (void)RetrySyncAfterDelayAsync(operation.generation, operation.ownerHash, delay);
}

// Lets a claim answer pass although its request id differs from the one sent. It must then say
// that the claim was already processed, and bring a trusted profile and a well-formed id.
bool Reconciled(const ComebackRewardResult& result) {
    return result.success && result.claimed && result.alreadyProcessed && result.trustedProfile &&
           result.trustedProfile->success && ComebackSupplyDrop::IsValidRequestId(result.requestId);
}

// An answer that settles the sync for this run.
void SyncSettled() {
    Self().syncedThisSession = true;
    Self().unsupported = false;
    Self().syncRetryCount = 0;
}

// The service says that the resumed claim was already collected.
void ReconcileAlreadyClaimed() {
    ReportReturnGapClaimedIfNeeded("claim_reconciled");
    MarkClaimedLocally();
    // No drops are applied on this path, so the balances have to come from a fresh profile.
    if (GameServices* services = GameServices::Instance()) (void)services->RefreshTrustedProfileAsync(true);
    AnalyticsTracker::Track("comeback_reward", {{"action", "claim_reconciled"}, {"reason_code", "already_claimed"}});
}

// True when a retry is due. A service without the function is not asked again this run.
bool FailSync(const std::string& code) {
    const bool missing = IsMissingHandler(code);
    // For a missing function both flags hold EnsureArmed back until a refresh clears them. For
    // other failures both stay false and the caller may retry.
    Self().unsupported = missing;
    Self().syncedThisSession = missing;
    Self().armed = false;
    ForgetTrustedPreview();
    CancelPush();
    StateChanged().Raise();
    return !missing;
}

// True when a retry is due.
bool ApplySyncAnswer(const Operation& operation, const ComebackRewardResult& result, const std::string& sent,
                     bool resumedClaim) {
    const bool match = result.requestId == sent;
    std::string failure = result.errorCode.empty() ? "empty_response" : result.errorCode;
    if (resumedClaim) {
        const bool reconciling = result.errorCode == "not_ready" || result.errorCode == "already_claimed";
        // A resumed claim counts as collected only with a trusted profile and either the matching
        // id or a reconciled answer.
        if (result.success && result.claimed && result.trustedProfile && result.trustedProfile->success &&
            (match || Reconciled(result))) {
            SyncSettled();
            Collected(*operation.profile, result);
            return false;
        }
        // A refusal that matches the request is a real answer: "not_ready" brings a new countdown
        // and "already_claimed" closes the drop. Neither needs a retry.
        if (match && !result.success && reconciling) {
            SyncSettled();
            PurgeLegacyState();
            if (result.errorCode == "not_ready") {
                ApplyState(result, false);
            } else {
                ReconcileAlreadyClaimed();
            }
            return false;
        }
        if (result.success || reconciling) {
            Log::Warning("[ComebackReward] Ignored a pending claim response that did not match its request.");
            // This code never names a missing function, so FailSync reports a retry as due.
            failure = "empty_response";
        }
    } else if (result.success && match) {
        SyncSettled();
        PurgeLegacyState();
        // Before ApplyState, which raises StateChanged: a listener that claims at once must find
        // the preview in place.
        CaptureTrustedRewardPreview(result);
        ApplyState(result, true);
        return false;
    } else if (result.success) {
        Log::Warning("[ComebackReward] Ignored a state response with an unexpected request id.");
    }
    // A refused answer only retries, without a warning: the offline backend refuses every one, at each load.
    return FailSync(failure);
}

Task<> SyncAsync() {
    // A sync and a claim exclude each other, since both may send the pending id and both rewrite
    // the same state.
    if (!EnsureBound() || Self().syncRunning || Self().claimRunning) co_return;
    const Operation operation = Operation::Capture();
    if (!operation.IsCurrent()) co_return;
    Self().syncRunning = true;
    bool retry = false;
    try {
        // A pending id turns the sync into the rest of an unfinished claim, for instance one cut
        // off when the app closed; otherwise only the state is asked for.
        const bool resumed = ComebackSupplyDrop::IsValidRequestId(Self().pendingClaimRequestId);
        const ComebackRewardRequest request{.requestId = resumed ? Self().pendingClaimRequestId : NewRequestId("state"),
                                            .action = resumed ? "claim" : "state"};
        const ComebackRewardResult result = co_await operation.backend->RequestComebackReward(request);
        if (operation.IsCurrent()) retry = ApplySyncAnswer(operation, result, request.requestId, resumed);
    } catch (const std::exception& error) {
        // The weaker owner test is enough, because FailSync changes only runtime state and not the
        // profile.
        if (operation.IsCurrentOwner()) {
            Log::Warning("[ComebackReward] Sync failed: {}", error.what());
            retry = FailSync("exception");
        }
    }
    // After an account change the flag belongs to the new account, whose own sync may be running;
    // clearing it here would let a second one start.
    if (!operation.IsCurrentOwner()) co_return;
    Self().syncRunning = false;
    if (retry) ScheduleRetry(operation);
}

// The hash is passed by value, as a coroutine must own what it reads after the wait.
Task<> RetrySyncAfterDelayAsync(int generation, std::string ownerHash, int delayMs) {
    co_await RealSeconds(static_cast<float>(delayMs) / 1000);
    if (generation != Self().accountGeneration || ownerHash != Self().ownerHash) co_return;
    // Another call may have settled the sync during the wait, so the need for it is tested again.
    if (!Self().syncedThisSession && !Self().unsupported && !IsClaimed()) (void)SyncAsync();
}

struct ClaimOutcome {
    bool collected = false;
    bool refresh = false;  // the claim asks for a new sync afterwards
};

Task<ClaimOutcome> ClaimOnServerAsync(Operation operation) {
    if (!ComebackSupplyDrop::IsValidRequestId(Self().pendingClaimRequestId)) {
        Self().pendingClaimRequestId = NewRequestId("claim");
        // Saved before the request goes out. If the app ends before the answer arrives, the next
        // sync of this account resumes the claim under the same id.
        SavePendingClaimRequestId(Self().pendingClaimRequestId);
    }
    const ComebackRewardRequest request{.requestId = Self().pendingClaimRequestId, .action = "claim"};
    const ComebackRewardResult result = co_await operation.backend->RequestComebackReward(request);
    // Nothing is changed here, and the pending id stays stored for a later sync.
    if (!operation.IsCurrent()) co_return ClaimOutcome{};
    const bool match = result.requestId == request.requestId;
    const bool successKept = result.success && result.claimed && result.trustedProfile &&
                             result.trustedProfile->success && (match || Reconciled(result));
    const bool reconciling = result.errorCode == "not_ready" || result.errorCode == "already_claimed";
    // Catches a success that breaks the contract, such as one without a trusted profile, and a
    // "not_ready" or "already_claimed" for another request. The drop is disarmed but the pending
    // id is kept, so the sync that follows resumes this claim.
    if ((result.success && !successKept) || (!result.success && reconciling && !match)) {
        Log::Warning("[ComebackReward] Ignored a claim response that did not match the authoritative claim contract.");
        Self().armed = false;
        Self().syncedThisSession = false;
        StateChanged().Raise();
        if (GameServices* services = GameServices::Instance()) (void)services->RefreshTrustedProfileAsync(true);
        co_return ClaimOutcome{.refresh = true};
    }
    if (successKept) {
        Collected(*operation.profile, result);
        co_return ClaimOutcome{.collected = true};
    }
    const std::string code = result.errorCode.empty() ? "empty_response" : result.errorCode;
    if (code == "already_claimed") {
        ReconcileAlreadyClaimed();
        co_return ClaimOutcome{.collected = true};
    }
    if (code == "not_ready") {
        // Applied before the toast, so its text shows the new countdown. An answer without
        // remaining time leaves the present countdown alone.
        if (result.remainingSeconds >= 1) ApplyState(result, false);
        Toast::Show("Not ready yet - " + RemainingText() + " to go.", 2.5f);
    } else {
        Toast::Show("Could not collect right now. Try again in a moment.", 2.5f);
    }
    AnalyticsTracker::Track("comeback_reward", {{"action", "claim_failed"}, {"reason_code", code}});
    co_return ClaimOutcome{};
}

}  // namespace

Event<>& StateChanged() {
    static Event<> event;
    return event;
}

void BindAccount(const std::string& playerId) {
    const std::string owner = OwnerHashOf(playerId);
    // Binding the same account again must keep its countdown and pending claim.
    if (owner == Self().ownerHash) return;
    Self().ownerHash = owner;
    // Makes operations still waiting for the former account fail their owner test.
    ++Self().accountGeneration;
    ResetRuntimeState();
    if (owner.empty()) return;
    // Loaded after the reset, which clears this field, and under the new owner's key.
    Self().pendingClaimRequestId = LoadPendingClaimRequestId();
    RetryPendingReturnGapEvents();
    StateChanged().Raise();
}

void ResetForAccountChange() {
    // With the hash empty, the next EnsureBound binds again even when the player is the same.
    Self().ownerHash.clear();
    ++Self().accountGeneration;
    ResetRuntimeState();
    StateChanged().Raise();
}

bool IsArmed() { return Self().armed; }

// Reads the stored mark, so a claim holds across restarts; without an account it is false.
bool IsClaimed() { return !Self().ownerHash.empty() && Prefs::GetInt(ClaimedKey(), 0) == 1; }

int RemainingSeconds() {
    if (!Self().armed) return 0;
    // Rounding the elapsed time down keeps the drop from being ready early: with 100 seconds given
    // and 30.9 passed, 70 remain. The result is also 0 while not armed, so IsReady has to test
    // that separately.
    const auto elapsed = static_cast<int>(std::floor(Time::RealtimePrecise() - Self().serverRemainingAtRealtime));
    return std::max(0, Self().serverRemainingSeconds - elapsed);
}

bool IsReady() {
    const bool ready = Self().armed && RemainingSeconds() == 0;
    // Calling this is more than a read: each call that finds the drop ready also passes through
    // the report.
    if (ready) ReportReturnGapReadyIfNeeded();
    return ready;
}

std::string BoundOwnerHash() { return EnsureBound() ? Self().ownerHash : std::string(); }

int64_t LoadReadyTicks() {
    if (Self().ownerHash.empty()) return 0;
    const std::string text = Prefs::GetString(ReadyKey(), "");
    int64_t ticks = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    // The whole text must be one number in range: "123x" parses up to the x and is refused.
    // Missing or bad text gives 0.
    if (error != std::errc() || end != text.data() + text.size() || ticks <= 0 || ticks > DateTime::kMaxTicks) return 0;
    return ticks;
}

std::string RemainingText() { return ComebackSupplyDrop::RemainingText(RemainingSeconds()); }

// Cheap to call repeatedly: it starts a sync only when none is settled or running. During a claim
// the wish is noted instead.
void EnsureArmed() {
    if (!EnsureBound()) return;
    if (Self().claimRunning) {
        Self().syncRequestedAfterClaim = true;
        return;
    }
    if (!Self().syncedThisSession && !Self().syncRunning && !Self().unsupported && !IsClaimed()) (void)SyncAsync();
}

void RefreshAfterConnectivity() {
    if (!EnsureBound()) return;
    // Dropping the settled mark forces a new question to the service even if an earlier one
    // succeeded.
    Self().syncedThisSession = false;
    Self().unsupported = false;
    Self().syncRetryCount = 0;
    RetryPendingReturnGapEvents();
    if (Self().claimRunning)
        Self().syncRequestedAfterClaim = true;
    else
        EnsureArmed();
}

void RefreshAfterInstantClaimsSettled(const std::string& ownerPlayerId) {
    const std::shared_ptr<IBackendService> backend = GameServices::ActiveBackend();
    // Compares with the bound account instead of binding, so a late settlement for a former
    // account changes nothing.
    if (!backend || backend->PlayerId() != ownerPlayerId || OwnerHashOf(ownerPlayerId) != Self().ownerHash ||
        IsClaimed())
        return;
    Self().syncedThisSession = false;
    Self().unsupported = false;
    Self().syncRetryCount = 0;
    EnsureArmed();
}

// Prepares a claim that can be applied without waiting for the service. It needs a ready drop, a
// captured preview, an online backend, no sync or claim under way, and the current profile. With
// no result, ClaimAsync goes to the server.
std::optional<InstantClaimProjection> TryBuildInstantProjection(PlayerProfile& profile) {
    if (!EnsureBound() || Self().claimRunning || Self().syncRunning || IsClaimed() || !IsReady()) return std::nullopt;
    if (Self().trustedRewardPreviewVersion <= 0 || Self().trustedRewardPolicyId.empty()) return std::nullopt;
    const std::shared_ptr<IBackendService> backend = GameServices::ActiveBackend();
    if (!backend || GameServices::IsOffline() || GameServices::Player().get() != &profile) return std::nullopt;
    const std::string playerId = backend->PlayerId();
    if (playerId.empty() || playerId != profile.playerId) return std::nullopt;
    InstantClaimProjection projection{.ownerPlayerId = playerId,
                                      .requestId = NewRequestId("claim"),
                                      .rewardPreviewVersion = Self().trustedRewardPreviewVersion,
                                      .rewardPolicyId = Self().trustedRewardPolicyId,
                                      .trustedStateRevision = Self().trustedStateRevision};
    if (!ComebackSupplyDrop::TryCloneDeterministicDrops(&Self().trustedRewardPreviewDrops, projection.drops))
        return std::nullopt;
    return projection;
}

// Tests the conditions again when the projection is used, as time may have passed since it was
// built. One made at revision 4 is refused once a new answer has raised the revision to 5.
bool IsTrustedInstantContextCurrent(const PlayerProfile& profile, const InstantClaimProjection& projection) {
    if (projection.marker != "unclaimed_ready" || projection.trustedStateRevision != Self().trustedStateRevision ||
        projection.rewardPreviewVersion != Self().trustedRewardPreviewVersion ||
        projection.rewardPolicyId != Self().trustedRewardPolicyId || IsClaimed() || !IsReady())
        return false;
    if (!DropsExactlyMatch(Self().trustedRewardPreviewDrops, projection.drops)) return false;
    return GameServices::Player().get() == &profile && BelongsToBoundAccount(projection.ownerPlayerId);
}

bool ApplyInstantProjection(PlayerProfile& profile, const InstantClaimProjection& projection) {
    // The drops are added before the claim is marked, so a refused addition leaves the drop
    // unclaimed. Marking then raises the revision, and the same projection cannot be applied
    // twice.
    if (!IsTrustedInstantContextCurrent(profile, projection) ||
        !TryApplyDeterministicDrops(profile, projection.drops, false))
        return false;
    MarkClaimedLocally();
    Toast::Show(ComebackSupplyDrop::SummarizeDrops(projection.drops), 3);
    return true;
}

// Compares the lists without regard to order, pairing each entry once. For gold {50, 50} against
// {50, 70}, the first 50 pairs; the second finds that entry taken and 70 unequal, so the lists
// differ.
bool DropsExactlyMatch(const std::vector<ServerLootDrop>& expected, const std::vector<ServerLootDrop>& actual) {
    std::vector<ServerLootDrop> left, right;
    if (!ComebackSupplyDrop::TryCloneDeterministicDrops(&expected, left) ||
        !ComebackSupplyDrop::TryCloneDeterministicDrops(&actual, right) || left.size() != right.size())
        return false;
    std::vector<bool> paired(right.size(), false);
    for (const ServerLootDrop& drop : left) {
        bool found = false;
        for (std::size_t i = 0; i < right.size() && !found; ++i) {
            const ServerLootDrop& other = right[i];
            if (paired[i] || other.amount != drop.amount || other.isGold != drop.isGold ||
                other.isGems != drop.isGems || other.isEnergy != drop.isEnergy || other.key != drop.key)
                continue;
            paired[i] = found = true;
        }
        if (!found) return false;
    }
    return true;
}

// Adds the drops, or takes them away when `reverse` is set. Sums and limits are checked before the
// first change, so false means an untouched profile.
bool TryApplyDeterministicDrops(PlayerProfile& profile, const std::vector<ServerLootDrop>& drops, bool reverse) {
    std::vector<ServerLootDrop> clone;
    if (!ComebackSupplyDrop::TryCloneDeterministicDrops(&drops, clone)) return false;
    int64_t gold = 0, gems = 0;
    std::map<std::string, int64_t> items;
    for (const ServerLootDrop& drop : clone) {
        // Drops of the same kind are summed first, so the limits below apply to the total and not
        // to single drops.
        int64_t& sum = drop.isGold ? gold : drop.isGems ? gems : items[drop.key];
        const int64_t ceiling = drop.isGold || drop.isGems ? INT64_MAX : INT32_MAX;
        // Compared by subtraction, because adding first could overflow. An item sum of
        // 2,147,483,000 plus 1,000 is refused, as the ceiling less 1,000 is 2,147,482,647.
        if (sum > ceiling - drop.amount) return false;
        sum += drop.amount;
    }
    if (reverse) {
        // The player may have spent some of it already: taking 50 from 30 leaves 0, not -20.
        profile.gold = std::max<int64_t>(0, profile.gold - gold);
        profile.gems = std::max<int64_t>(0, profile.gems - gems);
        for (const auto& [key, amount] : items)
            profile.SetItemCount(key, static_cast<int>(std::max<int64_t>(0, profile.GetItemCount(key) - amount)));
        return true;
    }
    if (profile.gold > INT64_MAX - gold || profile.gems > INT64_MAX - gems) return false;
    for (const auto& [key, amount] : items) {
        // The sum of an item is at most INT32_MAX, so the difference is not negative and the cast
        // below fits.
        if (profile.GetItemCount(key) > INT32_MAX - amount) return false;
    }
    profile.gold += gold;
    profile.gems += gems;
    for (const auto& [key, amount] : items)
        profile.SetItemCount(key, static_cast<int>(profile.GetItemCount(key) + amount));
    return true;
}

void ConfirmInstantClaim(const std::string& ownerPlayerId, const ComebackRewardResult& result) {
    if (!result.success || !result.claimed || !BelongsToBoundAccount(ownerPlayerId)) return;
    if (!IsClaimed()) MarkClaimedLocally();
    // The drops reached the profile with the projection, so they are only tracked here, once the
    // service has confirmed them.
    TrackDrops(*GameServices::Player(), result);
}

// Removes the claimed mark and the trusted state, but not the drops; RollBackInstantProjection
// takes those back.
void RejectInstantProjection(const std::string& ownerPlayerId, const std::string& message, bool notifyPlayer) {
    if (!BelongsToBoundAccount(ownerPlayerId)) return;
    Prefs::DeleteKey(ClaimedKey());
    Prefs::DeleteKey(PendingKey());
    Prefs::Save();
    Self().armed = false;
    ForgetTrustedPreview();
    Self().serverRemainingSeconds = -1;
    CancelPush();
    StateChanged().Raise();
    if (notifyPlayer)
        Toast::Show(message.empty() ? "Supply Drop could not be verified. Please try again." : message, 2.5f);
}

// The caller has to supply the drops that were applied, since the preview is forgotten when the
// claim is marked.
bool RollBackInstantProjection(PlayerProfile& profile, const std::vector<ServerLootDrop>& frozenDrops) {
    return TryApplyDeterministicDrops(profile, frozenDrops, true);
}

Task<bool> ClaimAsync() {
    // Being armed is enough at this point; whether the time is really up is left to the service,
    // which can answer "not_ready".
    if (!EnsureBound() || Self().claimRunning || Self().syncRunning || IsClaimed() || !IsArmed()) co_return false;
    const Operation operation = Operation::Capture();
    if (!operation.IsCurrent()) co_return false;
    if (const std::optional<InstantClaimProjection> projection = TryBuildInstantProjection(*operation.profile)) {
        if (OptimisticClaimCoordinator::ClaimComebackRewardInstant(*operation.profile, *projection)) co_return true;
        Toast::Show("Could not safely queue the Supply Drop. Please try again.", 2.5f);
        // A claim that could not be queued ends here and does not fall through to the server
        // request.
        co_return false;
    }
    Self().claimRunning = true;
    ClaimOutcome outcome;
    try {
        outcome = co_await ClaimOnServerAsync(operation);
    } catch (const std::exception& error) {
        if (operation.IsCurrentOwner()) {
            Log::Warning("[ComebackReward] Claim failed: {}", error.what());
            Toast::Show("Could not collect right now. Try again in a moment.", 2.5f);
        }
    }
    // After an account change the flags below belong to the new account and must be left alone.
    if (!operation.IsCurrentOwner()) co_return outcome.collected;
    // Cleared before EnsureArmed, which would otherwise only note the wish again. After a
    // collected claim that call starts nothing, as IsClaimed is true.
    Self().claimRunning = false;
    if (outcome.refresh || Self().syncRequestedAfterClaim) {
        Self().syncRequestedAfterClaim = false;
        Self().syncedThisSession = false;
        Self().unsupported = false;
        EnsureArmed();
    }
    co_return outcome.collected;
}

}  // namespace qv::ComebackRewardManager
