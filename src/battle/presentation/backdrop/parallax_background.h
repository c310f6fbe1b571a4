// The battle's backdrop: full-screen layers, back to front, that slide at their own speeds between waves. Distant
// ones are washed towards a haze, and one may drift or be replaced by a field of particles.
#pragma once

#include <vector>

#include "battle/rules/stage_data.h"
#include "engine/ui/widget.h"

namespace qv {

class ParallaxBackground : public Component {
public:
    // Rebuilds the layers and, given a parent, fills it from behind. An absent texture leaves a gap; speeds that do
    // not match the textures in number give way to the defaults.
    void Setup(const std::vector<Texture>& textures, const std::vector<float>& speeds, const Widget& parent,
               const std::vector<Vec2>& layerOffsets = {}, bool centerViewport = false);
    void SetHazeProfile(Color color, float maxStrength, float falloff);
    void SetGlobalTint(Color tint);
    // An index without a layer animates none.
    void ConfigureAmbientLayerMotion(int layerIndex, Vec2 uvSpeed, float swayAmplitude, float swayPeriod,
                                     AmbientParallaxAnimationMode mode, int particleCount);
    // By `amount` texture widths for a layer of speed 1. Ends at once while another pan runs.
    Routine PanRight(float amount, float duration);
    bool IsPanning() const { return _isPanning; }

    static std::vector<float> DefaultSpeeds(int count);

private:
    struct Layer {
        Ref<RawImage> image;
        float speed = 1;
        float scroll = 0;  // in texture widths
    };
    struct Ambient {
        int layerIndex = -1;
        Vec2 uvSpeed = {};
        float swayAmplitude = 0;
        float swayPeriod = 4;
        float elapsed = 0;
        Widget particles = {};  // in place of the layer; without them it drifts
    };

    void Update() override;
    void Recolor();
    void ApplyLayerUv(int index);

    Color _hazeColor{0.68f, 0.8f, 0.92f, 1};
    float _maxHazeStrength = 0.55f;
    float _hazeFalloff = 1.3f;
    Color _globalTint;
    std::vector<Layer> _layers;
    Ambient _ambient;
    bool _centerViewport = false;
    bool _isPanning = false;
};

}  // namespace qv
