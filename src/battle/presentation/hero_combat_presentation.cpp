/*
 * Works out how a hero shoots, poses and times its blows from the hero's data alone, keeping no
 * state. An explicit setting in the data wins; Auto falls back to words in the class name and, for
 * the projectile, then to the element. The pose and the timings both ask GetProjectileStyle
 * whether the hero shoots arrows, so bow pose, arrow and bow timing agree. A null hero counts as
 * hand to hand with an arcane orb.
 */
#include "battle/presentation/hero_combat_presentation.h"

#include <algorithm>
#include <initializer_list>

#include "base/strings.h"

namespace qv::HeroCombatPresentation {
namespace {

using Style = HeroProjectileStyle;

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::ranges::any_of(words, [text](std::string_view word) { return ContainsIgnoreCase(text, word); });
}

bool ShootsArrows(const HeroData* hero) { return GetProjectileStyle(hero) == Style::Arrow; }

float TimeToImpact(const HeroData* hero) { return GetWindup(hero) + GetFlightTime(hero); }

}  // namespace

HeroRoleIconKind GetRoleIconKind(std::string_view heroClass) {
    // The first match wins, so the order decides for a class that holds two of the words: "Warrior
    // Mage" gives Warrior.
    if (ContainsAny(heroClass, {"Warrior"})) return HeroRoleIconKind::Warrior;
    if (ContainsAny(heroClass, {"Mage", "Wizard", "Sorcerer"})) return HeroRoleIconKind::Mage;
    if (ContainsAny(heroClass, {"Archer", "Ranger"})) return HeroRoleIconKind::Archer;
    if (ContainsAny(heroClass, {"Paladin", "Dawnward"})) return HeroRoleIconKind::Paladin;
    return HeroRoleIconKind::None;
}

std::string GetRoleIcon(HeroRoleIconKind kind) {
    return kind == HeroRoleIconKind::None ? "" : "icon/role_" + ToLower(ToString(kind));
}

bool IsRanged(const HeroData* hero) {
    if (!hero) return false;
    if (hero->attackRange != HeroAttackRange::Auto) return hero->attackRange == HeroAttackRange::Ranged;
    // This list is wider than the one for arrows in GetProjectileStyle. With both settings on
    // Auto, a Deadeye of the Fire element is ranged but shoots a fire orb.
    return ContainsAny(hero->heroClass, {"Archer", "Ranger", "Mage", "Cleric", "Necromancer", "Deadeye", "Bonemender",
                                         "Witch Hunter", "Spellbow"});
}

HeroProjectileStyle GetProjectileStyle(const HeroData* hero) {
    if (!hero) return Style::ArcaneOrb;
    if (hero->projectileStyle != Style::Auto) return hero->projectileStyle;
    if (ContainsAny(hero->heroClass, {"Archer", "Ranger"})) return Style::Arrow;
    switch (hero->element) {
        case Element::Fire: return Style::FireOrb;
        case Element::Water: return Style::FrostOrb;
        case Element::Light: return Style::LightOrb;
        case Element::Dark: return Style::ShadowOrb;
        case Element::Wind: return Style::StormOrb;
        default: return Style::ArcaneOrb;
    }
}

BattleProjectile::Kind GetProjectileKind(const HeroData* hero, const SkillData* skill) {
    switch (GetProjectileStyle(hero)) {
        case Style::Arrow:
            return skill && ContainsIgnoreCase(skill->skillName, "Piercing") ? ProjectileKind::PiercingArrow
                                                                             : ProjectileKind::Arrow;
        case Style::FrostOrb: return ProjectileKind::Frostbolt;
        case Style::FireOrb: return ProjectileKind::Fireball;
        case Style::ShadowOrb: return ProjectileKind::Shadowbolt;
        case Style::LightOrb: return ProjectileKind::Lightbolt;
        case Style::StormOrb: return ProjectileKind::Stormbolt;
        default: return ProjectileKind::ArcaneBolt;
    }
}

std::string GetAnimationOverride(const HeroData* hero) {
    // Range is asked first because GetProjectileStyle names a style for hand-to-hand heroes too.
    if (!IsRanged(hero)) return {};
    return ShootsArrows(hero) ? "Shoot" : "Jab";
}

float GetWindup(const HeroData* hero) { return ShootsArrows(hero) ? DIZA_BOW_WINDUP : DEFAULT_RANGED_WINDUP; }
float GetFlightTime(const HeroData* hero) { return ShootsArrows(hero) ? DIZA_ARROW_FLIGHT : DEFAULT_RANGED_FLIGHT; }
float GetRecovery(const HeroData* hero) { return ShootsArrows(hero) ? DIZA_BOW_RECOVERY : DEFAULT_RANGED_RECOVERY; }

// A bow hits after 0.24 + 0.16 = 0.40 s, any other shot after 0.28 + 0.14 = 0.42 s.
float GetBasicHitDelay(const HeroData* hero) { return IsRanged(hero) ? TimeToImpact(hero) : 0.15f; }

float GetSkillHitDelay(const HeroData* hero, const SkillData* skill) {
    // A skill on all enemies has its own fixed delays, which leave the projectile style out.
    if (skill && skill->targetType == TargetType::AllEnemies) return IsRanged(hero) ? 0.4f : 0.28f;
    return IsRanged(hero) ? TimeToImpact(hero) : 0.3f;
}

}  // namespace qv::HeroCombatPresentation
