/*
 * Runs the boot as a fixed chain of stages that share one Attempt, each of which either passes on
 * or supplies the result that ends the boot. InitializeAsync decides whether to reuse the current
 * task or start a new attempt, and the nested coroutines add boot tracking and the stage loop.
 * Every wait can outlast the account it began for, so the code compares the attempt's generation
 * with the current one after waiting, before it touches shared services. Accounts that still owe
 * their first battle take a fast path that skips recovery work. Finish runs when no stage has
 * ended the boot, and marks the services as initialized.
 */
#include "app/services/account_loader.h"

#include "analytics/analytics_tracker.h"
#include "analytics/boot_telemetry.h"
#include "analytics/retention_experiment_registry.h"
#include "analytics/runtime_environment_telemetry.h"
#include "app/boot/boot_step_guard.h"
#include "app/boot/starter_bootstrap.h"
#include "app/services/battle_settlement.h"
#include "app/services/fresh_account_path.h"
#include "app/services/profile_sync.h"
#include "app/update/version_update_service.h"
#include "backend/backend_service.h"
#include "backend/server_session.h"
#include "base/format.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "core/records/account_records.h"
#include "core/records/title_config.h"
#include "economy/durable_economy_recovery.h"
#include "economy/durable_pending_economy.h"
#include "economy/player_level_popup_controller.h"
#include "progression/comeback_reward_manager.h"
#include "raid/raid_manager.h"
#include "tutorial/tutorial_director.h"

namespace qv {

using AnalyticsTracker::TrackBootStep;

// The state that the stages of one boot hand on to each other. It is held by a shared pointer in
// each coroutine, so a replaced attempt can still run to its next check without touching the data
// of the newer one.
struct AccountLoader::Attempt {
    Ref<GameServices> services;
    GameServices::ProgressCallback progress;
    int generation = 0;
    bool serverConfirmedNewAccount = false;
    bool freshAccountFastPath = false;

    // The generation is copied when the attempt starts. If it was 3 and the services now answer 4,
    // the attempt has been replaced and must leave the shared state alone.
    bool IsBootInitializationCurrent() const {
        return services && services->AccountLifecycleGeneration() == generation;
    }
    void Show(const char* status, float fraction) const {
        if (progress) progress(status, fraction);
    }
    // The flag and the gate change together, and nothing here turns the flag off again. Both
    // SignInAsync and LoadProfileAsync can get here.
    void TakeFastPath() {
        freshAccountFastPath = true;
        FreshAccountPath::Instance()->CloseGate();
    }
};

namespace {

constexpr int kRaidRecoveryWaitMs = 3000;

void TrackBootFlowOutcome(const BootResult& result) {
    // Indexed by the numeric value of BootStatus, so the names must follow the order of that enum,
    // and a new status needs an entry of its own.
    constexpr const char* kOutcomes[] = {"success", "backend_error", "auth_error", "data_error", "update_required"};
    AnalyticsTracker::TrackBootFlowOutcome(kOutcomes[static_cast<int>(result.status)],
                                           result.status == BootStatus::Success, result.isNewPlayer,
                                           result.requiredVersion);
}

Task<> GrantStarterGearIfNeeded() {
    const auto report = StarterGearGranter::RepairAtBoot(*GameServices::Player(), GameServices::IsOffline());
    // Without a change there is nothing to save, so an ordinary boot does not wait for a profile
    // write here.
    if (!report.ChangedAnything()) co_return;
    Log::Info(
        "[GameServices] Gear reset={}, artifact repairs={}, cleanup removed {}, migration granted {} starter pieces",
        BoolText(report.reset), report.artifactRepairs, report.removed, report.granted);
    co_await GameServices::SavePlayer();
}

bool LoadPersistentSingletons() {
    if (!HeroDatabase::EnsureLoaded()) {
        Log::Error("[GameServices] Missing Resources/{} - HeroDatabase unavailable", HeroDatabase::kResourcePath);
        return false;
    }
    const HeroData* starter = HeroDatabase::GetById(kStarterHeroId);
    // A starter hero without skills is treated like a missing one. The caller ends the boot on
    // false, before the player can reach a battle.
    if (!starter || starter->skills.empty()) {
        Log::Error("[GameServices] Critical Diza (Archer_01) battle content is missing");
        return false;
    }
    PlayerLevelPopupController::EnsureExists();
    return true;
}

Task<> RecoverPendingRaidAsync() {
    // The exception stops here, so a raid that cannot be recovered now does not end the boot.
    try {
        co_await RaidManager::RecoverPendingAttemptAsync("outbox_recovery");
    } catch (const std::exception& fault) {
        Log::Warning("[GameServices] Pending raid recovery deferred: {}", fault.what());
    }
}

}  // namespace

Task<BootResult> AccountLoader::InitializeAsync(GameServices::ProgressCallback progress) {
    GameServices& services = *GameServices::Instance();
    const int generation = services.AccountLifecycleGeneration();
    // A boot that ended with an error result still leaves a task that succeeded as a task. Asking
    // IsInitialized as well lets the next call start afresh instead of handing out the old error.
    const bool reusable = _initializeTask.IsRunning() || (_initializeTask.Succeeded() && services.IsInitialized());
    // A change of generation overrides reuse: if the task began in generation 3 and the services
    // are at 4, a new attempt starts even while the old one runs. A caller that joins a running
    // attempt gets its result, but its own progress callback is not used.
    if (!reusable || _initializeTaskGeneration != generation) {
        _initializeTaskGeneration = generation;
        _initializeTask = InitializeCoreAsync(std::make_shared<Attempt>(Attempt{services, progress, generation}));
    }
    return _initializeTask;
}

// A replaced attempt neither reports its outcome nor ends the newer boot.
Task<BootResult> AccountLoader::InitializeCoreAsync(AttemptPtr attempt) {
    BootStepGuard::BeginBoot();
    // Runs on each way out, including an exception. The check matters because a newer attempt may
    // have called BeginBoot in the meantime.
    const ScopeExit endBoot([&] {
        if (attempt->IsBootInitializationCurrent()) BootStepGuard::EndBoot();
    });
    try {
        const BootResult result = co_await InitializeCoreStepsAsync(attempt);
        if (attempt->IsBootInitializationCurrent()) TrackBootFlowOutcome(result);
        co_return result;
    } catch (const std::exception&) {
        if (attempt->IsBootInitializationCurrent())
            AnalyticsTracker::TrackBootFlowOutcome("exception", false, false, "");
        // The exception goes on to whoever awaits the boot. The task then counts as neither
        // running nor succeeded, so the next InitializeAsync starts a new attempt.
        throw;
    }
}

Task<BootResult> AccountLoader::InitializeCoreStepsAsync(AttemptPtr attempt) {
    // The order carries dependencies: the sign-in comes before the calls that need an account, the
    // server's economy is settled before the profile is read, and the repairs work on the loaded
    // profile.
    for (const auto stage : {ConnectAsync, SignInAsync, FetchConfigurationAsync, ReplayServerEconomyAsync,
                             LoadProfileAsync, RepairAsync, LoadContentAsync, RecoverBattlesAsync}) {
        const std::optional<BootResult> end = co_await stage(attempt);
        // Checked before the stage's own answer, so a replaced attempt ends with this error
        // whatever the stage returned. That is why stages may simply return nothing when they
        // notice that they are out of date.
        if (!attempt->IsBootInitializationCurrent()) co_return BootResult::BackendError("Startup attempt was replaced");
        if (end) co_return *end;
    }
    co_return Finish(*attempt);
}

AccountLoader::Stage AccountLoader::ConnectAsync(AttemptPtr attempt) {
    const std::string backendName = ToString(attempt->services->backendType);
    attempt->Show("Connecting to server...", 0.10f);
    TrackBootStep("initialize_start", true, backendName, 0.10f);
    attempt->services->EnsureBackendServices();

    const auto backend = GameServices::ActiveBackend();
    const auto step = co_await BootStepGuard::RunAsync<bool>(
        [backend] { return backend ? backend->Initialize() : Task<bool>(); },
        {BootStepGuard::BACKEND_INITIALIZE_MS, "backend_initialize_timeout", 0.25f});
    // The step is reported here only if it ran to its end, and the value then tells success from
    // failure. A timeout has its own event name in the guard's options.
    if (attempt->IsBootInitializationCurrent() && step.Ok()) {
        TrackBootStep(step.value ? "backend_initialized" : "backend_initialize_failed", step.value, backendName, 0.25f);
    }
    if (!step.value) co_return BootResult::BackendError("Could not connect to server");
    co_return std::nullopt;
}

AccountLoader::Stage AccountLoader::SignInAsync(AttemptPtr attempt) {
    attempt->Show("Signing in...", 0.40f);
    TrackBootStep("login_started", true, "", 0.40f);
    const auto step =
        co_await BootStepGuard::RunAsync<AuthResult>([] { return GameServices::ActiveBackend()->LoginAsGuest(); },
                                                     {BootStepGuard::LOGIN_MS, "login_timeout", 0.40f});
    // Must come before the login is read: the code below records telemetry, closes the gate and
    // binds local state, all of which would hit the wrong account after a replacement.
    if (!attempt->IsBootInitializationCurrent() || !step.Ok()) co_return BootResult::AuthError("Could not sign in");
    const AuthResult& login = step.value;
    if (!login.success) {
        TrackBootStep("login_failed", false, login.errorMessage, 0.40f);
        // This one error code asks the player to sign in, while other refusals become a plain
        // authentication error.
        if (login.errorCode == kDeviceLinkCut) co_return BootResult::SignInRequired(login.errorMessage);
        co_return BootResult::AuthError(login.errorMessage);
    }

    TrackBootStep("login_succeeded", true, login.isNewPlayer ? "new_player" : "returning_player", 0.50f);
    RuntimeEnvironmentTelemetry::TrackAfterAuthenticatedLogin(login.isNewPlayer);
    attempt->serverConfirmedNewAccount = login.isNewPlayer;
    const auto server = GameServices::Server();
    // An account can be known to the server and still have its first start pending. In that case
    // isNewPlayer is false, serverConfirmedNewAccount stays false, and the fast path is taken all
    // the same.
    if (login.isNewPlayer || (server && server->IsFreshAccountBootstrapPending())) attempt->TakeFastPath();
    BootStepGuard::ReportPreviousInterruptedBootAfterAuthentication();

    if (attempt->freshAccountFastPath) {
        TrackBootStep("fresh_account_local_journals_deferred", true, "after_verified_first_battle", 0.55f);
    } else {
        // Bound at this point because RepairAsync later runs the durable recovery. On the fast
        // path that recovery is skipped, and so is the binding.
        BindOptionalLocalAccountState(GameServices::SignedInPlayerId());
    }
    co_return std::nullopt;
}

AccountLoader::Stage AccountLoader::FetchConfigurationAsync(AttemptPtr attempt) {
    attempt->Show("Fetching configuration...", 0.60f);
    TrackBootStep("title_config_started", true, "", 0.60f);
    const auto step = co_await BootStepGuard::RunAsync<std::optional<TitleConfig>>(
        [] { return GameServices::ActiveBackend()->FetchTitleConfig(); },
        {BootStepGuard::TITLE_CONFIG_MS, "title_config_timeout", 0.60f});
    if (!attempt->IsBootInitializationCurrent() || !step.value) {
        if (attempt->IsBootInitializationCurrent() && step.Ok()) TrackBootStep("title_config_failed", false, "", 0.60f);
        co_return BootResult::BackendError("Could not fetch configuration");
    }

    // Stored before the version check, so the configuration remains available on the services even
    // when the boot ends with a required update.
    const auto config = attempt->services->_titleConfig = std::make_shared<const TitleConfig>(*step.value);
    const std::string minimum = VersionUpdateService::ResolveMinRequiredVersion(config.get());
    TrackBootStep("title_config_loaded", true, minimum, 0.65f);
    VersionUpdateService::TrackPolicyEvaluated(config.get());
    if (!VersionUpdateService::IsRequired(config.get())) co_return std::nullopt;
    TrackBootStep("version_unsupported", false, minimum, 0.70f);
    co_return BootResult::UpdateRequired(minimum);
}

AccountLoader::Stage AccountLoader::ReplayServerEconomyAsync(AttemptPtr attempt) {
    constexpr float kProgress = 0.82f;
    attempt->Show("Loading player data...", 0.85f);
    if (attempt->freshAccountFastPath) {
        const bool isNew = attempt->serverConfirmedNewAccount;
        TrackBootStep("fresh_account_server_recovery_skipped", true,
                      isNew ? "authoritatively_new_account" : "verified_first_battle_pending", kProgress);
    }
    const auto server = GameServices::Server();
    if (attempt->freshAccountFastPath || !server) co_return std::nullopt;

    // The task is kept in a variable because its result is read from it after the guarded wait,
    // and only if the step is Ok. After a timeout or a fault, a default status stands in.
    const Task<ServerEconomyRecoveryStatus> replay = server->RecoverPendingServerEconomyStatusAsync();
    const auto step = co_await BootStepGuard::RunAsync(
        replay, {BootStepGuard::ECONOMY_RECOVERY_MS, "server_economy_replay_timeout", kProgress});
    if (!attempt->IsBootInitializationCurrent()) co_return std::nullopt;
    const ServerEconomyRecoveryStatus status = step.Ok() ? replay.Result() : ServerEconomyRecoveryStatus{};
    // Success alone is not enough: the server must also be idle, or the boot stops before the
    // profile is loaded. A finished replay without an error code is reported as "not_idle", one
    // that ran out of time as "timeout", and any other failed step as "faulted".
    if (!status.success || !status.authoritativeIdle) {
        const std::string detail = step.Ok()       ? OrElse(status.errorCode, "not_idle")
                                   : step.timedOut ? "timeout"
                                                   : "faulted";
        TrackBootStep("server_economy_replay_blocked", false, detail, kProgress, 0, "", "", step.Ok());
        co_return BootResult::BackendError("Could not finish account recovery");
    }
    // More than one pass does not fail the boot; it is only recorded, so three passes give
    // "passes_3".
    if (status.passes > 1) {
        TrackBootStep("server_economy_contention_recovered", true, fmt::format("passes_{}", status.passes), kProgress);
    }
    co_return std::nullopt;
}

AccountLoader::Stage AccountLoader::LoadProfileAsync(AttemptPtr attempt) {
    TrackBootStep("profile_load_started", true, "", 0.85f);
    const auto step = co_await BootStepGuard::RunAsync<std::shared_ptr<PlayerProfile>>(
        [] { return GameServices::ActiveBackend()->LoadPlayerProfile(); },
        {BootStepGuard::PROFILE_LOAD_MS, "profile_load_timeout", 0.85f});
    if (!attempt->IsBootInitializationCurrent() || !step.value) {
        if (attempt->IsBootInitializationCurrent() && step.Ok()) TrackBootStep("profile_load_failed", false, "", 0.85f);
        co_return BootResult::DataError("Could not load player data");
    }

    const auto profile = attempt->services->_currentPlayer = step.value;
    RetentionExperimentRegistry::ObserveTrustedAssignments(profile->retentionExperiments);
    // The profile can show that the first battle is still owed although the sign-in did not. The
    // server replay and the binding of local journals are already done by then, so this late
    // switch affects the durable recovery, the battle recovery and Finish.
    if (!attempt->freshAccountFastPath && TutorialDirector::TrustedProgressRequiresFirstBattle(*profile)) {
        attempt->TakeFastPath();
        TrackBootStep("first_battle_acquisition_recovered", true, "trusted_progress_pending", 0.875f);
    }
    OptimisticUpgradeCoordinator::BeginProfile(profile);
    ProfileSync::Instance()->NoteProfileLoaded();
    TrackBootStep("profile_loaded", true, "", 0.88f);
    co_return std::nullopt;
}

// These steps fail open: one that runs out of time goes on in the background.
AccountLoader::Stage AccountLoader::RepairAsync(AttemptPtr attempt) {
    co_await BootStepGuard::RunAsync(
        GrantStarterGearIfNeeded(),
        {BootStepGuard::STARTER_GEAR_MS, "starter_gear_timeout", 0.89f, "fail_open_continue_boot", "durable_recovery"});
    // The gear step may have used up its whole time limit, and the account may have changed
    // meanwhile. The outcome of the step itself is not looked at.
    if (!attempt->IsBootInitializationCurrent()) co_return std::nullopt;
    if (attempt->freshAccountFastPath) {
        TrackBootStep("fresh_account_local_recovery_skipped", true, "empty_account_outbox", 0.91f);
        co_return std::nullopt;
    }
    co_await BootStepGuard::RunAsync(DurableEconomyRecovery::RunAsync(false),
                                     {BootStepGuard::DURABLE_RECOVERY_MS, "durable_recovery_timeout", 0.91f,
                                      "fail_open_background_recovery", "content_load"});
    // Started after the durable recovery has finished or used up its time, and not awaited, so the
    // boot does not depend on it.
    if (attempt->IsBootInitializationCurrent()) OptimisticClaimCoordinator::DrainAsync();
    co_return std::nullopt;
}

AccountLoader::Stage AccountLoader::LoadContentAsync(AttemptPtr attempt) {
    attempt->Show("Loading heroes...", 0.92f);
    TrackBootStep("loading_heroes", true, "", 0.92f);
    // Gives the status above a frame to appear before the hero database is loaded in a synchronous
    // call. The account can change during that frame, hence the check that follows.
    co_await NextFrame();
    if (!attempt->IsBootInitializationCurrent()) co_return std::nullopt;
    if (!LoadPersistentSingletons()) {
        TrackBootStep("critical_content_missing", false, "hero_database_or_diza", 0.92f);
        co_return BootResult::DataError("Required first-battle content is unavailable");
    }
    // The battle recovery still follows, but it has no failing result of its own. From here only a
    // replacement or an exception can keep the boot from reaching Finish.
    attempt->Show("Ready!", 1);
    co_return std::nullopt;
}

AccountLoader::Stage AccountLoader::RecoverBattlesAsync(AttemptPtr attempt) {
    if (attempt->freshAccountFastPath) co_return std::nullopt;
    co_await BootStepGuard::RunAsync(BattleSettlement::Instance()->RecoverPendingBattleResultAsync(NotifyPlayer::No),
                                     {BootStepGuard::BATTLE_RECOVERY_MS, "battle_recovery_timeout", 0.95f,
                                      "fail_open_background_recovery", "initialize_complete"});
    // Comes after the battle recovery and waits for at most kRaidRecoveryWaitMs, which is three
    // seconds. Whether the raid was done in time is not looked at.
    if (attempt->IsBootInitializationCurrent())
        co_await CompletesWithin(RecoverPendingRaidAsync(), kRaidRecoveryWaitMs);
    co_return std::nullopt;
}

// Has no suspension point, so the check that the stage loop made just before still holds for the
// whole method. A co_await added here would need a check of its own.
BootResult AccountLoader::Finish(const Attempt& attempt) {
    const bool fresh = attempt.freshAccountFastPath;
    attempt.services->_initialized = true;
    OptimisticUpgradeCoordinator::ResumeDurableMissionClaimsAfterAuthoritativeBoot(GameServices::Player());
    OptimisticUpgradeCoordinator::ResumeDurableUpgradesAfterAuthoritativeBoot(GameServices::Player());
    if (!fresh) FreshAccountPath::Instance()->StartForReturningAccount();
    Log::Info("[GameServices] Initialized. PlayerId: {}, acquisitionBootstrap: {}", GameServices::SignedInPlayerId(),
              BoolText(fresh));
    TrackBootStep("initialize_complete", true, fresh ? "new_player" : "returning_player", 1);
    AnalyticsTracker::TrackSessionStart(fresh);
    if (fresh) FreshAccountPath::Instance()->ScheduleFreshAccountPostPlayableServices();
    // Carries the fast path, not the server's word on a new account. A returning player who still
    // owes the first battle is therefore reported as new, here and in the session start.
    return BootResult::Success(fresh);
}

void AccountLoader::BindOptionalLocalAccountState(const std::string& playerId) {
    // Each binding has its own try block, so a broken journal does not keep the comeback cache
    // from being bound.
    try {
        DurablePendingEconomy::BindAccount(playerId);
    } catch (const std::exception& fault) {
        // A bind that threw may have got partway, so the journal is reset rather than left as it
        // was. The boot goes on without it.
        DurablePendingEconomy::ResetForAccountChange();
        Log::Warning("[GameServices] Local economy journal unavailable: {}", ExceptionTypeName(fault));
    }
    try {
        ComebackRewardManager::BindAccount(playerId);
    } catch (const std::exception& fault) {
        Log::Warning("[GameServices] Optional comeback cache unavailable: {}", ExceptionTypeName(fault));
    }
}

}  // namespace qv
