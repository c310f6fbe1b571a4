// The pieces that effects are made of. An effect is a list of them, which the stage starts together at one point.
// Sizes and distances are canvas units at power 1, angles degrees, times game seconds.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "base/color.h"
#include "base/geometry.h"

namespace qv::fx {

enum class Art {
    AuraRunic,
    AuraRays,
    MagicStar,
    StarBlurred,
    ElectricSpark,
    SpikesImpact,
    HitTriangleDiamond,
    SwordTrailMaskLines,
    FireCircleCrisp,
    Skull,
    RingElectric,
    RingIce,
    CloudBlur,
};

struct Span {
    float from = 0;
    float to = 0;
};

// One number is a square.
struct Size : Vec2 {
    constexpr Size(float side) : Vec2(side, side) {}
    constexpr Size(float width, float height) : Vec2(width, height) {}
};

// One number is exact; two are a range to draw from.
struct Angle : Span {
    constexpr Angle(float degrees) : Span{degrees, degrees} {}
    constexpr Angle(float least, float most) : Span{least, most} {}
};

// A picture that grows, turns, and fades in and out.
struct VexaPulse {
    std::string name;
    Art art;
    Size size;
    Color color;
    float seconds;
    Span scale;
    Angle turn;
    Vec2 offset = {};
};

// A sword trail that stretches and fades.
struct VexaSlash {
    std::string name;
    Angle angle;
    Color color;
    Vec2 startSize;
    Vec2 endSize;
    float seconds;
};

// Sparks that fly out evenly all round.
struct VexaSparkBurst {
    Art art;
    int count;
    Color color;
    Span distance;
    float seconds;
    Vec2 offset = {};
};

// The pieces below are white circles, tinted and stretched.

struct RingPulse {
    Color color;
    Span side;
    float seconds;
};

struct PierceFlashOrb {
    float side;
    Color color;
    float seconds;
    Span scale;
};

struct SlashStreak {
    Angle angle;
    Color color;
    float length;
    float thickness;
    float seconds;
};

// Slivers that shoot out of the point, evenly spread give or take the jitter.
struct PierceShards {
    int count;
    float jitter = 180;
};

struct FrostShards {
    int count;
    float jitter;
    Color color;
    Span length;
};

// Specks that start somewhere in a box round the point and drift up or down, one `stagger` after another.
struct FrostMotes {
    int count;
    Span x;
    Span y;
    Span travel;
    float stagger = 0;
};

// Light that gathers into the point and then pops.
struct Charge {
    std::string name;
    Color gatherColor;
    Color popColor;
    float gatherSeconds;
    float startScale;
    float endScale;
};

// Light that swells and fades where it is.
struct Glow {
    std::string name;
    float side;
    Color color;
    float seconds;
    Span scale;
};

// These act on the whole screen, and the power does not scale them.

struct Shake {
    float magnitude;
    float seconds;
};

struct Flash {
    Color color;
    float peakAlpha;
    float seconds;
};

struct Sound {
    void (*play)();
};

using Piece = std::variant<VexaPulse, VexaSlash, VexaSparkBurst, RingPulse, PierceFlashOrb, SlashStreak, PierceShards,
                           FrostShards, FrostMotes, Charge, Glow, Shake, Flash, Sound>;
using Pieces = std::vector<Piece>;

}  // namespace qv::fx
