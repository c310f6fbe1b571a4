/*
 * Holds a gate closed after a fresh account's boot while one routine waits in turn for the next
 * scene, for an input or twelve seconds, for the end of a battle and for a profile that no longer
 * requires the first battle. Scene loads and that routine's per-frame loop both ask for a
 * throttled recovery, which settles the pending result, refreshes the profile and sets the flag
 * the loop watches. Opening the gate starts the services and then the deferred backend work, which
 * may stop part way and be started again by a later trigger. Long waits carry an AccountFence, so
 * that they end without effect once the account has changed.
 */
#include "app/services/fresh_account_path.h"

#include "analytics/analytics_tracker.h"
#include "analytics/boot_telemetry.h"
#include "analytics/tenjin_manager.h"
#include "app/scene_loader.h"
#include "app/services/account_loader.h"
#include "app/services/battle_settlement.h"
#include "app/services/guild_presence.h"
#include "app/services/profile_sync.h"
#include "backend/server_session.h"
#include "base/log.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "engine/ui/input.h"
#include "menu/energy_notification_manager.h"
#include "progression/battle_pass_xp_tracker.h"
#include "progression/daily_reward_manager.h"
#include "tutorial/tutorial_director.h"

namespace qv {
namespace {

bool IsActiveBattleScene() { return Scenes::ActiveName() == SceneLoader::SCENE_BATTLE; }
bool HasFreshAccountInteractionThisFrame() {
    return Input::IsPointerDown() || Input::PointerWentDown() || Input::AnyKeyPressed();
}

Routine AfterPresentedFrame() {
    co_await EndOfFrame();
    co_await NextFrame();
}

// Scenes are compared by id, so the wait ends at the first change away from the scene that is
// active at the call. The extra frames let the new scene be drawn before the caller goes on.
Routine AfterNextScenePresented() {
    const int bootScene = Scenes::Active().id;
    co_await Until([bootScene] { return Scenes::Active().id != bootScene; });
    co_await AfterPresentedFrame();
}

}  // namespace

// Made once the new scene has been presented, so both waiting times count from there and not from
// the boot.
struct FreshAccountPath::ReleaseReport {
    Stopwatch sinceWaitBegan;
    bool inputObserved = false;
    int interactionWaitMs = 0;
    std::string interactionScene;
    bool waitedForBattleExit = false;
    bool waitedForVerifiedFirstBattle = false;

    // More than one wait can have happened, and the last one wins: a player who pressed a button,
    // left the battle and then waited for the confirmation is reported as "verified_first_battle".
    const char* Reason() const {
        if (waitedForVerifiedFirstBattle) return "verified_first_battle";
        if (waitedForBattleExit) return "verified_first_battle_exit";
        return inputObserved ? "first_interaction" : "bounded_idle_fallback";
    }

    // The interaction wait is part of the release wait. With an input after 2000 ms and a release
    // after 9000 ms, the gate after the interaction took 7000 ms.
    void Send() const {
        const int releaseWaitMs = sinceWaitBegan.ElapsedMs();
        AnalyticsTracker::Track("boot_destination_input_ready",
                                {{"schema", "qv-boot-destination-input-v1"},
                                 {"signal_semantics", "non_critical_services_released"},
                                 {"proves_input_ready", false},
                                 {"input_observed", inputObserved},
                                 {"release_reason", Reason()},
                                 {"interaction_wait_ms", interactionWaitMs},
                                 {"release_wait_ms", releaseWaitMs},
                                 {"post_interaction_gate_ms", std::max(0, releaseWaitMs - interactionWaitMs)},
                                 {"wait_ms", releaseWaitMs},
                                 {"interaction_scene", interactionScene},
                                 {"waited_for_battle_exit", waitedForBattleExit},
                                 {"waited_for_verified_first_battle", waitedForVerifiedFirstBattle},
                                 {"scene", Scenes::ActiveName()}});
    }
};

// This leaves the gate open, so CloseGate has to come after it for an account that needs the gate.
void FreshAccountPath::Reset() {
    StopAllRoutines();
    _freshAccountPostPlayablePending = _freshAccountPostPlayableScheduled = false;
    _freshAccountFirstBattleTrustedClearConfirmed = _freshAccountPostPlayableBackendWorkCompleted = false;
    _freshAccountFirstBattleSceneObserved = _freshAccountFirstBattleExitObserved = false;
    _lastFreshAccountFirstBattleRecoveryTimestamp.reset();
    _freshAccountFirstBattleRecoveryTask = _freshAccountPostPlayableBackendWorkTask = {};
}

void FreshAccountPath::ScheduleFreshAccountPostPlayableServices() {
    // Later calls do nothing until Reset. The flag also marks the backend work as outstanding,
    // which makes StartAuthenticatedNonCriticalServices leave its share of that work alone.
    if (std::exchange(_freshAccountPostPlayableScheduled, true)) return;
    StartRoutine(StartFreshAccountServicesAfterPresentedFrame(AccountFence::Capture()));
}

void FreshAccountPath::StartForReturningAccount() {
    _freshAccountPostPlayablePending = false;
    StartAuthenticatedNonCriticalServices();
    if (GameServices::Server() && GameServices::Player()->displayName == "Hero") {
        StartRoutine(ClaimDisplayNameAfterPresentedFrame(AccountFence::Capture()));
    }
}

Routine FreshAccountPath::ClaimDisplayNameAfterPresentedFrame(AccountFence owner) {
    co_await AfterNextScenePresented();
    if (owner.IsCurrent()) GameServices::Server()->ClaimInitialDisplayNameAfterBootAsync(owner.profile);
}

// Runs once for each scheduling and is the one place that opens the gate after the waits. Each
// step looks at the state that the step before it left, so their order matters.
Routine FreshAccountPath::StartFreshAccountServicesAfterPresentedFrame(AccountFence owner) {
    co_await AfterNextScenePresented();

    ReleaseReport report;
    co_await Until([&report] {
        report.inputObserved = HasFreshAccountInteractionThisFrame();
        return report.inputObserved || report.sinceWaitBegan.ElapsedSeconds() >= FreshAccountInteractionWaitSeconds;
    });
    report.interactionWaitMs = report.sinceWaitBegan.ElapsedMs();
    report.interactionScene = Scenes::ActiveName();
    // Gives the frame that saw the input time to finish before the battle scene is looked for.
    // After the idle timeout there is no input to wait for.
    if (report.inputObserved) co_await NextFrame();

    report.waitedForBattleExit = IsActiveBattleScene();
    if (report.waitedForBattleExit) {
        co_await Until([] { return !IsActiveBattleScene(); });
        // The scene was active and is now gone, so both flags hold here even if NoteSceneLoaded
        // has not run yet. Recovery needs the exit flag when no result is pending.
        _freshAccountFirstBattleSceneObserved = _freshAccountFirstBattleExitObserved = true;
        co_await AfterPresentedFrame();
    }
    // There is no time limit: only a confirmed clear or a change of account ends this loop. It
    // asks on every frame, and the callee's retry window keeps that from becoming a request on
    // every frame.
    while (owner.IsCurrent() && !_freshAccountFirstBattleTrustedClearConfirmed) {
        report.waitedForVerifiedFirstBattle = true;
        TryStartFreshAccountFirstBattleRecovery("post_battle_gate");
        co_await NextFrame();
    }
    if (!owner.IsCurrent()) co_return;

    // The gate has to open first, because the backend work below refuses to start while it is
    // closed.
    _freshAccountPostPlayablePending = false;
    report.Send();
    StartAuthenticatedNonCriticalServices();
    TryStartFreshAccountPostPlayableBackendWork("gate_released");
    AnalyticsTracker::TrackBootStep("fresh_account_post_playable_services_started", true, report.Reason(), 1);
}

void FreshAccountPath::NoteSceneLoaded() {
    if (IsActiveBattleScene()) {
        _freshAccountFirstBattleSceneObserved = true;
        return;
    }
    // An exit counts only after a battle scene was seen, so a menu that loads before the first
    // battle leaves the flag false.
    _freshAccountFirstBattleExitObserved |= _freshAccountFirstBattleSceneObserved;
    TryStartFreshAccountFirstBattleRecovery("scene_loaded");
}

// Reads the local profile and makes no request, so it can tell of a clear only after a settlement
// or a refresh has brought one into that profile.
bool FreshAccountPath::ConfirmIfFirstBattleCleared() {
    _freshAccountFirstBattleTrustedClearConfirmed =
        !TutorialDirector::TrustedProgressRequiresFirstBattle(*GameServices::Player());
    return _freshAccountFirstBattleTrustedClearConfirmed;
}

void FreshAccountPath::TryStartFreshAccountFirstBattleRecovery(const std::string& trigger) {
    if (!_freshAccountPostPlayablePending || _freshAccountFirstBattleTrustedClearConfirmed ||
        !GameServices::Instance()->IsInitialized())
        return;
    // The profile is checked before the retry window, so a clear that arrived some other way is
    // noticed on the next call.
    if (IsActiveBattleScene() || ConfirmIfFirstBattleCleared()) return;

    const auto server = GameServices::Server();
    // Without a pending result or a battle that was left, there is nothing to recover yet.
    if (!server || (!server->HasPendingBattleResult() && !_freshAccountFirstBattleExitObserved)) return;
    const double now = Time::RealtimePrecise();
    // After a start at 10.0 s, a call at 12.9 s is too soon and one at 13.0 s may start, unless
    // the earlier task is still running. The time is noted at the start, so failed attempts are
    // spaced out too.
    const bool tooSoon = _lastFreshAccountFirstBattleRecoveryTimestamp &&
                         now - *_lastFreshAccountFirstBattleRecoveryTimestamp < FreshAccountRecoveryRetryWindow;
    if (tooSoon || _freshAccountFirstBattleRecoveryTask.IsRunning()) return;
    _lastFreshAccountFirstBattleRecoveryTimestamp = now;
    _freshAccountFirstBattleRecoveryTask =
        RecoverFreshAccountFirstBattleProgressAsync(AccountFence::Capture(), trigger);
}

// The victory of a first battle whose answer was lost says that its rewards will sync. The pending result is fetched
// while it says so, as the reconnect does for every account; the rest of the first battle's recovery, its refresh and
// the gate still wait for the battle's exit.
void FreshAccountPath::RecoverResultThatTheBattleAwaits() {
    const auto server = GameServices::Server();
    if (!_freshAccountPostPlayablePending || !IsActiveBattleScene() || !server || !server->HasPendingBattleResult())
        return;
    BattleSettlement::Instance()->RecoverPendingBattleResultAsync(NotifyPlayer::No);
}

Task<> FreshAccountPath::RecoverFreshAccountFirstBattleProgressAsync(AccountFence owner, std::string trigger) {
    // Asked again after each wait: the player may have entered another battle, or the gate may
    // have opened meanwhile.
    const auto ownerIsCurrent = [&] {
        return owner.IsCurrent() && _freshAccountPostPlayablePending && !IsActiveBattleScene();
    };
    try {
        co_await BattleSettlement::Instance()->RecoverPendingBattleResultAsync(NotifyPlayer::No);
        // A result that is still pending ends this attempt before the refresh, and the next
        // attempt begins with the result again.
        if (!ownerIsCurrent() || GameServices::Server()->HasPendingBattleResult()) co_return;
        if (ConfirmIfFirstBattleCleared()) co_return;

        // ProfileSync's RefreshAsync puts itself off while the acquisition gate is pending; this
        // call has no such check, so it can fetch the profile that opens the gate.
        const bool applied =
            co_await ProfileSync::Instance()->RefreshFreshAccountFirstBattleProfileAsync(ownerIsCurrent);
        const bool confirmed = applied && ownerIsCurrent() && ConfirmIfFirstBattleCleared();
        AnalyticsTracker::TrackBootStep("fresh_account_first_battle_recovery", confirmed, trigger, 1);
    } catch (const std::exception& fault) {
        Log::Warning("[GameServices] Fresh-account first-battle recovery deferred: {}", ExceptionTypeName(fault));
    }
}

void FreshAccountPath::StartAuthenticatedNonCriticalServices() {
    EnergyNotificationManager::EnsureExists();
    EnergyNotificationManager::OnProfileLoaded(GameServices::Player());
    // While the deferred work is outstanding, the prewarm and the owed refresh are left to it,
    // since it does both after the economy recovery.
    if (!IsBackendWorkOutstanding()) BattlePassXpTracker::Prewarm();
    TenjinManager::ResumeAfterCriticalBoot();
    if (!IsBackendWorkOutstanding()) ProfileSync::Instance()->RefreshIfOwed();
    GuildPresence::Instance()->StartGuildLoginPresenceHeartbeat();
}

// True does not mean that a task was started. During a battle, behind the closed gate or beside a
// running task the work merely stays owed, and a later trigger has to start it.
bool FreshAccountPath::TryStartFreshAccountPostPlayableBackendWork(const std::string& trigger) {
    if (!IsBackendWorkOutstanding()) return false;
    if (!_freshAccountPostPlayablePending && !IsActiveBattleScene() &&
        !_freshAccountPostPlayableBackendWorkTask.IsRunning()) {
        _freshAccountPostPlayableBackendWorkTask =
            RunFreshAccountPostPlayableBackendWorkAsync(AccountFence::Capture(), trigger);
    }
    return true;
}

// Stopping early leaves the work outstanding, for the next resume, focus or reconnect.
Task<> FreshAccountPath::RunFreshAccountPostPlayableBackendWorkAsync(AccountFence owner, std::string trigger) {
    const auto mayGoOn = [&] { return owner.IsCurrent() && !IsActiveBattleScene(); };
    const auto server = GameServices::Server();
    try {
        AccountLoader::BindOptionalLocalAccountState(owner.playerId);
        if (server) {
            const ServerEconomyRecoveryStatus status = co_await server->RecoverPendingServerEconomyStatusAsync();
            if (!owner.IsCurrent()) co_return;
            // A refresh now could miss economy work that the server has not finished, so the run
            // ends here with the work still outstanding.
            if (!status.success || !status.authoritativeIdle) {
                co_return Log::Warning("[GameServices] Deferred fresh-account recovery remains pending");
            }
            ProfileSync& sync = *ProfileSync::Instance();
            if (status.anyCommitted || sync.IsRefreshOwed()) co_await sync.RefreshAsync(true);
        }
        if (!mayGoOn()) co_return;
        co_await DailyRewardManager::CheckAndAdvanceAsync();
        if (server && owner.IsCurrent()) co_await server->ClaimInitialDisplayNameAfterBootAsync(owner.profile);
        // A run that stops here begins from the top next time, so the daily check and the name
        // claim above can be called more than once.
        if (!mayGoOn()) co_return;

        BattlePassXpTracker::Prewarm();
        // Set only after the last step. From here on the triggers are no longer taken, until a
        // Reset and a new scheduling.
        _freshAccountPostPlayableBackendWorkCompleted = true;
        AnalyticsTracker::TrackBootStep("fresh_account_post_playable_backend_complete", true, trigger, 1);
    } catch (const std::exception& fault) {
        Log::Warning("[GameServices] Deferred acquisition work failed: {}", ExceptionTypeName(fault));
    }
}

}  // namespace qv
