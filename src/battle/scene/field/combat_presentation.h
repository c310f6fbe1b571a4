// The battle manager decides every blow at once; this shows each in its own time: the swing, then the impact with its
// sound, sparks, hit-stop and number, and only then the fall of a unit that it killed.
#pragma once

#include <map>
#include <optional>

#include "battle/rules/battle_types.h"
#include "battle/scene/field/floating_texts.h"

namespace qv {

class BattleUI;
class HeroUnitView;
struct BossDefinition;
struct SkillData;
enum class BossAbilityType;

class CombatPresentation : public Component {
public:
    explicit CombatPresentation(BattleUI& screen) : _screen(screen) {}

    // 0 to 3, by the share of the target's health that the hit takes.
    static int ComputeDamageTier(int damage, const BattleUnit& target);

    // These follow BattlePresenter.
    void PlayHeroSkill(BattleUnit& caster, const SkillData& skill, const BattleUnits& targets);
    void ShowSecondaryHit(BattleUnit& caster, const SkillData& skill, BattleUnit& target, int damage);
    void ShowTargetEffect(BattleUnit& caster, const SkillData& skill, BattleUnit& target, float magnitude);
    void ShowStatusFloating(const BattleUnit& unit, StatusEffectType type, float magnitude);
    void ShowHeal(const BattleUnit& unit, int amount);
    void ShowBurnTick(const BattleUnit& unit, int damage);
    void PlayBossAbility(const BossDefinition& definition, BossAbilityType type, BattleUnit& boss,
                         const BattleUnits& targets);

    // A blow that was decided is still on its way: an arrow in flight, a hit or a fall yet to show, or an effect
    // still drawing.
    bool IsShowingBlows() const;

private:
    // A skill has played its own animation and sound, so its attack events only need their impacts.
    struct AttackPresentationOverride {
        int remaining = 0;
        float hitDelay = 0;
        bool coalesceImpactAudio = false;
        int consumed = 0;
    };

    struct Hit {
        BattleUnitPtr attacker;
        BattleUnitPtr target;
        int damage = 0;
        float delay = 0;
        bool playImpactAudio = true;
        HitFlags flags = {};
        bool isFinal = true;  // of the strikes that show one hit
    };

    void OnCreate() override;
    void HandleAttack(BattleUnit& attacker, BattleUnit& target, int damage);
    void HandleUnitDied(BattleUnit& unit);
    void HandleEnemyBasicAttack(BattleUnit& attacker, BattleUnit& target);
    void HandleEnemySkillCast(BattleUnit& caster, const SkillData& skill, BattleUnit& primaryTarget,
                              const BattleUnits& targets);

    HeroUnitView* ViewOf(const BattleUnit& unit) const;
    // False for a unit without a view.
    Widget AnchorOf(const BattleUnit& unit) const;
    std::vector<Widget> AnchorsOf(const BattleUnits& units) const;
    void PlayPlainAttack(const BattleUnit& attacker, const BattleUnit& target);
    void PlayCast(const BattleUnit& caster, const SkillData& skill, const BattleUnit& target, bool offensive);
    bool TryConsumeAttackPresentationOverride(Hit& hit);
    float ScheduleStrikes(Hit hit);
    void RegisterPendingDeathPresentation(const BattleUnit& unit, float finalImpactDelay);
    void LandHit(const Hit& hit);
    void After(float seconds, Action action);

    BattleUI& _screen;
    std::map<const BattleUnit*, AttackPresentationOverride> _attackPresentationOverrides;
    std::map<const BattleUnit*, float> _pendingDeathPresentationDelays;
    double _showsUntil = 0;  // in game time: when the last blow that was decided has been shown
};

}  // namespace qv
