/*
 * Watches scene changes and steers a player who still owes the first battle back into it. Each
 * loaded scene restarts GuardScene, which repairs the route, or closes the old guide and runs the
 * hub pointers. The battle scene reports its views instead, and WaitForBattleLayout then shows the
 * guide once both sides are ready, or offers a retry when patience runs out. The recovery prompt
 * is a separate way in, with its own restart path. The singleton holds the scene handle and the
 * intro flag that keep the guide from starting twice.
 */
#include "tutorial/tutorial_director.h"

#include "analytics/analytics_tracker.h"
#include "app/boot/boot_controller.h"
#include "app/scene_loader.h"
#include "arena/pvp_context.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/stage_data.h"
#include "battle/scene/battle_approval_gate.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "events/boss/boss_context.h"
#include "raid/raid_context.h"
#include "tutorial/first_battle_guide.h"
#include "tutorial/hub_pointers.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/system_popup_controller.h"

namespace qv {
namespace {

// Counts only time in which the battle could make progress, so the wait on the clock may be
// longer.
constexpr float kLayoutPatienceSeconds = 12;

std::string BattleStateName() {
    const BattleManager* battle = BattleManager::Instance();
    return battle ? ToString(battle->currentState) : "unavailable";
}

void TrackRecovery(const char* action, const std::string& source, const std::string& targetScene, bool success) {
    AnalyticsTracker::Track("tutorial_first_battle_recovery",
                            {{"action", action},
                             {"src", OrElse(source, "unknown")},
                             {"target_scene", targetScene},
                             {"success", success},
                             {"tutorial_step_value", TutorialState::Current()},
                             {"battle_state", BattleStateName()},
                             {"first_battle_context", TutorialDirector::IsFirstBattleContext()}});
}

// An enemy count of -1 means that there was no battle manager, as distinct from 0, a manager
// without enemies.
void TrackTargetMissing(float waitedSeconds) {
    const BattleManager* battle = BattleManager::Instance();
    AnalyticsTracker::Track("tutorial_target_missing", {{"waited_seconds", waitedSeconds},
                                                        {"enemy_view_ready", FirstBattleGuide::IsEnemyViewReady()},
                                                        {"player_input_ready", FirstBattleGuide::IsPlayerInputReady()},
                                                        {"enemy_units", battle ? Count(battle->enemyUnits) : -1},
                                                        {"hero_views", FirstBattleGuide::UnitViewCount()},
                                                        {"battle_state", BattleStateName()},
                                                        {"recovery", "manual_route_retry"}});
}

// The approval gate is cleared before routing, so nothing held there from an earlier attempt
// carries into the new one. The attempt is reported whether or not it succeeds.
bool RepairRoute(const std::string& source, const char* reasonOnSuccess) {
    BattleApprovalGate::Clear();
    const bool routed = BootController::TryRouteToTutorialBattle();
    AnalyticsTracker::TrackTutorialRouting(source, TutorialDirector::FirstBattleSequenceId,
                                           routed ? reasonOnSuccess : "route_repair_failed", routed,
                                           TutorialState::Current());
    return routed;
}

void ShowFirstBattleRouteRepairRetry() {
    using namespace SystemPopupController;
    ShowRetry("First battle could not load", "The first battle could not be opened. Please try again.", "RETRY", [] {
        // The step is read again at the press, since it may have changed while the popup stood. If
        // the battle is no longer owed, the popup is hidden without any routing; if the repair
        // fails, the popup is kept for another try.
        if (TutorialState::RequiresFirstBattle() && !RepairRoute("scene_guard_retry", "manual_retry")) {
            SetNetworkChecking(false, BattleStartOwner);
        } else {
            HideNetwork(BattleStartOwner);
        }
    });
}

}  // namespace

void TutorialDirector::AutoBootstrap() { EnsureInstance("TutorialDirector"); }

// The guard also runs once by hand, for the scene that was already active before the subscription.
// Restarting the routine drops a guard still waiting on the previous scene.
void TutorialDirector::OnCreate() {
    if (!ClaimInstance()) return;
    const auto guard = [this] { RestartRoutine(_sceneGuard, GuardScene(Scenes::ActiveName())); };
    Scenes::Loaded().Subscribe(this, guard);
    guard();
}

// The intro flag and scene handle belong to the previous player's session. Clearing them lets the
// next account see the intro and start its own wait, even in a scene with the same handle.
void TutorialDirector::ResetForAccountChange() {
    TutorialDirector* director = Instance();
    if (!director) return;
    director->StopAllRoutines();
    director->_battleIntroShown = false;
    director->_battleTutorialStartedSceneHandle = -1;
    TutorialPopup::Hide("account_change");
}

// The battle scene alone is not enough: arena, boss and raid fights are ruled out first, and the
// campaign selection must then be chapter 1, stage 1.
bool TutorialDirector::IsFirstBattleContext() {
    if (!TutorialState::IsFirstBattleScene()) return false;
    if (PvPContext::IsActiveMatch() || BossContext::IsActive() || RaidContext::IsActive()) return false;
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    const StageData* stage = CampaignContext::SelectedStage();
    return chapter && stage && chapter->chapterNumber == 1 && stage->stageNumber == 1;
}

// The name is taken by value because the routine outlives the call that started it.
Routine TutorialDirector::GuardScene(std::string sceneName) {
    co_await Frames(2);
    // The stage map runs its own hand-off, and the first battle calls when its views are ready.
    if (TutorialState::Current() == TutorialState::STEP_GOTO_STAGE2 || IsFirstBattleContext()) co_return;
    // The boot scene is exempt, so the guard does not start a route of its own while that scene is
    // active.
    if (TutorialState::RequiresFirstBattle() && sceneName != SceneLoader::SCENE_BOOT) {
        TutorialPopup::Hide("first_battle_route_repair");
        if (!RepairRoute("scene_guard_" + sceneName, "free_navigation_repaired")) ShowFirstBattleRouteRepairRetry();
        co_return;
    }
    TutorialPopup::Hide("handoff");
    if (sceneName == SceneLoader::SCENE_GAMEMODES) co_await HubPointers::Run();
}

void TutorialDirector::NotifyFirstBattleViewsReady() {
    if (!IsFirstBattleContext()) return;
    AutoBootstrap();
    TutorialDirector& director = *Instance();
    const int sceneId = Scenes::Active().id;
    // Lets one wait start per scene. With -1 stored, scene 7 stores 7 and goes on; a second call
    // from scene 7 finds 7 and returns; scene 8 goes on again.
    if (std::exchange(director._battleTutorialStartedSceneHandle, sceneId) == sceneId) return;
    director.StartRoutine(director.WaitForBattleLayout(sceneId));
}

Routine TutorialDirector::WaitForBattleLayout(int sceneId) {
    const auto isOurs = [sceneId] { return Scenes::Active().id == sceneId && IsFirstBattleContext(); };
    // A battle that the player has paused cannot become ready, and has not failed to.
    const auto isPlaying = [] { return Application::IsFocused() && Time::Scale() > 0; };
    co_await NextFrame();
    float waited = 0;
    while (isOurs() && waited < kLayoutPatienceSeconds) {
        if (FirstBattleGuide::IsEnemyViewReady() && FirstBattleGuide::IsPlayerInputReady()) {
            // The last argument is true the first time only; later battles in the same account
            // session pass false.
            FirstBattleGuide::Show(this, !std::exchange(_battleIntroShown, true));
            co_return;
        }
        const bool wasPlaying = isPlaying();
        const float before = Time::Realtime();
        co_await RealSeconds(0.1f);
        // Time counts only if the battle was running at both ends of the pause, and by 0.25
        // seconds at most. A three-second freeze therefore uses up 0.25 of the 12 seconds, not 3.
        if (wasPlaying && isPlaying()) waited += std::min(Time::Realtime() - before, 0.25f);
    }
    // Gives the scene back, so that a later notification can start a new wait. The comparison
    // protects a newer scene that has claimed the handle in the meantime.
    if (_battleTutorialStartedSceneHandle == sceneId) _battleTutorialStartedSceneHandle = -1;
    if (!isOurs()) co_return;
    TrackTargetMissing(waited);
    ShowFirstBattleRouteRepairRetry();
}

void TutorialDirector::ShowFirstBattleRecoveryPrompt(const std::string& source, const std::string& targetScene) {
    if (!TutorialState::IsFirstBattleScene() || ConfirmPopup::Instance()) return;
    // The battle stands still behind the prompt. Each way out must set the scale back to 1:
    // continuing and dismissing do so here, and restarting does so in TryRestartFirstBattle.
    Time::SetScale(0);
    TrackRecovery("prompt_shown", source, targetScene, true);
    const auto carryOn = [source, targetScene] {
        Time::SetScale(1);
        FirstBattleGuide::ClosePauseMenu();
        TrackRecovery("continue_selected", source, targetScene, true);
    };
    ConfirmPopup::Show({.title = "FINISH YOUR FIRST BATTLE",
                        .message = "Continue the battle, or restart it if it is not responding. Your progress is safe.",
                        .confirmLabel = "RESTART",
                        .cancelLabel = "CONTINUE",
                        .onConfirm = [source, targetScene] { TryRestartFirstBattle(source, targetScene); },
                        .onCancel = carryOn,
                        .onDismissedWithoutChoice = [] { Time::SetScale(1); }});
}

bool TutorialDirector::TryRestartFirstBattle(const std::string& source, const std::string& targetScene) {
    // Comes before the check below, because the prompt has stopped time and the skipped path must
    // release it too.
    Time::SetScale(1);
    if (!TutorialState::RequiresFirstBattle()) {
        TrackRecovery("restart_skipped", source, targetScene, false);
        return false;
    }
    BattleApprovalGate::Clear();
    TutorialPopup::Hide("first_battle_manual_recovery");
    TrackRecovery("restart_requested", source, targetScene, true);
    const bool routed = BootController::TryRouteToTutorialBattle();
    TrackRecovery(routed ? "restart_succeeded" : "restart_failed", source, targetScene, routed);
    if (routed) return true;
    Log::Error("[TutorialDirector] Could not rebuild tutorial Battle 1-1.");
    ShowFirstBattleRouteRepairRetry();
    return false;
}

}  // namespace qv
