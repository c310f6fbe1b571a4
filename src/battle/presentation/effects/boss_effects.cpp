// The scripted abilities of bosses: a flash and a large cast at the boss, then the ability's own follow-up.
#include "base/collections.h"
#include "battle/presentation/effects/effect_elements.h"
#include "battle/presentation/effects/effect_stage.h"
#include "battle/presentation/skill_vfx_player.h"
#include "battle/rules/boss_ability_config.h"
#include "core/enums.h"

namespace qv {
namespace {

using namespace fx;
using enum Art;

// Handed to the stage with most sets of pieces. The shakes also have it multiplied into their own
// strength, so that 10 becomes 14.2.
constexpr float kPower = 1.42f;

// Decides which sparks a self burst throws, and whether a flash and a shake go with it.
enum class Temper { Calm, Violent };

// The main picture of an area attack, for its cast and its blasts. Elements without a case of
// their own, such as Earth, get the spikes.
Art BossTexture(Element element) {
    switch (element) {
        case Element::Fire: return FireCircleCrisp;
        case Element::Water: return RingIce;
        case Element::Light: return AuraRays;
        case Element::Dark: return Skull;
        case Element::Wind: return RingElectric;
        default: return SpikesImpact;
    }
}

// What one ability needs while it is being started. It holds the stage by reference and lives only
// for the call that makes it; later hits are handed to the stage with their delays.
struct Ability {
    EffectStage& stage;
    Vec2 boss;
    Color primary;
    Color secondary;

    // Shared by the abilities that strike targets. Only the picture and the flash differ between
    // them: the flash is strongest for an area attack, at 0.13, and weakest for a stun, at 0.08.
    void PlayBossCast(Art art, float flashAlpha, float flashSeconds) const {
        const Pieces cast = {
            Flash{primary, flashAlpha, flashSeconds},
            VexaPulse{"Vexa_BossCastRunes", AuraRunic, 255, primary.WithAlpha(0.46f), 0.42f, {0.9f, 0.48f}, -85},
            VexaPulse{"Vexa_BossCastCore", art, 190, secondary.WithAlpha(0.62f), 0.38f, {0.48f, 1.3f}, 75},
            VexaSparkBurst{MagicStar, 12, secondary.WithAlpha(0.82f), {34, 98}, 0.34f},
        };
        stage.Play(boss, cast, kPower);
    }

    // Each pause is longer than the one before by `slowing`.
    void StrikeInTurn(const SkillVFXPlayer::Anchors& targets, float slowing, const Pieces& hit) const {
        float delay = 0;
        for (int i = 0; i < Count(targets); ++i) {
            // With a slowing of 0.06, three targets are hit at 0.08, 0.22 and 0.42 seconds. A null
            // target is skipped and adds no pause of its own, but its index still counts: without
            // the second, the third is hit at 0.08 + 0.2 = 0.28. The point is taken now, so a hit
            // lands where its target stood when the ability began.
            if (targets[i]) stage.PlayAfter(delay += 0.08f + slowing * i, stage.PointOf(targets[i]), hit, kPower);
        }
    }

    // The two slashes lean opposite ways, 22 and -26 degrees, and so cross. The shake is one of
    // the pieces of the hit, so it comes again with each target struck.
    void Cleave(const SkillVFXPlayer::Anchors& targets) const {
        const Pieces cleave = {
            VexaSlash{"Vexa_BossCleaveA", 22, primary.WithAlpha(0.92f), {105, 34}, {300, 58}, 0.28f},
            VexaSlash{"Vexa_BossCleaveB", -26, secondary.WithAlpha(0.72f), {88, 28}, {255, 48}, 0.3f},
            VexaPulse{
                "Vexa_BossCleaveImpact", SpikesImpact, 225, primary.WithAlpha(0.7f), 0.3f, {0.34f, 1.3f}, {-22, 22}},
            VexaSparkBurst{HitTriangleDiamond, 12, secondary.WithAlpha(0.9f), {35, 95}, 0.32f},
            Shake{10 * kPower, 0.18f},
        };
        PlayBossCast(SwordTrailMaskLines, 0.1f, 0.22f);
        StrikeInTurn(targets, 0.06f, cleave);
    }

    // The area's rays, runes and shake play once, together with the cast, while the blasts follow
    // target by target. With a slowing of 0.045 the first three come at 0.08, 0.205 and 0.375
    // seconds.
    void Aoe(Art art, const SkillVFXPlayer::Anchors& targets) const {
        const Pieces area = {
            VexaPulse{"Vexa_BossAoeRays", AuraRays, 420, primary.WithAlpha(0.36f), 0.72f, {0.56f, 1.24f}, -90},
            VexaPulse{"Vexa_BossAoeRunes", AuraRunic, 340, secondary.WithAlpha(0.34f), 0.7f, {0.75f, 1.2f}, 110},
            Shake{15 * kPower, 0.28f},
        };
        const Pieces blast = {
            VexaPulse{"Vexa_BossAoeImpact", art, 245, primary.WithAlpha(0.78f), 0.31f, {0.34f, 1.38f}, {-30, 30}},
            VexaPulse{"Vexa_BossAoeCore", MagicStar, 160, secondary.WithAlpha(0.68f), 0.27f, {0.42f, 1.52f}, 110},
            VexaSparkBurst{ElectricSpark, 14, secondary.WithAlpha(0.92f), {38, 100}, 0.34f},
        };
        PlayBossCast(art, 0.13f, 0.3f);
        // Without targets there is no average position to centre the area on, so only the cast
        // plays.
        if (!targets.empty()) stage.Play(stage.AverageTargetPosition(targets), area, kPower);
        StrikeInTurn(targets, 0.045f, blast);
    }

    void Stun(const Widget& target) const {
        const Pieces stun = {
            VexaPulse{"Vexa_BossStunRing", RingElectric, 280, secondary.WithAlpha(0.82f), 0.48f, {0.36f, 1.24f}, -130},
            VexaPulse{
                "Vexa_BossStunStar", ElectricSpark, 180, primary.WithAlpha(0.78f), 0.42f, {0.5f, 1.44f}, 150, {0, 18}},
            VexaSparkBurst{ElectricSpark, 16, secondary.WithAlpha(0.95f), {38, 105}, 0.38f},
            Shake{9 * kPower, 0.2f},
        };
        PlayBossCast(RingElectric, 0.08f, 0.2f);
        // The short delay lets the cast show first. The target's point is read now, not when the
        // stun lands.
        stage.PlayAfter(0.12f, stage.PointOf(target), stun, kPower);
    }

    // Used for abilities that act on the boss itself, so it takes no targets and does without
    // PlayBossCast. The caller gives the colours, as they stand for the ability and not for the
    // boss's element.
    void SelfBurst(Art art, Temper temper, Color outer, Color inner) const {
        const bool violent = temper == Temper::Violent;
        const Pieces burst = {
            VexaPulse{"Vexa_BossSelfRunes", AuraRunic, 330, outer.WithAlpha(0.48f), 0.72f, {0.58f, 1.25f}, 115},
            VexaPulse{"Vexa_BossSelfCore", art, 255, inner.WithAlpha(0.6f), 0.62f, {0.55f, 1.34f}, -85},
            RingPulse{outer.WithAlpha(0.54f), {78, 260}, 0.58f},
            violent ? VexaSparkBurst{FireCircleCrisp, 18, inner.WithAlpha(0.88f), {38, 130}, 0.46f}
                    : VexaSparkBurst{MagicStar, 11, inner.WithAlpha(0.88f), {38, 92}, 0.46f},
        };
        // Played apart from the burst, with a fixed red flash whatever the colours given. A calm
        // burst has neither flash nor shake.
        if (violent) stage.Play(boss, {Flash{{1, 0.18f, 0.05f}, 0.16f, 0.34f}, Shake{16 * kPower, 0.3f}});
        stage.Play(boss, burst, kPower);
    }
};

}  // namespace

// Finds the stage, the boss's place and the colours first, then hands over to the ability's
// method. With no stage, nothing plays.
void SkillVFXPlayer::PlayBossAbility(const BossDefinition* boss, BossAbilityType type, const Widget& caster,
                                     const Widget& primaryTarget, const Anchors& targets) {
    EffectStage* stage = EnsureCanvas();
    if (!stage) return;
    const Element element = BossAbilityElement(boss, type);
    // Without a caster the primary target's place is used. If the widget chosen has no point on
    // the stage, the middle of the canvas serves, so there is always a place to play at.
    const Vec2 at = stage->PointOf(caster ? caster : primaryTarget).value_or(stage->GetCanvas()->LocalRect().Center());
    const Ability ability{*stage, at, GetElementColor(element), GetElementSparkColor(element)};
    switch (type) {
        case BossAbilityType::Cleave: return ability.Cleave(targets);
        case BossAbilityType::AoE: return ability.Aoe(BossTexture(element), targets);
        case BossAbilityType::Stun: return ability.Stun(primaryTarget);
        case BossAbilityType::Enrage:
            return ability.SelfBurst(FireCircleCrisp, Temper::Violent, {1, 0.22f, 0.06f}, {1, 0.86f, 0.22f});
        case BossAbilityType::Heal:
            return ability.SelfBurst(MagicStar, Temper::Calm, {0.48f, 1, 0.42f}, {1, 0.98f, 0.62f});
        case BossAbilityType::Shield: return ability.SelfBurst(RingIce, Temper::Calm, {0.48f, 0.82f, 1}, {0.95f, 1, 1});
        case BossAbilityType::None: return;
    }
}

}  // namespace qv
