/*
 * Runs an account deletion in a fixed order: refuse while an economy request is open, ask the
 * backend, then wipe the device and restart the game only if the backend reports success.
 * DeleteOnBackendAsync turns a timeout or an exception into a result that does not count as
 * deleted, so local data stays. WipeDevice holds the local steps, whose order matters.
 */
#include "app/account_reset.h"

#include "analytics/analytics_consent.h"
#include "analytics/analytics_tracker.h"
#include "analytics/session_end_reporter.h"
#include "analytics/tenjin_manager.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "backend/offline/local_mock_backend.h"
#include "base/log.h"
#include "economy/durable_economy_recovery.h"
#include "economy/durable_pending_economy.h"
#include "platform/prefs.h"
#include "platform/service_client.h"

namespace qv::AccountReset {
namespace {

constexpr int kDeletionLimitMs = 45'000;

// The server client deletes with the password; the offline backend has none to ask.
Task<AccountDeletionResult> DeleteOn(std::shared_ptr<IBackendService> backend, std::string password) {
    // The parameters are taken by value, so the coroutine keeps them alive while it is suspended.
    if (const auto recovery = std::dynamic_pointer_cast<IAccountRecoveryBackend>(backend)) {
        co_return co_await recovery->DeleteAccount(std::move(password));
    }
    co_return {.deleted = co_await backend->DeleteMyAccount()};
}

Task<AccountDeletionResult> DeleteOnBackendAsync(std::shared_ptr<IBackendService> backend, std::string password) {
    try {
        const Task<AccountDeletionResult> deletion = DeleteOn(std::move(backend), std::move(password));
        // A timeout only means that no confirmation came in time. It falls through to the empty
        // result below, as an exception does, and the device is not wiped.
        if (!co_await CompletesWithin(deletion, kDeletionLimitMs)) {
            Log::Error("[AccountReset] Server-side deletion timed out.");
        } else if (deletion.Result().deleted) {
            co_return deletion.Result();
        } else {
            Log::Error("[AccountReset] Server-side deletion was not verified.");
            // Passed on rather than replaced by an empty result, for it can tell that the password
            // was the cause.
            co_return deletion.Result();
        }
    } catch (const std::exception& fault) {
        Log::Error("[AccountReset] Server-side deletion failed: {}", fault.what());
    }
    co_return {};
}

void WipeDevice() {
    AnalyticsTracker::StopAndClear();
    RunOrWarn("[AccountReset] Tenjin cleanup failed: ", TenjinManager::ResetForAccountDeletion);
    AnalyticsConsent::SetOptIn(false);
    // The wipe takes the opt-out with it: a session that ended later would be stored under the deleted id.
    SessionEndReporter::End("account_change");
    RunOrWarn("[AccountReset] ForgetAllCredentials failed: ", [] { ServiceClient::Get().ForgetAllCredentials(); });
    LocalMockBackend::DropCachedStores();
    // Comes after the steps above, so that whatever they wrote to the prefs goes too.
    Prefs::DeleteAll();
    Prefs::Save();
    Log::Info("[AccountReset] Verified server deletion and cleared local state.");
}

}  // namespace

Task<AccountDeletionResult> WipeAndRestartAsync(std::string password) {
    if (DurablePendingEconomy::HasBlockingPending() || DurableEconomyRecovery::IsRunning()) {
        // Recovery is started but not awaited: this call is refused at once, and a later one can
        // pass when nothing is pending.
        DurableEconomyRecovery::RunAsync(false);
        Log::Warning("[AccountReset] Deletion refused while an economy request is unresolved.");
        co_return {};
    }
    if (!GameServices::ActiveBackend()) {
        Log::Error("[AccountReset] Cannot delete account without an authenticated backend.");
        co_return {};
    }
    const AccountDeletionResult deletion =
        co_await DeleteOnBackendAsync(GameServices::ActiveBackend(), std::move(password));
    if (!deletion.deleted) co_return deletion;
    WipeDevice();
    GameServices::Instance()->RestartForAccountChange();
    co_return deletion;
}

// The string argument selects the overload above; without it this would call itself.
Task<bool> WipeAndRestartAsync() { co_return (co_await WipeAndRestartAsync(std::string())).deleted; }

}  // namespace qv::AccountReset
