// The small moving things of a themed background, each a component on the node that it animates.
#pragma once

#include "battle/presentation/themed/world_camera.h"

namespace qv::Backgrounds {

// Plays a texture of frames that lie side by side.
class FlameFlipbook : public Component {
public:
    Texture strip;
    int frameCount = 8;
    float fps = 12;
    bool randomizePhase = true;
    QV_RECORD(strip, frameCount, fps, randomizePhase)

    // From the first frame.
    void Configure(Texture newStrip, int frames, float framesPerSecond);
    int Frame() const { return _frame; }

private:
    void OnEnable() override;
    void Update() override;
    void Show(int frame);

    float _t = 0;
    int _frame = 0;
};

// Swings its node, and narrows and widens the first child as cloth does.
class BannerSway : public Component {
public:
    float rotationAmplitude = 4.5f;
    float skewAmplitude = 0.05f;
    float speed = 1.1f;
    float secondaryMul = 2.3f;
    bool randomizePhase = true;
    QV_RECORD(rotationAmplitude, skewAmplitude, speed, secondaryMul, randomizePhase)

private:
    void OnCreate() override;
    void Update() override;
    void OnDisable() override { Show(0); }
    void Show(float swing) const;

    float _baseRot = 0;
    float _phase = 0;
    Widget _skewTarget;
    Vec2 _skewBaseScale;
};

// Makes its node's picture glimmer and bob a little.
class CrowdShimmer : public Component {
public:
    float brightnessAmplitude = 0.06f;
    float verticalScaleAmplitude = 0.015f;
    float speed = 1.4f;
    bool randomizePhase = true;
    QV_RECORD(brightnessAmplitude, verticalScaleAmplitude, speed, randomizePhase)

private:
    void OnCreate() override;
    void Update() override;
    void OnDisable() override { Show(0); }
    void Show(float wave) const;

    Ref<Graphic> _picture;
    Color _baseColor;
    Vec2 _baseScale;
    float _phase = 0;
};

QV_ENUM(ScreenEdge, Left, Right, Bottom);

// Keeps its node against an edge of the camera's view.
class ScreenAnchoredLayer : public Component {
public:
    ScreenEdge anchor = ScreenEdge::Left;
    float edgeOffset = 0;
    QV_RECORD(anchor, edgeOffset)

    void Bind(const Ref<WorldCamera>& camera) { _cam = camera; }

private:
    void LateUpdate() override;

    Ref<WorldCamera> _cam;
};

}  // namespace qv::Backgrounds
