/*
 * Stops the battle by setting the time scale to 0 and shows the overlay for resuming, restarting
 * or giving up. Open and Close work as a pair through _wasPaused, which tells whether this menu
 * holds the time still. Restart and give-up both do nothing once the battle is decided. While a
 * give-up awaits its outcome, _exitResolving turns further ones away and the overlay's buttons are
 * disabled.
 */
#include "battle/scene/hud/battle_pause_menu.h"

#include "analytics/battle_telemetry.h"
#include "app/scene_loader.h"
#include "arena/pvp_context.h"
#include "base/time.h"
#include "battle/scene/battle_exit.h"
#include "battle/scene/battle_ui.h"
#include "engine/scene/scenes.h"
#include "raid/raid_context.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/back_key.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/popup_frame.h"

namespace qv {

QV_COMPONENT(BattlePauseMenu);

namespace {

// A battle that is won or lost has its result on the way, which nothing here may throw away.
bool IsDecided() {
    const BattleUI* screen = BattleUI::Instance();
    // Without a battle screen the battle counts as undecided.
    return screen && screen->IsBattleDecided();
}

// What leaving costs in this kind of battle.
std::string GiveUpCost() {
    // The ladder is asked about first, so that a ladder match which also counts as an active match
    // gets the message about the lost attack.
    if (PvPContext::IsLadderMatch()) return "You leave the match, and it counts as a lost attack.";
    if (PvPContext::IsActiveMatch()) return "You leave the match without its rewards.";
    if (RaidContext::IsActive()) return "Your raid attempt ends here, with the damage dealt so far.";
    return "You leave the battle without its rewards, and the energy it cost is not returned.";
}

}  // namespace

void BattlePauseMenu::OnFirstFrame() {
    overlayRoot.Hidden();
    pauseButton->SetHandler(this, &BattlePauseMenu::Open);
    continueButton->SetHandler(this, &BattlePauseMenu::Close);
    _closeButton = PopupFrame::CloseButton(overlayRoot["Panel"], [this] { Close(); });
    BackKey::Join(overlayRoot, [this] { Close(); });
    // A give-up on its way stands or falls with its answer: the fight may not go on meanwhile.
    BackKey::Hold(overlayRoot, [this] { return _exitResolving; });
    restartButton->SetHandler(this, &BattlePauseMenu::OnRestart);
    giveUpButton->SetHandler(this, &BattlePauseMenu::AskToGiveUp);
    // Only one button goes at most: the first battle can be restarted but not given up, and a PvP
    // match can be given up but not restarted.
    if (TutorialState::RequiresFirstBattle()) {
        Widget(giveUpButton).Hidden();
    } else if (PvPContext::IsActiveMatch()) {
        Widget(restartButton).Hidden();
    }
}

// The time scale outlives this menu, so a scene left while paused would otherwise hand a stopped
// clock to the next one.
void BattlePauseMenu::OnDestroy() { Time::SetScale(1); }

void BattlePauseMenu::SetChapterLabel(const std::string& text) { chapterLabel->SetText(text); }

void BattlePauseMenu::Open() {
    overlayRoot.Active(true);
    Time::SetScale(0);
    _wasPaused = true;
    AnalyticsTracker::UpdateActiveBattlePhase(AnalyticsTracker::BattlePhasePaused);
}

void BattlePauseMenu::Close() {
    overlayRoot.Hidden();
    // Reads and clears the flag in one step, so a Close without an Open before it leaves the time
    // scale alone.
    if (std::exchange(_wasPaused, false)) Time::SetScale(1);
    AnalyticsTracker::UpdateActiveBattlePhase(AnalyticsTracker::BattlePhaseActive);
}

void BattlePauseMenu::Retire() {
    if (_wasPaused) Close();
    // Nothing is left to give up.
    Widget(_giveUpQuestion).Destroy();
    Widget(pauseButton).Hidden();
}

void BattlePauseMenu::OnRestart() {
    if (IsDecided()) return;
    if (TutorialState::RequiresFirstBattle()) {
        Close();
        TutorialDirector::TryRestartFirstBattle("pause_restart", SceneLoader::SCENE_BATTLE);
    } else if (PvPContext::IsActiveMatch()) {
        // For a PvP match a restart amounts to giving up, with the checks that OnGiveUp makes
        // itself.
        OnGiveUp();
    } else {
        Time::SetScale(1);
        // A raid attempt that is concluded here ends the restart: no exit is tracked and the scene
        // is not loaded again.
        if (BattleExit::TryConcludeRaidAttempt()) return;
        AnalyticsTracker::TrackBattleExit("restart");
        Scenes::Load(Scenes::ActiveName());
    }
}

// The button asks first, since leaving costs the player; the stall retreat gives up without asking.
void BattlePauseMenu::AskToGiveUp() {
    if (_exitResolving) return;
    _giveUpQuestion = ConfirmPopup::Show({.title = "GIVE UP?",
                                          .message = GiveUpCost(),
                                          .confirmLabel = "YES, GIVE UP",
                                          .cancelLabel = "KEEP FIGHTING",
                                          .onConfirm =
                                              [menu = Ref<BattlePauseMenu>(this)] {
                                                  // The answer may come after the menu is gone, so the
                                                  // callback holds a Ref and tests it instead of
                                                  // keeping a bare pointer.
                                                  if (menu) menu->OnGiveUp();
                                              },
                                          .destructive = true});
}

Task<> BattlePauseMenu::OnGiveUp() {
    if (_exitResolving || IsDecided()) co_return;
    if (TutorialState::TryBlockFirstBattleNavigation(SceneLoader::SCENE_STAGESELECT, "pause_give_up")) co_return;
    // Set before the await, so that a second call made while the first one waits returns at once.
    _exitResolving = true;
    SetExitControlsInteractable(false);
    const bool left = co_await BattleExit::GiveUp();
    // The menu may have been destroyed during the await, so IsAlive comes before any member is
    // touched. After a successful exit the controls stay locked.
    if (left || !IsAlive()) co_return;
    _exitResolving = false;
    SetExitControlsInteractable(true);
}

void BattlePauseMenu::SetExitControlsInteractable(bool interactable) {
    for (const Ref<Button>& button : {continueButton, restartButton, giveUpButton}) {
        button->SetInteractable(interactable);
    }
    _closeButton.Interactable(interactable);
}

}  // namespace qv
