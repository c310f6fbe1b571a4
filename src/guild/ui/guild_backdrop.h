// The guild screen's small moving pieces: embers that rise and sway, a breathing glow and a gliding sheen. They run on
// unscaled time, so they go on while the game's time is paused or slowed.
#pragma once

#include "base/record.h"
#include "engine/scene/component.h"
#include "engine/ui/graphic.h"

namespace qv {

class Ember : public Component {
public:
    float speed = 16;
    float swayAmp = 16;
    float swayFreq = 0.6f;
    float baseX = 0;
    float topY = 560;
    float bottomY = -560;
    float phase = 0;
    float maxAlpha = 0.3f;
    QV_RECORD(speed, swayAmp, swayFreq, baseX, topY, bottomY, phase, maxAlpha)

    // The alpha at height `y`, before the flicker: none at either end of the travel.
    float FadeAt(float y) const;

private:
    void OnCreate() override;
    void Update() override;
    float _y = 0;
};

class UiPulse : public Component {
public:
    Ref<Graphic> target;
    float min = 0.55f;
    float max = 1;
    float speed = 1.7f;
    float phase = 0;
    float scaleAmp = 0;
    QV_RECORD(target, min, max, speed, phase, scaleAmp)

private:
    void OnEnable() override;
    void Update() override;
    Vec2 _baseScale{1, 1};
    bool _remembered = false;
};

class UiSweep : public Component {
public:
    float fromX = 0;
    float toX = 100;
    float y = 0;
    float period = 3.4f;
    float sweepFraction = 0.4f;
    QV_RECORD(fromX, toX, y, period, sweepFraction)

private:
    void Update() override;
    float _elapsed = 0;
};

}  // namespace qv
