/*
 * When effect_stage.h cannot be found at compile time, the code gives SkillVFXPlayer's methods
 * bodies that show nothing, so that its callers still link and the battle runs without skill
 * effects. OnCreate still claims the instance, and HasExpandedHeroPresentation answers false for
 * any hero.
 */
#include "battle/presentation/skill_vfx_player.h"

#if !__has_include("battle/presentation/effects/effect_stage.h")
namespace qv {

void SkillVFXPlayer::OnCreate() { ClaimInstance(Lasts::ThisScene); }
bool SkillVFXPlayer::HasExpandedHeroPresentation(const HeroData*) { return false; }
void SkillVFXPlayer::PlayHeroSkill(const HeroData*, const SkillData*, const Widget&, const Widget&, const Anchors&) {}
void SkillVFXPlayer::PlayHeroBasicAttack(const HeroData*, const Widget&, const Widget&) {}
void SkillVFXPlayer::PlayIgnarisBasic(const Widget&, const Widget&) {}
void SkillVFXPlayer::PlayEnemyBasicAttack(const BattleUnit*, const Widget&, const Widget&) {}
void SkillVFXPlayer::PlayEnemySkill(const BattleUnit*, const SkillData*, const Widget&, const Widget&, const Anchors&) {
}
void SkillVFXPlayer::PlayBossAbility(const BossDefinition*, BossAbilityType, const Widget&, const Widget&,
                                     const Anchors&) {}
void SkillVFXPlayer::PlayBurnTick(const Widget&) {}

}  // namespace qv
#endif
