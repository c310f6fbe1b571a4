// A field of falling, swaying snowflakes over the whole canvas. Set the fields at once: it fills on its first frame.
#pragma once

#include <vector>

#include "engine/ui/graphic.h"

namespace qv {

class UISnowEmitter : public Graphic {
public:
    Sprite flakeSprite;
    Color tint{1, 1, 1, 0.85f};
    int flakeCount = 32;
    float minSize = 12;
    float maxSize = 28;
    float fallSpeedMin = 35;
    float fallSpeedMax = 80;
    float driftAmplitude = 40;
    float driftPeriodMin = 2.5f;
    float driftPeriodMax = 5;
    float rotationSpeed = 25;  // degrees a second

private:
    struct Flake {
        Vec2 position;
        float size, rotation, fallSpeed, driftPhase, driftPeriod, driftAmp, rotateSpeed, baseX;
    };

    void OnFirstFrame() override;
    void Update() override;
    void BuildMesh(Mesh& mesh, Rect rect) const override;
    Vec2 HalfArea() const;

    std::vector<Flake> _flakes;
};

}  // namespace qv
