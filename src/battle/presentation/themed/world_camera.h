// Looks at a world of themed backgrounds. The world is this node's parent, whose units are world units: the camera
// scales and moves it so that its own node is in the middle of the rectangle above the world. Layers and ornaments
// take their position for a place in the world, so every node between them and the world stays at the origin.
#pragma once

#include "engine/ui/widget.h"

namespace qv::Backgrounds {

class WorldCamera : public Component {
public:
    float orthographicSize = 5.4f;  // half the height that it shows
    QV_RECORD(orthographicSize)

    // `preferred` if there is one, else the scene's first camera, else null.
    static WorldCamera* OrMain(const Ref<WorldCamera>& preferred = {});

    Vec2 Position() const { return GetNode().Position(); }
    Vec2 HalfView() const;
    Vec2 ScreenToWorld(Vec2 point) const;

private:
    void LateUpdate() override;
};

// Moves the camera on its node, by itself or with a drag: for looking at a background.
class TestCameraPanner : public Component {
public:
    float panSpeed = 6;
    bool autoPan = false;
    bool dragToPan = true;
    float verticalRange = 0;
    QV_RECORD(panSpeed, autoPan, dragToPan, verticalRange)

private:
    void OnCreate() override;
    void Update() override;

    Vec2 _dragOrigin;  // on screen
    bool _dragging = false;
    float _startY = 0;
};

}  // namespace qv::Backgrounds
