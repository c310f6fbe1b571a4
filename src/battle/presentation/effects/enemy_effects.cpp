// The attacks and skills of enemies, composed from their element, their archetype and the kind of skill.
#include "base/collections.h"
#include "base/math.h"
#include "base/time.h"
#include "battle/presentation/effects/effect_elements.h"
#include "battle/presentation/effects/effect_stage.h"
#include "battle/presentation/skill_vfx_player.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/skill_data.h"
#include "engine/tween/tween.h"

namespace qv {
namespace {

using namespace fx;
using enum Art;
using Point = std::optional<Vec2>;
using Status = StatusEffectType;

// One row of looks for an element. ArtFor returns a whole row, and Attack takes its colours from
// that row's element, so pictures and colours come from the same row even when the fallback is
// used.
struct ElementArt {
    Element element;
    Art core;
    Art impact;
    Art spark;
};

// The first row is also what ArtFor uses for an element without one, so moving Earth changes how
// those enemies look, colours included.
constexpr ElementArt kElementArt[] = {
    {Element::Earth, HitTriangleDiamond, SpikesImpact, MagicStar},
    {Element::Fire, FireCircleCrisp, FireCircleCrisp, MagicStar},
    {Element::Water, StarBlurred, RingIce, MagicStar},
    {Element::Light, MagicStar, AuraRays, MagicStar},
    {Element::Dark, CloudBlur, Skull, HitTriangleDiamond},
    {Element::Wind, ElectricSpark, RingElectric, ElectricSpark},
};

// Works on a copy of the row, so a debuff's change never reaches the table. The core stays the
// element's: a Water skill that burns keeps StarBlurred for its cast and bolt, but lands with
// FireCircleCrisp as both impact and spark.
ElementArt ArtFor(Element element, Status debuff) {
    const ElementArt* known = FindBy(kElementArt, &ElementArt::element, element);
    ElementArt art = known ? *known : kElementArt[0];
    switch (debuff) {
        case Status::DefenseDown: art.impact = SpikesImpact; break;
        case Status::AttackDown: art.impact = Skull; break;
        case Status::Burn: art.impact = art.spark = FireCircleCrisp; break;
        case Status::Stun:
        case Status::SpeedDown: art.impact = RingElectric; break;
        default: break;
    }
    return art;
}

// The mark that Impact plays beside the hit itself. A status without a case gives an empty list.
// The cases differ from ArtFor's: HealBlock has a mark here but leaves the impact to the element,
// and SpeedDown lands with RingElectric under a RingIce mark.
Pieces StatusMark(Status debuff) {
    switch (debuff) {
        case Status::Stun:
            return {VexaPulse{
                "Vexa_EnemyStunRing", RingElectric, 220, {0.82f, 0.95f, 1, 0.7f}, 0.44f, {0.46f, 1.28f}, -80}};
        case Status::Burn:
            return {VexaPulse{
                "Vexa_EnemyBurnBloom", FireCircleCrisp, 205, {1, 0.35f, 0.08f, 0.7f}, 0.34f, {0.35f, 1.38f}, 55}};
        case Status::DefenseDown:
        case Status::AttackDown:
            return {
                VexaPulse{"Vexa_EnemyDebuffMark", Skull, 138, {0.88f, 0.38f, 1, 0.62f}, 0.36f, {0.46f, 1.36f}, -25}};
        case Status::HealBlock:
            return {VexaPulse{"Vexa_EnemyHealSeal", Skull, 158, {0.96f, 0.18f, 0.48f, 0.7f}, 0.4f, {0.44f, 1.4f}, -38}};
        case Status::SpeedDown:
            return {VexaPulse{"Vexa_EnemySlowRing", RingIce, 190, {0.46f, 0.78f, 1, 0.64f}, 0.42f, {0.48f, 1.3f}, -75}};
        default: return {};
    }
}

// Adds up what makes a hit weigh more: a boss Tank's skill gets 1.3 + 0.16 + 0.12 = 1.58, a common
// melee enemy's basic attack 0.96. A null enemy counts as a common melee one.
float EnemyPower(const BattleUnit* enemy, bool skillHit) {
    const float power = (enemy && enemy->isBoss ? 1.3f : 0.96f) + (skillHit ? 0.16f : 0);
    switch (enemy ? enemy->enemyArchetype : EnemyArchetype::Melee) {
        case EnemyArchetype::Healer: return power + 0.04f;
        case EnemyArchetype::Tank: return power + 0.12f;
        case EnemyArchetype::Mage: return power + 0.1f;
        case EnemyArchetype::Assassin: return power + 0.08f;
        default: return power;
    }
}

// A null enemy has no projectile, so its basic attack is drawn as a slash.
bool EnemyUsesProjectile(const BattleUnit* enemy) {
    using enum EnemyArchetype;
    return enemy && Contains(std::array{Ranged, Healer, Support, Mage}, enemy->enemyArchetype);
}

bool IsIgnaris(const BattleUnit* enemy) { return enemy && enemy->data && enemy->data->heroName == "Ignaris"; }

// True only for an enemy that is not null, which lets both callers read enemy->data straight after
// it.
bool IsHeroLike(const BattleUnit* enemy) {
    return IsIgnaris(enemy) || (enemy && SkillVFXPlayer::HasExpandedHeroPresentation(enemy->data));
}

// One attack; the skill is null for a basic one. It keeps nothing of the enemy, who may be dead before a bolt lands.
struct Attack {
    // The members are set in the order they are declared, not the order of this list: art needs
    // debuff, and both colours need art.element. Moving a field above one that it is made from
    // would read it before it has a value.
    Attack(EffectStage& stage, const BattleUnit* enemy, const SkillData* skill)
        : stage(&stage),
          skill(skill),
          debuff(skill ? skill->targetEffect : Status::None),
          art(ArtFor(EnemyElement(enemy, skill), debuff)),
          primary(SkillVFXPlayer::GetElementColor(art.element)),
          secondary(SkillVFXPlayer::GetElementSparkColor(art.element)),
          power(EnemyPower(enemy, skill != nullptr)) {}

    EffectStage* stage;
    // Impact and SingleImpact only test this for null, to tell a skill from a basic attack;
    // SupportBloom reads through it.
    const SkillData* skill;
    Status debuff;
    ElementArt art;
    Color primary;
    Color secondary;
    float power;

    void PlayEnemyCast(Point at) const {
        const Pieces cast = {
            VexaPulse{"Vexa_EnemyCastRunes", AuraRunic, 160, primary.WithAlpha(0.44f), 0.36f, {1.05f, 0.48f}, -70},
            VexaPulse{"Vexa_EnemyCastCore", art.core, 120, secondary.WithAlpha(0.62f), 0.34f, {0.5f, 1.35f}, 65},
            VexaSparkBurst{art.spark, 5, secondary.WithAlpha(0.76f), {20, 54}, 0.28f},
        };
        stage->Play(at, cast, power);
    }

    // Both calls ask for their pictures at once and wait only to show them, so a delay also gives
    // the reading time. The mark gets the same delay as the hit and therefore shows with it.
    // Without a point nothing plays.
    void Impact(Point at, float delay) const {
        const Pieces impact = {
            VexaPulse{"Vexa_EnemyImpact",
                      art.impact,
                      165,
                      primary.WithAlpha(skill ? 0.82f : 0.62f),
                      0.28f,
                      {0.34f, skill ? 1.42f : 1.18f},
                      {-35, 35}},
            VexaPulse{"Vexa_EnemyImpactCore", art.core, 112, secondary.WithAlpha(0.62f), 0.24f, {0.42f, 1.45f}, 105},
            VexaSparkBurst{art.spark, skill ? 10 : 6, secondary.WithAlpha(0.88f), {28, 74}, 0.3f},
        };
        stage->PlayAfter(delay, at, impact, power);
        stage->PlayAfter(delay, at, StatusMark(debuff), power);
    }

    void SingleImpact(Point at, float delay) const {
        // The power is already in the strength of the shake, so it is not passed to PlayAfter as
        // well. A power of 1.56 gives 7.5 * 1.56 = 11.7. A basic attack does not shake.
        if (skill) stage->PlayAfter(delay, at, {Shake{7.5f * power, 0.18f}});
        Impact(at, delay);
    }

    // Needs at least one target, which PlayEnemySkill checks. The flash and the shake come once
    // for the whole group, which is why the targets get Impact and not SingleImpact.
    void AreaBurst(const SkillVFXPlayer::Anchors& targets) const {
        const Pieces burst = {
            Flash{primary, 0.07f, 0.22f},
            Shake{8.5f * power, 0.24f},
            VexaPulse{"Vexa_EnemyAoeRays", AuraRays, 300, primary.WithAlpha(0.32f), 0.62f, {0.62f, 1.22f}, -65},
            VexaPulse{"Vexa_EnemyAoeCore", art.impact, 230, secondary.WithAlpha(0.34f), 0.56f, {0.72f, 1.2f}, 95},
        };
        stage->Play(stage->AverageTargetPosition(targets), burst, power);
        // The hits run along the list: 0.1, 0.155, 0.21 seconds and so on. A target that has no
        // point shows nothing but still takes up its turn, so the others keep their times.
        for (int i = 0; i < Count(targets); ++i) Impact(stage->PointOf(targets[i]), 0.1f + 0.055f * i);
    }

    // Needs a skill, so it must not be called on a basic attack. Healing is tested before
    // guarding: a skill that heals and also shields gets the green ring and MagicStar, not the
    // guard's RingIce.
    void SupportBloom(const Widget& ally) const {
        const Status buff = skill->selfOrAllyEffect;
        const bool heals = skill->healMultiplier > 0 || buff == Status::HealOverTime;
        const bool guards = buff == Status::DefenseUp || buff == Status::Taunt || buff == Status::Shield;
        const Art coreArt = heals ? MagicStar : guards ? RingIce : AuraRunic;
        const Color ring = heals ? Color{0.48f, 1, 0.42f} : guards ? Color{0.58f, 0.88f, 1} : Color{1, 0.82f, 0.28f};
        const Color core = heals ? Color{1, 1, 0.72f} : Color{0.92f, 1, 1};
        const Pieces bloom = {
            VexaPulse{"Vexa_EnemySupportCircle",
                      FireCircleCrisp,
                      {215, 120},
                      ring.WithAlpha(0.42f),
                      0.66f,
                      {0.55f, 1.12f},
                      22,
                      {0, -16}},
            VexaPulse{"Vexa_EnemySupportCore", coreArt, 178, core.WithAlpha(0.52f), 0.58f, {0.58f, 1.2f}, 80},
            RingPulse{ring.WithAlpha(0.46f), {52, 170}, 0.5f},
            VexaSparkBurst{MagicStar, 7, core.WithAlpha(0.84f), {28, 70}, 0.42f},
        };
        // The point is taken now and not when the delay ends, so the bloom shows where the ally
        // stood at the cast.
        stage->PlayAfter(0.14f, stage->PointOf(ally), bloom, power);
    }
};

// The attack and both points are taken by value because the routine goes on after its caller has
// returned; a reference to the caller's attack would dangle at the first wait. The bolt flies to
// where the target was at launch.
Routine EnemyBoltRoutine(Attack attack, Vec2 from, Vec2 to, float delay) {
    constexpr float kTrailInterval = 0.055f;
    const VexaPulse puff{
        "Vexa_EnemyBoltTrail", attack.art.core, 46, attack.secondary.WithAlpha(0.38f), 0.22f, {0.65f, 0.18f}, 40};
    EffectStage& stage = *attack.stage;
    co_await Seconds(delay);

    const Widget bolt =
        stage.MakeVexaImage("Vexa_EnemyBolt", attack.art.core, from, Size(78 * attack.power), attack.primary);
    float sincePuff = 0;
    // Flies at 1700 units a second within limits: 510 units take 0.3 seconds, anything under 340
    // still takes 0.2, and anything over 578 takes 0.34 and so flies faster.
    co_await Animate(Clamp(Distance(from, to) / 1700, 0.2f, 0.34f), [&](float p) {
        // Zero at both ends and 1 halfway, so the bolt leaves and arrives exactly on its points,
        // 34 units off the straight line in the middle, where its scale peaks at 1.12.
        const float arc = std::sin(kPi * p);
        const Vec2 at = Lerp(from, to, p) + Vec2{0, 34 * arc};
        bolt->SetLocalPosition(at);
        EffectStage::SetAlpha(bolt.Scale(0.82f + 0.3f * arc).Rotation(260 * p), 0.92f - 0.22f * p);
        sincePuff += Time::Delta();
        if (sincePuff < kTrailInterval) return;
        // Starts again from zero and drops the excess, so a long frame leaves one puff and not
        // several. At 60 frames a second a puff comes every fourth frame, after about 0.067
        // seconds.
        sincePuff = 0;
        stage.Play(at, {puff}, attack.power);
    });
    // The bolt's picture is rented by hand and not through Run, so it has to be given back here;
    // otherwise it would stay on the canvas and IsPlaying would remain true.
    stage.Return(bolt);
    attack.SingleImpact(to, 0);
}

// Any damage or any effect on the target makes a skill an attack: one that heals and also has a
// damage multiplier of 0.5 takes the attack's path and shows no bloom.
bool IsSupportive(const SkillData& skill) {
    const bool helps = skill.healMultiplier > 0 || skill.selfOrAllyEffect != Status::None;
    return helps && skill.damageMultiplier <= 0 && skill.targetEffect == Status::None;
}

}  // namespace

void SkillVFXPlayer::PlayEnemyBasicAttack(const BattleUnit* enemy, const Widget& caster, const Widget& target) {
    EffectStage* stage = EnsureCanvas();
    const Point to = stage ? stage->PointOf(target) : std::nullopt;
    if (!to) return;
    // Has to come before IsHeroLike, which is true for Ignaris too and would send him to the
    // common hero attack.
    if (IsIgnaris(enemy)) return PlayIgnarisBasic(caster, target);
    if (IsHeroLike(enemy)) return PlayHeroBasicAttack(enemy->data, caster, target);

    const Attack attack(*stage, enemy, nullptr);
    // A shooter whose own place is unknown has nowhere to launch from and falls through to the
    // slash, which needs only the target.
    if (const Point from = stage->PointOf(caster); from && EnemyUsesProjectile(enemy)) {
        stage->StartRoutine(EnemyBoltRoutine(attack, *from, *to, 0.04f));
        return;
    }
    const VexaSlash slash{
        "Vexa_EnemyBasicSlash", {-28, 28}, attack.secondary.WithAlpha(0.72f), {58, 22}, {172, 36}, 0.22f};
    stage->Play(to, {slash}, attack.power);
    attack.SingleImpact(to, 0.1f);
}

void SkillVFXPlayer::PlayEnemySkill(const BattleUnit* enemy, const SkillData* skill, const Widget& caster,
                                    const Widget& target, const Anchors& targets) {
    EffectStage* stage = EnsureCanvas();
    if (!stage || !skill) return;
    if (IsHeroLike(enemy)) return PlayHeroSkill(enemy->data, skill, caster, target, targets);

    const Attack attack(*stage, enemy, skill);
    const Point from = stage->PointOf(caster);
    const Point to = stage->PointOf(target);
    attack.PlayEnemyCast(from);
    if (IsSupportive(*skill)) {
        // With no list the bloom goes to the single target, and without that to the caster.
        for (const Widget& ally : targets.empty() ? Anchors{target ? target : caster} : targets)
            attack.SupportBloom(ally);
    } else if (skill->targetType == TargetType::AllEnemies && !targets.empty()) {
        attack.AreaBurst(targets);
    } else if (from && to && (EnemyUsesProjectile(enemy) || skill->damageMultiplier >= 1.15f)) {
        // A strong hit flies as a bolt even from a melee enemy: from a multiplier of 1.15 up. It
        // needs both ends; if either is missing, the plain impact below takes over, and that shows
        // nothing when it is the target that has no point.
        stage->StartRoutine(EnemyBoltRoutine(attack, *from, *to, 0.1f));
    } else {
        attack.SingleImpact(to, 0.18f);
    }
}

}  // namespace qv
