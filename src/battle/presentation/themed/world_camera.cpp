/*
 * Makes a camera out of ordinary nodes: each frame WorldCamera scales and shifts its parent, the
 * world, inside the viewport above it. The camera must therefore be a child of the world, and the
 * world a child of the viewport. TestCameraPanner moves the camera's node by itself or by
 * dragging.
 */
#include "battle/presentation/themed/world_camera.h"

#include <algorithm>

#include "base/math.h"
#include "base/time.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/input.h"

namespace qv::Backgrounds {

QV_COMPONENT(WorldCamera);
QV_COMPONENT(TestCameraPanner);

WorldCamera* WorldCamera::OrMain(const Ref<WorldCamera>& preferred) {
    return preferred ? preferred.Get() : Scenes::FindComponent<WorldCamera>();
}

Vec2 WorldCamera::HalfView() const {
    const Vec2 viewport = Widget(this).Parent().Parent()->Size();
    // A viewport of 1920 by 1080 with an orthographicSize of 5.4 gives 9.6 by 5.4.
    return Vec2{viewport.x / std::max(viewport.y, 1.0f), 1} * orthographicSize;
}

Vec2 WorldCamera::ScreenToWorld(Vec2 point) const { return Widget(this).Parent()->WorldToLocal(point); }

void WorldCamera::LateUpdate() {
    const Widget world = Widget(this).Parent();
    const float scale = world.Parent()->Size().y / (2 * orthographicSize);
    // Moving the world by the scaled opposite of the camera's position brings the point it looks
    // at to the origin. A viewport 1080 high and a size of 5.4 give a scale of 100.
    world.Scale(scale).Position(-Position() * scale);
}

void TestCameraPanner::OnCreate() { _startY = GetNode().Position().y; }

void TestCameraPanner::Update() {
    Vec2 position = GetNode().Position();
    if (autoPan) position.x += panSpeed * Time::Delta();

    const WorldCamera* camera = GetNode().GetComponent<WorldCamera>();
    const Vec2 pointer = Input::PointerPosition();
    // The camera moves against the pointer, so the world seems to follow the drag. Both points are
    // converted now, through the same world transform.
    if (_dragging && camera) position += camera->ScreenToWorld(_dragOrigin) - camera->ScreenToWorld(pointer);
    // Set after its use above, so the first frame of a press only notes the origin and the view
    // doesn't jump.
    _dragging = dragToPan && Input::IsPointerDown();
    _dragOrigin = pointer;

    const float range = std::max(verticalRange, 0.0f);
    // Height stays within the range around the starting y. A range of zero or less holds it there,
    // while x is free.
    GetNode().SetPosition({position.x, Clamp(position.y, _startY - range, _startY + range)});
}

}  // namespace qv::Backgrounds
