/*
 * Passes what the battle rules want shown to the parts of the scene that can show it. Effects on
 * units go to the screen's CombatPresentation, while the turn label, the boss HUD and the popups
 * go to the screen itself or to other UI classes. Besides the screen, the presenter keeps just the
 * stall prompt it has opened, so that the rules can ask about it and close it. The methods use
 * _screen without testing it, so the battle must stop calling them before the screen goes away.
 */
#include "battle/scene/scene_presenter.h"

#include "battle/rules/fight/battle_presenter.h"
#include "battle/scene/battle_ui.h"
#include "battle/scene/boss_ability_hud.h"
#include "battle/scene/field/combat_presentation.h"
#include "battle/scene/hud/battle_pause_menu.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/system_popup_controller.h"

namespace qv {
namespace {

class ScenePresenter : public BattlePresenter {
public:
    explicit ScenePresenter(BattleUI& screen) : _screen(screen) {}

    void PlayHeroSkill(BattleUnit& caster, const SkillData& skill, const BattleUnits& targets) override {
        Combat().PlayHeroSkill(caster, skill, targets);
    }
    void ShowSecondaryHit(BattleUnit& caster, const SkillData& skill, BattleUnit& target, int damage) override {
        Combat().ShowSecondaryHit(caster, skill, target, damage);
    }
    void ShowTargetEffect(BattleUnit& caster, const SkillData& skill, BattleUnit& target, float magnitude) override {
        Combat().ShowTargetEffect(caster, skill, target, magnitude);
    }
    void ShowStatus(BattleUnit& unit, StatusEffectType type, float magnitude) override {
        Combat().ShowStatusFloating(unit, type, magnitude);
    }
    void ShowHeal(BattleUnit& unit, int amount) override { Combat().ShowHeal(unit, amount); }
    void ShowBurnTick(BattleUnit& unit, int damage) override { Combat().ShowBurnTick(unit, damage); }

    void ShowBossAbilityHud(BossAbilityRunner& runner) override { BossAbilityHud::SpawnFor(runner); }
    void PlayBossAbility(const BossDefinition& definition, BossAbilityType type, BattleUnit& boss,
                         const BattleUnits& targets) override {
        Combat().PlayBossAbility(definition, type, boss, targets);
    }
    void ShowTurnLabel(const std::string& text, Color color) override { _screen->ShowTurnLabel(text, color); }

    // The popup is kept for the two methods below. A press on the backdrop does not cancel it, so
    // the player has to choose one of the two answers.
    void ShowStallPrompt(StallPrompt prompt) override {
        _stallPrompt = ConfirmPopup::Show({.title = prompt.title,
                                           .message = prompt.message,
                                           .confirmLabel = prompt.confirmLabel,
                                           .cancelLabel = prompt.cancelLabel,
                                           .onConfirm = prompt.onConfirm,
                                           .onCancel = prompt.onCancel,
                                           .cancelOnBackdrop = false});
    }
    bool IsStallPromptShowing() const override { return static_cast<bool>(_stallPrompt); }
    // The reference is emptied before the popup is destroyed, so IsStallPromptShowing answers
    // false from then on.
    void CloseStallPrompt() override { Widget(std::exchange(_stallPrompt, nullptr)).Destroy(); }
    // Giving up goes through the pause menu's own handler; the text passed in is not used.
    void GiveUp(const std::string&) override { _screen->pauseMenu->OnGiveUp(); }
    void ShowRetry(const std::string& title, const std::string& body, const std::string& label,
                   std::function<void()> onRetry) override {
        SystemPopupController::ShowRetry(title, body, label, std::move(onRetry));
    }
    void HideRetry() override { SystemPopupController::HideNetwork(SystemPopupController::BattleStartOwner); }

private:
    // Asked of the screen at each call, so the presenter holds no reference of its own to the
    // presentation.
    CombatPresentation& Combat() const { return _screen->Combat(); }

    Ref<BattleUI> _screen;
    Ref<ConfirmPopup> _stallPrompt;
};

}  // namespace

std::shared_ptr<BattlePresenter> MakeScenePresenter(BattleUI& screen) {
    return std::make_shared<ScenePresenter>(screen);
}

}  // namespace qv
