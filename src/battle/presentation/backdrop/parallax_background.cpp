#include "battle/presentation/backdrop/parallax_background.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/math.h"
#include "base/scope_exit.h"
#include "base/time.h"
#include "battle/presentation/backdrop/ui_ambient_particle_emitter.h"
#include "battle/presentation/backdrop/wrapped_image.h"
#include "engine/tween/tween.h"
#include "engine/ui/layer_cache.h"

namespace qv {
namespace {

// 0 for the back layer, 1 for the front one and for a single one.
float Nearness(int index, int count) { return count == 1 ? 1 : static_cast<float>(index) / (count - 1); }

// A pan that would show more of a layer than this is drawn as it is: its picture would be too large to pay.
constexpr float kWidestKept = 2;

}  // namespace

std::vector<float> ParallaxBackground::DefaultSpeeds(int count) {
    std::vector<float> speeds;
    speeds.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i) speeds.push_back(Lerp(0.1f, 1, Nearness(i, count)));
    return speeds;
}

void ParallaxBackground::Setup(const std::vector<Texture>& textures, const std::vector<float>& speeds,
                               const Widget& parent, const std::vector<Vec2>& layerOffsets, bool centerViewport) {
    const Widget self(this);
    self->DestroyChildren();
    _layers.clear();
    _nextKept = -1;
    _ambient = {};
    _globalTint = kWhite;
    _centerViewport = centerViewport;
    if (textures.empty()) return;
    if (parent) {
        self->SetParent(parent.Get());
        self.ToBack().Stretch();
    }

    const int count = static_cast<int>(textures.size());
    const std::vector<float> layerSpeeds = speeds.size() == textures.size() ? speeds : DefaultSpeeds(count);
    for (int i = 0; i < count; ++i) {
        Layer& layer = _layers.emplace_back(Layer{.image = {}, .speed = layerSpeeds[i]});
        if (!textures[i]) continue;
        if (i < std::ssize(layerOffsets)) layer.offset = layerOffsets[i];
        const Widget node = self.Add("ParallaxLayer_" + std::to_string(i)).Stretch().Position(layer.offset);
        layer.image = &node.With<WrappedImage>();
        layer.image->SetTexture(textures[i]);
        ApplyLayerUv(i);
    }
    Recolor();
}

void ParallaxBackground::SetHazeProfile(Color color, float maxStrength, float falloff) {
    _hazeColor = color;
    _maxHazeStrength = Clamp(maxStrength, 0.0f, 0.8f);
    _hazeFalloff = Clamp(falloff, 0.5f, 4.0f);
    Recolor();
}

void ParallaxBackground::SetGlobalTint(Color tint) {
    _globalTint = tint.a <= 0.001f ? tint.WithAlpha(1) : tint;
    Recolor();
}

void ParallaxBackground::Recolor() {
    const int count = static_cast<int>(_layers.size());
    for (int i = 0; i < count; ++i) {
        const float haze = _maxHazeStrength * std::pow(1 - Nearness(i, count), _hazeFalloff);
        if (_layers[i].image) _layers[i].image->SetColor(_globalTint * Lerp(kWhite, _hazeColor, haze));
    }
}

void ParallaxBackground::ConfigureAmbientLayerMotion(int layerIndex, Vec2 uvSpeed, float swayAmplitude,
                                                     float swayPeriod, AmbientParallaxAnimationMode mode,
                                                     int particleCount) {
    _ambient.particles.Destroy();
    if (_ambient.layerIndex >= 0) Widget(_layers[_ambient.layerIndex].image).Active(true);
    _ambient = {};
    if (layerIndex < 0 || layerIndex >= std::ssize(_layers)) return;
    _ambient = {layerIndex, uvSpeed, Clamp(swayAmplitude, 0.0f, 0.05f), std::max(swayPeriod, 0.5f)};
    if (!UIAmbientParticleEmitter::IsParticleMode(mode)) return;

    const Widget layer = Widget(_layers[layerIndex].image).Hidden();
    _ambient.particles = Widget(this).Add("AmbientParticles_Layer" + std::to_string(layerIndex)).Stretch();
    if (layer) _ambient.particles->SetSiblingIndex(layer->SiblingIndex() + 1);
    _ambient.particles.With<UIAmbientParticleEmitter>().Configure(mode, particleCount);
}

void ParallaxBackground::Update() {
    _ambient.elapsed += Time::Delta();
    // All of them, since the screen may have changed its shape.
    for (int i = 0; i < std::ssize(_layers); ++i) ApplyLayerUv(i);
}

void ParallaxBackground::ApplyLayerUv(int index) {
    const Layer& layer = _layers[index];
    if (!layer.image) return;
    if (layer.keptWidth > 0) return PlaceKept(index);
    Vec2 corner = ShownWindow(index);
    const float visible = corner.y;
    corner.y = 0;
    if (index == _ambient.layerIndex) {
        const Vec2 drift = _ambient.uvSpeed * _ambient.elapsed;
        const float sway = _ambient.swayAmplitude * std::sin(kTau * _ambient.elapsed / _ambient.swayPeriod);
        corner += {sway + Wrap(drift.x, 1), Wrap(drift.y, 1)};
    }
    layer.image->SetUvRect({corner.x, corner.y, visible, 1});
}

// Over the layers' own node, whose size a kept layer's node does not share.
Vec2 ParallaxBackground::ShownWindow(int index) const {
    const Layer& layer = _layers[index];
    const Vec2 shown = GetNode().Size();
    const Vec2 texture = layer.image->GetTexture().Size();
    const float visible = Clamp(shown.x / std::max(shown.y, 1.0f) / (texture.x / texture.y), 0.05f, 1.0f);
    return {layer.scroll + (_centerViewport ? (1 - visible) / 2 : 0), visible};
}

void ParallaxBackground::KeepLayersFor(float amount) {
    if (_isPanning || !keepsLayersForPans) return;
    if (_nextKept >= 0 && amount == _keptAmount) return;
    LetKeptGo();
    _keptAmount = amount;
    _nextKept = 0;
    KeepNext();
}

void ParallaxBackground::KeepAnother() {
    if (_isPanning || _nextKept < 0) return;
    HoldKept(true);
    KeepNext();
}

// One a frame, back to front, so that no frame paints them all: until its picture is painted a layer is drawn as it
// is. The back one is painted in the frame before the pan, which shows the kept picture of all the layers.
void ParallaxBackground::KeepNext() {
    if (std::exchange(_keptInFrame, Time::FrameCount()) == Time::FrameCount()) return;
    while (_nextKept >= 0 && _nextKept < std::ssize(_layers)) {
        const int i = _nextKept++;
        Layer& layer = _layers[i];
        if (!layer.image || i == _ambient.layerIndex) continue;
        const float reach = _keptAmount * layer.speed;
        const auto [left, visible] = ShownWindow(i);
        if (visible + std::abs(reach) > kWidestKept) continue;
        // A pixel to spare at either end, since its place is rounded.
        const float pixel = visible / std::max(GetNode().Size().x * GetNode().WorldTransform().a, 1.0f);
        layer.keptFrom = left + std::min(reach, 0.0f) - pixel;
        layer.keptWidth = visible + std::abs(reach) + 2 * pixel;
        auto& cache = layer.image->GetNode().GetOrAddComponent<LayerCache>();
        cache.Hold(false);
        cache.KeepInMemory(true);
        cache.PaintAheadInBands(true);
        cache.SetEnabled(true);
        ApplyLayerUv(i);
        return;
    }
}

// The kept picture shows its window at the place the layer's scroll gives it, its left edge moved onto the nearest
// whole pixel, so that it moves whole and paints as its target holds it.
void ParallaxBackground::PlaceKept(int index) {
    const Layer& layer = _layers[index];
    const Node& self = GetNode();
    const Transform2D& world = self.WorldTransform();
    const Rect area = self.LocalRect();
    const auto [left, visible] = ShownWindow(index);
    if (world.a <= 0) return;
    // A window grown wider shows more of the layer than its picture holds: it is drawn as it is for the rest of the
    // pan.
    if (left < layer.keptFrom || left + visible > layer.keptFrom + layer.keptWidth) return LetGo(index);
    const float perWidth = area.width / visible;
    const float at = area.x + layer.offset.x + (layer.keptFrom - left) * perWidth;
    const float pixel = std::round(world.Apply({at, 0}).x);
    const float from = (pixel - world.tx) / world.a - area.x;
    Widget(layer.image)
        .Anchors({0, 0}, {0, 1})
        .Offsets({from, layer.offset.y}, {from + layer.keptWidth * perWidth, layer.offset.y});
    layer.image->SetUvRect({layer.keptFrom, 0, layer.keptWidth, 1});
}

void ParallaxBackground::HoldKept(bool held) {
    for (const Layer& layer : _layers) {
        if (layer.keptWidth <= 0) continue;
        if (auto* cache = layer.image->GetNode().GetComponent<LayerCache>()) cache->Hold(held);
    }
}

void ParallaxBackground::LetKeptGo() {
    _nextKept = -1;
    for (int i = 0; i < std::ssize(_layers); ++i) LetGo(i);
}

void ParallaxBackground::LetGo(int index) {
    Layer& layer = _layers[index];
    if (layer.keptWidth <= 0) return;
    layer.keptWidth = 0;
    if (auto* cache = layer.image->GetNode().GetComponent<LayerCache>()) {
        cache->Hold(false);
        cache->SetEnabled(false);
    }
    Widget(layer.image).Stretch().Position(layer.offset);
    ApplyLayerUv(index);
}

Routine ParallaxBackground::PanRight(float amount, float duration, std::function<void()> lastFrame) {
    if (_layers.empty() || _isPanning) co_return;
    // The routine is its caller's, who may stop it or outlive this.
    const Ref<ParallaxBackground> self(this);
    _isPanning = true;
    _panAmount = amount;
    for (Layer& layer : _layers) layer.panFrom = layer.scroll;
    const ScopeExit done([self] {
        if (!self) return;
        self->LetKeptGo();
        self->_isPanning = false;
    });
    co_await Animate(duration, [self, amount, lastFrame, panned = 0.0f](float p) mutable {
        if (!self) return;
        if (p >= 1) {
            if (lastFrame) lastFrame();
            self->LetKeptGo();
        } else {
            self->HoldKept(true);
            self->KeepNext();
        }
        const float reached = amount * Eased(Ease::InOutQuad, p);
        if (p >= 1) {
            self->Scroll(reached);
        } else {
            for (int i = 0; i < std::ssize(self->_layers); ++i) {
                self->_layers[i].scroll += (reached - panned) * self->_layers[i].speed;
                self->ApplyLayerUv(i);
            }
        }
        panned = reached;
    });
}

// Where the pan leaves each layer, from where it began, so that its end is known ahead.
void ParallaxBackground::Scroll(float reached) {
    for (int i = 0; i < std::ssize(_layers); ++i) {
        _layers[i].scroll = _layers[i].panFrom + reached * _layers[i].speed;
        ApplyLayerUv(i);
    }
}

// The layers are placed there for the picture, the kept ones as they are drawn in the pan's last frame, and then put
// back as they stood, their caches untouched.
std::optional<Canvas::CachedPicture> ParallaxBackground::PictureAtPanEnd(const Node& cached) {
    if (!_isPanning || Drifts()) return std::nullopt;
    const std::vector<Layer> standing = _layers;
    for (Layer& layer : _layers) {
        if (layer.keptWidth <= 0) continue;
        layer.keptWidth = 0;
        Widget(layer.image).Stretch().Position(layer.offset);
    }
    Scroll(_panAmount * Eased(Ease::InOutQuad, 1.0f));
    std::optional<Canvas::CachedPicture> picture = Canvas::PictureOf(cached);
    _layers = standing;
    for (int i = 0; i < std::ssize(_layers); ++i) ApplyLayerUv(i);
    return picture;
}

}  // namespace qv
