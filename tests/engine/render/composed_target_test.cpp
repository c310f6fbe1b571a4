#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/math.h"
#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "support/pictures.h"

namespace qv {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

DrawList Scenery(const Texture& layers, float alpha) { return test::BeamOverLayers(layers, alpha, kWidth, kHeight); }

// A target of that scenery, the strength of its beam told by `alpha` when it is painted, and a plate over it once
// `plated`, which its list then adds to the last.
struct SteppedScenery {
    Texture layers = test::KeptLayers(kWidth, kHeight);
    std::shared_ptr<float> alpha = std::make_shared<float>(0.9f);
    std::shared_ptr<bool> plated = std::make_shared<bool>(false);
    Texture plate = Texture::Generate(8, 8, [](int x, int y) { return Color{0.2f, 0.1f * x, 0.3f, 0.5f + 0.05f * y}; });

    Texture Target() const {
        return Texture::Target(kWidth, kHeight,
                               [laid = layers, strength = alpha, shown = plated, picture = plate](DrawList& list) {
                                   list = Scenery(laid, *strength);
                                   if (*shown)
                                       list.AddQuad(picture,
                                                    MakeQuad({}, {110, 105, 60, 40}, test::kWholeTexture, kWhite));
                               },
                               {.smooth = false});
    }
};

DrawList Showing(const Texture& picture, const Rect& at) {
    DrawList list;
    list.AddQuad(picture, MakeQuad({}, at, test::kWholeTexture, kWhite));
    return list;
}

// The pixels of the regions that differ from what the rasteriser paints, and by how much at most.
struct Apart {
    int pixels = 0;
    int most = 0;
};
Apart ApartWithin(const Bitmap& shown, const Bitmap& expected, std::span<const DrawList::Scissor> regions) {
    Apart apart;
    for (const DrawList::Scissor& region : regions) {
        for (int y = region.bottom; y < region.top; ++y) {
            for (int x = region.left; x < region.right; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 4;
                int most = 0;
                for (int c = 0; c < 4; ++c)
                    most = std::max(most, std::abs(shown.bytes[at + c] - expected.bytes[at + c]));
                apart.pixels += most > 0;
                apart.most = std::max(apart.most, most);
            }
        }
    }
    return apart;
}

// Steps of a target painted in memory while the frames read little of its texture: where a frame copies a part of it
// at last, and where one draws it scaled, whole, it shows its last step as the rasteriser paints it.
TEST(ComposedTarget, ShowsItsLastStepWhereverItsTextureIsReadAtLast) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const SteppedScenery stepped;
    const Texture scenery = stepped.Target();
    float* const alpha = stepped.alpha.get();
    const Rect whole{0, 0, kWidth, kHeight};
    renderer.DrawToWindow(Showing(scenery, whole), kWidth, kHeight);
    // Each step repaints a corner of the window alone, a different one each time.
    const std::array<DrawList::Scissor, 3> corners = {{{0, 0, 40, 30}, {280, 0, 320, 30}, {0, 210, 40, 240}}};
    const float steps[] = {0.7f, 0.35f, 0.6f};
    for (int i = 0; i < 3; ++i) {
        *alpha = steps[i];
        renderer.DrawToWindow(Showing(scenery, whole), kWidth, kHeight, std::span(&corners[i], 1));
        EXPECT_GT(renderer.LastPainted().composed, 20000) << i;
    }
    const Bitmap expected = renderer.DrawToBitmap(Scenery(stepped.layers, steps[2]), kWidth, kHeight);
    const std::array<DrawList::Scissor, 2> regions = {{{0, 40, 150, 200}, {150, 0, 320, 240}}};
    renderer.DrawToWindow(Showing(scenery, whole), kWidth, kHeight, regions);
    const Apart copied = ApartWithin(renderer.WindowPicture(), expected, regions);
    EXPECT_LE(copied.most, 1);
    EXPECT_LT(copied.pixels, kWidth * kHeight / 100);

    // Scaled, the rasteriser reads the texture itself: as it reads that of a twin whose every step a frame copied
    // whole.
    const Rect half{40, 30, kWidth / 2, kHeight / 2};
    renderer.DrawToWindow(Showing(scenery, half), kWidth, kHeight);
    const Bitmap scaled = renderer.WindowPicture();
    const Texture twin = stepped.Target();
    for (const float step : {0.9f, steps[2]}) {
        *alpha = step;
        renderer.DrawToWindow(Showing(twin, whole), kWidth, kHeight);
    }
    EXPECT_GT(renderer.LastPainted().composed, 20000);
    renderer.DrawToWindow(Showing(twin, half), kWidth, kHeight);
    EXPECT_EQ(test::DifferentPixels(scaled, renderer.WindowPicture()), 0);
}

// A target stepped in memory and read from its texture only later, once that memory has gone to another target's
// picture or been let go after frames that compose nothing: drawn scaled, it shows its last step, as a twin does that
// is read at once.
TEST(ComposedTarget, ShowsItsLastStepOnceItsMemoryIsAnothersOrLetGo) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const Rect whole{0, 0, kWidth, kHeight}, half{40, 30, kWidth / 2, kHeight / 2};
    const DrawList::Scissor corner{0, 0, 40, 30};
    const SteppedScenery other;
    const Texture another = other.Target();
    const std::vector<std::pair<const char*, std::function<void()>>> meanwhile = {
        {"another composed",
         [&] {
             for (const float step : {0.8f, 0.55f}) {
                 *other.alpha = step;
                 renderer.DrawToWindow(Showing(another, whole), kWidth, kHeight);
             }
         }},
        {"let go",
         [&] {
             DrawList plain;
             plain.AddQuad({}, MakeQuad({}, whole, {}, kWhite));
             for (int frame = 0; frame < 200; ++frame) renderer.DrawToWindow(plain, kWidth, kHeight);
         }},
    };
    for (const auto& [name, between] : meanwhile) {
        const SteppedScenery stepped, twinned;
        const Texture scenery = stepped.Target(), twin = twinned.Target();
        renderer.DrawToWindow(Showing(scenery, whole), kWidth, kHeight);
        *stepped.alpha = 0.45f;
        renderer.DrawToWindow(Showing(scenery, whole), kWidth, kHeight, std::span(&corner, 1));
        between();
        renderer.DrawToWindow(Showing(scenery, half), kWidth, kHeight);
        const Bitmap shown = renderer.WindowPicture();
        renderer.DrawToWindow(Showing(twin, whole), kWidth, kHeight);
        *twinned.alpha = 0.45f;
        renderer.DrawToWindow(Showing(twin, whole), kWidth, kHeight);
        renderer.DrawToWindow(Showing(twin, half), kWidth, kHeight);
        EXPECT_EQ(test::DifferentPixels(shown, renderer.WindowPicture()), 0) << name;
    }
}

// What a target's list adds over its last picture is painted over that picture's texture, which its last step had
// left behind its memory: it comes out as in a twin whose texture was read at every step.
TEST(ComposedTarget, PaintsWhatItsListAddsOverItsLastStep) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const Rect whole{0, 0, kWidth, kHeight}, half{40, 30, kWidth / 2, kHeight / 2};
    const DrawList::Scissor corner{0, 0, 40, 30};
    std::vector<Bitmap> shown;
    for (const bool readEachStep : {false, true}) {
        const SteppedScenery stepped;
        const Texture scenery = stepped.Target();
        renderer.DrawToWindow(Showing(scenery, whole), kWidth, kHeight);
        *stepped.alpha = 0.45f;
        renderer.DrawToWindow(Showing(scenery, readEachStep ? half : whole), kWidth, kHeight, std::span(&corner, 1));
        *stepped.plated = true;
        renderer.DrawToWindow(Showing(scenery, readEachStep ? half : whole), kWidth, kHeight, std::span(&corner, 1));
        renderer.DrawToWindow(Showing(scenery, half), kWidth, kHeight);
        shown.push_back(renderer.WindowPicture());
    }
    EXPECT_EQ(test::DifferentPixels(shown[0], shown[1]), 0);
}

// A target that copies the stepped scenery while the scenery's texture lags behind its memory, as the picture under
// what moves is made over it, takes the last step's rows, laid where its list lays them: as one does over a twin
// whose texture was read at every step.
TEST(ComposedTarget, IsCopiedIntoAnotherTargetAsItsLastStep) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const Rect whole{0, 0, kWidth, kHeight}, half{40, 30, kWidth / 2, kHeight / 2};
    const DrawList::Scissor corner{0, 0, 40, 30};
    for (const Rect& at : {whole, Rect{-30, 20, kWidth, kHeight}}) {
        std::vector<Bitmap> shown;
        for (const bool readEachStep : {false, true}) {
            const SteppedScenery stepped;
            const Texture scenery = stepped.Target();
            const Texture copy = Texture::Target(
                kWidth, kHeight, [scenery, at](DrawList& list) { list = Showing(scenery, at); }, {.smooth = false});
            renderer.DrawToWindow(Showing(scenery, whole), kWidth, kHeight);
            *stepped.alpha = 0.45f;
            renderer.DrawToWindow(Showing(scenery, readEachStep ? half : whole), kWidth, kHeight,
                                  std::span(&corner, 1));
            renderer.DrawToWindow(Showing(copy, half), kWidth, kHeight);
            shown.push_back(renderer.WindowPicture());
        }
        EXPECT_EQ(test::DifferentPixels(shown[0], shown[1]), 0) << at.x;
    }
}

// Layers kept in memory whose list adds bands at its top and bottom once `banded`, as they are laid back over a pan's
// layers once it ends.
Texture BandedLayers(const std::shared_ptr<bool>& banded) {
    const Texture picture = test::KeptLayers(kWidth, kHeight);
    const Texture band = Texture::Generate(8, 8, [](int x, int y) { return Color{0.1f * y, 0.4f, 0.05f * x, 0.6f}; });
    return Texture::Target(kWidth, kHeight,
                           [picture, band, banded](DrawList& list) {
                               list = Showing(picture, {0, 0, kWidth, kHeight});
                               if (!*banded) return;
                               list.AddQuad(band, MakeQuad({}, {0, 0, kWidth, 50}, test::kWholeTexture, kWhite));
                               list.AddQuad(band, MakeQuad({}, {0, 170, kWidth, 70}, test::kWholeTexture, kWhite));
                           },
                           {.smooth = false, .keptInMemory = true});
}

// The scenery painted in memory over layers whose bands are laid back in the frame, while the rasteriser still paints
// them, and another target prepared after it in that frame, which reads the scenery or not: the window shows what it
// shows over layers painted with their bands from the first.
TEST(ComposedTarget, PaintsOverBandsLaidBackAsOverLayersPaintedWhole) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Rect whole{0, 0, kWidth, kHeight};
    for (const bool copied : {false, true}) {
        std::vector<Bitmap> shown;
        for (const bool laidBack : {true, false}) {
            const auto banded = std::make_shared<bool>(!laidBack);
            const auto alpha = std::make_shared<float>(0.9f);
            const Texture layers = BandedLayers(banded);
            const Texture scenery =
                Texture::Target(kWidth, kHeight, [layers, alpha](DrawList& list) { list = Scenery(layers, *alpha); },
                                {.smooth = false});
            const Texture plate =
                Texture::Generate(8, 8, [](int x, int y) { return Color{0.3f, 0.1f * x, 0.2f, 0.4f + 0.05f * y}; });
            const Texture after = Texture::Target(
                kWidth / 2, kHeight / 2,
                [&, copied](DrawList& list) {
                    list = copied ? Showing(scenery, {-20, -10, kWidth, kHeight})
                                  : Showing(plate, {0, 0, kWidth / 2, kHeight / 2});
                    list.AddQuad(plate, MakeQuad({}, {10, 10, 30 + 10 * *alpha, 20}, test::kWholeTexture, kWhite));
                },
                {.smooth = false});
            const auto frame = [&] {
                DrawList list = Showing(scenery, whole);
                list.AddQuad(after, MakeQuad({}, {200, 20, kWidth / 2, kHeight / 2}, test::kWholeTexture, kWhite));
                renderer.DrawToWindow(list, kWidth, kHeight);
            };
            // Stepped, the scenery is painted in memory over the layers read back.
            for (const float step : {0.9f, 0.8f, 0.7f}) {
                *alpha = step;
                frame();
            }
            *banded = true;
            *alpha = 0.5f;
            frame();
            shown.push_back(renderer.WindowPicture());
            EXPECT_GT(renderer.LastPainted().composed, 0) << copied;
            frame();
            EXPECT_EQ(test::DifferentPixels(shown.back(), renderer.WindowPicture()), 0) << copied;
        }
        EXPECT_EQ(test::DifferentPixels(shown[0], shown[1]), 0) << copied;
    }
}

}  // namespace
}  // namespace qv
