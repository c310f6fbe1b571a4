/*
 * Carries the player from the end of the battle to the next scene. A provisional form is presented
 * first and remembers which method its CONTINUE runs; the settled result later fills the same
 * panel if it is still shown. Continuing and retrying share one flag, which is raised when a scene
 * change begins, so that a second tap does nothing. Level popups are suspended with a victory's
 * first form and released once the rewards could be read, or at the latest when this component is
 * destroyed.
 */
#include "battle/scene/settlement/battle_result_screen.h"

#include "analytics/analytics_tracker.h"
#include "analytics/battle_telemetry.h"
#include "app/game_services.h"
#include "app/scene_fader.h"
#include "app/scene_loader.h"
#include "arena/pvp_context.h"
#include "backend/server_session.h"
#include "base/log.h"
#include "base/time.h"
#include "battle/scene/battle_approval_gate.h"
#include "battle/scene/battle_exit.h"
#include "battle/scene/battle_session.h"
#include "battle/scene/battle_ui.h"
#include "battle/scene/hud/battle_pause_menu.h"
#include "battle/scene/result/victory_result_panel.h"
#include "battle/scene/settlement/offline_victory.h"
#include "battle/scene/start/battle_start_guard.h"
#include "core/records/battle_records.h"
#include "economy/player_level_popup_controller.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "prep/squad/battle_launcher.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/system_popup_controller.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr const char* kPanelFault = "[BattleUI] Modern result shell failed; opening emergency escape: ";
// How long the revealed rewards stay uncovered before a level popup may appear.
constexpr float kRewardReadingSeconds = 0.7f;

// Rounds to two decimals for the telemetry: 12.3456 becomes 1234.56, then 1235, then 12.35.
double Hundredths(float seconds) { return RoundToInt(seconds * 100.0) / 100.0; }

// The battle id is passed in rather than asked of the tracker, so that the continue event carries
// the same id as the presented event even if the tracker has moved on.
EventBody Describe(const BattleSession& session, const std::string& battleId, bool victory) {
    return {{"battle_id", battleId},
            {"battle_type", session.battleType},
            {"stage_id", session.ResolveBattleTelemetryStageId()},
            {"gameplay_stage_id", session.currentStageId},
            {"victory", victory}};
}

// Serves both the pending and the settled form. The pending one leaves the answer out and so
// passes a default one, without the faction's progress.
void ShowDefeat(VictoryResultPanel& panel, const BattleSession& session, const BattleResult& answer = {}) {
    panel.ShowDefeat(session.ResolveResultChapterNumber(), session.ResolveResultStageNumber(), session.currentStageId,
                     session.battleType, session.isFirstTutorialBattle, answer.factionWinsTowardNext,
                     answer.factionWinsRequired, answer.factionTokenItemTypeName);
}

}  // namespace

BattleResultScreen::BattleResultScreen(BattleUI& screen) : _screen(screen), _session(screen.Session()) {}

// The suspension of level popups and the network popup are not part of this component, so both
// must be undone here or they would last into the next scene.
void BattleResultScreen::OnDestroy() {
    ReleaseLevelUps();
    if (_battleResultEscapeVisible) SystemPopupController::HideNetwork(SystemPopupController::BattleStartOwner);
}

Routine BattleResultScreen::ReleaseLevelUpsAfterReveal() {
    // The loop also ends if the panel is destroyed while it is revealing, and is skipped if there
    // is none.
    const Ref<VictoryResultPanel> panel = VictoryResultPanel::Instance();
    while (panel && panel->IsRevealing()) co_await NextFrame();
    co_await RealSeconds(kRewardReadingSeconds);
    // One who is leaving gets the popup on the map.
    if (!_battleContinueConsumed) ReleaseLevelUps();
}

void BattleResultScreen::ReleaseLevelUps() {
    // The flag is cleared as it is read, so the suspension is lifted once however often this is
    // called. After a defeat it is not set, and a suspension made elsewhere is left alone.
    if (std::exchange(_holdsLevelUps, false)) PlayerLevelPopupController::SetSuspended(false);
}

void BattleResultScreen::PresentPendingBattleResultEscape(bool victory, int presentationStars) {
    // The victory's experience may bring a level, whose popup would cover the stars and rewards.
    _holdsLevelUps = victory;
    if (victory) PlayerLevelPopupController::SetSuspended(true);
    // Kept because the settled form, the tutorial check in OnContinue and the telemetry all need
    // the outcome later.
    _battleResultWasVictory = victory;
    _battleResultPresentationStars = presentationStars;
    // Captures by reference, which works because Present calls it before returning and does not
    // store it.
    const auto show = [&](VictoryResultPanel& panel) {
        if (!victory) return ShowDefeat(panel, _session);
        panel.ShowPendingVictory(_session.ResolveResultChapterNumber(), _session.ResolveResultStageNumber(),
                                 presentationStars);
    };
    Present(show, &BattleResultScreen::OnContinue,
            victory ? Fallback{kPanelFault, "Stage clear", "Combat complete. Your result is being verified and synced."}
                    : Fallback{kPanelFault, "Battle complete", "The battle has ended. You can safely continue."});
}

void BattleResultScreen::PresentPendingArenaResultEscape(bool victory) {
    _battleResultWasVictory = victory;
    Present(&VictoryResultPanel::ShowPendingArenaResult, &BattleResultScreen::ContinueFromArenaResult,
            {"[Arena] Pending result shell failed; opening emergency escape: ", "Battle complete",
             "Your Arena result is syncing safely in the background."});
}

// Shows the panel through the given function, or a system popup if that throws, and wires either
// one to the same continue method. If the popup cannot be shown either, nothing is marked as
// presented and a later call may try again.
void BattleResultScreen::Present(const std::function<void(VictoryResultPanel&)>& show,
                                 void (BattleResultScreen::*onContinue)(), const Fallback& fallback) {
    if (_battleResultEscapeVisible) return;
    const float handlerRealtime = Time::Realtime();
    _screen.pauseMenu->Retire();
    // Set before anything is shown, because the buttons reach the chosen method through Continue.
    _continue = onContinue;
    // Checks its reference first, since the action may run after this component has been
    // destroyed.
    const Action leave = [self = Ref<BattleResultScreen>(this)] {
        if (self) self->Continue();
    };
    VictoryResultPanel* panel = VictoryResultPanel::Instance();
    try {
        // Thrown into the catch below, so that a missing panel or button leads to the same popup
        // as a panel that fails while showing.
        if (!panel || !panel->continueButton) throw std::runtime_error("VictoryResultPanel has no Continue button");
        show(*panel);
        // Not SetContinueAction, which hides the panel even when the player cannot leave after all.
        panel->continueButton->SetHandler(this, leave);
        panel->retryButton->SetHandler(this, &BattleResultScreen::OnRetry);
    } catch (const std::exception& fault) {
        Log::Error("{}{}", fallback.faultPrefix, fault.what());
        // The panel may have been filled halfway before it failed, and must not stay up behind the
        // popup.
        if (panel) panel->Hide();
        if (!SystemPopupController::TryShowRetry(fallback.title, fallback.body, "CONTINUE", leave)) return;
    }
    MarkPendingBattleResultPresented(handlerRealtime);
}

void BattleResultScreen::MarkPendingBattleResultPresented(float handlerRealtime) {
    _battleResultEscapeVisible = true;
    _battleResultPresentedRealtime = Time::Realtime();
    // The id is stored now for the continue event, which may come much later.
    _battleResultTelemetryBattleId = AnalyticsTracker::CurrentBattleId();
    AnalyticsTracker::UpdateActiveBattlePhase(AnalyticsTracker::BattlePhaseResultPresentedPending);
    // The delay runs from the entry into Present to this call: 100.00 to 100.05 seconds gives 50
    // ms.
    AnalyticsTracker::Track(
        "battle_result_presented",
        Describe(_session, _battleResultTelemetryBattleId, _battleResultWasVictory)
            .Merge({{"local_stars", _battleResultPresentationStars},
                    {"instant_feedback", true},
                    {"settlement_pending", true},
                    {"handler_to_feedback_ms", RoundToInt((_battleResultPresentedRealtime - handlerRealtime) * 1000)},
                    {"seconds_since_battle_start", Hundredths(_session.ElapsedSeconds())}}));
}

void BattleResultScreen::ShowSettled(const BattlePayout& payout, const BattleResult& answer) {
    VictoryResultPanel* panel = VictoryResultPanel::Instance();
    // The panel is not shown if the popup took its place or the player has closed it, and is then
    // left alone. The level popups must be released all the same. A second call, for a recovered
    // answer, finds them already released.
    if (panel && panel->IsShown()) FillSettled(*panel, payout, answer);
    StartRoutine(ReleaseLevelUpsAfterReveal());
}

// Decides by outcome and stars. A defeat is redrawn only to add faction progress, and a victory
// with stars gets its rewards.
void BattleResultScreen::FillSettled(VictoryResultPanel& panel, const BattlePayout& payout,
                                     const BattleResult& answer) const {
    const auto server = GameServices::Server();
    if (!_battleResultWasVictory) {
        // The pending form lacks only the faction's progress.
        if (answer.factionWinsRequired > 0) ShowDefeat(panel, _session, answer);
    } else if (payout.starsEarned > 0) {
        panel.ShowVictory(payout.chapterNum, payout.stageNum, payout.starsEarned, payout.goldEarned, payout.xpEarned,
                          answer.dropItemNames, answer.dropItemCounts, answer.factionWinsTowardNext,
                          answer.factionWinsRequired, answer.factionTokensEarned, answer.factionTokenItemTypeName);
    } else if (!server || !server->HasPendingBattleResult()) {
        // Reached for a victory with 0 stars and nothing left to send. While a result is still
        // pending no branch applies, and the syncing form stays.
        panel.ShowUnverifiedVictory(payout.chapterNum, payout.stageNum, answer.energyRefunded, answer.errorCode);
    }
}

// Sets the same flag that Leave raises, so releasing the hold also makes leaving possible again.
void BattleResultScreen::HoldContinue(bool held) {
    _battleContinueConsumed = held;
    SetButtonsInteractable(!held);
}

void BattleResultScreen::SetButtonsInteractable(bool interactable) {
    VictoryResultPanel* panel = VictoryResultPanel::Instance();
    if (!panel) return;
    for (const Ref<Button>& button : {panel->continueButton, panel->retryButton}) {
        if (button) button->SetInteractable(interactable);
    }
}

bool BattleResultScreen::CanLeave() const { return !_battleContinueConsumed && !SceneLoader::IsLoading(); }

void BattleResultScreen::OnContinue() {
    if (_screen.StartGuard().IsFailureVisible() || !CanLeave()) return;
    // Only a defeat is subject to the tutorial's block; a first victory must be able to go on.
    if (!_battleResultWasVictory &&
        TutorialState::TryBlockFirstBattleNavigation(SceneLoader::SCENE_STAGESELECT, "battle_result_continue")) {
        return;
    }
    TrackBattleResultContinue(BattleExit::MapScene());
    Leave(BattleExit::MapScene(), "Could not open the map. Tap Continue to retry.");
}

void BattleResultScreen::ContinueFromArenaResult() {
    if (!CanLeave()) return;
    TrackBattleResultContinue(BattleExit::kArenaScene);
    // Cleared before the scene changes, so that the next scene does not find a match still active.
    PvPContext::Clear();
    Leave(BattleExit::kArenaScene, nullptr);
}

// Calls the method that Present stored, which is OnContinue until then.
void BattleResultScreen::Continue() { (this->*_continue)(); }

void BattleResultScreen::OnRetry() {
    // While a failed battle start is on display, this button retries that start and not the fight.
    if (_screen.StartGuard().IsFailureVisible()) return _screen.StartGuard().RetryUnverifiedBattleStart();
    // Checked before the payment, so that a second tap during the scene change does not cost
    // energy again.
    if (!CanLeave()) return;
    // The fight is started again without the squad screen, which would have paid for it.
    if (!_session.isFirstTutorialBattle && !BattleLauncher::PayEnergyOnDevice()) return;
    // Comes after the payment, so a refused payment leaves the approval as it was.
    BattleApprovalGate::Clear();
    Leave(SceneLoader::SCENE_BATTLE, "Could not restart the battle. Tap Retry again.");
}

void BattleResultScreen::TrackBattleResultContinue(const std::string& destination) const {
    AnalyticsTracker::Track(
        "battle_result_continue",
        Describe(_session, _battleResultTelemetryBattleId, _battleResultWasVictory)
            .Merge({{"settlement_pending", _settlementPending},
                    {"result_visible_seconds", Hundredths(Time::Realtime() - _battleResultPresentedRealtime)},
                    {"destination", destination}}));
}

// Past the scene loader, whose tutorial block would stop a first victory that is still being confirmed.
void BattleResultScreen::Leave(const std::string& destination, const char* failureToast) {
    // Checked before the buttons are held, so that they still work after a failure and the player
    // can tap again.
    if (!Scenes::Exists(destination)) {
        Log::Warning("[BattleUI] Could not leave the result screen: there is no scene '{}'.", destination);
        if (failureToast) Toast::Show(failureToast, 3);
        return;
    }
    HoldContinue(true);
    // The time scale outlasts the scene, and a changed battle speed or a pause would otherwise
    // carry over.
    Time::SetScale(1);
    SystemPopupController::HideNetwork(SystemPopupController::BattleStartOwner);
    // Without a fader the scene is loaded directly, so leaving does not depend on it.
    if (SceneFader* fader = SceneFader::Instance()) {
        fader->FadeAndLoadScene(destination);
    } else {
        Scenes::Load(destination);
    }
}

}  // namespace qv
