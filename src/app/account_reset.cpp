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

Task<bool> DeleteOnBackendAsync(std::shared_ptr<IBackendService> backend) {
    try {
        const Task<bool> deletion = backend->DeleteMyAccount();
        if (!co_await CompletesWithin(deletion, kDeletionLimitMs)) {
            Log::Error("[AccountReset] Server-side deletion timed out.");
        } else if (deletion.Result()) {
            co_return true;
        } else {
            Log::Error("[AccountReset] Server-side deletion was not verified.");
        }
    } catch (const std::exception& fault) {
        Log::Error("[AccountReset] Server-side deletion failed: {}", fault.what());
    }
    co_return false;
}

void WipeDevice() {
    AnalyticsTracker::StopAndClear();
    RunOrWarn("[AccountReset] Tenjin cleanup failed: ", TenjinManager::ResetForAccountDeletion);
    AnalyticsConsent::SetOptIn(false);
    // The wipe takes the opt-out with it: a session that ended later would be stored under the deleted id.
    SessionEndReporter::End("account_change");
    RunOrWarn("[AccountReset] ForgetAllCredentials failed: ", [] { ServiceClient::Get().ForgetAllCredentials(); });
    LocalMockBackend::DropCachedStores();
    Prefs::DeleteAll();
    Prefs::Save();
    Log::Info("[AccountReset] Verified server deletion and cleared local state.");
}

}  // namespace

Task<bool> WipeAndRestartAsync() {
    if (DurablePendingEconomy::HasBlockingPending() || DurableEconomyRecovery::IsRunning()) {
        DurableEconomyRecovery::RunAsync(false);
        Log::Warning("[AccountReset] Deletion refused while an economy request is unresolved.");
        co_return false;
    }
    if (!GameServices::ActiveBackend()) {
        Log::Error("[AccountReset] Cannot delete account without an authenticated backend.");
        co_return false;
    }
    if (!co_await DeleteOnBackendAsync(GameServices::ActiveBackend())) co_return false;
    WipeDevice();
    GameServices::Instance()->RestartForAccountChange();
    co_return true;
}

}  // namespace qv::AccountReset
