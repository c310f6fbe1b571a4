/*
 * Ties the AUTO and speed pills to the autoAttack and speedMultiplier of the BattleManager. The
 * first frame loads the saved choices, and each press then changes the battle, saves the choice
 * and redraws both pills. The speed's colour comes from _speedIndex but its label from the battle,
 * so the two must change together.
 */
#include "battle/scene/hud/battle_controls_ui.h"

#include "analytics/balance_telemetry.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/math.h"
#include "battle/fight/battle_manager.h"
#include "platform/prefs.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"

namespace qv {

QV_COMPONENT(BattleControlsUI);

namespace {

struct SpeedStep {
    float multiplier;
    Color color;
};

// The order here is the order of the presses. What is saved is the multiplier and not the index,
// so a stored choice survives a reordering.
constexpr SpeedStep kSpeedSteps[] = {{1, {0.42f, 0.34f, 0.62f}}, {2, {0.92f, 0.55f, 0.2f}}};
constexpr Color AutoOnColor{0.3f, 0.78f, 0.38f};
constexpr Color AutoOffColor{0.32f, 0.26f, 0.45f};

void TintPill(Button& pill, Color color) {
    pill.SetTints({.normal = color,
                   .highlighted = Lerp(color, kWhite, 0.15f),
                   .pressed = color.Shaded(0.85f),
                   .disabled = Lerp(color, {0.5f, 0.5f, 0.5f}, 0.5f)});
}

}  // namespace

void BattleControlsUI::OnFirstFrame() {
    autoAttackButton->SetHandler(this, &BattleControlsUI::ToggleAuto);
    speedButton->SetHandler(this, &BattleControlsUI::CycleSpeed);
    BattleManager& battle = *BattleManager::Instance();
    // During the tutorial the saved choices are not read: the battle keeps its own auto setting,
    // and the speed starts at the first step.
    if (!TutorialState::IsActive()) {
        battle.autoAttack = Prefs::GetBool(AutoPrefKey, battle.autoAttack);
        const float stored = Prefs::GetFloat(SpeedPrefKey, battle.speedMultiplier);
        for (int i = 0; i < Count(kSpeedSteps); ++i) {
            // A stored speed that matches no step, such as 3, leaves the index at 0 and so gives
            // speed 1.
            if (Approximately(stored, kSpeedSteps[i].multiplier)) _speedIndex = i;
        }
    }
    battle.speedMultiplier = kSpeedSteps[_speedIndex].multiplier;
    UpdateLabels();
}

void BattleControlsUI::ToggleAuto() {
    BattleManager& battle = *BattleManager::Instance();
    const bool askedFor = TutorialPopup::IsAwaitingAction("battle_1_1", "auto_pressed");
    // While the lesson waits for this press, AUTO ends up on even if it was on before; a plain
    // toggle would switch it off.
    battle.autoAttack = askedFor || !battle.autoAttack;
    // Whoever finds AUTO early is past the lesson, which would go on pointing at a fallen enemy.
    if (battle.autoAttack && !askedFor) TutorialPopup::HideIfSequenceStartsWith("battle_1_1", "goal_met");
    Prefs::SetBool(AutoPrefKey, battle.autoAttack);
    battle.RecordAutoOnPhaseIfNeeded();
    TutorialPopup::NotifyAction("auto_pressed");
    UpdateLabels();
}

void BattleControlsUI::CycleSpeed() {
    // Wraps after the last step: with two steps the index goes 0, 1, 0.
    _speedIndex = (_speedIndex + 1) % Count(kSpeedSteps);
    const float speed = kSpeedSteps[_speedIndex].multiplier;
    BattleManager::Instance()->speedMultiplier = speed;
    Prefs::SetFloat(SpeedPrefKey, speed);
    BalanceTelemetry::NoteSpeedChanged(speed);
    UpdateLabels();
}

void BattleControlsUI::UpdateLabels() {
    const BattleManager& battle = *BattleManager::Instance();
    autoAttackLabel->SetText(battle.autoAttack ? "AUTO: ON" : "AUTO: OFF");
    speedLabel->SetText(Decimal(battle.speedMultiplier, 2) + "x");
    TintPill(*autoAttackButton, battle.autoAttack ? AutoOnColor : AutoOffColor);
    TintPill(*speedButton, kSpeedSteps[_speedIndex].color);
}

}  // namespace qv
