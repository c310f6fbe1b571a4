#include "app/boot/starter_bootstrap.h"

#include "analytics/analytics_tracker.h"
#include "analytics/boot_telemetry.h"
#include "app/boot/boot_step_guard.h"
#include "backend/backend_service.h"
#include "backend/server_session.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/account_records.h"

namespace qv {
namespace {

constexpr const char* kFirstStageId = "1-1";

bool IsCanonicalStarter(const OwnedHeroData& hero) { return hero.heroId == kStarterHeroId && !hero.instanceId.empty(); }

bool HasProfileRoster(const PlayerProfile& profile) {
    return AnyOf(profile.ownedHeroes, [](auto& hero) { return !hero.heroId.empty() && !hero.instanceId.empty(); });
}

bool TrustedSnapshotHasCanonicalStarter(const TrustedProfileSnapshot* snapshot) {
    return snapshot && snapshot->success && AnyOf(snapshot->ownedHeroes, IsCanonicalStarter);
}

bool TakeRosterFrom(const TrustedProfileSnapshot* snapshot, PlayerProfile& profile) {
    if (!TrustedSnapshotHasCanonicalStarter(snapshot)) return false;
    profile.ApplyTrustedSnapshot(*snapshot, true, false);
    return StarterBootstrap::ProfileHasCanonicalStarter(profile);
}

void AddLocalMockStarterIfMissing(PlayerProfile& profile, const std::string& instanceId) {
    const auto clashes = [&](auto& hero) { return hero.heroId == kStarterHeroId || hero.instanceId == instanceId; };
    if (AnyOf(profile.ownedHeroes, clashes)) return;
    OwnedHeroData& hero = profile.ownedHeroes.emplace_back();
    hero.heroId = kStarterHeroId;
    hero.instanceId = instanceId;
    hero.stars = hero.level = 1;
    StarterGearGranter::GrantStarterGearAndRelic(profile, kStarterHeroId);
}

void StartTutorial(PlayerProfile& profile) {
    profile.tutorialComplete = false;
    profile.tutorialStep = 1;
}

Task<bool> ConfirmOfflineAsync(AccountFence owner, std::string instanceId) {
    AddLocalMockStarterIfMissing(*owner.profile, instanceId);
    StartTutorial(*owner.profile);
    co_return co_await owner.backend->SavePlayerProfile(owner.profile);
}

// For a registration whose answer carried no trusted roster.
Task<bool> FetchRosterAsync(AccountFence owner, std::string registrationError, double startedAt) {
    const auto server = GameServices::Server();
    const int budgetMs =
        BootStepGuard::RemainingForegroundMilliseconds(startedAt, StarterBootstrap::StarterBootstrapWaitMs) -
        StarterBootstrap::StarterReconcileReserveMs;
    if (!server || budgetMs <= 0) {
        Log::Error("{}", server ? "[BootController] No safe deadline remains for starter reconciliation"
                                : "[BootController] Starter authority returned no trusted roster");
        co_return false;
    }
    const auto snapshot = co_await server->FetchTrustedProfileSnapshotForBoot(budgetMs);
    if (!StarterBootstrap::IsStarterOwnerCurrent(owner)) co_return false;
    if (TakeRosterFrom(snapshot.get(), *owner.profile)) co_return true;
    Log::Error("[BootController] Starter registration was not confirmed: {}",
               OrElse(registrationError, OrElse(snapshot ? snapshot->errorMessage : "", "empty response")));
    co_return false;
}

Task<bool> ConfirmOnlineAsync(AccountFence owner, StarterRegistrationResult result, double startedAt) {
    const bool registered = result.success && result.heroId == kStarterHeroId && !result.instanceId.empty();
    const bool confirmed = (registered && TakeRosterFrom(result.trustedProfile.get(), *owner.profile)) ||
                           co_await FetchRosterAsync(owner, result.errorMessage, startedAt);
    if (!confirmed) co_return false;
    StartTutorial(*owner.profile);
    Log::Info("[BootController] Diza and starter gear confirmed by trusted roster");
    co_return true;
}

Task<bool> GrantStarterHeroAsync(AccountFence owner, std::string instanceId) {
    const double startedAt = BootStepGuard::CaptureForegroundTimestamp();
    const auto ownerIsCurrent = [&] { return StarterBootstrap::IsStarterOwnerCurrent(owner); };
    if (!ownerIsCurrent()) {
        Log::Error("[BootController] Starter registration failed: backend unavailable");
        co_return false;
    }
    StarterRegistrationResult result;
    try {
        result = co_await owner.backend->RegisterStarterHero(kStarterHeroId, instanceId);
    } catch (const std::exception& fault) {
        if (ownerIsCurrent()) Log::Error("[BootController] Starter registration threw an exception: {}", fault.what());
        co_return false;
    }
    if (!ownerIsCurrent()) co_return false;

    bool granted = false;
    if (!owner.backend->IsOffline()) {
        granted = co_await ConfirmOnlineAsync(owner, result, startedAt);
    } else if (result.success && result.heroId == kStarterHeroId) {
        granted = co_await ConfirmOfflineAsync(owner, instanceId);
    }
    if (!granted || !ownerIsCurrent()) co_return false;
    AnalyticsTracker::TrackTutorialStep("starter_hero_granted", owner.profile->tutorialStep);
    co_return true;
}

}  // namespace

bool StarterBootstrap::NeedsCanonicalStarterRepair(const PlayerProfile& profile) {
    if (!HasProfileRoster(profile)) return true;
    if (ProfileHasClearedFirstStage(profile)) return false;
    return !ProfileHasCanonicalStarter(profile) || HeroDatabase::GetById(kStarterHeroId);
}

bool StarterBootstrap::ProfileHasCanonicalStarter(const PlayerProfile& profile) {
    return AnyOf(profile.ownedHeroes, IsCanonicalStarter);
}

bool StarterBootstrap::ProfileHasClearedFirstStage(const PlayerProfile& profile) {
    return Contains(profile.clearedStages, kFirstStageId) || profile.GetStarsForStage(kFirstStageId) > 0;
}

bool StarterBootstrap::IsStarterOwnerCurrent(const AccountFence& owner) {
    return owner.IsCurrent() && owner.OwnsProfile();
}

const std::string& StarterBootstrap::StableStarterInstanceId(const std::string& ownerPlayerId) {
    if (std::exchange(_starterRequestOwnerPlayerId, ownerPlayerId) != ownerPlayerId ||
        _starterRequestInstanceId.empty()) {
        _starterRequestInstanceId = Guid::New().substr(0, 16);
    }
    return _starterRequestInstanceId;
}

Task<bool> StarterBootstrap::WaitForStarterHeroAsync(AccountFence owner) {
    if (!_starterBootstrapTask.IsRunning() || !_starterBootstrapOwner.IsCurrent()) {
        _starterBootstrapOwner = owner;
        _starterBootstrapTask = GrantStarterHeroAsync(owner, StableStarterInstanceId(owner.playerId));
    }
    const Task<bool> bootstrap = _starterBootstrapTask;
    if (bootstrap.IsRunning()) co_await WhenAny(bootstrap, BootStepGuard::DelayForegroundAsync(StarterBootstrapWaitMs));
    if (bootstrap.Succeeded()) co_return bootstrap.Result();

    if (bootstrap.IsRunning()) {
        AnalyticsTracker::TrackBootStep("starter_registration_timeout", false,
                                        fmt::format("timeout_{}ms", StarterBootstrapWaitMs), 0.98f,
                                        StarterBootstrapWaitMs, "manual_retry_required", "retry_boot");
        bootstrap.OnFault([](const std::exception& fault) {
            Log::Warning("[BootController] Late starter bootstrap failed: {}", ExceptionTypeName(fault));
        });
    } else {
        Log::Warning("[BootController] Starter bootstrap failed: {}", bootstrap.FaultTypeName());
    }
    co_return false;
}

}  // namespace qv
