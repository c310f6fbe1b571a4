// Builds a BackgroundSet under its node, in a world that a WorldCamera looks at: layers that scroll and loop, flames
// and weather.
#pragma once

#include "base/data_assets.h"
#include "battle/presentation/themed/background_set.h"
#include "battle/presentation/themed/world_camera.h"

namespace qv::Backgrounds {

class BackgroundBuilder : public Component {
public:
    static constexpr const char* ContainerName = "_LayersContainer";

    const BackgroundSet* set = nullptr;
    Ref<WorldCamera> targetCamera;  // the scene's when absent
    bool buildOnStart = true;
    Widget weatherParent;  // the camera when absent
    bool fillCameraHeight = true;
    float overscan = 1.04f;
    QV_RECORD(set, targetCamera, buildOnStart, weatherParent, fillCameraHeight, overscan)

    void Rebuild();

private:
    void OnFirstFrame() override;
    void SpawnLayer(const Widget& container, const BackgroundSet::Layer& layer) const;
    void SpawnFlames(const Widget& container) const;
    void ApplyWeather() const;
};

}  // namespace qv::Backgrounds
