// Putting gear on a hero and taking it off.
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/random.h"
#include "core/profile/player_profile.h"
#include "economy/gear_upgrade_manager.h"
#include "economy/trusted_upgrade_state_applier.h"

namespace qv::GearUpgradeManager {
namespace {

// The last schema in which an answer need not echo levels.
constexpr int kEquipmentSchemaVersion = 3;

// The action that has had no final answer yet.
struct PendingAction {
    // Repeats of the action carry this same id.
    std::string requestId;
    // The action, hero and piece or slot joined as one text, such as "equip|h1|g7". Equal texts
    // mean that the same action is being repeated.
    std::string fingerprint;
    // Weak, so that a waiting action does not keep a replaced profile alive. Once that profile is
    // gone, lock() gives null, which equals no live profile.
    std::weak_ptr<PlayerProfile> owner;
};

// One slot shared by all heroes. ExecuteTrustedAction fills it before sending, and it outlives
// that coroutine when the answer is lost.
std::optional<PendingAction> pending;

TrustedUpgradeResult Done(const TrustedUpgradeRequest& request) {
    TrustedUpgradeResult result = AnswerTo(request);
    result.success = true;
    return result;
}

TrustedUpgradeResult Failed(const TrustedUpgradeRequest& request, std::string code, std::string message = {}) {
    TrustedUpgradeResult result = AnswerTo(request);
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return result;
}

TrustedUpgradeResult NotReady(const TrustedUpgradeRequest& request) {
    return Failed(request, "backend_unavailable", "Equipment service is not ready");
}

// The request id stays empty here; ExecuteTrustedAction sets it once it knows whether this is a
// new action or a repeat.
TrustedUpgradeRequest MakeRequest(std::string action, std::string heroId) {
    return {.schemaVersion = kEquipmentSchemaVersion, .action = std::move(action), .heroId = std::move(heroId)};
}

// A late answer must not free an action that began after it, such as the next account's.
void Finish(const TrustedUpgradeRequest& request) {
    if (pending && pending->requestId == request.requestId) ClearPending();
}

// Ends the pending action on a final refusal, or once a matching answer has been applied. The two
// failures in between leave it in place, so that repeating the action sends the same request id
// again.
TrustedUpgradeResult Settle(PlayerProfile& profile, const TrustedUpgradeRequest& request, TrustedUpgradeResult result) {
    if (!result.success) {
        // A code such as "timeout" leaves open whether the server acted, so the id must be kept. A
        // code outside the retryable list settles the matter and frees the slot.
        if (!IsRetryable(result.errorCode)) Finish(request);
        return result;
    }
    // Must come before Apply, so that an answer which does not fit the request never reaches the
    // profile.
    if (!TrustedUpgradeStateApplier::Matches(request, result)) {
        return Failed(request, "response_mismatch", "Received a stale progression response; retrying is safe");
    }
    // The server has acted but the profile does not show it yet. The kept id lets a repeat fetch
    // the answer and try to apply it again.
    if (!TrustedUpgradeStateApplier::Apply(profile, result)) {
        return Failed(request, "profile_refresh_failed", "Action completed, but profile refresh is pending");
    }
    Finish(request);
    return result;
}

// The parameters are taken by value because they are used after the suspension at co_await; the
// shared pointer keeps the profile alive until Settle has written to it.
Task<TrustedUpgradeResult> ExecuteTrustedAction(std::shared_ptr<PlayerProfile> profile, TrustedUpgradeRequest request,
                                                std::string fingerprint) {
    const auto backend = GameServices::ActiveBackend();
    if (!backend || !profile) co_return Failed(request, "backend_unavailable", "Backend unavailable");
    // Comes before the fingerprint check, or an action left by another profile would block this
    // one.
    if (pending && pending->owner.lock() != profile) ClearPending();
    if (pending && pending->fingerprint != fingerprint) {
        co_return Failed(request, "progression_in_progress", "Finish the pending gear action first");
    }
    // A repeat skips this line: if the first attempt got id A and was interrupted, the second
    // sends A again instead of a new id.
    if (!pending) pending = {Guid::New(), fingerprint, profile};
    request.requestId = pending->requestId;

    TrustedUpgradeResult result;
    try {
        result = co_await backend->RequestTrustedUpgrade(request);
    } catch (const TaskCanceled&) {
        // Neither handler clears the pending action, since the server may have carried it out
        // before the connection broke.
        co_return Failed(request, "retryable", "Progression request interrupted");
    } catch (const std::exception& fault) {
        Log::Warning("[GearProgression] Server request interrupted: {}", fault.what());
        co_return Failed(request, "retryable", "Connection interrupted. Tap again to resume.");
    }
    co_return Settle(*profile, request, std::move(result));
}

}  // namespace

Task<TrustedUpgradeResult> EquipAsync(std::shared_ptr<PlayerProfile> profile, std::string heroId,
                                      std::string instanceId) {
    TrustedUpgradeRequest request = MakeRequest("gear_equip", heroId);
    request.gearInstanceId = instanceId;
    if (!GameServices::ActiveBackend() || !profile) co_return NotReady(request);
    if (!GameServices::IsOffline()) {
        co_return co_await ExecuteTrustedAction(profile, request, fmt::format("equip|{}|{}", heroId, instanceId));
    }
    // Only the offline path looks the piece up here; online, the server's answer decides.
    if (!profile->GetGearByInstanceId(instanceId))
        co_return Failed(request, "invalid_request", "Gear is no longer available");
    profile->EquipGear(heroId, instanceId);
    co_return Done(request);
}

Task<TrustedUpgradeResult> UnequipAsync(std::shared_ptr<PlayerProfile> profile, std::string heroId, GearSlot slot) {
    TrustedUpgradeRequest request = MakeRequest("gear_unequip", heroId);
    // The slot's number goes into both the request and the fingerprint, so unequipping two slots
    // of one hero counts as two different actions.
    request.gearSlot = static_cast<int>(slot);
    if (!GameServices::ActiveBackend() || !profile) co_return NotReady(request);
    if (!GameServices::IsOffline()) {
        co_return co_await ExecuteTrustedAction(profile, request,
                                                fmt::format("unequip|{}|{}", heroId, request.gearSlot));
    }
    profile->UnequipSlot(heroId, slot);
    co_return Done(request);
}

Task<TrustedUpgradeResult> EquipBestAsync(std::shared_ptr<PlayerProfile> profile, std::string heroId) {
    const TrustedUpgradeRequest request = MakeRequest("gear_equip_best", heroId);
    // Without the online backend nothing is picked locally: the profile stays as it is and the
    // caller gets "local_mock".
    if (!GameServices::IsOnline()) co_return Failed(request, "local_mock");
    co_return co_await ExecuteTrustedAction(profile, request, "equip_best|" + heroId);
}

// Tells whether the outcome of a failed action is still open. An empty code counts as open because
// it says nothing final. Adding a code here makes Settle keep the pending action after it, which
// goes on blocking other gear actions.
bool IsRetryable(std::string_view errorCode) {
    constexpr std::array kRetryable{"",
                                    "retryable",
                                    "timeout",
                                    "progression_in_progress",
                                    "profile_refresh_failed",
                                    "CloudScriptAPIRequestCountExceeded",
                                    "CloudScriptAPIRequestError",
                                    "CloudScriptExecutionTimeLimitExceeded"};
    return Contains(kRetryable, errorCode);
}

// After this a repeat gets a new id, and an answer still on its way finds nothing to release in
// Finish.
void ClearPending() { pending.reset(); }

}  // namespace qv::GearUpgradeManager
