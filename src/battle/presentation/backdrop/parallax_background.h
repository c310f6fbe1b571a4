// The battle's backdrop: full-screen layers, back to front, that slide at their own speeds between waves. Distant
// ones are washed towards a haze, and one may drift or be replaced by a field of particles.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "battle/rules/stage_data.h"
#include "engine/ui/canvas.h"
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
    // Off, a pan draws the layers as they are in every frame.
    bool keepsLayersForPans = true;

    // For the next pan, by `amount`: it keeps each still layer, the drifting one aside, as a picture of its own as wide
    // as the pan will show of it, painted one a frame from the back (the back one in the next frame, the others in
    // the pan's first frames, or those that keep another ahead of it), and then moves those pictures whole, by whole
    // pixels, instead of drawing the layers again. Its last frame gives them up. Asked again for the same pan, it goes
    // on from where it stands.
    void KeepLayersFor(float amount);
    // Ahead of the pan, the next layer's picture, unless one was kept in this frame.
    void KeepAnother();
    // A layer that drifts, or particles in its place, change the layers' picture from frame to frame.
    bool Drifts() const { return _ambient.layerIndex >= 0; }
    // Each layer drawn as it is again, which gives up its picture.
    void LetKeptGo();
    // By `amount` texture widths for a layer of speed 1. Ends at once while another pan runs. Its last frame shows the
    // layers drawn as they are, at their new places, and calls `lastFrame` first, where one is given.
    Routine PanRight(float amount, float duration, std::function<void()> lastFrame = {});
    bool IsPanning() const { return _isPanning; }
    // While a pan runs: what a cache on `cached`, at or round the layers, will keep of them at its end, drawn as they
    // are at their new places.
    std::optional<Canvas::CachedPicture> PictureAtPanEnd(const Node& cached);

    static std::vector<float> DefaultSpeeds(int count);

private:
    struct Layer {
        Ref<RawImage> image;
        float speed = 1;
        float scroll = 0;   // in texture widths
        float panFrom = 0;  // where the pan that runs began
        Vec2 offset = {};
        // While kept as a picture of its own: the window of texture widths that it holds.
        float keptFrom = 0;
        float keptWidth = 0;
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
    // The texture's left edge and the window's width, in texture widths, as the layer shows it now.
    Vec2 ShownWindow(int index) const;
    void PlaceKept(int index);
    void KeepNext();
    void HoldKept(bool held);
    void LetGo(int index);
    void Scroll(float reached);

    Color _hazeColor{0.68f, 0.8f, 0.92f, 1};
    float _maxHazeStrength = 0.55f;
    float _hazeFalloff = 1.3f;
    Color _globalTint;
    std::vector<Layer> _layers;
    Ambient _ambient;
    bool _centerViewport = false;
    bool _isPanning = false;
    float _keptAmount = 0;  // of the pan that the layers are kept for
    float _panAmount = 0;   // of the pan that runs
    int _nextKept = -1;     // the next layer to keep, while they are kept
    std::int64_t _keptInFrame = -1;
};

}  // namespace qv
