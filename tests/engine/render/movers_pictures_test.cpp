// A breathing mover's kept pictures against what may happen between frames: whatever happens, the window shows what
// painting the whole list would, but for the level that the window's own painting may differ by.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/changed_regions.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "support/pictures.h"
#include "support/virtual_display.h"

namespace qv {
namespace {

using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kWholeTexture;
constexpr int kSide = 256;
// Its poses come back every 12 frames.
constexpr float kPoses[] = {0, 4, 8, 4};
// By then its pictures are kept and shown.
constexpr int kSettled = 150;
constexpr int kFrames = 330;

Color Soft(int x, int y, int side, Color color) {
    const float half = static_cast<float>(side) / 2;
    const float d = std::hypot(static_cast<float>(x) + 0.5f - half, static_cast<float>(y) + 0.5f - half) / half;
    // Fine stripes, so that a picture read at another size paints other pixels.
    const float stripe = (x / 2 + y / 2) % 2 == 0 ? 1.0f : 0.35f;
    return Color{color.r * stripe, color.g, color.b * stripe, std::clamp(1.2f - d, 0.0f, 1.0f)};
}

// What a frame of the scene is, and what happens to it between frames.
struct Scene {
    int width = kSide;
    int height = kSide;
    float backdropWidth = kSide;
    Texture backdrop;
    Texture mover;
    // Drawn still beside the mover, in the window's right half, when it is set.
    Texture beside;
    bool popup = false;
    // The frame paints the whole window, as after the window was minimised and restored.
    bool whole = false;
    bool ring = false;
    // A still shape under the lowest cells that only some of the mover's turns reach.
    bool patch = false;
    int poses = 4;    // of kPoses, or as many turns apart
    float scale = 1;  // of the mover, as the screen's scale changes
    // A mote drifting across the mover's clear corners, under it or over it, from this frame on.
    std::optional<int> crossingUnder;
    std::optional<int> crossingOver;
    // Another figure breathing out of step with it, beside it and reaching some of its cells, drawn before or after it,
    // as far across from it as given.
    std::optional<float> neighbourUnder;
    std::optional<float> neighbourOver;
    bool hidden = false;
    // A window larger than the backdrop is filled beside it and above it, away from the mover's cells.
    bool filled = false;
};

// Across the mover's area low down, where the corners of its turned picture are clear in every pose, and then up.
Rect Crossing(int since, int frame) {
    const int step = frame - since;
    return {static_cast<float>(60 + step * 2 % 140), static_cast<float>(66 + step / 70 * 40), 5, 5};
}

DrawList Frame(const Scene& scene, int frame) {
    DrawList list;
    list.AddQuad(scene.backdrop, MakeQuad({}, {0, 0, scene.backdropWidth, kSide}, kWholeTexture, kWhite));
    if (scene.filled) {
        const auto width = static_cast<float>(scene.width), height = static_cast<float>(scene.height);
        list.AddSprite({}, {}, {scene.backdropWidth, 0, width - scene.backdropWidth, height}, kBlue);
        list.AddSprite({}, {}, {0, kSide, scene.backdropWidth, height - kSide}, kGreen);
    }
    list.AddSprite({}, {}, {0, 60, kSide, 30}, {0, 0, 0, 0.4f});
    if (scene.patch) list.AddSprite({}, {}, {120, 50, 16, 6}, Color{0.1f, 0.1f, 0.1f, 1});
    // Under the mover at first, and then below it.
    list.AddSprite({}, {}, {static_cast<float>(frame % 200), frame < 120 ? 100.0f : 20.0f, 6, 6},
                   kWhite.WithAlpha(0.6f));
    if (scene.crossingUnder) list.AddSprite({}, {}, Crossing(*scene.crossingUnder, frame), kRed.WithAlpha(0.8f));
    const auto neighbour = [&](float across) {
        list.BeginRepeating();
        list.AddQuad(scene.mover, MakeQuad(Transform2D::From({128 + across, 130}, kPoses[frame / 5 % 4] + 2),
                                           {-40, -40, 80, 80}, kWholeTexture, kWhite));
        list.EndRepeating();
    };
    if (scene.neighbourUnder) neighbour(*scene.neighbourUnder);
    if (!scene.hidden) {
        list.BeginRepeating();
        const int step = frame / 3 % scene.poses;
        const float turn = scene.poses == 4 ? kPoses[step] : static_cast<float>(step) * 3;
        list.AddQuad(scene.mover, MakeQuad(Transform2D::From({128, 120}, turn),
                                           {-50 * scene.scale, -50 * scene.scale, 100 * scene.scale, 100 * scene.scale},
                                           kWholeTexture, kWhite));
        list.EndRepeating();
    }
    if (scene.neighbourOver) neighbour(*scene.neighbourOver);
    if (scene.beside) list.AddQuad(scene.beside, MakeQuad({}, {kSide, 0, kSide, kSide}, kWholeTexture, kWhite));
    if (scene.crossingOver) list.AddSprite({}, {}, Crossing(*scene.crossingOver, frame), kGreen.WithAlpha(0.8f));
    // Over the mover, as a drifting mote and a lesson's ring stepping round it.
    list.AddSprite({}, {}, {40, static_cast<float>(200 - frame % 150), 5, 5}, kGreen.WithAlpha(0.7f));
    if (scene.ring) {
        const float size = 90 + static_cast<float>(frame / 4 % 5) * 4;
        list.AddSprite({}, {}, {128 - size / 2, 120 - size / 2, size, size}, kRed.WithAlpha(0.3f));
    }
    list.AddSprite({}, {}, {100, 150, 60, 12}, kBlue.WithAlpha(0.8f));
    if (scene.popup) list.AddSprite({}, {}, {70, 70, 120, 90}, Color{0.2f, 0.2f, 0.3f, 0.9f});
    return list;
}

struct Attack {
    const char* name;
    std::function<void(Scene&)> setup;
    // Done to the scene from frame kSettled on, for the frames given, and then undone.
    int frames;
    std::function<void(Scene&, Renderer&)> start;
    std::function<void(Scene&, Renderer&)> end;
};

void PrintTo(const Attack& attack, std::ostream* out) { *out << attack.name; }

class MoversPictures : public testing::TestWithParam<Attack> {
protected:
    MoversPictures() : MoversPictures(false) {}
    // On a display of the test's own, the window's renderer paints into the window and its targets in the window's
    // order of rows.
    explicit MoversPictures(bool onADisplay) {
        if (onADisplay) display.emplace();
        window.emplace(onADisplay ? WindowOptions{.title = "Quorvane", .size = {kSide, kSide}}
                                  : WindowOptions{.offscreen = true});
    }

    // Each frame that showed pixels more than a level from the whole picture's.
    std::vector<std::string> Play(Scene scene) {
        Renderer& renderer = window->GetRenderer();
        const Attack& attack = GetParam();
        if (attack.setup) attack.setup(scene);
        return test::FramesApartFromWhole(renderer, kFrames, [&](int frame) {
            if (frame == kSettled) attack.start(scene, renderer);
            if (frame == kSettled + attack.frames && attack.end) attack.end(scene, renderer);
            return test::ShownFrame{Frame(scene, frame), scene.width, scene.height, scene.whole};
        });
    }

    Scene Start() const {
        Scene scene;
        scene.backdrop = Texture::Generate(
            kSide, kSide, [](int x, int y) { return Color{x / 255.0f, y / 255.0f, 0.5f, 1}; }, {.smooth = false});
        scene.mover =
            Texture::Generate(64, 64, [](int x, int y) { return Soft(x, y, 64, Color{0.9f, 0.7f, 0.3f, 1}); });
        return scene;
    }

    std::optional<test::VirtualDisplay> display;
    std::optional<Window> window;
};

TEST_P(MoversPictures, ShowWhatPaintingTheWholeListWould) {
    const std::vector<std::string> apart = Play(Start());
    EXPECT_TRUE(apart.empty()) << fmt::format("{}", fmt::join(apart, "; "));
}

class MoversPicturesInAWindow : public MoversPictures {
protected:
    MoversPicturesInAWindow() : MoversPictures(true) {}
};

TEST_P(MoversPicturesInAWindow, ShowWhatPaintingTheWholeListWould) {
    ASSERT_TRUE(window->GetRenderer().IsSoftware());
    const std::vector<std::string> apart = Play(Start());
    EXPECT_TRUE(apart.empty()) << fmt::format("{}", fmt::join(apart, "; "));
}

// A picture of the mover's in a file, drawn far smaller than it is.
Texture FilePicture() {
    static const std::filesystem::path file = test::SavedPicture(
        256, 256, [](int x, int y) { return Soft(x, y, 256, Color{0.3f, 0.8f, 0.9f, 1}); }, "movers-file");
    return Texture::FromFile(file, 256, 256);
}

void Resize(Scene& scene, int width, int height) { std::tie(scene.width, scene.height) = std::pair(width, height); }

// The colour that a target's painter paints, as a figure's painted anew in another colour.
Color& PaintedColor() {
    static Color color = kWhite;
    return color;
}

Texture Painted() {
    PaintedColor() = kWhite;
    return Texture::Target(64, 64, [](DrawList& list) {
        list.AddSprite({}, {}, {8, 8, 48, 48}, PaintedColor());
        list.AddSprite({}, {}, {20, 20, 10, 10}, kBlue);
    });
}

void Wide(Scene& scene) {
    scene.width = 2 * kSide;
    scene.backdropWidth = 2 * kSide;
}

const Attack kAttacks[] = {
    {"Resized", nullptr, 30, [](Scene& s, Renderer&) { Resize(s, 300, 280); },
     [](Scene& s, Renderer&) { Resize(s, kSide, kSide); }},
    // Its last cells across and up are cut by the window's edges, and the mover's area reaches them.
    {"ResizedToAnOddSize", nullptr, 60, [](Scene& s, Renderer&) { Resize(s, 171, 157); },
     [](Scene& s, Renderer&) { Resize(s, kSide, kSide); }},
    {"Shrunk", nullptr, 30, [](Scene& s, Renderer&) { Resize(s, 200, 256); },
     [](Scene& s, Renderer&) { Resize(s, kSide, kSide); }},
    {"NewScreen", nullptr, 30, [](Scene&, Renderer& r) { r.NewScreen(); }, [](Scene&, Renderer& r) { r.NewScreen(); }},
    {"Scaled", nullptr, 40, [](Scene& s, Renderer&) { s.scale = 1.25f; }, [](Scene& s, Renderer&) { s.scale = 1; }},
    {"Popup", nullptr, 40, [](Scene& s, Renderer&) { s.popup = true; }, [](Scene& s, Renderer&) { s.popup = false; }},
    {"Ring", nullptr, 60, [](Scene& s, Renderer&) { s.ring = true; }, [](Scene& s, Renderer&) { s.ring = false; }},
    {"AnotherFigure", nullptr, 40,
     [](Scene& s, Renderer&) {
         s.mover = Texture::Generate(64, 64, [](int x, int y) { return Soft(x, y, 64, Color{0.4f, 0.9f, 0.4f, 1}); });
     },
     nullptr},
    // Over cells that show the same in two poses, and then still over one while the mover steps.
    {"MoteCrossingOver", nullptr, 160, [](Scene& s, Renderer&) { s.crossingOver = kSettled; },
     [](Scene& s, Renderer&) { s.crossingOver.reset(); }},
    // Each of its places makes another picture, which is never kept; once it has gone, those kept before are shown
    // again over cells it painted.
    {"MoteCrossingUnder", nullptr, 100, [](Scene& s, Renderer&) { s.crossingUnder = kSettled; },
     [](Scene& s, Renderer&) { s.crossingUnder.reset(); }},
    {"WholeFrames", nullptr, 2, [](Scene& s, Renderer&) { s.whole = true; },
     [](Scene& s, Renderer&) { s.whole = false; }},
    // Their pictures fill the room kept for them, and a turn in which the rows of its cells would have cut it comes
    // back.
    {"ManyPoses", nullptr, 170, [](Scene& s, Renderer&) { s.poses = 40; }, [](Scene& s, Renderer&) { s.poses = 4; }},
    {"ContentReplaced", [](Scene& s) { s.mover = Painted(); }, 40, [](Scene&, Renderer&) { PaintedColor() = kGreen; },
     [](Scene&, Renderer&) { PaintedColor() = kWhite; }},
    {"FileReadLarger",
     [](Scene& s) {
         Wide(s);
         s.mover = FilePicture();
     },
     20, [](Scene& s, Renderer&) { s.beside = s.mover; }, [](Scene& s, Renderer&) { s.beside = {}; }},
    // Drawn large on the screen before, the file's picture is read again smaller once the new screen has settled.
    {"FileReadSmallerOnANewScreen",
     [](Scene& s) {
         Wide(s);
         s.mover = FilePicture();
         s.beside = s.mover;
     },
     1,
     [](Scene& s, Renderer& r) {
         s.beside = {};
         r.NewScreen();
     },
     nullptr},
    // Another figure comes to reach some of its cells, over it or under it, then steps nearer, and goes; it is hidden a
    // while and comes back.
    {"NeighbourOver", nullptr, 90, [](Scene& s, Renderer&) { s.neighbourOver = 70; },
     [](Scene& s, Renderer&) { s.neighbourOver.reset(); }},
    {"NeighbourUnder", nullptr, 90, [](Scene& s, Renderer&) { s.neighbourUnder = -70; },
     [](Scene& s, Renderer&) { s.neighbourUnder.reset(); }},
    {"NeighbourSteppingNearer", [](Scene& s) { s.neighbourOver = 90; }, 70,
     [](Scene& s, Renderer&) { s.neighbourOver = 50; }, [](Scene& s, Renderer&) { s.neighbourOver.reset(); }},
    {"Hidden", nullptr, 40, [](Scene& s, Renderer&) { s.hidden = true; },
     [](Scene& s, Renderer&) { s.hidden = false; }},
    // Its many turns' pictures fill the room kept for them; those that reach the still shape under it go once it has
    // settled, giving back their cells but those that the others share, and newer ones are kept in the room freed.
    // Then the shape goes and they go again.
    {"PicturesFreedUnderTheirBound", [](Scene& s) { s.poses = 39; }, 100, [](Scene& s, Renderer&) { s.patch = true; },
     [](Scene& s, Renderer&) { s.patch = false; }},
};

std::string NameOf(const testing::TestParamInfo<Attack>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Attacks, MoversPictures, testing::ValuesIn(kAttacks), NameOf);
// The window's own changes of size are the display's to make (see the window's tests): here, those at its size.
INSTANTIATE_TEST_SUITE_P(Attacks, MoversPicturesInAWindow, testing::ValuesIn(std::span(kAttacks).subspan(3, 10)),
                         NameOf);
INSTANTIATE_TEST_SUITE_P(Bound, MoversPicturesInAWindow, testing::ValuesIn(std::span(kAttacks).last(1)), NameOf);

// In a window too large for its frames to be composed in memory, as one of 2560x1440, the kept cells are copied from
// their pages' textures: a popup comes over the mover and goes, and every few frames the window shows what painting the
// whole list would.
class MoversPicturesLarge : public MoversPictures {
protected:
    static constexpr int kWidth = 2560, kHeight = 1440;
    MoversPicturesLarge() { window.emplace(WindowOptions{.size = {kWidth, kHeight}, .offscreen = true}); }
};

TEST_F(MoversPicturesLarge, KeptCellsCopiedFromTheirTexturesShowWhatPaintingTheWholeListWould) {
    Renderer& renderer = window->GetRenderer();
    Scene scene = Start();
    scene.filled = true;
    Resize(scene, kWidth, kHeight);
    DrawList shown;
    std::vector<std::int32_t> pairs;
    std::vector<std::string> apart;
    for (int frame = 0; frame < kSettled + 90; ++frame) {
        scene.popup = frame >= kSettled + 20 && frame < kSettled + 50;
        DrawList next = Frame(scene, frame);
        const std::vector<DrawList::Scissor> regions = ChangedRegions(shown, next, kWidth, kHeight, &pairs);
        shown = std::move(next);
        renderer.DrawToWindow(shown, kWidth, kHeight, regions, pairs);
        if (frame < kSettled || frame % 5 != 0) continue;
        const int most =
            test::LargestDifference(renderer.WindowPicture(), renderer.DrawToBitmap(shown, kWidth, kHeight));
        if (most > 1) apart.push_back(fmt::format("frame {}: {} levels", frame, most));
    }
    EXPECT_TRUE(apart.empty()) << fmt::format("{}", fmt::join(apart, "; "));
}

// A small dot in a large clear picture, turning round its centre as a breath would: once its poses' pictures are
// kept, a step repaints only the cells where they differ, a tenth of what its quad's changed rectangles cover. So too
// after it has first turned on and on, as a figure coming in, in poses that never come back.
class MoversPicturesCounted : public testing::TestWithParam<int> {};

TEST_P(MoversPicturesCounted, AStepRepaintsOnlyTheCellsWhosePixelsDiffer) {
    const int turning = GetParam();  // the frames that it turns on and on first
    Window window(WindowOptions{.offscreen = true});
    Renderer& renderer = window.GetRenderer();
    const Texture backdrop = Texture::Generate(
        kSide, kSide, [](int x, int y) { return Color{x / 255.0f, y / 255.0f, 0.5f, 1}; }, {.smooth = false});
    const Texture dot = Texture::Generate(
        64, 64, [](int x, int y) { return x >= 40 && x < 46 && y >= 40 && y < 46 ? kWhite : Color{0, 0, 0, 0}; });
    DrawList shown;
    std::vector<std::int32_t> pairs;
    double painted = 0, changed = 0;
    renderer.CountPixels(true);
    for (int frame = 0; frame < turning + kSettled + 60; ++frame) {
        DrawList next;
        next.AddQuad(backdrop, MakeQuad({}, {0, 0, kSide, kSide}, kWholeTexture, kWhite));
        next.BeginRepeating();
        const float turn = frame < turning ? 20 + static_cast<float>(frame) * 0.3f : kPoses[frame / 3 % 4];
        next.AddQuad(dot, MakeQuad(Transform2D::From({128, 120}, turn), {-60, -60, 120, 120}, kWholeTexture, kWhite));
        next.EndRepeating();
        const std::vector<DrawList::Scissor> regions = ChangedRegions(shown, next, kSide, kSide, &pairs);
        shown = std::move(next);
        if (regions.empty()) continue;
        renderer.DrawToWindow(shown, kSide, kSide, regions, pairs);
        ASSERT_LE(test::LargestDifference(renderer.WindowPicture(), renderer.DrawToBitmap(shown, kSide, kSide)), 1)
            << frame;
        if (frame < turning + kSettled) continue;
        painted += renderer.LastPainted().Total();
        for (const DrawList::Scissor& region : regions)
            changed += static_cast<double>(region.right - region.left) * (region.top - region.bottom);
    }
    EXPECT_GT(painted, 0);
    EXPECT_LT(painted, changed / 10);
}

INSTANTIATE_TEST_SUITE_P(Turning, MoversPicturesCounted, testing::Values(0, 300));

// A breathing mover over a still backdrop, with a tinted picture added over it and a plain one drifting by: once what
// stands still and the mover's poses are kept, every shape of a frame reads what is held in memory, and the frame is
// composed there, a band of rows at a time, with no draw call, within 2 levels of the whole picture (a picture's pixel
// a level apart, blended over another a level apart); a masked shape that moves with them sends every frame to the
// rasteriser, within a level. So too where the mask comes only after frames composed so: the rasteriser paints the
// movers over the cells that memory alone holds.
TEST(MoversPicturesComposed, AFrameOfWhatIsHeldIsComposedWithNoDrawCall) {
    Window window(WindowOptions{.offscreen = true});
    Renderer& renderer = window.GetRenderer();
    const Texture backdrop = Texture::Generate(
        kSide, kSide, [](int x, int y) { return Color{x / 255.0f, y / 255.0f, 0.5f, 1}; }, {.smooth = false});
    const Texture mover =
        Texture::Generate(64, 64, [](int x, int y) { return Soft(x, y, 64, Color{0.9f, 0.7f, 0.3f, 1}); });
    const Texture mote =
        Texture::Generate(16, 16, [](int x, int y) { return Soft(x, y, 16, Color{0.8f, 0.9f, 1.0f, 1}); });
    constexpr int kFrames = kSettled + 60;
    constexpr int kLateMask = kSettled + 30;
    for (const int maskedFrom : {kFrames, 0, kLateMask}) {
        renderer.NewScreen();
        DrawList shown;
        std::vector<std::int32_t> pairs;
        int frames = 0, composed = 0;
        renderer.CountPixels(true);
        for (int frame = 0; frame < kFrames; ++frame) {
            DrawList next;
            next.AddQuad(backdrop, MakeQuad({}, {0, 0, kSide, kSide}, kWholeTexture, kWhite));
            next.BeginRepeating();
            next.AddQuad(mover, MakeQuad(Transform2D::From({128, 120}, kPoses[frame / 3 % 4]), {-50, -50, 100, 100},
                                         kWholeTexture, kWhite));
            next.EndRepeating();
            const auto drift = static_cast<float>(frame % 90);
            next.AddQuad(mote,
                         MakeQuad(Transform2D::From({60 + drift, 150}, drift), {-9, -9, 18, 18}, kWholeTexture,
                                  Color{1, 0.6f, 0.4f, 0.7f}),
                         Blend::Additive);
            next.AddSprite({}, {}, {150, 40 + drift, 20, 8}, kBlue.WithAlpha(0.6f));
            const bool masked = frame >= maskedFrom;
            if (masked) {
                next.BeginMask();
                next.AddSprite({}, {}, {20, 20 + drift, 30, 30}, kWhite);
                next.EndMask();
                next.AddSprite({}, {}, {10, 10, 60, 120}, kGreen);
                next.PopMask();
            }
            const std::vector<DrawList::Scissor> regions = ChangedRegions(shown, next, kSide, kSide, &pairs);
            shown = std::move(next);
            if (regions.empty()) continue;
            renderer.DrawToWindow(shown, kSide, kSide, regions, pairs);
            const bool inMemory = renderer.DrawCalls() == 0 && renderer.LastPainted().composed > 0;
            ASSERT_LE(test::LargestDifference(renderer.WindowPicture(), renderer.DrawToBitmap(shown, kSide, kSide)),
                      inMemory ? 2 : 1)
                << frame << " masked from " << maskedFrom;
            if (frame < kSettled) continue;
            ++frames;
            composed += inMemory ? 1 : 0;
            if (frame >= kLateMask) EXPECT_EQ(inMemory, !masked) << frame << " masked from " << maskedFrom;
        }
        renderer.CountPixels(false);
        EXPECT_GT(frames, 30);
        if (maskedFrom == kFrames) EXPECT_EQ(composed, frames);
        if (maskedFrom == 0) EXPECT_EQ(composed, 0);
    }
}
}  // namespace
}  // namespace qv
