// The data of one themed background, which BackgroundBuilder turns into layers. Art is held as catalogue keys, each of
// a picture with a texture of its own.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/geometry.h"
#include "base/record.h"

namespace qv::Backgrounds {

// None matches none of WeatherController's nodes, so applying it switches all of them off.
QV_ENUM(WeatherKind, None, Snow, Rain, Embers, Fog);
// None moves a single node, TextureOffset keeps the node at the camera's x and slides the picture
// within it, and TwoCopyLeapfrog lets two nodes take turns.
QV_ENUM(LoopMode, None, TextureOffset, TwoCopyLeapfrog);

struct BackgroundSet {
    // The layers below are filled in by position, so the order of these fields must not change
    // without them. Fields left out there keep the defaults given here.
    struct Layer {
        std::string name = "layer";
        float scrollFactor = 0.4f;
        int sortingOrder = 0;
        LoopMode loopMode = LoopMode::None;
        float driftSpeed = 0;  // world units a second
        std::string sprite = {};
        Color color = kWhite;
        QV_RECORD(name, scrollFactor, sortingOrder, loopMode, driftSpeed, sprite, color)
    };

    std::string themeId = "arena";
    float pixelsPerUnit = 100;
    float layerPixelWidth = 3840;
    Layer sky{"0_sky", 0.08f, 0, LoopMode::TextureOffset};
    Layer clouds{"1_clouds", 0.1f, 1, LoopMode::TextureOffset, 0.35f};
    Layer far{"2_far", 0.2f, 2, LoopMode::TextureOffset};
    Layer arena{"3_arena", 0.4f, 3, LoopMode::TwoCopyLeapfrog};
    Layer crowd{"3b_crowd", 0.4f, 4, LoopMode::TwoCopyLeapfrog};
    Layer decor{"4_decor", 0.42f, 5, LoopMode::TwoCopyLeapfrog};
    // Order 6 is skipped here, as the flames take it by default.
    Layer floor{"5_floor", 0.75f, 7, LoopMode::TextureOffset};
    Layer foreground{"6_foreground", 1.15f, 8, LoopMode::TwoCopyLeapfrog};
    std::string flameStrip;  // frames side by side
    int flameFrameCount = 8;
    float flameFps = 12;
    // In world units: the builder uses them as they are, without ToWorld.
    std::vector<Vec2> flameAnchors;
    int flameSortingOrder = 6;
    WeatherKind weather = WeatherKind::None;
    std::string lightVignette;

    // At 100 pixels a unit, 3840 pixels make 38.4 units. A pixelsPerUnit of 0.01 or less, negative
    // ones included, counts as 1, so the division is always sound.
    float ToWorld(float pixels) const { return pixels / (pixelsPerUnit > 0.01f ? pixelsPerUnit : 1); }
    float LayerWorldWidth() const { return ToWorld(layerPixelWidth); }
    // Back to front.
    std::array<const Layer*, 8> OrderedLayers() const {
        // Pointers into this very set, so they hold only as long as it does. The order is fixed
        // and takes no account of sortingOrder, by which the builder sorts afterwards.
        return {&sky, &clouds, &far, &arena, &crowd, &decor, &floor, &foreground};
    }

    QV_RECORD(themeId, pixelsPerUnit, layerPixelWidth, sky, clouds, far, arena, crowd, decor, floor, foreground,
              flameStrip, flameFrameCount, flameFps, flameAnchors, flameSortingOrder, weather, lightVignette)
};

}  // namespace qv::Backgrounds
