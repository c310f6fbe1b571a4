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
    QV_RECORD(scaleAmplitude, speed, frameRate)

private:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    Vec2 _baseScale{1, 1};
};

}  // namespace qv
