// How each kind of piece moves.
#include "base/math.h"
#include "base/random.h"
#include "battle/presentation/effects/effect_stage.h"
#include "battle/presentation/screen_shake.h"
#include "engine/async/scheduler.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

namespace qv {
namespace {

using namespace fx;

// A pointer to a static member, so the motions below can set a picture's alpha without capturing
// the stage.
constexpr auto SetAlpha = &EffectStage::SetAlpha;

float At(Span span, float progress) { return Lerp(span.from, span.to, progress); }
// Equal ends return the value itself and use up no random number, so an exact Angle stays exact.
float Draw(Span span) { return span.from == span.to ? span.from : Random::Range(span.from, span.to); }
// Zero at both ends and one halfway, so a picture that uses it appears and vanishes without a
// jump.
float Swell(float progress) { return std::sin(kPi * progress); }

// Shares a full turn out evenly, then shifts each direction at random: index 1 of 4 with jitter 12
// gives 78 to 102 degrees. The callers' loops don't reach it when the count is zero, which would
// divide by zero. A jitter of 180 makes any direction possible.
float SpreadAngle(int index, int count, float jitter) {
    return 360.0f / static_cast<float>(count) * static_cast<float>(index) + Random::Range(-jitter, jitter);
}

// The visitor that Play applies to each piece, with one overload for every alternative of Piece; a
// new alternative without one does not compile. It is a temporary, gone before later frames, so
// the motions must capture values or the stage and not `this`.
class Starter {
public:
    Starter(EffectStage& stage, Vec2 at, float power) : _stage(stage), _at(at), _power(power) {}

    void operator()(const VexaPulse& pulse) const {
        const Widget picture =
            _stage.MakeVexaImage(pulse.name, pulse.art, _at + pulse.offset, pulse.size * _power, pulse.color);
        // The turn is drawn once, in the capture, so the picture heads for one angle instead of
        // jittering on each frame. The growth is eased while the turn is steady.
        _stage.Run(picture, pulse.seconds,
                   [scale = pulse.scale, turn = Draw(pulse.turn), alpha = pulse.color.a](const Widget& shown, float p) {
                       shown.Scale(At(scale, Eased(Ease::OutCubic, p))).Rotation(turn * p);
                       SetAlpha(shown, alpha * Swell(p));
                   });
    }

    void operator()(const VexaSlash& slash) const {
        const Widget picture = _stage.MakeVexaImage(slash.name, Art::SwordTrailMaskLines, _at, {}, slash.color);
        Stretch(picture.Rotation(Draw(slash.angle)), slash.startSize * _power, slash.endSize * _power, slash.seconds);
    }

    void operator()(const VexaSparkBurst& burst) const {
        for (int i = 0; i < burst.count; ++i) {
            const Vec2 start = _at + burst.offset;
            const float angle = SpreadAngle(i, burst.count, 12);
            const Vec2 flight = Vec2::FromAngle(angle) * Draw(burst.distance) * _power;
            // Each spark gets its own lifetime, so they don't all go out together: 0.5 seconds
            // becomes 0.41 to 0.575.
            const float seconds = burst.seconds * Draw({0.82f, 1.15f});
            const Widget spark =
                _stage.MakeVexaImage("Vexa_Spark", burst.art, start, Size(Draw({20, 34})), burst.color);
            _stage.Run(spark, seconds, [=, alpha = burst.color.a](const Widget& shown, float p) {
                // Fast at first, then slowing: halfway through its time a spark has covered about
                // 78% of its flight.
                shown->SetLocalPosition(start + flight * (1 - std::pow(1 - p, 2.2f)));
                shown.Scale(1.05f - 0.8f * p).Rotation(angle + 120 * p);
                SetAlpha(shown, alpha * (1 - p));
            });
        }
    }

    void operator()(const RingPulse& ring) const {
        Stretch(Circle("RingPulse", ring.color), Size(ring.side.from * _power), Size(ring.side.to * _power),
                ring.seconds);
    }

    void operator()(const PierceFlashOrb& orb) const {
        const Vec2 size = Size(orb.side * _power);
        Stretch(Circle("PierceFlash", orb.color), size * orb.scale.from, size * orb.scale.to, orb.seconds);
    }

    void operator()(const SlashStreak& streak) const {
        const Vec2 size{streak.length, streak.thickness};
        // Lengthens as it thins: 100 by 10 goes from 60 by 10 to 115 by 4.
        Stretch(Circle("SlashStreak", streak.color).Rotation(Draw(streak.angle)), size * Vec2{0.6f, 1},
                size * Vec2{1.15f, 0.4f}, streak.seconds);
    }

    void operator()(const PierceShards& shards) const {
        for (int i = 0; i < shards.count; ++i) {
            const Widget shard =
                Sliver("PierceShard", {1, 0.95f, 0.75f, 0.95f}, SpreadAngle(i, shards.count, shards.jitter));
            Stretch(shard, {8, 6}, {Draw({46, 64}), 2}, Draw({0.18f, 0.26f}));
        }
    }

    void operator()(const FrostShards& shards) const {
        for (int i = 0; i < shards.count; ++i) {
            const Widget shard = Sliver("FrostShard", shards.color, SpreadAngle(i, shards.count, shards.jitter));
            Stretch(shard, {10, 7}, {Draw(shards.length) * _power, 2}, Draw({0.22f, 0.32f}));
        }
    }

    void operator()(const FrostMotes& motes) const {
        for (int i = 0; i < motes.count; ++i) {
            const Vec2 start = _at + Vec2{Draw(motes.x), Draw(motes.y)};
            const Vec2 drift{Draw({-18, 18}), Draw(motes.travel)};
            // Start and drift are drawn now, size and lifetime only when the mote appears. With a
            // stagger of 0.1 the third mote waits 0.2 seconds.
            Scheduler::After(Seconds(motes.stagger * static_cast<float>(i)), _stage, [&stage = _stage, start, drift] {
                const Widget mote =
                    stage.MakeVfxImage("FrostMote", start, Size(Draw({6, 12})), {0.85f, 0.95f, 1, 0.9f});
                stage.Run(mote, Draw({0.5f, 0.9f}), [=](const Widget& shown, float p) {
                    shown->SetLocalPosition(start + drift * p);
                    SetAlpha(shown, 0.9f * (1 - p));
                });
            });
        }
    }

    // One run covers both phases, so progress is turned back into seconds to find the phase.
    // Gathering for 0.36 makes 0.48 in all, and the pop begins at progress 0.75. The gathering
    // time must be above zero, as it divides.
    void operator()(const Charge& charge) const {
        constexpr float kPopSeconds = 0.12f;
        constexpr float kGathered = 0.5f;
        const float seconds = charge.gatherSeconds + kPopSeconds;
        _stage.Run(Circle(charge.name, kClear).Size({150, 150}), seconds, [=](const Widget& shown, float p) {
            const float gather = Clamp01(p * seconds / charge.gatherSeconds);
            const float pop = InverseLerp(charge.gatherSeconds, seconds, p * seconds);
            // Both phases meet at kGathered, so the size does not jump when the colour changes
            // over.
            shown.Scale(pop > 0 ? Lerp(kGathered, charge.endScale, pop) : Lerp(charge.startScale, kGathered, gather));
            shown.Tint(pop > 0 ? charge.popColor.Faded(1 - pop) : charge.gatherColor.Faded(gather));
        });
    }

    void operator()(const Glow& glow) const {
        _stage.Run(Circle(glow.name, glow.color).Size(Size(glow.side)), glow.seconds,
                   [scale = glow.scale, alpha = glow.color.a](const Widget& shown, float p) {
                       SetAlpha(shown.Scale(At(scale, p)), alpha * Swell(p));
                   });
    }

    void operator()(const Flash& flash) const {
        const Widget sheet = _stage.RentImage("ScreenFlashTop", {}, {}, {}, flash.color).Stretch();
        _stage.Run(sheet, flash.seconds, [peak = flash.peakAlpha](const Widget& shown, float p) {
            // Rises over the first quarter and falls over the rest, the two meeting at the peak.
            // With a peak of 0.4, alpha is 0.2 at progress 0.125 and again at 0.625.
            SetAlpha(shown, peak * (p < 0.25f ? 4 * p : (1 - p) / 0.75f));
        });
    }

    void operator()(const Shake& shake) const { ScreenShake::Shake(shake.magnitude, shake.seconds); }
    void operator()(const Sound& sound) const { sound.play(); }

private:
    // Starts with no size, so the caller must set one or hand the circle to Stretch.
    Widget Circle(const std::string& name, Color color) const { return _stage.MakeVfxImage(name, _at, {}, color); }

    // Its inner end stays on the point while it grows.
    Widget Sliver(const std::string& name, Color color, float angle) const {
        return Circle(name, color).Pivot({0, 0.5f}).Rotation(angle);
    }

    // From one size to another, fading out.
    void Stretch(const Widget& picture, Vec2 from, Vec2 to, float seconds) const {
        // The starting alpha is read once, before the motion overwrites it, so a colour of alpha
        // 0.8 is at 0.4 halfway. The picture must therefore carry an Image.
        _stage.Run(picture, seconds, [=, alpha = picture.With<Image>().GetColor().a](const Widget& shown, float p) {
            SetAlpha(shown.Size(Lerp(from, to, p)), alpha * (1 - p));
        });
    }

    EffectStage& _stage;
    Vec2 _at;
    float _power;
};

}  // namespace

// Without a point or a canvas nothing starts, not even sounds or shakes. The pieces start in list
// order within this call, and their motions keep copies of what they need, so the list need not
// outlive it.
void EffectStage::Play(std::optional<Vec2> at, const Pieces& pieces, float power) {
    if (!at || !_canvas) return;
    ReadArtAhead(pieces);
    for (const Piece& piece : pieces) std::visit(Starter(*this, *at, power), piece);
}

}  // namespace qv
