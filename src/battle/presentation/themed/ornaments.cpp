/*
 * Animates the flames, banners and crowd of a background and holds nodes at the edges of the view.
 * The flipbook counts time and steps through a strip, while banner and crowd take a sine of the
 * game clock and apply it to values stored at creation. Because each Show starts from those stored
 * values, nothing builds up over time, and Show(0) puts the node back at rest.
 */
#include "battle/presentation/themed/ornaments.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "base/random.h"
#include "base/time.h"
#include "engine/scene_file/component_type.h"

namespace qv::Backgrounds {
namespace {

// Anywhere in a full turn, so that ornaments with the same speed need not move in step.
float StartPhase(bool randomize) { return randomize ? Random::Value() * kTau : 0; }

}  // namespace

QV_COMPONENT(FlameFlipbook);
QV_COMPONENT(BannerSway);
QV_COMPONENT(CrowdShimmer);
QV_COMPONENT(ScreenAnchoredLayer);

void FlameFlipbook::Configure(Texture newStrip, int frames, float framesPerSecond) {
    strip = std::move(newStrip);
    frameCount = frames;
    fps = framesPerSecond;
    _t = 0;
    Show(0);
}

void FlameFlipbook::OnEnable() {
    if (!strip) return;
    // A head start of up to one frame's time, so that strips enabled together change frames at
    // different moments.
    if (randomizePhase) _t = Random::Value() / std::max(fps, 0.01f);
    Show(randomizePhase ? Random::Range(0, frameCount) : _frame);
}

void FlameFlipbook::Update() {
    if (!strip || fps <= 0) return;
    _t += Time::Delta();
    const int steps = FloorToInt(_t * fps);
    // Only the time of whole steps is taken off, so the rest counts towards the next frame. At 12
    // fps, 0.2 s gives 2 steps and leaves about 0.033 s.
    _t -= steps / fps;
    if (steps > 0) Show(_frame + steps);
}

void FlameFlipbook::Show(int frame) {
    const int count = std::max(frameCount, 1);
    _frame = frame % count;
    auto& image = Widget(this).With<RawImage>();
    image.SetTexture(strip);
    // The window covers one frame of the strip: frame 3 of 8 starts at 0.375 and is 0.125 wide.
    image.SetUvRect({static_cast<float>(_frame) / count, 0, 1.0f / count, 1});
}

void BannerSway::OnCreate() {
    _baseRot = GetNode().Rotation();
    _phase = StartPhase(randomizePhase);
    if (GetNode().ChildCount() == 0) return;
    _skewTarget = GetNode().Child(0);
    _skewBaseScale = _skewTarget->Scale();
}

void BannerSway::Update() {
    const float angle = Time::Now() * speed + _phase;
    // The weights add up to 1, so the swing stays between -1 and 1 and the amplitudes are true
    // limits.
    Show(0.7f * std::sin(angle) + 0.3f * std::sin(angle * secondaryMul));
}

void BannerSway::Show(float swing) const {
    GetNode().SetRotation(_baseRot + swing * rotationAmplitude);
    if (_skewTarget && skewAmplitude > 0) _skewTarget.Scale(_skewBaseScale * Vec2{1 + swing * skewAmplitude, 1});
}

void CrowdShimmer::OnCreate() {
    _picture = Widget(this);
    if (_picture) _baseColor = _picture->GetColor();
    _baseScale = GetNode().Scale();
    _phase = StartPhase(randomizePhase);
}

void CrowdShimmer::Update() { Show(std::sin(Time::Now() * speed + _phase)); }

void CrowdShimmer::Show(float wave) const {
    // With the default amplitude the brightness factor runs from 0.94 to 1.06.
    if (_picture) _picture->SetColor(_baseColor.Shaded(1 + brightnessAmplitude * wave));
    GetNode().SetScale(_baseScale * Vec2{1, 1 + verticalScaleAmplitude * wave});
}

void ScreenAnchoredLayer::LateUpdate() {
    _cam = WorldCamera::OrMain(_cam);
    if (!_cam) return;
    const Vec2 outwards = anchor == ScreenEdge::Bottom ? Vec2{0, -1} : Vec2{anchor == ScreenEdge::Left ? -1 : 1, 0};
    // Half the view less half the node's scaled size and the offset: a half view of 9.6, a node 2
    // wide and an offset of 0.5 put its centre 8.1 from the camera. The zero in outwards centres
    // the node on the other axis.
    const Vec2 reach = _cam->HalfView() - GetNode().Size() * GetNode().Scale() / 2 - Vec2{edgeOffset, edgeOffset};
    GetNode().SetPosition(_cam->Position() + outwards * reach);
}

}  // namespace qv::Backgrounds
