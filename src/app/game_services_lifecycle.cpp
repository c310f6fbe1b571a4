// How the service root answers the app's lifecycle, and what it hands on to the components beside it.
#include "app/boot/boot_step_guard.h"
#include "app/connectivity_monitor.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "app/services/account_loader.h"
#include "app/services/account_resets.h"
#include "app/services/battle_settlement.h"
#include "app/services/fresh_account_path.h"
#include "app/services/guild_presence.h"
#include "app/services/pending_economy.h"
#include "app/services/profile_sync.h"
#include "backend/offline/local_mock_backend.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server_session.h"
#include "base/log.h"
#include "core/records/account_records.h"
#include "core/records/battle_records.h"
#include "economy/durable_pending_economy.h"
#include "engine/scene/scenes.h"
#include "guild/service/guild_manager.h"
#include "guild/service/offline/local_guild_backend.h"
#include "guild/service/trusted_play_fab_guild_backend.h"
#include "platform/server_address.h"
#include "platform/service_client.h"
#include "platform/store.h"
#include "raid/raid_manager.h"
#include "shop/store_deliveries.h"

namespace qv {

template <class Job>
Job& GameServices::Part() const {
    // There is one component of each kind on the root's node, so its state lasts between calls.
    // The first call adds it, even from a const method such as IsAcquisitionCriticalWorkPending.
    return GetNode().GetOrAddComponent<Job>();
}

void GameServices::OnCreate() {
    // A root that does not become the instance stops before subscribing; otherwise each event
    // below would be answered twice.
    if (!ClaimInstance()) return;
    if (!ServerAddress::Get().empty()) backendType = BackendType::PlayFab;
    ConnectivityMonitor::ConnectionRestored().Subscribe(this, [this] { OnBackInTouch("reconnect"); });
    Part<AccountLoader>();
    Part<BattleSettlement>();
    Part<FreshAccountPath>();
    Part<GuildPresence>();
    Part<ProfileSync>();
    Scenes::Loaded().Subscribe(this, &GameServices::OnSceneLoaded);
    ConnectivityMonitor::EnsureExists();
    Store::UnfinishedArrived().Subscribe(this, [] { StoreDeliveries::DeliverUnfinished(); });
    // A reset of the account's password cut this device's link while it played (its ticket ended, and signing in
    // again by the device's id was refused): the start asks the player to sign in with the address and new password.
    ServiceClient::ErrorReceived().Subscribe(this, [this](const ServiceError& error) {
        // RestartForAccountChange clears _initialized, so further errors of this kind that arrive
        // before the next account has loaded do not start another restart.
        if (error.errorName != kDeviceLinkCut || !_initialized) return;
        Log::Warning("[GameServices] The account's password was reset elsewhere; signing in again");
        RestartForAccountChange();
    });
}

// The backend outlives boot retries and account changes; the guild and raid backends are new for every attempt.
void GameServices::EnsureBackendServices() {
    const bool wantsOffline = backendType == BackendType::LocalMock;
    // The backend is replaced only when its kind no longer fits. With backendType PlayFab, an
    // offline _backend gives true != false and is rebuilt, while an online one gives false !=
    // false and is kept with its session.
    if (!_backendGiven && (!_backend || _backend->IsOffline() != wantsOffline)) {
        _backend = wantsOffline ? std::make_shared<LocalMockBackend>() : PlayFabBackend::Create();
    }
    if (IsOffline()) GuildManager::SetBackend(std::make_shared<LocalGuildBackend>());
    if (!wantsOffline) GuildManager::SetBackend(std::make_shared<TrustedPlayFabGuildBackend>());
    RaidManager::InstallBackend();
}

void GameServices::OnApplicationPause(bool paused) {
    if (!_initialized || !_currentPlayer || !_backend) return;
    // While the first battle is pending nothing is saved, whether the app is pausing or resuming.
    // A resume still goes on to OnBackInTouch, which is what retries that battle's unfinished
    // work.
    if (IsAcquisitionCriticalWorkPending()) {
        Log::Info("[GameServices] Deferred lifecycle work until fresh-account first frame");
    } else if (paused) {
        SaveUnlessEconomyPending("OnApplicationPause");
    }
    if (!paused) OnBackInTouch("resume");
}

void GameServices::OnApplicationFocus(bool focused) {
    if (focused) OnBackInTouch("focus");
}

void GameServices::OnApplicationQuit() {
    if (_currentPlayer && _backend) SaveUnlessEconomyPending("OnApplicationQuit");
}

// Reconnecting, resuming and regaining focus all end here, and one return to the app can bring
// more than one of them. Whatever is started from here must therefore bear being asked for again
// shortly after.
void GameServices::OnBackInTouch(const std::string& trigger) {
    if (!_initialized) return;
    FreshAccountPath& freshAccount = Part<FreshAccountPath>();
    // Just one of three paths runs. A pending first battle gets only its own recovery; after it,
    // the work that was held back goes first; the presence heartbeat and profile refresh start
    // only when there was none of that to start.
    if (freshAccount.IsPending()) {
        freshAccount.TryStartFreshAccountFirstBattleRecovery(trigger);
        freshAccount.RecoverResultThatTheBattleAwaits();
    } else if (!freshAccount.TryStartFreshAccountPostPlayableBackendWork(trigger)) {
        Part<GuildPresence>().StartGuildLoginPresenceHeartbeat();
        Part<ProfileSync>().RecoverAndRefreshAfterReconnectAsync(NotifyPlayer::Yes);
    }
}

void GameServices::OnSceneLoaded() {
    // This comes before the _initialized check, so a waiting settlement notice gets its chance in
    // scenes that load without an account too.
    Part<BattleSettlement>().TryPresentPendingBattleSettlementNotice();
    if (!_initialized) return;
    // Store deliveries wait until the first battle no longer holds things back; a later scene load
    // then reaches this line again.
    if (!IsAcquisitionCriticalWorkPending()) StoreDeliveries::DeliverOnceAtStart();
    if (IsAcquisitionCriticalWorkPending()) {
        Part<FreshAccountPath>().NoteSceneLoaded();
    } else if (OptimisticUpgradeCoordinator::IsRecoveryPaused()) {
        Part<ProfileSync>().RecoverAndRefreshAfterReconnectAsync(NotifyPlayer::No);
    }
}

// Pending work owns the profile's economy fields until the server has settled it.
void GameServices::SaveUnlessEconomyPending(const char* occasion) {
    // Either kind of pending work is enough to skip the save. Writing the local profile now could
    // overwrite economy values that the server is still deciding.
    if (DurablePendingEconomy::HasBlockingPending() || HasOptimisticWorkPending()) {
        Log::Info("[GameServices] {} - economy operation pending; skipped profile save", occasion);
        return;
    }
    Log::Info("[GameServices] {} - saving profile", occasion);
    SavePlayer();
}

bool GameServices::IsAcquisitionCriticalWorkPending() const { return Part<FreshAccountPath>().IsPending(); }

Task<BootResult> GameServices::InitializeAsync(ProgressCallback progress) {
    return Part<AccountLoader>().InitializeAsync(std::move(progress));
}

Task<bool> GameServices::RefreshTrustedProfileAsync(bool force) { return Part<ProfileSync>().RefreshAsync(force); }
void GameServices::RequestTrustedProfileRefreshAfterProgression() { Part<ProfileSync>().RequestRefresh(); }

void GameServices::PublishAuthoritativeProfileApplied() {
    // The coordinator hears of the merge before the subscribers do, so they run after it has
    // reacted. A subscriber that throws is stopped by the guard and does not fail the caller,
    // whose merge is already done.
    OptimisticUpgradeCoordinator::NotifyAuthoritativeProfileApplied();
    RunGuarded([] { AuthoritativeProfileApplied().RaiseOrThrow(); });
}

void GameServices::RequestGuildPresenceHeartbeat() {
    // Without a loaded account the request is dropped, not queued.
    if (_initialized) Part<GuildPresence>().StartGuildLoginPresenceHeartbeat();
}

Task<BattleResult> GameServices::ObserveLiveBattleSettlementAsync(Task<BattleResult> settlement,
                                                                  std::shared_ptr<BattleSubmission> submission,
                                                                  float started, LiveBattleSettlementContext context) {
    return Part<BattleSettlement>().ObserveLiveBattleSettlementCoreAsync(settlement, submission, started, context);
}

// Whatever is still in flight for the old account finds the generation changed, and stops.
void GameServices::ForgetAccount() {
    // The generation moves first, so anything that checks its fence while the resets below run
    // already sees itself as stale.
    ++_accountLifecycleGeneration;
    Part<FreshAccountPath>().Reset();
    Part<GuildPresence>().Reset();
    // The backend object is kept, so its session must be told to let go of the old account. The
    // fence also compares the session's own account generation.
    if (const auto server = Server()) server->InvalidateAccountContextForRestart();
    _initialized = false;
    _currentPlayer = nullptr;
    _titleConfig = nullptr;
}

// Clears a start so that it can be tried again. Unlike RestartForAccountChange it loads no scene,
// raises no AccountChanging and leaves the battle settlement's memory alone, so the caller has to
// begin the next start.
void GameServices::ResetBootForRetry() {
    ForgetAccount();
    BootStepGuard::EndBoot();
    try {
        // A failure to clear the credentials is only logged, so that the account resets below
        // still run.
        ServiceClient::Get().ForgetAllCredentials();
    } catch (const std::exception& fault) {
        Log::Warning("[GameServices] Could not clear retry credentials: {}", ExceptionTypeName(fault));
    }
    AccountResets::ForBootRetry();
}

void GameServices::ResetSuccessfulBootForRetry() { ResetBootForRetry(); }

void GameServices::RestartForAccountChange() {
    // This runs while the profile and the backend's session are still in place. After
    // ForgetAccount, Player() is null and the account can no longer be consulted.
    AccountResets::BeforeLeavingAccount();
    ForgetAccount();
    Part<BattleSettlement>().ForgetAccount();
    AccountResets::AfterLeavingAccount();
    // Subscribers are called with the old profile already gone, so they can drop what they
    // remember but cannot read it from Player().
    AccountChanging().Raise();
    RunOrWarn("[GameServices] Could not clear cached credentials: ",
              [] { ServiceClient::Get().ForgetAllCredentials(); });
    // The boot scene is asked for last, so the new start finds the old account's state and
    // credentials already dealt with.
    Scenes::Load(SceneLoader::SCENE_BOOT);
}

}  // namespace qv
