/*
 * Runs one immediate store update at a time as a coroutine on the host component.
 * TryStartImmediate packs the version and callbacks into a Request; RunImmediateUpdate asks the
 * store for its state, starts the update and awaits the outcome, which Conclude or FallBackToStore
 * then settles. The in-progress flag is shared by the whole namespace, so while a flow runs a
 * second host is refused too.
 */
#include "app/update/google_play_update_service.h"

#include "app/update/version_update_service.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "engine/scene/component.h"
#include "platform/store_update.h"

namespace qv::GooglePlayUpdateService {
namespace {

constexpr const char* kImmediate = "google_play_immediate";

bool _requestInProgress = false;

struct Request {
    std::string targetVersion;
    bool required;
    Action openStore;
    Action onCanceled;

    void Track(const char* phase, const char* method, const std::string& detail = "") const {
        VersionUpdateService::TrackUpdateEvent(phase, targetVersion, required, method, detail);
    }

    // The attempt is noted afresh with "play_store" as its method, so a later "completed" event
    // names the store page and not the immediate flow. The note is saved before openStore runs,
    // because the player may leave the app there.
    void FallBackToStore(const std::string& message, const std::string& fault = "") const {
        _requestInProgress = false;
        Log::Warning("[VersionUpdate] {}; opening the Play Store.{}{}", message, fault.empty() ? "" : "\n", fault);
        Track("failed", kImmediate, message);
        Track("fallback_store", "play_store", message);
        VersionUpdateService::BeginUpdateAttempt(targetVersion, required, "play_store");
        if (openStore) openStore();
    }

    // A cancel shows in either the status or the error, and wipes the noted attempt. Installing
    // and Installed call neither callback and leave any note for ReportCompletedIfNeeded.
    void Conclude(StoreUpdate::Outcome outcome) const {
        using Status = StoreUpdate::Status;
        _requestInProgress = false;
        if (outcome.status == Status::Canceled || outcome.error == StoreUpdate::Error::ErrorUserCanceled) {
            Log::Info("[VersionUpdate] Google Play immediate update was canceled.");
            Track("cancelled", kImmediate, ToString(outcome.error));
            VersionUpdateService::CancelUpdateAttempt();
            if (onCanceled) onCanceled();
        } else if (outcome.status != Status::Installing && outcome.status != Status::Installed) {
            FallBackToStore(fmt::format("Google Play immediate update ended with status {} and error {}",
                                        outcome.status, outcome.error));
        }
    }
};

// Empty when the immediate update can start.
std::string ObstacleIn(const StoreUpdate::Info& info) {
    if (info.error != StoreUpdate::Error::NoError) {
        return fmt::format("Google Play update availability check failed: {}", info.error);
    }
    const bool available = info.availability != StoreUpdate::Availability::UpdateNotAvailable && info.immediateAllowed;
    return available ? "" : "Google Play immediate update is not available for this install";
}

Routine RunImmediateUpdate(Request request) {
    _requestInProgress = true;
    // Releases the flag on every way out, also when the routine's frame is destroyed while it is
    // still waiting.
    const ScopeExit release([] { _requestInProgress = false; });
    const char* failure = "Could not initialize Google Play updates";
    StoreUpdate::Outcome outcome;
    try {
        const std::string obstacle = ObstacleIn(co_await StoreUpdate::Current()->RequestInfo());
        if (!obstacle.empty()) co_return request.FallBackToStore(obstacle);
        failure = "Could not start Google Play update";
        const Task<StoreUpdate::Outcome> update = StoreUpdate::Current()->StartImmediateUpdate();
        // Reached only when StartImmediateUpdate has returned, so a throw from it is tracked as
        // failed without a native start.
        request.Track("native_started", kImmediate);
        outcome = co_await update;
    } catch (const std::exception& fault) {
        co_return request.FallBackToStore(failure, fault.what());
    }
    // Kept outside the try block, so an exception from a callback cannot set off the store
    // fallback.
    request.Conclude(outcome);
}

}  // namespace

bool TryStartImmediate(Component& host, std::string targetVersion, bool required, Action openStore, Action onCanceled) {
    if (_requestInProgress) return false;
    host.StartRoutine(RunImmediateUpdate({targetVersion, required, openStore, onCanceled}));
    return true;
}

}  // namespace qv::GooglePlayUpdateService
