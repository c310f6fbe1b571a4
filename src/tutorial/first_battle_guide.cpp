#include "tutorial/first_battle_guide.h"

#include "analytics/analytics_tracker.h"
#include "base/collections.h"
#include "battle/fight/battle_manager.h"
#include "battle/presentation/hero_unit_view.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/scene/battle_ui.h"
#include "battle/scene/hud/battle_controls_ui.h"
#include "battle/scene/hud/battle_pause_menu.h"
#include "battle/scene/hud/battle_stage_banner.h"
#include "battle/scene/hud/skill_bar_view.h"
#include "engine/scene/scenes.h"
#include "tutorial/overlay/target_geometry.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_popup.h"

namespace qv::FirstBattleGuide {
namespace {

constexpr const char* kEnemyTap = "enemy_tap";
// From the dialog's usual place at the bottom, where it would hide the fighters and the skill bar.
constexpr Vec2 kAboveTheField{0, 546};
// Fits between the turn label and the fighters' names, even on a wide window, where the names stand higher.
constexpr float kDialogScale = 0.65f;

HeroUnitView* FirstEnemyView() {
    const BattleManager* battle = BattleManager::Instance();
    if (!battle || battle->enemyUnits.empty() || !BattleUI::Instance()) return nullptr;
    return BattleUI::Instance()->GetViewFor(*battle->enemyUnits.front());
}

bool IsPressable(const Ref<Button>& button) { return TargetGeometry::IsLive(button) && button->IsInteractable(); }

Ref<SkillButtonSlot> UsableSkillSlot() {
    const BattleUI* screen = BattleUI::Instance();
    if (!screen || !screen->skillBar) return nullptr;
    for (const Ref<SkillButtonSlot>& slot : screen->skillBar->Slots()) {
        if (slot && IsPressable(slot->button)) return slot;
    }
    return nullptr;
}

void HandleEnemySelected(const BattleUnitPtr& unit) {
    if (unit && !unit->IsPlayer()) TutorialPopup::NotifyAction(kEnemyTap);
}

void RecoverFirstEnemyTutorialStep() {
    BattleManager* battle = BattleManager::Instance();
    if (!battle) return;
    const BattleUnitPtr* enemy = FindIf(battle->enemyUnits, [](const BattleUnitPtr& unit) { return unit->IsAlive(); });
    if (!enemy) return;
    battle->SelectTarget(*enemy);
    TutorialPopup::NotifyAction(kEnemyTap);
}

// Every fighter with its name and health, the turn label, the stage banner and the skill bar.
std::vector<Widget> FieldLabels() {
    std::vector<Widget> labels;
    for (const HeroUnitView* view : Scenes::FindComponents<HeroUnitView>()) {
        labels.push_back(view->Plate());
        labels.push_back(Widget(view->CharacterBodyAnchor()));
    }
    if (const BattleUI* screen = BattleUI::Instance()) {
        for (const Widget& widget :
             {Widget(screen->turnLabel).Parent(), Widget(screen->stageBanner), Widget(screen->skillBar)})
            labels.push_back(widget);
    }
    return labels;
}

// Above the field, and clear of every fighter's name, the turn and the stage.
TutorialStep WelcomeStep() {
    return {.message = "Welcome to <color=#FFD64A>Quorvane</color>! I'm Diza - stick with me and we'll win your first "
                       "battle together! Tap anywhere to continue.",
            .tapAnywhereToAdvance = true,
            .timeoutSeconds = 15,
            .advanceOnTimeout = true,
            .dialogOffsetCanvas = kAboveTheField,
            .keepInView = FieldLabels()};
}

TutorialStep EnemyStep() {
    const HeroUnitView* enemy = FirstEnemyView();
    const Widget body = enemy ? enemy->CharacterBodyAnchor() : nullptr;
    return {.message = "Tap the <color=#FFD64A>ENEMY</color> to select your target!",
            .highlight = body ? body : Widget(enemy),
            .highlightSize = 280,
            .advanceOnAction = kEnemyTap,
            .timeoutSeconds = 30,
            .advanceOnTimeout = true,
            .timeoutRecovery = RecoverFirstEnemyTutorialStep};
}

// When the time is up the button is pressed for the player, unless they have found AUTO by themselves: pressing it
// again would switch it off.
TutorialStep ButtonStep(const char* message, const Ref<Button>& button, float ring, const char* action, float seconds) {
    return {.message = message,
            .highlight = button,
            .highlightSize = ring,
            .advanceOnAction = action,
            .requiredButton = button,
            .timeoutSeconds = seconds,
            .advanceOnTimeout = true,
            .timeoutRecovery = [button] {
                const BattleManager* battle = BattleManager::Instance();
                if (battle && !battle->autoAttack && IsPressable(button)) button->Click();
            }};
}

}  // namespace

bool IsEnemyViewReady() { return FirstEnemyView() != nullptr; }

bool IsPlayerInputReady() {
    const BattleManager* battle = BattleManager::Instance();
    return battle && battle->IsPlayerInputReadyForInput() && UsableSkillSlot();
}

int UnitViewCount() { return Count(Scenes::FindComponents<HeroUnitView>()); }

void Show(Owner owner, bool withWelcome) {
    if (BattleManager* battle = BattleManager::Instance()) {
        battle->OnSelectedTargetChanged.Unsubscribe(owner);
        battle->OnSelectedTargetChanged.Subscribe(owner, HandleEnemySelected);
        battle->ClearSelectedTarget();
    }
    const Ref<SkillButtonSlot> slot = UsableSkillSlot();
    const BattleControlsUI* controls = Scenes::FindComponent<BattleControlsUI>();

    std::vector<TutorialStep> steps;
    if (withWelcome) steps.push_back(WelcomeStep());
    steps.push_back(EnemyStep());
    steps.push_back(ButtonStep("Now tap a glowing <color=#FFD64A>SKILL</color> to attack!",
                               slot ? slot->button : nullptr, 320, "skill_use", 30));
    steps.push_back(ButtonStep("That's the basics - nicely done! Tap <color=#FFD64A>AUTO</color> up top and your "
                               "heroes will finish the fight!",
                               controls ? controls->autoAttackButton : nullptr, 240, "auto_pressed", 20));
    steps.back().dialogOffsetCanvas = kAboveTheField + Vec2(120, 0);  // clear of the hand too
    for (TutorialStep& step : steps) {
        step.dialogScale = kDialogScale;
        // Never over a fighter, its name or its health, which the steps ask the player to watch.
        step.keepInView = FieldLabels();
    }
    TutorialPopup::ShowGuide(TutorialDirector::FirstBattleSequenceId, std::move(steps));
    AnalyticsTracker::UpdateActiveBattlePhase(AnalyticsTracker::BattlePhaseTutorialShown);
}

void ClosePauseMenu() {
    if (BattlePauseMenu* menu = Scenes::FindComponent<BattlePauseMenu>(Inactive::Include)) menu->Close();
}

}  // namespace qv::FirstBattleGuide
