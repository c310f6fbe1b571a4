// How a hero looks and moves in battle, for every screen that must agree on it. A hero or a skill may be null.
#pragma once

#include <string>
#include <string_view>

#include "battle/presentation/battle_projectile.h"
#include "core/definitions/hero_data.h"

namespace qv {

QV_ENUM(HeroRoleIconKind, None, Warrior, Mage, Archer, Paladin);

namespace HeroCombatPresentation {

// In seconds: the first three for a bow, the others for every other shot.
inline constexpr float DIZA_BOW_WINDUP = 0.24f;
inline constexpr float DIZA_ARROW_FLIGHT = 0.16f;
inline constexpr float DIZA_BOW_RECOVERY = 0.22f;
inline constexpr float DEFAULT_RANGED_WINDUP = 0.28f;
inline constexpr float DEFAULT_RANGED_FLIGHT = 0.14f;
inline constexpr float DEFAULT_RANGED_RECOVERY = 0.26f;

HeroRoleIconKind GetRoleIconKind(std::string_view heroClass);
// A catalogue key; empty for None.
std::string GetRoleIcon(HeroRoleIconKind kind);

bool IsRanged(const HeroData* hero);
// Never Auto.
HeroProjectileStyle GetProjectileStyle(const HeroData* hero);
BattleProjectile::Kind GetProjectileKind(const HeroData* hero, const SkillData* skill = nullptr);
// The attack pose; empty for a hero who fights hand to hand.
std::string GetAnimationOverride(const HeroData* hero);

float GetWindup(const HeroData* hero);
float GetFlightTime(const HeroData* hero);
float GetRecovery(const HeroData* hero);
// From the start of the animation to the moment the hit is shown.
float GetBasicHitDelay(const HeroData* hero);
float GetSkillHitDelay(const HeroData* hero, const SkillData* skill = nullptr);

}  // namespace HeroCombatPresentation
}  // namespace qv
