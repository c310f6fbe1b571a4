// Jolts the node named "Canvas" by a random offset that dies away. One lives in the battle scene.
#pragma once

#include "engine/scene/singleton.h"

namespace qv {

class Canvas;

class ScreenShake : public Singleton<ScreenShake> {
public:
    // In canvas units and game seconds. It replaces the running shake, and does nothing while there is no instance.
    static void Shake(float magnitude, float duration);

private:
    void OnCreate() override;
    void OnFirstFrame() override;
    void Update() override;
    void OnDisable() override;
    void ReadyAfterFirstShake();

    Ref<Canvas> _canvas;
    float _magnitude = 0;
    float _duration = 0;
    float _elapsed = 0;
    bool _readied = false;
};

}  // namespace qv
