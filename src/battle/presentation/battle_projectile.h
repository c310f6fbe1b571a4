// Arrows and magic orbs in flight. They, their trails and the sparks of their impacts all come from pools.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

QV_ENUM(ProjectileKind, Arrow, PiercingArrow, Shadowbolt, Frostbolt, Fireball, Lightbolt, Stormbolt, ArcaneBolt);

class BattleProjectile : public Component {
public:
    using Kind = ProjectileKind;
    static constexpr int ProjectilePoolCapacityPerKind = 48;

    // Between two world positions, drawn under `canvas`. Nothing without one.
    static void Launch(Vec2 from, Vec2 to, Kind kind, float duration, const Widget& canvas);
    // Fills the pools over a few frames.
    static Routine Prewarm();

    // How many have been launched and have not landed yet.
    static int InFlight() { return _inFlight; }

    static bool IsOrb(Kind kind) { return kind != Kind::Arrow && kind != Kind::PiercingArrow; }
    static Color GetOrbCoreColor(Kind kind);

private:
    void Update() override;
    void OnDestroy() override;
    void Arrived();
    Vec2 PointAt(float progress) const;
    void Land();

    Kind _kind = Kind::Arrow;
    // In the canvas's units.
    Vec2 _from;
    Vec2 _to;
    Vec2 _lastTrailPoint;
    float _duration = 0;
    float _elapsed = 0;
    bool _flying = false;
    static inline int _inFlight = 0;
};

}  // namespace qv
