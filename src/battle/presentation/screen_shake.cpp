#include "battle/presentation/screen_shake.h"

#include <cmath>

#include "base/random.h"
#include "base/time.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/canvas.h"

namespace qv {

QV_COMPONENT(ScreenShake);

void ScreenShake::Shake(float magnitude, float duration) {
    ScreenShake* self = Instance();
    if (!self) return;
    self->_magnitude = magnitude;
    self->_duration = duration;
    self->_elapsed = 0;
}

void ScreenShake::OnCreate() { ClaimInstance(Lasts::ThisScene); }

void ScreenShake::OnFirstFrame() { _canvas = Widget(Scenes::Find("Canvas")); }

void ScreenShake::Update() {
    if (!_canvas) return;
    // A hit-stop jitters at full strength, but the pause menu must stand still.
    if (_elapsed >= _duration || Time::Scale() == 0) return _canvas->SetOffset({});
    const float strength = (1 - _elapsed / _duration) * _magnitude;
    // By whole pixels, so that the backdrop's layers move as the one picture that they keep.
    const float pixels = _canvas->ScaleFactor();
    const Vec2 jolt = Vec2{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)} * strength * pixels;
    _canvas->SetOffset(Vec2{std::round(jolt.x), std::round(jolt.y)} / pixels);
    _elapsed += Time::Delta();
}

void ScreenShake::OnDisable() {
    if (_canvas) _canvas->SetOffset({});
}

}  // namespace qv
