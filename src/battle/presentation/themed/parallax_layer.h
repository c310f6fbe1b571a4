// Moves one layer of a themed background, a WrappedImage on its node, along with the camera.
#pragma once

#include "battle/presentation/themed/background_set.h"
#include "battle/presentation/themed/world_camera.h"

namespace qv::Backgrounds {

class ParallaxLayer : public Component {
public:
    float scrollFactor = 0.4f;
    float verticalFactor = 0;
    LoopMode mode = LoopMode::None;
    float layerWorldWidth = 38.4f;
    float driftSpeed = 0;
    QV_RECORD(scrollFactor, verticalFactor, mode, layerWorldWidth, driftSpeed)

    // Measures from where the layer and the camera are now. Without a camera it waits for the scene's.
    void Bind(const Ref<WorldCamera>& camera);

private:
    void LateUpdate() override;
    void OnDisable() override;
    void EnsureTwoCopies();
    void Leapfrog(Vec2 position);
    void SetTextureOffset(float offset) const;

    Ref<WorldCamera> _cam;
    Vec2 _startPos;
    Vec2 _camStart;
    float _driftAccum = 0;
    Widget _copyB;
};

}  // namespace qv::Backgrounds
