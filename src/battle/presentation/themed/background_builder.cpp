/*
 * Turns a BackgroundSet into nodes under one container. Rebuild settles the camera, replaces the
 * old container, adds layers and flames from back to front, and last passes the weather on to a
 * WeatherController. Order matters twice: the spawning methods and ApplyWeather read the camera
 * that Rebuild has settled, and the order in which children are added is the order in which they
 * are drawn.
 */
#include "battle/presentation/themed/background_builder.h"

#include <algorithm>

#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "battle/presentation/backdrop/wrapped_image.h"
#include "battle/presentation/themed/ornaments.h"
#include "battle/presentation/themed/parallax_layer.h"
#include "battle/presentation/themed/weather_controller.h"
#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"

namespace qv::Backgrounds {
namespace {

// World units that a layer's height is fitted to while no camera is found.
constexpr float kHeightWithoutCamera = 10.8f;

Vec2 WorldSize(const BackgroundSet& set, const Sprite& sprite) { return sprite.Size() * set.ToWorld(1); }

}  // namespace

QV_COMPONENT(BackgroundBuilder);

void BackgroundBuilder::OnFirstFrame() {
    if (buildOnStart) Rebuild();
}

void BackgroundBuilder::Rebuild() {
    if (!set) return Log::Warning("[BackgroundBuilder] No BackgroundSet assigned.");
    targetCamera = WorldCamera::OrMain(targetCamera);
    // The container of an earlier build goes first, so that building again replaces the layers
    // instead of stacking them.
    Widget(this).Find(ContainerName).Destroy();
    const Widget container = Widget(this).Add(ContainerName);

    // Children are drawn in order, so that is how the sorting orders are kept.
    const auto ordered = set->OrderedLayers();
    // A copy of the pointers is sorted, and the set itself stays as it is. Layers with equal
    // sorting orders keep their back-to-front places because the sort is stable.
    std::vector layers(ordered.begin(), ordered.end());
    StableSort(layers, [](const auto* a, const auto* b) { return a->sortingOrder < b->sortingOrder; });
    for (const BackgroundSet::Layer* layer : layers) {
        // A layer that shares the flames' order is drawn behind them. With the set's defaults the
        // flames, at 6, come after the decor at 5 and before the floor at 7.
        if (layer->sortingOrder <= set->flameSortingOrder) SpawnLayer(container, *layer);
    }
    SpawnFlames(container);
    for (const BackgroundSet::Layer* layer : layers) {
        if (layer->sortingOrder > set->flameSortingOrder) SpawnLayer(container, *layer);
    }
    ApplyWeather();
    Log::Info("[BackgroundBuilder] Built theme '{}' ({} layer objects).", set->themeId, container->ChildCount());
}

void BackgroundBuilder::SpawnLayer(const Widget& container, const BackgroundSet::Layer& layer) const {
    const Sprite sprite = Assets::LoadSprite(layer.sprite);
    if (!sprite) return;
    const Vec2 size = WorldSize(*set, sprite);
    const float cameraHeight = targetCamera ? 2 * targetCamera->orthographicSize : kHeightWithoutCamera;
    // The camera sees twice its orthographicSize in height. With a size of 5.4, a picture 21.6
    // units high gets 10.8 / 21.6 * 1.04 = 0.52 and stands slightly taller than the view. A
    // picture with almost no height keeps scale 1, which avoids dividing by zero.
    const float scale = fillCameraHeight && size.y > 0.001f ? cameraHeight / size.y * std::max(overscan, 0.01f) : 1;

    const Widget node = container.Add(layer.name).Centered(size).Scale(scale);
    auto& image = node.With<WrappedImage>();
    image.SetTexture(sprite.GetTexture());
    image.SetColor(layer.color);

    auto& parallax = node.With<ParallaxLayer>();
    parallax.scrollFactor = layer.scrollFactor;
    parallax.mode = layer.loopMode;
    parallax.driftSpeed = layer.driftSpeed;
    // The width as shown, after scaling, because the layer loops by this distance.
    parallax.layerWorldWidth = scale * size.x;
    // Comes after the picture and the fields above, since Bind may make the second copy at once,
    // from this node's texture and colour and at a distance of layerWorldWidth.
    parallax.Bind(targetCamera);
    // The layer's name decides this, so renaming the default "3b_crowd" can cost it its shimmer.
    if (ContainsText(layer.name, "crowd")) node.With<CrowdShimmer>();
}

void BackgroundBuilder::SpawnFlames(const Widget& container) const {
    const Sprite strip = Assets::LoadSprite(set->flameStrip);
    if (!strip) return;
    // The size of a single frame: a strip of 8 frames that is 800 pixels wide gives flames 100
    // pixels wide, turned into world units. A frame count of zero or less is taken as 1.
    const Vec2 size = WorldSize(*set, strip) * Vec2{1.0f / std::max(set->flameFrameCount, 1), 1};
    for (const Vec2 anchor : set->flameAnchors) {
        const Widget flame = container.Add(fmt::format("flame_{:.1f}_{:.1f}", anchor.x, anchor.y));
        flame.Place({0.5f, 0.5f}, size, anchor, {0.5f, 0});
        flame.With<FlameFlipbook>().Configure(strip.GetTexture(), set->flameFrameCount, set->flameFps);
    }
}

void BackgroundBuilder::ApplyWeather() const {
    const Widget parent = weatherParent ? weatherParent : Widget(targetCamera);
    if (!parent) return;
    // Inactive nodes are searched too, so a controller that is switched off still receives the
    // weather.
    if (auto* weather = parent->GetComponentInChildren<WeatherController>(Inactive::Include))
        weather->Apply(set->weather);
}

}  // namespace qv::Backgrounds
