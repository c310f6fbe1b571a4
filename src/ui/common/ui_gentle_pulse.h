// A slow breathing scale, on game time.
#pragma once

#include "base/geometry.h"
#include "base/record.h"
#include "engine/scene/component.h"

namespace qv {

class UIGentlePulse : public Component {
public:
    float scaleAmplitude = 0.08f;
    float speed = 1.5f;    // radians a second
    float frameRate = 30;  // steps a second: slow enough a breath needs no more
    // A new scale is shown only once it moves some corner of the node this many pixels on the screen, so that the
    // slow turns of a breath repaint less often. 0 shows every step.
    float visibleStep = 0;
    QV_RECORD(scaleAmplitude, speed, frameRate, visibleStep)

private:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    bool MovesVisibly(float pulse) const;

    Vec2 _baseScale{1, 1};
    float _shown = 1;  // the pulse the node shows
};

}  // namespace qv
