// A large render target that frames paint ahead of those that show it, as a held cache asks for a pan's layers: it is
// painted in bands of rows, a share of a frame at a time, each once its frame is shown, and whenever a frame shows it,
// the bands done or not, it shows the very pixels of the target painted whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/draw_list.h"
#include "engine/render/gpu.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_state.h"
#include "support/pictures.h"

namespace qv {
namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kWindow = 64;
// What a frame may paint ahead, as the renderer holds it: 750 rows of the target.
constexpr double kAheadPixelsAFrame = 1.2e6;

// A layer's picture: a small one stretched over the target, read between its texels, and a turned bar over it.
void PaintLayer(DrawList& into) {
    static const Sprite hills = Sprite::Generate(
        300, 180, [](int x, int y) { return Color{x / 300.0f, (x * y) % 97 / 97.0f, y / 180.0f, y < 40 ? 0.5f : 1}; });
    into.AddSprite(hills, {}, {0, 0, kWidth, kHeight}, kWhite);
    into.AddQuad({}, MakeQuad(Transform2D::From({800, 500}, 30), {-20, -600, 40, 1200}, {0, 0, 1, 1},
                              Color{1, 0.9f, 0.6f, 0.4f}));
}

// Mostly clear where a layer's picture is opaque.
void PaintBar(DrawList& into) {
    into.AddQuad({}, MakeQuad(Transform2D::From({500, 400}, -20), {-30, -300, 60, 600}, {0, 0, 1, 1},
                              Color{0.3f, 1, 0.5f, 0.6f}));
}

Bitmap ShownAtOwnSize(Renderer& renderer, const Texture& target) {
    DrawList list;
    list.AddQuad(target, MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
    return renderer.DrawToBitmap(list, kWidth, kHeight);
}

TEST(TargetsPaintedAhead, ShowThePixelsOfTheTargetPaintedWholeWheneverAFrameShowsThem) {
    Window window({.size = {kWindow, kWindow}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    const Bitmap whole = ShownAtOwnSize(renderer, Texture::Target(kWidth, kHeight, PaintLayer));
    renderer.CountPixels(true);
    for (const int aheadFrames : {0, 1, 2, 4}) {
        const Texture banded = Texture::Target(kWidth, kHeight, PaintLayer, {.paintedAheadInBands = true});
        DrawList ahead;
        ahead.AddSprite({}, {}, {0, 0, kWindow, kWindow}, kWhite);
        ahead.AddQuad(banded, MakeQuad({}, {kWindow / 2, kWindow / 2, 0, 0}, test::kWholeTexture, kWhite));
        // What is drawn into a bitmap counts towards the window's frame in which it is drawn.
        renderer.DrawToWindow({}, kWindow, kWindow);
        for (int frame = 0; frame < aheadFrames; ++frame) {
            renderer.DrawToWindow(ahead, kWindow, kWindow);
            EXPECT_EQ(renderer.LastPainted().targets, 0) << "a band waits for its frame to be shown";
            renderer.FrameShown();
            const double painted = renderer.LastPainted().targets;
            // A band of 750 rows, then the other 250, then nothing.
            if (frame < 2) EXPECT_GT(painted, 0) << "ahead frame " << frame;
            if (frame == 0) EXPECT_LT(painted, kAheadPixelsAFrame * 1.1) << "a share of the target";
            if (frame >= 2) EXPECT_EQ(painted, 0) << "ahead frame " << frame;
        }
        EXPECT_EQ(test::LargestDifference(ShownAtOwnSize(renderer, banded), whole), 0) << "after " << aheadFrames;
    }
}

// Where neither a room made for the next target nor kept storage waits for it, as for a fight's first pan's back layer,
// a target asked for ahead makes its room in its first frame, whose pages a worker faults in, and paints its first band
// in the next, or a few frames later while the worker is still at it: the frames after show the very pixels of the
// target painted whole.
TEST(TargetsPaintedAhead, WithNoRoomOpenWaitAFrameForTheirs) {
    Window window({.size = {kWindow, kWindow}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    const Bitmap whole = ShownAtOwnSize(renderer, Texture::Target(kWidth, kHeight, PaintLayer));
    renderer.CountPixels(true);
    const Texture banded = Texture::Target(kWidth, kHeight, PaintLayer, {.paintedAheadInBands = true});
    DrawList ahead;
    ahead.AddQuad(banded, MakeQuad({}, {kWindow / 2, kWindow / 2, 0, 0}, test::kWholeTexture, kWhite));
    // What is drawn into a bitmap counts towards the window's frame in which it is drawn.
    renderer.DrawToWindow({}, kWindow, kWindow);
    // Its room's frame, at most three more while the room is faulted in, and its two bands.
    constexpr int kFrames = 6;
    std::vector<double> painted;
    for (int frame = 0; frame < kFrames; ++frame) {
        renderer.DrawToWindow(ahead, kWindow, kWindow);
        renderer.FrameShown();
        painted.push_back(renderer.LastPainted().targets);
    }
    EXPECT_EQ(painted[0], 0) << "the frame that makes its room";
    const auto first = std::ranges::find_if(painted, [](double pixels) { return pixels > 0; });
    ASSERT_NE(first, painted.end()) << "no band";
    EXPECT_LE(first - painted.begin(), 4) << "its first band";
    ASSERT_LT(first + 1, painted.end());
    EXPECT_GT(first[1], 0) << "the rest, in the frame after";
    EXPECT_EQ(test::LargestDifference(ShownAtOwnSize(renderer, banded), whole), 0);
}

// A band whose draw uploads a large file's picture read ahead for it, as a pan's ground's, takes its storage from room
// made as the next target ahead is made, and waits while a worker faults that in: both targets come whole within a few
// frames, and show the very pixels of the targets painted whole.
TEST(TargetsPaintedAhead, ThatUploadAFilesPictureComeWholeAsPaintedWhole) {
    Window window({.size = {kWindow, kWindow}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    constexpr int kGround = 1024;
    const auto shades = [](int x, int y) { return Color{x / 1024.0f, y % 7 / 6.0f, (x ^ y) % 11 / 10.0f, 1}; };
    const auto grounded = [&](const std::string& name) {
        const Texture ground = Texture::FromFile(test::SavedPicture(kGround, kGround, shades, name), kGround, kGround);
        return [ground](DrawList& into) {
            into.AddQuad(ground, MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
            PaintBar(into);
        };
    };
    const Bitmap whole = ShownAtOwnSize(renderer, Texture::Target(kWidth, kHeight, grounded("ground-whole")));
    const Texture ground = Texture::Target(kWidth, kHeight, grounded("ground-ahead"), {.paintedAheadInBands = true});
    const Texture back = Texture::Target(kWidth, kHeight, PaintLayer, {.paintedAheadInBands = true});
    renderer.CountPixels(true);
    DrawList ahead;
    for (const Texture* layer : {&ground, &back})
        ahead.AddQuad(*layer, MakeQuad({}, {kWindow / 2, kWindow / 2, 0, 0}, test::kWholeTexture, kWhite));
    renderer.DrawToWindow({}, kWindow, kWindow);
    double painted = 0;
    for (int frame = 0; frame < 16; ++frame) {
        renderer.DrawToWindow(ahead, kWindow, kWindow);
        renderer.FrameShown();
        painted += renderer.LastPainted().targets;
    }
    EXPECT_GE(painted, 2.0 * kWidth * kHeight) << "both painted ahead";
    EXPECT_EQ(test::LargestDifference(ShownAtOwnSize(renderer, ground), whole), 0);
}

// A frame takes one step ahead of its own on the game's thread at most: of two pictures kept in memory that come whole
// in one frame, as a pan's layers, one is read back once a frame is shown and the other once the next is, and none once
// a frame is shown that painted a large picture whole into a target, as the scenery's at a step of its shafts.
TEST(TargetsPaintedAhead, KeptInMemoryAreReadBackOneAFrameOnceShown) {
    Window window({.size = {kWindow, kWindow}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    const auto kept = [] {
        return Texture::Target(kWidth, kHeight / 4, PaintLayer, {.keptInMemory = true, .paintedAheadInBands = true});
    };
    const Texture layers[] = {kept(), kept()};
    DrawList ahead;
    for (const Texture& layer : layers)
        ahead.AddQuad(layer, MakeQuad({}, {kWindow / 2, kWindow / 2, 0, 0}, test::kWholeTexture, kWhite));
    const auto read = [&] {
        return std::ranges::count_if(layers, [](const Texture& layer) {
            const GpuTexture* gpu = layer.State()->gpu.get();
            return gpu && gpu->pixelsCurrent;
        });
    };
    renderer.DrawToWindow({}, kWindow, kWindow);
    std::vector<long> counts;
    bool paintedWhole = false;
    for (int frame = 0; frame < 10; ++frame) {
        // Once one is read, a frame paints a large picture whole: drawn into a bitmap, which counts towards the
        // window's next frame.
        if (!paintedWhole && !counts.empty() && counts.back() == 1) {
            ShownAtOwnSize(renderer, Texture::Target(kWidth, kHeight, PaintLayer));
            paintedWhole = true;
        }
        renderer.DrawToWindow(ahead, kWindow, kWindow);
        renderer.FrameShown();
        counts.push_back(read());
    }
    const auto first = std::ranges::find(counts, 1), both = std::ranges::find(counts, 2);
    ASSERT_NE(both, counts.end()) << "both read back";
    ASSERT_NE(first, counts.end()) << "one frame at a time";
    EXPECT_EQ(both - first, 2) << "one a frame, and none beside the picture painted whole";
}

// Kept in memory and painted ahead in bands, then painted again over what it showed, as a pan's layers once the bands
// are laid back over them at its end: the frames after paint what lies over it in memory, as over one never painted
// ahead, and show the very same pixels.
TEST(TargetsPaintedAhead, KeptInMemoryAndPaintedAgainAreHeldThereAsOnesNeverPaintedAhead) {
    constexpr int kSide = 320, kHigh = 240;
    const Texture hills = Texture::Generate(
        kSide, kHigh, [](int x, int y) { return Color{x / 320.0f, (x * y) % 97 / 97.0f, y / 240.0f, 1}; },
        {.smooth = false});
    const Texture band = Texture::Generate(8, 8, [](int x, int y) { return Color{0.1f * y, 0.4f, 0.05f * x, 0.6f}; });
    std::vector<Bitmap> shown;
    for (const bool inBands : {true, false}) {
        Window window({.size = {kSide, kHigh}, .offscreen = true});
        Renderer& renderer = window.GetRenderer();
        renderer.CountPixels(true);
        const auto banded = std::make_shared<bool>(false);
        const Texture layers = Texture::Target(
            kSide, kHigh,
            [hills, band, banded](DrawList& list) {
                list.AddQuad(hills, MakeQuad({}, {0, 0, kSide, kHigh}, test::kWholeTexture, kWhite));
                if (*banded) list.AddQuad(band, MakeQuad({}, {0, 0, kSide, 50}, test::kWholeTexture, kWhite));
            },
            {.smooth = false, .keptInMemory = true, .paintedAheadInBands = inBands, .aheadPixelsAFrame = kSide * 100});
        DrawList ahead;
        ahead.AddQuad(layers, MakeQuad({}, {kSide / 2, kHigh / 2, 0, 0}, test::kWholeTexture, kWhite));
        const auto frame = [&](const DrawList& list) {
            renderer.DrawToWindow(list, kSide, kHigh);
            renderer.FrameShown();
        };
        frame({});
        for (int step = 0; step < 4; ++step) frame(ahead);
        frame(test::BeamOverLayers(layers, 0.9f, kSide, kHigh));
        *banded = true;
        for (const float alpha : {0.8f, 0.7f, 0.6f}) frame(test::BeamOverLayers(layers, alpha, kSide, kHigh));
        EXPECT_GT(renderer.LastPainted().composed, 0) << inBands;
        shown.push_back(renderer.WindowPicture());
    }
    EXPECT_EQ(test::DifferentPixels(shown[0], shown[1]), 0);
}

// The storage of a target painted ahead that is given up is kept for the next of its size, as a pan's back layer's for
// the next pan: the next picture, mostly clear where the last was opaque, shows none of the last's pixels.
TEST(TargetsPaintedAhead, TakenOverFromOneGivenUpShowNoneOfItsPixels) {
    Window window({.size = {kWindow, kWindow}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    const Bitmap whole = ShownAtOwnSize(renderer, Texture::Target(kWidth, kHeight, PaintBar));
    const Bitmap last = ShownAtOwnSize(renderer, Texture::Target(kWidth, kHeight, PaintLayer));
    // Long enough for the room made for a next picture to go, which that one would take instead.
    const auto idle = [&] {
        for (int frame = 0; frame < 20; ++frame) renderer.DrawToWindow({}, kWindow, kWindow);
    };
    for (const bool shownFirst : {true, false}) {
        idle();
        {
            const Texture given = Texture::Target(kWidth, kHeight, PaintLayer, {.paintedAheadInBands = true});
            EXPECT_EQ(test::LargestDifference(ShownAtOwnSize(renderer, given), last), 0);
        }
        idle();
        const Texture taken = Texture::Target(kWidth, kHeight, PaintBar, {.paintedAheadInBands = true});
        DrawList ahead;
        ahead.AddQuad(taken, MakeQuad({}, {kWindow / 2, kWindow / 2, 0, 0}, test::kWholeTexture, kWhite));
        for (int frame = 0; frame < (shownFirst ? 0 : 2); ++frame) renderer.DrawToWindow(ahead, kWindow, kWindow);
        EXPECT_EQ(test::LargestDifference(ShownAtOwnSize(renderer, taken), whole), 0)
            << "painted ahead " << !shownFirst;
    }
}

// A large target kept in memory too, as a pan's light's picture or the layers' one at its end, leaves its storage to
// the next of its size once it is given up, within the screen that made it: the next, mostly clear where the last was
// opaque, shows none of the last's pixels. A new screen lets it go, and one that the last screen's frames give up after
// a new screen has come keeps nothing.
TEST(TargetsPaintedAhead, KeptInMemoryLeaveTheirStorageToTheNextOfTheirSizeWithinTheirScreen) {
    Window window({.size = {kWindow, kWindow}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    // Into a picture of another size, whose target would else take the storage kept.
    const auto shown = [&](const Texture& target) {
        DrawList list;
        list.AddQuad(target, MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
        return renderer.DrawToBitmap(list, kWidth + 1, kHeight);
    };
    const Bitmap whole = shown(Texture::Target(kWidth, kHeight, PaintBar));
    enum class NewScreen { None, AfterGivenUp, BeforeGivenUp };
    for (const NewScreen newScreen : {NewScreen::None, NewScreen::AfterGivenUp, NewScreen::BeforeGivenUp}) {
        GLuint given = 0;
        {
            const Texture last = Texture::Target(kWidth, kHeight, PaintLayer, {.keptInMemory = true});
            shown(last);
            given = last.State()->gpu->name;
            if (newScreen == NewScreen::BeforeGivenUp) renderer.NewScreen();
        }
        // The renderer lets the last frame's pictures go with the next.
        renderer.DrawToWindow({}, kWindow, kWindow);
        if (newScreen == NewScreen::AfterGivenUp) renderer.NewScreen();
        const Texture next = Texture::Target(kWidth, kHeight, PaintBar, {.keptInMemory = true});
        const auto at = static_cast<int>(newScreen);
        EXPECT_EQ(test::LargestDifference(shown(next), whole), 0) << at;
        EXPECT_EQ(next.State()->gpu->name == given, newScreen == NewScreen::None) << at << ": the storage given up";
    }
}

// A layer's picture that changes: the bar turned by `turn` (a picture anew), and `added` dots after it, each a run of
// its own (a picture that only adds to the one before, as the bands laid back over a pan's layers once it ends).
struct Layer {
    int turn = 0;
    int added = 0;
};

void PaintChanging(DrawList& into, const Layer& layer) {
    static const Sprite dots[] = {
        Sprite::Generate(4, 4, [](int x, int y) { return Color{0, 0, 1, (x + y) % 3 * 0.4f}; }),
        Sprite::Generate(4, 4, [](int x, int y) { return Color{0, 1, 0, x % 2 * 0.7f + y * 0.05f}; })};
    PaintLayer(into);
    into.AddQuad({}, MakeQuad(Transform2D::From({400, 300}, 10.0f * static_cast<float>(layer.turn)),
                              {-30, -250, 60, 500}, {0, 0, 1, 1}, Color{0.2f, 0.6f, 1, 0.5f}));
    for (int i = 0; i < layer.added; ++i) {
        const auto at = static_cast<float>(i);
        into.AddSprite(dots[i % 2], {}, {100 + 180 * at, 50 + 110 * at, 300, 400}, kWhite);
    }
}

struct Sequence {
    const char* name;
    // Each a window's frame or a change between them: `a` asks for the target ahead, `b` asks for another large one
    // first, which takes the frame's share, `t` asks for it ahead and shows it, `w` asks for it ahead in a frame that
    // is never shown, whose band waits for the next frame that needs it, `s` shows it, `n` gives it a picture anew, `g`
    // one that adds to the one before. Whenever a frame shows it, it shows the target painted whole.
    const char* steps;
};

constexpr Sequence kSequences[] = {
    {"AddsWhileHalfPainted", "sngasgsgas"},
    {"AddsAfterAShareThatPaintedNothing", "sgbsgbbs"},
    {"AnewWhileHalfPainted", "snanss"},
    {"AddsToAPictureHalfPainted", "snagss"},
    {"AddsToAPictureNeverPainted", "snbgs"},
    {"AddsThenAnewWhileHalfPainted", "sgansgaas"},
    {"ShownInTheFrameOfItsFirstBand", "tsgtsntas"},
    {"AddsOnceWholeAhead", "snaagsgaags"},
    {"FirstPictureShownAfterAShareThatPaintedNothing", "bgs"},
    {"BandsOfFramesNeverShown", "swswwswgwsnwas"},
    {"ChangedWhileABandWaits", "snwgas"},
};

class TargetsPaintedAheadChanging : public testing::TestWithParam<Sequence> {};

TEST_P(TargetsPaintedAheadChanging, ShowThePixelsOfTheTargetPaintedWhole) {
    Window window({.size = {kWindow, kWindow}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    Layer layer, other;
    const auto banded = [](const Layer& of) {
        return Texture::Target(kWidth, kHeight, [&of](DrawList& into) { PaintChanging(into, of); },
                               {.paintedAheadInBands = true});
    };
    const Texture target = banded(layer), large = banded(other);
    const auto frame = [&](std::initializer_list<const Texture*> ahead, bool shown, bool frameShown = true) {
        DrawList list;
        for (const Texture* texture : ahead) {
            list.AddQuad(*texture, MakeQuad({}, {kWindow / 2, kWindow / 2, 0, 0}, test::kWholeTexture, kWhite));
        }
        if (shown) list.AddQuad(target, MakeQuad({}, {0, 0, kWindow, kWindow}, test::kWholeTexture, kWhite));
        renderer.DrawToWindow(list, kWindow, kWindow);
        if (frameShown) renderer.FrameShown();
    };
    const std::string steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        switch (steps[i]) {
            case 'a': frame({&target}, false); break;
            case 'b': ++other.turn, frame({&large, &target}, false); break;
            case 't': frame({&target}, true); break;
            case 'w': frame({&target}, false, false); break;
            case 'n': ++layer.turn; break;
            case 'g': ++layer.added; break;
            case 's': {
                const Texture whole =
                    Texture::Target(kWidth, kHeight, [&](DrawList& into) { PaintChanging(into, layer); });
                EXPECT_EQ(test::LargestDifference(ShownAtOwnSize(renderer, target), ShownAtOwnSize(renderer, whole)), 0)
                    << "step " << i;
                // What is drawn into a bitmap counts towards the window's next frame.
                renderer.DrawToWindow({}, kWindow, kWindow);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, TargetsPaintedAheadChanging, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<Sequence>& info) { return info.param.name; });

}  // namespace
}  // namespace qv
