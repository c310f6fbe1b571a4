#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/math.h"
#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "support/pictures.h"

namespace qv {
namespace {

// Large enough that its layers are read back ahead in two bands, a frame each.
constexpr int kWidth = 1600;
constexpr int kHeight = 900;

DrawList Showing(const Texture& picture) {
    DrawList list;
    list.AddQuad(picture, MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
    return list;
}

// The scenery painted whole by the rasteriser first, as a fight begins, then frames shown that do not paint it, then
// its steps painted in memory over its layers: those read back a band a frame in between, none, some or all of them,
// or painted anew meanwhile, the steps show as where the layers are read whole at the first step.
TEST(UnderReadAhead, StepsShowAsOverLayersReadWholeAtTheFirst) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    DrawList plain;
    plain.AddQuad({}, MakeQuad({}, {0, 0, 40, 30}, {}, kWhite));
    // Compared with the first case whose layers end in the same tone.
    struct Case {
        const char* name;
        int framesShown;
        float tone;
        float repaintedTone;
    };
    const std::vector<Case> cases = {{"none shown", 0, 1, 1},
                                     {"a band", 2, 1, 1},
                                     {"all", 4, 1, 1},
                                     {"none shown, darker", 0, 0.5f, 0.5f},
                                     {"repainted darker after a band", 3, 1, 0.5f}};
    std::vector<std::vector<Bitmap>> shown;
    for (const Case& between : cases) {
        const auto tone = std::make_shared<float>(between.tone);
        const Texture file = test::KeptLayers(kWidth, kHeight);
        const Texture layers =
            Texture::Target(kWidth, kHeight,
                            [file, tone](DrawList& list) {
                                list = Showing(file);
                                list.AddQuad({}, MakeQuad({}, {300, 200, 400, 300}, {}, Color{0.2f, 0.4f, *tone, 1}));
                            },
                            {.smooth = false, .keptInMemory = true});
        const auto alpha = std::make_shared<float>(0.9f);
        const Texture scenery = Texture::Target(
            kWidth, kHeight,
            [layers, alpha](DrawList& list) { list = test::BeamOverLayers(layers, *alpha, kWidth, kHeight); },
            {.smooth = false});
        renderer.DrawToWindow(Showing(scenery), kWidth, kHeight);
        renderer.FrameShown();
        for (int frame = 0; frame < between.framesShown; ++frame) {
            if (between.repaintedTone != between.tone && frame + 1 == between.framesShown) {
                *tone = between.repaintedTone;
                *alpha = 0.85f;
                renderer.DrawToWindow(Showing(scenery), kWidth, kHeight);
            } else {
                renderer.DrawToWindow(plain, kWidth, kHeight);
            }
            renderer.FrameShown();
        }
        shown.emplace_back();
        for (const float step : {0.7f, 0.4f}) {
            *alpha = step;
            renderer.DrawToWindow(Showing(scenery), kWidth, kHeight);
            EXPECT_GT(renderer.LastPainted().composed, 0) << between.name;
            shown.back().push_back(renderer.WindowPicture());
            renderer.FrameShown();
        }
    }
    for (std::size_t i = 1; i < cases.size(); ++i) {
        const std::size_t same = cases[i].repaintedTone == 1 ? 0 : 3;
        if (same == i) continue;
        for (std::size_t step = 0; step < 2; ++step)
            EXPECT_EQ(test::DifferentPixels(shown[same][step], shown[i][step]), 0) << cases[i].name << " " << step;
    }
}

}  // namespace
}  // namespace qv
