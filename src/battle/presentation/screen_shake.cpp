#include "battle/presentation/screen_shake.h"

#include <cmath>
#include <utility>

#include "base/random.h"
#include "base/time.h"
#include "engine/render/draws_ahead.h"
#include "engine/render/storage_ahead.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"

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
    if (_elapsed >= _duration || Time::Scale() == 0) {
        if (_elapsed >= _duration && _duration > 0) ReadyAfterFirstShake();
        return _canvas->SetOffset({});
    }
    const float strength = (1 - _elapsed / _duration) * _magnitude;
    // By whole pixels, so that the backdrop's layers move as the one picture that they keep.
    const float pixels = _canvas->ScaleFactor();
    const Vec2 jolt = Vec2{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)} * strength * pixels;
    _canvas->SetOffset(Vec2{std::round(jolt.x), std::round(jolt.y)} / pixels);
    _elapsed += Time::Delta();
}

// A frame that moves the screen whole lets the field's kept picture of what stands still go, and the frames after the
// fight's first shake paint it whole again: its storage is made in the frames between, which have time to spare, and
// kept for each repaint after it (`Renderer::Device::PaintStillPictures`). Asked for once: made again while the
// picture stands, it would only be held twice. Those frames also make the draws that the first pan is the first to
// make, whose code the graphics driver may compile as they are made.
void ScreenShake::ReadyAfterFirstShake() {
    if (std::exchange(_readied, true)) return;
    const Vec2 screen = Screen::Size();
    KeepStorageAhead(static_cast<int>(screen.x), static_cast<int>(screen.y));
    ReadyTargetDrawsAhead();
}

void ScreenShake::OnDisable() {
    if (_canvas) _canvas->SetOffset({});
}

}  // namespace qv
