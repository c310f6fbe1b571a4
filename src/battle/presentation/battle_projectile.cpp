/*
 * Flies pooled arrows and orbs across a canvas and bursts them into sparks where they end. Launch
 * rents a node from the pool of its kind and sets its course; Update then moves it by elapsed time
 * until Land spawns the impact and gives the node back. Orbs also drop fading discs along their
 * way. Those discs and the sparks share a small base class that times their lives and returns them
 * to pools of their own. A flag in each shot keeps the shared count of shots in flight right,
 * however the shot ends.
 */
#include "battle/presentation/battle_projectile.h"

#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "base/math.h"
#include "base/random.h"
#include "base/time.h"
#include "battle/presentation/node_pool.h"
#include "engine/tween/ease.h"

namespace qv {
namespace {

using Kind = ProjectileKind;

constexpr const char* kPoolRoot = "BattleProjectilePool";
// The height of an arrow's arc above the straight line at mid-flight, in the canvas's units.
constexpr float kArcHeight = 30;
constexpr float kTrailStep = 30;
// A soft disc shows only about half of its size, so whatever is made of one is drawn this much larger.
constexpr float kDiscScale = 1.9f;
constexpr float kArrowScale = 1.4f;

// For an orb, `size` is the size it should seem to have; BuildOrb enlarges it by kDiscScale.
struct Look {
    Color color;
    Vec2 size;
};

// By kind: an arrow's shaft, or an orb.
constexpr std::array<Look, 8> kLooks{{
    {{0.62f, 0.46f, 0.28f}, {70, 4}},
    {{1, 0.86f, 0.32f}, {150, 8}},
    {{0.68f, 0.3f, 0.88f}, {56, 56}},
    {{0.58f, 0.88f, 1}, {58, 58}},
    {{1, 0.34f, 0.08f}, {72, 72}},
    {{1, 0.94f, 0.38f}, {62, 62}},
    {{0.34f, 1, 0.82f}, {64, 64}},
    {{0.38f, 0.68f, 1}, {60, 60}},
}};

// The kind's number is the index, so the rows of kLooks must stay in the order of the enum, with
// one row for each kind.
const Look& LookOf(Kind kind) { return kLooks.at(static_cast<size_t>(kind)); }

// The alpha is the square of the nearness to the middle: halfway out, at 15.5 pixels, it is 0.5 *
// 0.5 = 0.25. The sprite is made once and never freed, so references to it stay valid until the
// program ends.
const Sprite& Circle() {
    static const Sprite& sprite = *new Sprite(Sprite::Generate(64, 64, [](int x, int y) {
        const float nearness = Clamp01(1 - Distance({x, y}, {32, 32}) / 31);
        return kWhite.WithAlpha(nearness * nearness);
    }));
    return sprite;
}

// Pointing right.
const Sprite& Triangle() {
    // Column x keeps the pixels within (1 - x / 63) * 32 of the middle row: the whole column at x
    // = 0, and only row 32 at x = 63.
    static const Sprite& sprite = *new Sprite(Sprite::Generate(
        64, 64, [](int x, int y) { return kWhite.WithAlpha(std::abs(y - 32) <= (1 - x / 63.0f) * 32 ? 1 : 0); }));
    return sprite;
}

// A pooled disc that plays out its life and goes back by itself.
template <class Self>
class Mote : public Component {
public:
    // Each Self gets its own static pool. The image is stored once, when the node is built, so
    // later rents need not look it up.
    static NodePool& Pool() {
        static NodePool& pool = *new NodePool(kPoolRoot, Self::PoolCapacity, [](const Widget& holder) {
            const Widget node = holder.Add(Self::kPooledName).Image(Circle());
            node.With<Self>()._image = node;
            return node;
        });
        return pool;
    }

protected:
    // A rented node may have lived before, so its name, size, tint, position and clock are all set
    // anew here.
    static Self& Show(const Widget& canvas, const std::string& name, Vec2 position, float size, Color color,
                      float duration) {
        const Widget node = Pool().Rent(canvas).Named(name).Size(Vec2{size, size} * kDiscScale).Tint(color);
        node->SetLocalPosition(position);
        Self& self = node.With<Self>();
        self._elapsed = 0;
        self._duration = duration;
        return self;
    }

    Ref<Image> _image;

private:
    // Only the class that names itself as Self derives from this.
    Mote() = default;
    friend Self;

    void Update() override {
        _elapsed += Time::Delta();
        // Leaving before Age keeps the age below 1, and a duration of 0 is never divided by. The
        // pooled name replaces the one that Show gave.
        if (_elapsed >= _duration) return Pool().Return(Widget(this).Named(Self::kPooledName));
        static_cast<Self*>(this)->Age(_elapsed / _duration);
    }

    float _elapsed = 0;
    float _duration = 0;
};

class TrailOrbFader : public Mote<TrailOrbFader> {
public:
    static constexpr int PoolCapacity = 64;
    static constexpr const char* kPooledName = "PooledProjectileTrail";
    // Shared by Spawn and Age, so that the fade starts from the alpha that the disc was shown
    // with.
    static constexpr float kAlpha = 0.55f;

    static void Spawn(const Widget& canvas, Kind kind, Vec2 position) {
        Show(canvas, ToString(kind) + "Trail", position, 46, LookOf(kind).color.WithAlpha(kAlpha), 0.45f);
    }

    // The disc stays where it was dropped. Halfway through its life its scale is 1 - 0.35 = 0.65
    // and its alpha 0.275.
    void Age(float age) {
        GetNode().SetScale(1 - 0.7f * age);
        _image->SetAlpha(kAlpha * (1 - age));
    }
};

class ImpactSpark : public Mote<ImpactSpark> {
public:
    static constexpr int PoolCapacity = 192;
    static constexpr const char* kPooledName = "PooledImpactSpark";

    static void Spawn(const Widget& canvas, const std::string& name, Vec2 position, float size, Color color,
                      Vec2 flight, float duration) {
        ImpactSpark& spark = Show(canvas, name, position, size, color, duration);
        spark._start = position;
        spark._flight = flight;
    }

    // The place is worked out from the start and the age, not added up frame by frame, so the
    // frame rate does not change the path. At half its life a spark has covered 0.75 of its
    // flight, at scale 0.7 and alpha 0.75.
    void Age(float age) {
        GetNode().SetLocalPosition(_start + _flight * Eased(Ease::OutQuad, age));
        GetNode().SetScale(1.2f - age);
        _image->SetAlpha(1 - age * age);
    }

private:
    Vec2 _start;
    Vec2 _flight;
};

// The arrow points right around the middle of its shaft, so that an angle of 0 needs no turn. With
// a shaft of 70, `half` is 35: the head is centred at 42, the fletches at -30 and the trail at
// -77.
void BuildArrow(const Widget& arrow, const Look& look) {
    const float half = look.size.x / 2;
    arrow.Add("Trail").Centered({210, 24}, {-42 - half, 0}).Image(Circle(), {1, 0.88f, 0.55f, 0.6f}).Additive();
    arrow.Add("Glow").Centered({look.size.x + 70, 44}).Image(Circle(), {1, 0.82f, 0.42f, 0.5f}).Additive();
    arrow.Add("Shaft").Centered(look.size).Image(look.color);
    arrow.Add("Head").Centered({22, 16}, {half + 7, 0}).Image(Triangle(), {0.86f, 0.88f, 0.92f, 1});
    for (const float side : {-1.0f, 1.0f}) {
        arrow.Add("Fletch").Centered({16, 5}, {5 - half, 2.5f * side}).Rotation(26 * side).Image({0.85f, 0.32f, 0.27f});
    }
}

void BuildOrb(const Widget& orb, const Look& look) {
    const Vec2 size = look.size * kDiscScale;
    orb.Size(size * 1.4f).Image(Circle(), look.color.WithAlpha(0.54f)).Additive();
    const Widget core = orb.Add("Core").Centered(size).Image(Circle(), look.color);
    core.Add("Hotspot").Centered(size * 0.5f, {4, 0}).Image(Circle(), kWhite.WithAlpha(0.92f));
}

std::string PooledName(Kind kind) { return "PooledBattleProjectile_" + ToString(kind); }

// Kinds are built from different parts, so each has a pool, made on first use. A std::map never
// moves its elements, so the returned reference stays valid as other kinds are added.
NodePool& PoolOf(Kind kind) {
    static auto& pools = *new std::map<Kind, NodePool>;
    const auto create = [kind](const Widget& holder) {
        const Widget node = holder.Add(PooledName(kind));
        if (BattleProjectile::IsOrb(kind)) {
            BuildOrb(node, LookOf(kind));
        } else {
            // The scale sits on a child, apart from the root that Launch turns and moves.
            BuildArrow(node.Add("Arrow").Scale(kArrowScale), LookOf(kind));
        }
        return node;
    };
    return pools.try_emplace(kind, kPoolRoot, BattleProjectile::ProjectilePoolCapacityPerKind, create).first->second;
}

// Eight sparks 45 degrees apart fill the circle, each flying 75 units.
void SpawnImpactBurst(const Widget& canvas, Kind kind, Vec2 at) {
    const std::string name = ToString(kind) + "Spark";
    for (int i = 0; i < 8; ++i) {
        ImpactSpark::Spawn(canvas, name, at, 24, LookOf(kind).color, Vec2::FromAngle(45.0f * i) * 75, 0.32f);
    }
}

void SpawnArrowImpact(const Widget& canvas, Vec2 at) {
    ImpactSpark::Spawn(canvas, "ArrowImpactFlash", at, 58, {1, 0.9f, 0.62f, 1}, {}, 0.2f);
    for (int i = 0; i < 5; ++i) {
        // The angles run from 25 to 155 in steps of 32.5, a fan centred on 90; the random length
        // makes its edge uneven.
        const Vec2 flight = Vec2::FromAngle(25 + 32.5f * i) * Random::Range(28.0f, 52.0f);
        ImpactSpark::Spawn(canvas, "ArrowDust", at, 17, {0.82f, 0.74f, 0.55f, 0.95f}, flight,
                           Random::Range(0.26f, 0.4f));
    }
}

}  // namespace

// Arrows have no orb, so they get the colour of a Shadowbolt.
Color BattleProjectile::GetOrbCoreColor(Kind kind) { return LookOf(IsOrb(kind) ? kind : Kind::Shadowbolt).color; }

void BattleProjectile::Launch(Vec2 from, Vec2 to, Kind kind, float duration, const Widget& canvas) {
    if (!canvas) return;
    const Widget node = PoolOf(kind).Rent(canvas).Named("BattleProjectile_" + ToString(kind));
    auto& shot = node.With<BattleProjectile>();
    shot._kind = kind;
    // Both ends are converted once, so the whole flight is reckoned in the canvas's own space.
    shot._from = shot._lastTrailPoint = canvas->WorldToLocal(from);
    shot._to = canvas->WorldToLocal(to);
    shot._duration = duration;
    shot._elapsed = 0;
    // Counts the shot only if it was not already flying, so that each rise of the count has one
    // matching fall in Arrived.
    if (!std::exchange(shot._flying, true)) ++_inFlight;
    node.Rotation((shot._to - shot._from).Angle())->SetLocalPosition(shot._from);
}

Routine BattleProjectile::Prewarm() {
    for (size_t i = 0; i < kLooks.size(); ++i) {
        const auto kind = static_cast<Kind>(i);
        co_await PoolOf(kind).Prewarm(kind == Kind::Arrow ? 24 : 2, 2);
    }
    co_await ImpactSpark::Pool().Prewarm(128, 8);
    co_await TrailOrbFader::Pool().Prewarm(32, 8);
}

// An orb goes straight. An arrow is lifted by a half sine, which is 0 at both ends: about 21 at a
// quarter of the way and 30 in the middle.
Vec2 BattleProjectile::PointAt(float progress) const {
    const float lift = IsOrb(_kind) ? 0 : kArcHeight * std::sin(kPi * progress);
    return Lerp(_from, _to, progress) + Vec2{0, lift};
}

void BattleProjectile::Update() {
    _elapsed += Time::Delta();
    // Landing comes before the division below, so a duration of 0 lands on the first update.
    if (_elapsed >= _duration) return Land();
    Node& node = GetNode();
    const float progress = _elapsed / _duration;
    const Vec2 position = PointAt(progress);
    node.SetLocalPosition(position);
    if (!IsOrb(_kind)) {
        // An arrow faces the point a twentieth of the flight ahead, at most the end, and so
        // follows its arc. With equal ends only the lift would be left to steer by, so it keeps
        // its rotation.
        if (_from != _to) node.SetRotation((PointAt(std::min(progress + 0.05f, 1.0f)) - position).Angle());
        return;
    }
    // An orb crosses several steps in a frame, and its trail should still be a line.
    while (Distance(position, _lastTrailPoint) > kTrailStep) {
        // If the orb is 100 units past the last disc, new ones go at 30, 60 and 90, and the
        // remaining 10 count towards the next frame.
        _lastTrailPoint += (position - _lastTrailPoint).Normalized() * kTrailStep;
        TrailOrbFader::Spawn(node.Parent(), _kind, _lastTrailPoint);
    }
    // The new discs are siblings of the orb and would otherwise be drawn over it.
    node.SetAsLastSibling();
}

// Called from both Land and OnDestroy; the flag lets only the first call lower the count, and an
// idle pooled shot lowers nothing.
void BattleProjectile::Arrived() {
    if (std::exchange(_flying, false)) --_inFlight;
}

// A shot whose scene goes while it flies never lands.
void BattleProjectile::OnDestroy() { Arrived(); }

// The impact is placed at `_to`, since the last update does not move the node there. The parent is
// read before the node goes back to its pool.
void BattleProjectile::Land() {
    Arrived();
    const Widget self(this);
    if (IsOrb(_kind)) {
        SpawnImpactBurst(self.Parent(), _kind, _to);
    } else {
        SpawnArrowImpact(self.Parent(), _to);
    }
    PoolOf(_kind).Return(self.Named(PooledName(_kind)));
}

}  // namespace qv
