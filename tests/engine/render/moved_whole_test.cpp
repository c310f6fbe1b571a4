#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/changed_regions.h"
#include "engine/render/draw_list.h"
#include "engine/render/gpu.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text/text_layout.h"
#include "engine/render/texture_state.h"
#include "support/pictures.h"

namespace qv {
namespace {

constexpr int kSide = 64;
// Round the screen, within which what moves whole is drawn.
constexpr int kRoom = 8;

void Fill(DrawList& list, Rect rect, Color color) { list.AddSprite({}, {}, rect, color); }

// A backdrop reaching past the screen's edges, a masked and clipped panel and a square that may step, all moved by
// `(dx, dy)`.
void Field(DrawList& list, float dx, float dy, float step) {
    Fill(list, {dx - 6, dy - 6, kSide + 12, kSide + 12}, {0.2f, 0.3f, 0.4f, 1});
    list.PushClip({dx + 4, dy + 4, 40, 40});
    list.BeginMask();
    Fill(list, {dx, dy, 30, 30}, kWhite);
    list.EndMask();
    Fill(list, {dx, dy, kSide, kSide}, {1, 0, 0, 0.5f});
    list.PopMask();
    list.PopClip();
    Fill(list, {dx + 20 + step, dy + 44, 8, 8}, {1, 1, 0, 0.7f});
}

// What lies over the field, moved with it but drawn as it is: a drifting square and a text.
void Over(DrawList& list, float dx, float dy, float drift) {
    Fill(list, {dx + drift, dy + 12, 10, 6}, {0, 1, 0, 0.6f});
    TextLayout("12", {.size = 12}, {dx + 30, dy + 20, 30, 16}).Draw(list, {}, {});
}

struct Shaken {
    int dx, dy;
    float step, drift;
};

// The frame as it would be drawn without moving the field whole, and as it is drawn moving it whole.
DrawList Drawn(const Shaken& frame) {
    DrawList list;
    Field(list, static_cast<float>(frame.dx), static_cast<float>(frame.dy), frame.step);
    Over(list, static_cast<float>(frame.dx), static_cast<float>(frame.dy), frame.drift);
    return list;
}
DrawList MovedWhole(const Shaken& frame) {
    DrawList list;
    const bool moved = frame.dx != 0 || frame.dy != 0;
    const float room = moved ? kRoom : 0;
    Field(list, room, room, frame.step);
    if (moved) list.MoveAddedWhole(frame.dx - kRoom, frame.dy - kRoom, kSide + 2 * kRoom, kSide + 2 * kRoom);
    Over(list, static_cast<float>(frame.dx), static_cast<float>(frame.dy), frame.drift);
    return list;
}

// The window shows the field copied moved and what lies over it painted anew: every frame, as the shift changes,
// stays, shows what lay beyond the screen's edge, moves farther than the room round it and goes back to none, shows
// what the frame drawn as it is shows.
TEST(MovedWhole, FramesShowWhatTheyWouldDrawnAsTheyAre) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    DrawList shown = MovedWhole({0, 0, 0, 0});
    renderer.DrawToWindow(shown, kSide, kSide);
    const Shaken frames[] = {{3, -2, 0, 1}, {3, -2, 0, 2}, {-5, 4, 0, 2}, {-5, 4, 6, 3}, {0, 0, 6, 3},
                             {7, 7, 6, 3},  {11, 0, 6, 3}, {7, 7, 6, 3},  {0, 0, 6, 4},  {0, 0, 2, 4}};
    for (const Shaken& frame : frames) {
        const DrawList next = MovedWhole(frame);
        std::vector<std::int32_t> pairs;
        const std::vector<DrawList::Scissor> regions = ChangedRegions(shown, next, kSide, kSide, &pairs);
        if (!regions.empty()) renderer.DrawToWindow(next, kSide, kSide, regions, pairs);
        const Bitmap expected = renderer.DrawToBitmap(Drawn(frame), kSide, kSide);
        EXPECT_LE(test::LargestDifference(renderer.WindowPicture(), expected), 1) << frame.dx << "," << frame.dy;
        EXPECT_LE(test::LargestDifference(renderer.DrawToBitmap(next, kSide, kSide), expected), 1) << frame.dx;
        shown = next;
    }
}

// Moved again, only what lies over the field is painted: the field's picture is copied, and painted anew only where it
// changed.
TEST(MovedWhole, AFrameMovedAgainPaintsOnlyWhatLiesOverTheField) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    DrawList shown = MovedWhole({2, 1, 0, 0});
    renderer.DrawToWindow(shown, kSide, kSide);
    const auto paint = [&](const Shaken& frame) {
        const DrawList next = MovedWhole(frame);
        std::vector<std::int32_t> pairs;
        renderer.DrawToWindow(next, kSide, kSide, ChangedRegions(shown, next, kSide, kSide, &pairs), pairs);
        shown = next;
        return renderer.LastPainted();
    };
    paint({2, 1, 0, 0});  // the field's picture is painted once
    const PaintedPixels moved = paint({-3, 2, 0, 0});
    EXPECT_EQ(moved.copied, kSide * kSide);
    EXPECT_LT(moved.Total() - moved.copied, kSide * kSide / 4);
    EXPECT_EQ(moved.targets, 0);
    const PaintedPixels stepped = paint({-3, 2, 5, 0});
    EXPECT_GT(stepped.targets, 0);
    EXPECT_LT(stepped.targets, kSide * kSide / 8);
    // A shake soon after another finds the field's picture as that one left it, and paints there only what changed.
    paint({0, 0, 5, 1});
    EXPECT_EQ(paint({4, -1, 5, 1}).targets, 0);
    paint({0, 0, 2, 1});
    const PaintedPixels later = paint({-1, 3, 2, 1});
    EXPECT_GT(later.targets, 0);
    EXPECT_LT(later.targets, kSide * kSide / 8);
}

// The field marked as moving whole by none, as the first frame at rest after a shake is.
DrawList AtRest(const Shaken& frame) {
    DrawList list;
    Field(list, kRoom, kRoom, frame.step);
    list.MoveAddedWhole(-kRoom, -kRoom, kSide + 2 * kRoom, kSide + 2 * kRoom);
    Over(list, 0, 0, frame.drift);
    return list;
}

// The first frame at rest after a shake copies the field's picture once more, unmoved, and the frames after it are
// compared with it as it shows: they repaint only what changed, and show what they would painted whole.
TEST(MovedWhole, FramesAfterOneAtRestRepaintOnlyWhatChanged) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    DrawList shown = MovedWhole({3, -2, 0, 0});
    renderer.DrawToWindow(shown, kSide, kSide);
    const auto show = [&](DrawList next) {
        std::vector<std::int32_t> pairs;
        const std::vector<DrawList::Scissor> regions = ChangedRegions(shown, next, kSide, kSide, &pairs);
        const bool partly = !regions.empty() && renderer.DrawToWindow(next, kSide, kSide, regions, pairs);
        shown = std::move(next);
        return partly;
    };
    EXPECT_FALSE(show(AtRest({0, 0, 0, 0})));
    EXPECT_EQ(renderer.LastPainted().copied, kSide * kSide);
    // Only the square that stepped, or the one that drifted, is painted.
    const Shaken after[] = {{0, 0, 4, 0}, {0, 0, 4, 2}, {0, 0, 6, 2}};
    for (const Shaken& frame : after) {
        EXPECT_TRUE(show(Drawn(frame))) << frame.step << "," << frame.drift;
        EXPECT_LT(renderer.LastPainted().Total(), kSide * kSide / 4) << frame.step << "," << frame.drift;
        const Bitmap expected = renderer.DrawToBitmap(Drawn(frame), kSide, kSide);
        EXPECT_LE(test::LargestDifference(renderer.WindowPicture(), expected), 1) << frame.step << "," << frame.drift;
    }
    // The same list at rest, drawn as it is, shows nothing new.
    EXPECT_TRUE(ChangedRegions(AtRest({0, 0, 4, 2}), Drawn({0, 0, 4, 2}), kSide, kSide).empty());
}

// What moves whole is a list's own: two lists that move it by different amounts differ everywhere, and what is added
// after never joins its runs.
TEST(MovedWhole, AListMovedOtherwisePaintsOtherwise) {
    const DrawList a = MovedWhole({2, 1, 0, 0}), b = MovedWhole({2, 3, 0, 0});
    EXPECT_FALSE(a.PaintsSameAs(b));
    EXPECT_EQ(ChangedRegions(a, b, kSide, kSide), (std::vector<DrawList::Scissor>{{0, 0, kSide, kSide}}));
    EXPECT_TRUE(ChangedRegions(a, MovedWhole({2, 1, 0, 0}), kSide, kSide).empty());

    DrawList list;
    Fill(list, {0, 0, 4, 4}, kWhite);
    list.MoveAddedWhole(1, 1, kSide, kSide);
    Fill(list, {8, 8, 4, 4}, kWhite);
    ASSERT_EQ(list.Runs().size(), 2u);
    DrawList shown;
    shown.AssignShown(list);
    EXPECT_EQ(shown.Vertices().front().x, 1);
    EXPECT_FALSE(shown.AddedMovedWhole());
}

// A glow of white light faded from its middle, as the skills' effects are.
Color GlowAt(int x, int y) {
    const float distance = std::hypot(static_cast<float>(x) - 8, static_cast<float>(y) - 6) / 9;
    return {1, 1, 1, std::clamp(1 - distance, 0.0f, 1.0f)};
}

// A field of a picture, moved whole by (dx, dy) where `whole`, else drawn as it is.
DrawList ShakenField(int width, int height, const Shaken& frame, bool whole) {
    static const Texture ground = Texture::Generate(9, 7, [](int x, int y) {
        return Color{0.1f * static_cast<float>(x % 5), 0.3f + 0.05f * static_cast<float>(y), 0.5f, 1};
    });
    DrawList list;
    const bool moved = whole && (frame.dx != 0 || frame.dy != 0);
    const float x = moved ? kRoom : whole ? 0 : static_cast<float>(frame.dx);
    const float y = moved ? kRoom : whole ? 0 : static_cast<float>(frame.dy);
    list.AddQuad(ground, MakeQuad({}, {x - 6, y - 6, width + 12.0f, height + 12.0f}, test::kWholeTexture, kWhite));
    Fill(list, {x + 3 + frame.step, y + 4, 8, 8}, {1, 1, 0, 0.7f});
    if (moved) list.MoveAddedWhole(frame.dx - kRoom, frame.dy - kRoom, width + 2 * kRoom, height + 2 * kRoom);
    return list;
}

// That field, and three glows over it.
DrawList GlowsOverAShake(const Texture& glow, int width, int height, const Shaken& frame, bool whole) {
    DrawList list = ShakenField(width, height, frame, whole);
    const float dx = static_cast<float>(frame.dx), dy = static_cast<float>(frame.dy);
    for (int i = 0; i < 3; ++i) {
        const Rect at{dx + frame.drift + 11.3f * static_cast<float>(i), dy + 2.7f + 5.0f * static_cast<float>(i), 23.5f,
                      17};
        list.AddQuad(glow, MakeQuad({}, at, test::kWholeTexture, {0.9f, 0.6f, 0.3f, 1}), Blend::Additive);
    }
    return list;
}

// Glows added over a shaken field of a picture are painted in memory over the field's picture held there, tile by
// tile: on screens of odd sizes, one smaller than its tiles, one whose tiles the glows reach only in part, and after
// each resize, every frame shows what it would drawn as it is, and what it counts of the moving shapes that the
// rasteriser paints never falls below none.
TEST(MovedWhole, GlowsOverAShakeShowAsDrawnAsTheyAreAtAnySize) {
    const Texture glow = Texture::Generate(17, 13, GlowAt);
    const auto frameOf = [&](int width, int height, const Shaken& frame, bool whole) {
        return GlowsOverAShake(glow, width, height, frame, whole);
    };
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Shaken frames[] = {{3, -2, 0, 1}, {3, -2, 0, 2}, {-5, 4, 0, 2}, {-5, 4, 6, 3}, {0, 0, 6, 3},
                             {7, 7, 6, 3},  {2, 0, 6, 9},  {0, 0, 6, 4},  {1, 1, 2, 4}};
    for (const auto [width, height] : {std::pair{64, 64}, {151, 97}, {7, 5}, {13, 200}, {400, 300}, {64, 64}}) {
        DrawList shown = frameOf(width, height, {0, 0, 0, 0}, true);
        renderer.DrawToWindow(shown, width, height);
        double composed = 0;
        for (const Shaken& frame : frames) {
            DrawList next = frameOf(width, height, frame, true);
            std::vector<std::int32_t> pairs;
            const std::vector<DrawList::Scissor> regions = ChangedRegions(shown, next, width, height, &pairs);
            if (!regions.empty()) renderer.DrawToWindow(next, width, height, regions, pairs);
            composed += renderer.LastPainted().composed;
            // What memory painted is taken from the moving shapes as the rasteriser's are counted, by their area:
            // never more than there was.
            EXPECT_GE(renderer.LastPainted().moving, -1e-6) << width << "x" << height << ", moved " << frame.dx;
            const Bitmap expected = renderer.DrawToBitmap(frameOf(width, height, frame, false), width, height);
            EXPECT_LE(test::LargestDifference(renderer.WindowPicture(), expected), 1)
                << width << "x" << height << ", moved " << frame.dx << "," << frame.dy << ", drift " << frame.drift;
            shown = std::move(next);
        }
        if (width >= 64) EXPECT_GT(composed, 0) << width << "x" << height;
    }
}

// A blow's flash, one plain colour over the shaken field but for the strip that the shake moves it off, is painted in
// memory over the field's picture held there, tile by tile, as the glows are: alone over a small screen, and with the
// glows over half of a screen painted in bands beside the other half's copy, every frame shows what it would drawn as
// it is.
TEST(MovedWhole, AFlashOverAShakeIsPaintedInMemoryAsDrawnAsItIs) {
    const Texture glow = Texture::Generate(17, 13, GlowAt);
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    for (const auto [width, height, glows, share] : {std::tuple{64, 64, false, 1.0f}, {960, 540, true, 0.5f}}) {
        const auto frameOf = [&](const Shaken& frame, bool whole) {
            DrawList list =
                glows ? GlowsOverAShake(glow, width, height, frame, whole) : ShakenField(width, height, frame, whole);
            Fill(list,
                 {static_cast<float>(frame.dx), static_cast<float>(frame.dy), static_cast<float>(width),
                  static_cast<float>(height) * share},
                 {1, 0.9f, 0.7f, 0.2f + 0.01f * frame.drift});
            return list;
        };
        DrawList shown = frameOf({0, 0, 0, 0}, true);
        renderer.DrawToWindow(shown, width, height);
        for (const Shaken& frame : {Shaken{3, -2, 0, 1}, {-5, 4, 0, 2}, {-5, 4, 6, 3}, {2, 0, 6, 9}}) {
            DrawList next = frameOf(frame, true);
            std::vector<std::int32_t> pairs;
            renderer.DrawToWindow(next, width, height, ChangedRegions(shown, next, width, height, &pairs), pairs);
            EXPECT_GT(renderer.LastPainted().composed, 0) << width << "x" << height << ", moved " << frame.dx;
            const Bitmap expected = renderer.DrawToBitmap(frameOf(frame, false), width, height);
            EXPECT_LE(test::LargestDifference(renderer.WindowPicture(), expected), 1)
                << width << "x" << height << ", moved " << frame.dx << "," << frame.dy;
            shown = std::move(next);
        }
    }
}

// A picture over a shaken field, held in memory for the shapes painted there, whose texture comes to hold it at other
// sides of as many texels (16x8, then 8x16) is read again: the next shake shows its new texels, as the rasteriser does.
TEST(MovedWhole, APictureOverAShakeWhoseSidesChangeIsReadAgain) {
    const Texture glow = Texture::Generate(
        16, 8, [](int x, int y) { return Color{x < 8 ? 0.9f : 0.2f, 0.1f * static_cast<float>(y), 0.3f, 1}; });
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    DrawList shown = GlowsOverAShake(glow, kSide, kSide, {0, 0, 0, 0}, true);
    renderer.DrawToWindow(shown, kSide, kSide);
    const auto shake = [&](const Shaken& frame) {
        DrawList next = GlowsOverAShake(glow, kSide, kSide, frame, true);
        std::vector<std::int32_t> pairs;
        renderer.DrawToWindow(next, kSide, kSide, ChangedRegions(shown, next, kSide, kSide, &pairs), pairs);
        shown = std::move(next);
        const Bitmap expected = renderer.DrawToBitmap(GlowsOverAShake(glow, kSide, kSide, frame, false), kSide, kSide);
        return test::LargestDifference(renderer.WindowPicture(), expected);
    };
    // An opaque picture added over the field rounds a level or two apart.
    constexpr int kRounding = 2;
    EXPECT_LE(shake({3, -2, 0, 1}), kRounding);
    EXPECT_LE(shake({3, -2, 0, 2}), kRounding);
    ASSERT_GT(renderer.LastPainted().composed, 0);
    // The same texture given storage of the other sides, one plain colour.
    TextureState& state = *glow.State();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 8, 16);
    const std::vector<std::uint8_t> blue = [] {
        std::vector<std::uint8_t> bytes(8 * 16 * 4);
        for (std::size_t i = 0; i < bytes.size(); i += 4) bytes[i + 2] = bytes[i + 3] = 255;
        return bytes;
    }();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 8, 16, GL_RGBA, GL_UNSIGNED_BYTE, blue.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glDeleteTextures(1, &state.gpu->name);
    state.gpu->name = name;
    state.gpu->levels = 1;
    state.width = 8;
    state.height = 16;
    state.rows = {};
    EXPECT_LE(shake({-5, 4, 0, 3}), kRounding);
    EXPECT_GT(renderer.LastPainted().composed, 0);
}

// A shaken field over a kept picture held in memory, as the scenery is, painted there but for a badge painted anew
// in every frame, which only the rasteriser can draw, and the shapes after it; a flash over all of it, painted in
// memory over the field's picture held there. Where the rasteriser painted the field is read back before memory reads
// it, wherever that lies: the badge's colour and place and the shape after it change from frame to frame.
TEST(MovedWhole, WhatTheRasteriserPaintsOverAFieldPaintedInMemoryIsReadBackForTheFlash) {
    constexpr int kWidth = 400, kHeight = 300;
    const Texture ground = Texture::Generate(9, 7, [](int x, int y) {
        return Color{0.1f * static_cast<float>(x % 5), 0.3f + 0.05f * static_cast<float>(y), 0.5f, 1};
    });
    const Texture kept = Texture::Target(
        kWidth + 2 * kRoom, kHeight + 2 * kRoom,
        [&](DrawList& into) {
            into.AddQuad(ground,
                         MakeQuad({}, {0, 0, kWidth + 2 * kRoom, kHeight + 2 * kRoom}, test::kWholeTexture, kWhite));
        },
        {.smooth = false, .keptInMemory = true});
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const auto frameOf = [&](const Shaken& frame, int index, bool whole) {
        const bool moved = whole && (frame.dx != 0 || frame.dy != 0);
        const float x = moved ? kRoom : static_cast<float>(frame.dx);
        const float y = moved ? kRoom : static_cast<float>(frame.dy);
        DrawList list;
        list.AddQuad(kept, MakeQuad({}, {x - kRoom, y - kRoom, kWidth + 2 * kRoom, kHeight + 2 * kRoom},
                                    test::kWholeTexture, kWhite));
        Fill(list, {x + 30 + frame.drift, y + 190, 80, 40}, {0.3f, 0.2f, 0.9f, 0.6f});
        const float shade = 0.1f * static_cast<float>(index % 7);
        const Texture badge = Texture::Target(
            16, 12, [shade](DrawList& into) { Fill(into, {0, 0, 16, 12}, {0.9f, shade, 0.2f, 1}); }, {.smooth = false});
        list.AddQuad(badge, MakeQuad({}, {x + 40 + 5 * frame.step, y + 200, 16, 12}, test::kWholeTexture, kWhite));
        Fill(list, {x + 300, y + 30 + frame.drift, 20, 10}, {0.2f, 1, 0.4f, 0.8f});
        if (moved) list.MoveAddedWhole(frame.dx - kRoom, frame.dy - kRoom, kWidth + 2 * kRoom, kHeight + 2 * kRoom);
        Fill(list, {static_cast<float>(frame.dx), static_cast<float>(frame.dy), kWidth, kHeight},
             {1, 0.9f, 0.7f, 0.3f});
        return list;
    };
    DrawList shown = frameOf({0, 0, 0, 0}, 0, true);
    renderer.DrawToWindow(shown, kWidth, kHeight);
    const Shaken frames[] = {{3, -2, 0, 1}, {3, -2, 1, 2}, {-5, 4, 2, 2}, {-5, 4, 3, 9},
                             {2, 1, 4, 9},  {2, 1, 0, 3},  {-1, 3, 5, 3}, {4, -4, 1, 4}};
    double composed = 0;
    for (int index = 0; index < std::ssize(frames); ++index) {
        const Shaken& frame = frames[index];
        DrawList next = frameOf(frame, index + 1, true);
        std::vector<std::int32_t> pairs;
        renderer.DrawToWindow(next, kWidth, kHeight, ChangedRegions(shown, next, kWidth, kHeight, &pairs), pairs);
        composed += renderer.LastPainted().composed;
        const Bitmap expected = renderer.DrawToBitmap(frameOf(frame, index + 1, false), kWidth, kHeight);
        EXPECT_LE(test::LargestDifference(renderer.WindowPicture(), expected), 1) << "frame " << index;
        shown = std::move(next);
    }
    EXPECT_GT(composed, 0);
}

// A shaken screen's picture and the lists it was painted from hold that screen's pictures: a new screen lets them go at
// once, though the frames of the one before were too few for them to go unused.
TEST(MovedWhole, ANewScreenLetsTheShakenScreensPicturesGo) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    std::weak_ptr<GpuTexture> drawn;
    {
        const Sprite backdrop = Sprite::Generate(8, 8, [](int, int) { return Color{0.3f, 0.5f, 0.2f, 1}; });
        const auto shaken = [&](int dx) {
            DrawList list;
            list.AddSprite(backdrop, {}, {0, 0, kSide + 2 * kRoom, kSide + 2 * kRoom}, kWhite);
            list.MoveAddedWhole(dx - kRoom, -kRoom, kSide + 2 * kRoom, kSide + 2 * kRoom);
            Over(list, static_cast<float>(dx), 0, 0);
            return list;
        };
        renderer.DrawToWindow(shaken(3), kSide, kSide);
        renderer.DrawToWindow(shaken(-2), kSide, kSide);
        drawn = backdrop.GetTexture().State()->gpu;
        ASSERT_FALSE(drawn.expired());
    }
    renderer.DrawToWindow(Drawn({0, 0, 0, 0}), kSide, kSide);
    EXPECT_FALSE(drawn.expired());
    renderer.NewScreen();
    EXPECT_TRUE(drawn.expired());
}

}  // namespace
}  // namespace qv
