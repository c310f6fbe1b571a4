// Everything that the rules ask of a screen: views, effects, sound and popups. This base shows nothing, which is how a
// fight is played without one; the battle scene overrides it. No rule depends on what a presenter does.
#pragma once

#include <functional>
#include <string>

#include "base/color.h"
#include "battle/rules/battle_types.h"

namespace qv {

class BossAbilityRunner;
enum class BossAbilityType;
enum class StatusEffectType;
struct BossDefinition;
struct SkillData;

// A plain confirmation over a backdrop dimmed to 0.8, which a tap on the backdrop does not answer.
struct StallPrompt {
    std::string title;
    std::string message;
    std::string confirmLabel;
    std::string cancelLabel;
    // The prompt still counts as showing while one of these runs, and closes after it.
    std::function<void()> onConfirm;
    std::function<void()> onCancel;
};

class BattlePresenter {
public:
    virtual ~BattlePresenter() = default;

    // The animation, effect and sound of a skill of the player's squad. Attack events for its enemy targets follow at
    // once, and belong to this animation unless the skill is a basic attack.
    virtual void PlayHeroSkill(BattleUnit& caster, const SkillData& skill, const BattleUnits& targets) {}
    // A hit of an opposing unit's area skill after its first, which raises no attack event.
    virtual void ShowSecondaryHit(BattleUnit& caster, const SkillData& skill, BattleUnit& target, int damage) {}
    // The text of the skill's target effect, to appear when the skill's last hit lands.
    virtual void ShowTargetEffect(BattleUnit& caster, const SkillData& skill, BattleUnit& target, float magnitude) {}
    // The text of an effect that a hero puts on its own side, to appear at once.
    virtual void ShowStatus(BattleUnit& unit, StatusEffectType type, float magnitude) {}
    // The floating number, with the health bar brought up to date.
    virtual void ShowHeal(BattleUnit& unit, int amount) {}
    virtual void ShowBurnTick(BattleUnit& unit, int damage) {}

    virtual void ShowBossAbilityHud(BossAbilityRunner& runner) {}
    // Only relic bosses have effects. The first target is the primary one; there are none when the boss aims at itself.
    virtual void PlayBossAbility(const BossDefinition& definition, BossAbilityType type, BattleUnit& boss,
                                 const BattleUnits& targets) {}
    virtual void ShowTurnLabel(const std::string& text, Color color) {}

    virtual void ShowStallPrompt(StallPrompt prompt) {}
    virtual bool IsStallPromptShowing() const { return false; }
    virtual void CloseStallPrompt() {}
    // Leaves the battle as the pause menu does; `exitReason` is for a scene without that menu.
    virtual void GiveUp(const std::string& exitReason) {}
    // The system's retry popup, which stays until it is hidden.
    virtual void ShowRetry(const std::string& title, const std::string& body, const std::string& label,
                           std::function<void()> onRetry) {}
    virtual void HideRetry() {}
};

}  // namespace qv
