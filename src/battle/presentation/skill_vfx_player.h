// Draws every skill, attack, boss-ability and burn effect of a battle, and changes no game state. An anchor is any
// widget of the battle canvas; one that is false leaves out the part of the effect that needs it. The effects
// themselves are tables of pieces in effects/.
#pragma once

#include <vector>

#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"

namespace qv {

enum class BossAbilityType;
enum class Element;
class BattleUnit;
class EffectStage;
struct BossDefinition;
struct HeroData;
struct SkillData;

class SkillVFXPlayer : public Singleton<SkillVFXPlayer> {
public:
    using Anchors = std::vector<Widget>;

    static SkillVFXPlayer& EnsureExists() { return EnsureInstance("SkillVFXPlayer"); }
    static Color GetElementColor(Element element);
    static Color GetElementSparkColor(Element element);
    // Whether even the hero's basic attack has an effect of its own.
    static bool HasExpandedHeroPresentation(const HeroData* hero);

    // The plain effect: a flash, a shockwave, sparks and, if there is one, the skill's icon.
    void PlayVFX(const Widget& anchor, const Sprite& icon, Element element);
    void PlayVFX(const Widget& anchor, const Sprite& icon, Color color);

    void PlayHeroSkill(const HeroData* hero, const SkillData* skill, const Widget& caster, const Widget& target,
                       const Anchors& targets);
    void PlayHeroBasicAttack(const HeroData* hero, const Widget& caster, const Widget& target);
    void PlayIgnarisBasic(const Widget& caster, const Widget& target);

    void PlayEnemyBasicAttack(const BattleUnit* enemy, const Widget& caster, const Widget& target);
    void PlayEnemySkill(const BattleUnit* enemy, const SkillData* skill, const Widget& caster, const Widget& target,
                        const Anchors& targets);
    void PlayBossAbility(const BossDefinition* boss, BossAbilityType type, const Widget& caster,
                         const Widget& primaryTarget, const Anchors& targets);

    void PlayBurnTick(const Widget& target);
    void ScreenFlash(Color color, float peakAlpha, float seconds);

    // True for a picture of an effect that is still running.
    bool OwnsActiveGraphic(const Widget& widget) const;
    // While an effect still draws: an arrow in flight, a burst yet to fade.
    bool IsPlaying() const;

private:
    void OnCreate() override;
    // Null while there is no canvas to draw on.
    EffectStage* EnsureCanvas();

    Ref<EffectStage> _stage;
};

}  // namespace qv
