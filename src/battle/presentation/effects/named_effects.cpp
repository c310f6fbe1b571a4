/*
 * Plays the hand-timed scenes of particular heroes, with colours, sizes and delays fixed here
 * rather than derived from rarity or a hero's look. Most functions build lists of pieces and give
 * them to the stage with delays, so that the caster's preparation comes before the impact on the
 * target. Arrow rain and the whirlwind run as coroutines instead, because they create arrows or
 * blades after a wait. Nothing is kept between calls; the stage is the one thing the functions
 * share. Some effects are given a point read at the time of the call, others the widget itself.
 */
#include "battle/presentation/effects/named_effects.h"

#include "app/audio_manager.h"
#include "base/collections.h"
#include "base/math.h"
#include "base/random.h"
#include "battle/presentation/battle_projectile.h"
#include "battle/presentation/effects/effect_stage.h"
#include "battle/presentation/hit_stop.h"
#include "engine/tween/tween.h"

namespace qv::fx {
namespace {

using enum Art;

// Put in a list with other pieces, the sound shares their delay and so is heard when the blow
// lands.
constexpr Sound kHitSound{AudioManager::PlayHitImpact};

// Whole-number arguments such as -55 and 55 become floats here before they reach Random::Range, so
// the results are not limited to whole steps.
float Between(float least, float most) { return Random::Range(least, most); }

// Four arrows for each target and a spread across all of them, in random order.
std::vector<Vec2> VolleyLandings(const std::vector<Vec2>& targets, float margin) {
    // The average height of the targets, summed in shares. All arrows aim near this common line,
    // so a target standing higher or lower does not pull its own arrows with it.
    float ground = 0;
    // Starting from the first target rather than from 0 keeps the range tight when all targets
    // stand on one side. It also means the list must not be empty, which PlayArrowRain ensures.
    Span across{targets.front().x, targets.front().x};
    for (const Vec2 target : targets) {
        ground += target.y / static_cast<float>(targets.size());
        across = {std::min(across.from, target.x), std::max(across.to, target.x)};
    }
    across = {across.from - margin, across.to + margin};

    std::vector<Vec2> landings;
    for (const Vec2 target : targets) {
        for (int i = 0; i < 4; ++i) landings.push_back({target.x + Between(-55, 55), ground + Between(-30, 45)});
    }
    // One extra arrow for about every 55 units of width, held between 14 and 30. Targets from x
    // 100 to 700 with a margin of 192 span 984 units, which gives 18; with three targets that
    // makes 12 + 18 = 30 landings. A lone target still gets 14 extra.
    for (int left = Clamp(RoundToInt((across.to - across.from) / 55), 14, 30); left > 0; --left) {
        landings.push_back({Between(across.from, across.to), ground + Between(-45, 55)});
    }
    // A Fisher-Yates shuffle; without it the arrows would fall target by target and the spread
    // would come last. It relies on the integer range leaving out its upper bound, because on the
    // first pass i + 1 equals the number of landings.
    for (int i = Count(landings) - 1; i > 0; --i) std::swap(landings[i], landings[Random::Range(0, i + 1)]);
    return landings;
}

// The given duration is only partly held: 1.1 becomes 0.22 + 0.495 + 0.5, about 1.2 seconds in
// all. The colour starts with alpha 0, and the callback alone makes the vignette visible.
void VolleyVignette(EffectStage& stage, float duration) {
    constexpr float kFadeIn = 0.22f;
    constexpr float kFadeOut = 0.5f;
    const float seconds = kFadeIn + 0.45f * duration + kFadeOut;
    const Widget vignette = stage.RentVignette("VolleyVignette", {0.04f, 0.02f, 0, 0});
    stage.Run(vignette, seconds, [seconds](const Widget& shown, float p) {
        // The smaller of time passed over fade-in and time left over fade-out gives one curve for
        // both ends. With 1.215 seconds, p = 0.1 gives 0.55 of the full strength, the middle is
        // clamped to 1, and p = 0.9 gives 0.24. The peak alpha is 0.55.
        EffectStage::SetAlpha(shown, 0.55f * Clamp01(std::min(p * seconds / kFadeIn, (1 - p) * seconds / kFadeOut)));
    });
}

// The points are taken by value so that the coroutine keeps its own copy. The vector in
// PlayArrowRain is local and gone once that function returns, while this one goes on across many
// waits.
Routine ArrowRainRoutine(EffectStage* stage, std::vector<Vec2> targets) {
    stage->Play(Vec2{}, {Flash{{1, 0.9f, 0.65f}, 0.09f, 0.22f}, Shake{14, 0.3f}, Sound{AudioManager::PlayBowShot}});
    VolleyVignette(*stage, 1.1f);

    const Widget canvas = stage->GetCanvas();
    const std::vector<Vec2> landings = VolleyLandings(targets, 0.1f * canvas->Size().x);
    // Spreads the launches over about 0.8 seconds whatever their number: 30 arrows are 0.027
    // apart. The limits take over at the ends, so 18 arrows use 0.04 and more than 53 use 0.015.
    const float stagger = Clamp(0.8f / static_cast<float>(landings.size()), 0.015f, 0.04f);
    // The canvas is tested again on each pass because it may have gone during the wait at the end
    // of the last one; the rain then simply stops.
    for (int i = 0; i < Count(landings) && canvas; ++i) {
        // Each arrow starts at least 0.8 of the canvas height from its landing and up to 70 units
        // to either side, so the paths slant differently. The landings are local to the canvas,
        // hence the conversion to world positions for the launch.
        const Vec2 sky = landings[i] + Vec2{Between(-70, 70), 0.8f * canvas->Size().y + Between(0, 180)};
        BattleProjectile::Launch(canvas->LocalToWorld(sky), canvas->LocalToWorld(landings[i]), ProjectileKind::Arrow,
                                 Between(0.26f, 0.34f), canvas);
        // Halfway through, one shake, sound and slow-down stand for the whole volley instead of
        // one per arrow. There are at least 18 landings, so this happens exactly once, after the
        // 15th launch when there are 30.
        if (i + 1 == Count(landings) / 2) {
            stage->Play(Vec2{}, {Shake{11, 0.28f}, kHitSound});
            HitStop::Slow(0.06f, 0.08f);
        }
        co_await Seconds(stagger);
    }
}

Routine WhirlwindRoutine(EffectStage* stage, Widget caster) {
    constexpr int kBlades = 7;
    constexpr float kSpinSeconds = 0.6f;
    // The wait comes before the position is read, so the blades form where the caster is at that
    // moment, not where it was when the skill began. Without a position the routine ends there.
    co_await Seconds(0.16f);
    const std::optional<Vec2> at = stage->PointOf(caster);
    if (!at) co_return;
    stage->Play(at, {Shake{12, 0.3f}});
    for (int i = 0; i < kBlades; ++i) {
        const Widget blade = stage->MakeVfxImage("Blade", *at, {120, 12}, {0.95f, 0.7f, 0.35f});
        // The blades start 360 / 7, about 51 degrees, apart. The centre and the start angle are
        // captured by value because the callback goes on running after this loop has finished.
        stage->Run(blade, kSpinSeconds, [centre = *at, start = 360.0f * i / kBlades](const Widget& shown, float p) {
            // Each blade makes one and a half turns in 0.6 seconds while its distance from the
            // centre grows from 35 to 105 units. The same angle also rotates the image, so a blade
            // keeps its direction relative to the centre as it grows and fades.
            const float angle = start + 540 * p;
            shown->SetLocalPosition(centre + Vec2::FromAngle(angle) * 70 * (0.5f + p));
            EffectStage::SetAlpha(shown.Rotation(angle).Scale(0.5f + p), 0.8f * (1 - p));
        });
    }
    // Scheduled without waiting for the blades; the delay equals their lifetime, so the ring opens
    // as the last of them fades.
    stage->PlayAfter(kSpinSeconds, at, {RingPulse{{1, 0.85f, 0.45f, 0.5f}, {50, 200}, 0.5f}});
}

}  // namespace

void PlayPiercingArrow(EffectStage& stage, const Widget& caster, const Widget& target) {
    const Pieces draw = {
        VexaPulse{"Vexa_DizaRunicDraw", AuraRunic, 210, {1, 0.82f, 0.28f, 0.48f}, 0.42f, {1.35f, 0.45f}, -65},
        VexaPulse{"Vexa_DizaRaysDraw", AuraRays, 250, {1, 0.95f, 0.55f, 0.34f}, 0.38f, {0.8f, 1.25f}, 40},
        Charge{"PierceCharge", {1, 0.85f, 0.45f, 0.9f}, {1, 0.92f, 0.6f, 0.9f}, 0.3f, 2.2f, 1.6f},
    };
    const Pieces impact = {
        Shake{8, 0.18f},
        kHitSound,
        VexaPulse{
            "Vexa_DizaSpikeImpact", SpikesImpact, 220, {1, 0.88f, 0.36f, 0.82f}, 0.28f, {0.35f, 1.45f}, {-25, 25}},
        VexaPulse{"Vexa_DizaSparkCore", ElectricSpark, 150, {1, 0.96f, 0.58f, 0.75f}, 0.22f, {0.45f, 1.8f}, 120},
        VexaSparkBurst{ElectricSpark, 12, {1, 0.95f, 0.42f, 0.92f}, {44, 92}, 0.26f},
        PierceFlashOrb{90, {1, 0.95f, 0.7f, 1}, 0.22f, {0.3f, 1.7f}},
        PierceFlashOrb{60, {1, 0.8f, 0.5f, 0.5f}, 0.32f, {0.4f, 3.4f}},
        PierceShards{8, 8},
    };
    // Both positions are read now, so the impact 0.4 seconds later appears where the target stood
    // at the call. Signature times its rarity accent to the same 0.4.
    stage.Play(stage.PointOf(caster), draw);
    stage.PlayAfter(0.4f, stage.PointOf(target), impact);
}

void PlayArrowRain(EffectStage& stage, const std::vector<Widget>& targets) {
    const std::vector<Vec2> points = stage.PointsOf(targets);
    // An empty list must stop here: VolleyLandings reads the first point and divides by the number
    // of landings and targets.
    if (!points.empty()) stage.StartRoutine(ArrowRainRoutine(&stage, points));
}

void PlayMightySlash(EffectStage& stage, const Widget& caster, const Widget& target) {
    const Pieces guard = {
        VexaPulse{"Vexa_DedadevGuardRunes", AuraRunic, 230, {1, 0.76f, 0.26f, 0.52f}, 0.55f, {0.65f, 1.18f}, 95},
        VexaPulse{"Vexa_DedadevGuardRays", AuraRays, 280, {1, 0.9f, 0.48f, 0.32f}, 0.52f, {0.8f, 1.35f}, -45},
    };
    const Pieces taunt = {
        RingPulse{{1, 0.82f, 0.38f, 0.6f}, {60, 230}, 0.5f},
        RingPulse{{1, 0.9f, 0.55f, 0.4f}, {40, 150}, 0.35f},
        Glow{"TauntGlow", 170, {1, 0.85f, 0.45f, 0.5f}, 0.55f, {0.8f, 1.25f}},
    };
    const Pieces impact = {
        Shake{13, 0.26f},
        kHitSound,
        VexaSlash{"Vexa_DedadevSlashA", 35, {1, 0.66f, 0.24f, 0.92f}, {92, 34}, {300, 58}, 0.25f},
        VexaSlash{"Vexa_DedadevSlashB", -22, {1, 0.88f, 0.45f, 0.78f}, {72, 28}, {250, 46}, 0.28f},
        VexaPulse{"Vexa_DedadevImpact", SpikesImpact, 240, {1, 0.78f, 0.25f, 0.74f}, 0.3f, {0.45f, 1.28f}, 20},
        VexaSparkBurst{HitTriangleDiamond, 10, {1, 0.82f, 0.36f, 0.86f}, {38, 84}, 0.3f},
        SlashStreak{35, {1, 0.7f, 0.35f, 0.95f}, 150, 16, 0.22f},
        SlashStreak{-20, {1, 0.85f, 0.5f, 0.9f}, 130, 12, 0.26f},
        PierceFlashOrb{100, {1, 0.85f, 0.55f, 1}, 0.22f, {0.3f, 1.7f}},
        PierceShards{7},
    };
    // Three beats: the guard at once, the taunt on the caster at 0.12 seconds while the guard is
    // still showing, and the blow on the target at 0.3. The two slashes lean opposite ways and
    // cross.
    stage.Play(stage.PointOf(caster), guard);
    stage.PlayAfter(0.12f, stage.PointOf(caster), taunt);
    stage.PlayAfter(0.3f, stage.PointOf(target), impact);
}

// The hits are scheduled here and not by the routine, so they play even if the routine finds no
// caster position. The two are matched by numbers alone: the blades appear at 0.16 seconds and the
// first hit lands at 0.18.
void PlayWhirlwind(EffectStage& stage, const Widget& caster, const std::vector<Widget>& targets) {
    stage.StartRoutine(WhirlwindRoutine(&stage, caster));
    for (int i = 0; i < Count(targets); ++i) {
        Pieces hit = {
            SlashStreak{{-30, 30}, {1, 0.75f, 0.4f, 0.9f}, 90, 10, 0.2f},
            PierceFlashOrb{55, {1, 0.8f, 0.5f, 0.9f}, 0.2f, {0.3f, 1.5f}},
            PierceShards{3},
        };
        // Only the middle target carries the sound and the shake, so they do not pile up: index 2
        // of four targets, or index 0 when there is one. With four targets the hits land at 0.18,
        // 0.24, 0.3 and 0.36.
        if (i == Count(targets) / 2) hit.insert(hit.end(), {kHitSound, Shake{8, 0.2f}});
        stage.PlayOnAfter(0.18f + 0.06f * i, targets[i], hit);
    }
}

void PlayIgnarisBasic(EffectStage& stage, const Widget& target) {
    const Pieces cut = {
        VexaSlash{"Vexa_IgnarisBasicCut", 24, {1, 0.46f, 0.08f, 0.9f}, {62, 24}, {190, 39}, 0.21f},
        VexaPulse{"Vexa_IgnarisBasicCore", FireCircleCrisp, 92, {1, 0.78f, 0.22f, 0.48f}, 0.22f, {0.38f, 1.3f}, 34},
        VexaSparkBurst{FireCircleCrisp, 5, {1, 0.72f, 0.16f, 0.84f}, {20, 54}, 0.28f},
    };
    // Just one short cut and no caster part, because this also serves skills with a single hit.
    stage.PlayOnAfter(0.13f, target, cut);
}

void PlayIgnarisSearingLunge(EffectStage& stage, const Widget& caster, const Widget& target, float hitInterval) {
    constexpr float kHitDelay = 0.3f;
    // Returns before the sound, so that a lunge without a target does not leave a lone ignition
    // behind.
    if (!target) return;
    AudioManager::PlayFireIgnite();
    for (int i = 0; i < 3; ++i) {
        const VexaPulse ember{fmt::format("Vexa_IgnarisDashEmber{}", i),
                              FireCircleCrisp,
                              52,
                              {1, 0.38f, 0.05f, 0.36f},
                              0.24f,
                              {0.45f, 1.55f},
                              42.0f + 28 * i};
        // Three embers at 0, 0.07 and 0.14 seconds, each 10 units further to the left, form a
        // trail that is done starting before the first cut at 0.3.
        stage.PlayOnAfter(0.07f * i, caster, {ember}, {-10 * i, -12});
    }
    const Pieces firstCut = {
        VexaSlash{"Vexa_IgnarisLungeFirst", 32, {1, 0.38f, 0.05f, 0.94f}, {78, 28}, {238, 46}, 0.22f},
        VexaPulse{
            "Vexa_IgnarisLungeFirstCore", FireCircleCrisp, 112, {1, 0.5f, 0.08f, 0.48f}, 0.24f, {0.4f, 1.34f}, 40},
        VexaSparkBurst{FireCircleCrisp, 7, {1, 0.66f, 0.12f, 0.9f}, {24, 68}, 0.3f},
    };
    const Pieces reverseCut = {
        VexaSlash{"Vexa_IgnarisLungeReverse", -28, {1, 0.88f, 0.3f, 0.96f}, {86, 31}, {270, 52}, 0.25f},
        VexaPulse{"Vexa_IgnarisLungeIgnite", FireCircleCrisp, 184, {1, 0.3f, 0.03f, 0.74f}, 0.34f, {0.34f, 1.46f}, -48},
        RingPulse{{1, 0.72f, 0.18f, 0.48f}, {42, 148}, 0.34f},
        VexaSparkBurst{FireCircleCrisp, 11, {1, 0.84f, 0.3f, 0.96f}, {28, 92}, 0.38f},
        Shake{8, 0.18f},
    };
    stage.PlayOnAfter(kHitDelay, target, firstCut);
    // There are two cuts whatever the skill's hit count. The clamp keeps the second apart from the
    // first but still part of the same move: an interval of 0.18 puts it at 0.48 seconds, 0 at
    // 0.35, and 2 at 0.8.
    stage.PlayOnAfter(kHitDelay + Clamp(hitInterval, 0.05f, 0.5f), target, reverseCut);
}

void PlayIgnarisPyreWaltz(EffectStage& stage, const Widget& caster, const std::vector<Widget>& targets) {
    // The index sets both direction and colour: the blades stand at 18, 138 and 258 degrees,
    // evenly around the circle, with green rising from 0.52 to 0.72 so that they shift from orange
    // towards yellow.
    const auto blade = [](int i) {
        return VexaSlash{fmt::format("Vexa_IgnarisWaltzBlade{}", i),
                         18.0f + 120 * i,
                         {1, 0.52f + 0.1f * i, 0.08f, 0.78f},
                         {72, 24},
                         {220, 42},
                         0.34f};
    };
    const Pieces dance = {
        Flash{{1, 0.3f, 0.04f}, 0.07f, 0.18f},
        VexaPulse{"Vexa_IgnarisWaltzCircle", FireCircleCrisp, 300, {1, 0.3f, 0.04f, 0.55f}, 0.62f, {0.58f, 1.32f}, 210},
        VexaPulse{"Vexa_IgnarisWaltzRunes", AuraRunic, 250, {1, 0.76f, 0.2f, 0.38f}, 0.58f, {0.72f, 1.22f}, -150},
        blade(0),
        blade(1),
        blade(2),
        RingPulse{{1, 0.76f, 0.22f, 0.52f}, {56, 230}, 0.48f},
        VexaSparkBurst{FireCircleCrisp, 10, {1, 0.8f, 0.24f, 0.92f}, {38, 126}, 0.48f},
        Shake{10, 0.24f},
    };
    const Pieces hit = {
        VexaSlash{"Vexa_IgnarisWaltzHit", {-34, 34}, {1, 0.62f, 0.12f, 0.88f}, {62, 22}, {196, 38}, 0.23f},
        VexaPulse{"Vexa_IgnarisWaltzBloom", FireCircleCrisp, 126, {1, 0.26f, 0.03f, 0.62f}, 0.28f, {0.38f, 1.4f}, 44},
        VexaSparkBurst{FireCircleCrisp, 4, {1, 0.78f, 0.2f, 0.88f}, {24, 72}, 0.32f},
    };
    // The sound starts at once and leads the dance by 0.16 seconds. All targets are then hit
    // together at 0.28, while the dance is still turning; with no targets the dance plays alone.
    AudioManager::PlayFireIgnite();
    stage.PlayOnAfter(0.16f, caster, dance);
    for (const Widget& target : targets) stage.PlayOnAfter(0.28f, target, hit);
}

void PlayBonechillCurse(EffectStage& stage, const Widget& caster, const Widget& target) {
    const Charge charge{"FrostCharge", {0.6f, 0.85f, 1, 0.85f}, {0.75f, 0.92f, 1, 0.85f}, 0.32f, 2.3f, 1.5f};
    const Pieces impact = {
        Shake{11, 0.22f},
        kHitSound,
        VexaPulse{"Vexa_CassianBonechillImpact", SpikesImpact, 230, {0.62f, 0.9f, 1, 0.72f}, 0.3f, {0.35f, 1.45f}, -20},
        VexaPulse{"Vexa_CassianFrozenStar", StarBlurred, 170, {0.82f, 0.96f, 1, 0.64f}, 0.34f, {0.5f, 1.6f}, 90},
        VexaSparkBurst{MagicStar, 10, {0.78f, 0.95f, 1, 0.88f}, {34, 86}, 0.38f},
        PierceFlashOrb{95, {0.8f, 0.92f, 1, 1}, 0.24f, {0.3f, 1.8f}},
        RingPulse{{0.6f, 0.85f, 1, 0.5f}, {60, 230}, 0.4f},
        FrostShards{10, 10, {0.85f, 0.95f, 1, 0.95f}, {50, 72}},
        FrostMotes{5, {-30, 30}, {-20, 20}, {-45, -20}},
    };
    // The charge gathers on the caster first, and the impact waits 0.44 seconds for it. Signature
    // places its rarity accent at 0.46, so a change here has to be carried over there.
    stage.Play(stage.PointOf(caster), {charge});
    stage.PlayAfter(0.44f, stage.PointOf(target), impact);
}

void PlayMendingWord(EffectStage& stage, const Widget& target) {
    const Pieces bloom = {
        VexaPulse{"Vexa_CassianGoldenHealCircle",
                  FireCircleCrisp,
                  {250, 138},
                  {1, 0.78f, 0.22f, 0.62f},
                  0.86f,
                  {0.55f, 1.18f},
                  28,
                  {0, -18}},
        VexaPulse{"Vexa_CassianRunicBlessing", AuraRunic, 220, {1, 0.88f, 0.38f, 0.44f}, 0.78f, {0.7f, 1.25f}, 90},
        VexaPulse{"Vexa_CassianHolyRays", AuraRays, 290, {1, 0.95f, 0.62f, 0.34f}, 0.78f, {0.8f, 1.35f}, -35, {0, 12}},
        VexaSparkBurst{MagicStar, 9, {1, 0.92f, 0.48f, 0.88f}, {30, 80}, 0.62f, {0, -5}},
        RingPulse{{0.7f, 0.92f, 1, 0.45f}, {50, 170}, 0.6f},
        Glow{"HealGlow", 130, {0.8f, 0.95f, 1, 0.6f}, 0.7f, {0.7f, 1.3f}},
        FrostMotes{7, {-35, 35}, {-25, 10}, {35, 60}, 0.05f},
    };
    // Everything starts in the same moment because there is no blow to wait for. It covers one
    // ally; for a group, Signature calls it once for each.
    stage.Play(stage.PointOf(target), bloom);
}

}  // namespace qv::fx
