#include "engine/render/renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include "base/code_pages.h"
#include "base/strings.h"
#include "engine/assets/assets.h"
#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/changed_regions.h"
#include "engine/render/draw_list.h"
#include "engine/render/gpu.h"
#include "engine/render/renderer_device.h"
#include "engine/render/sprite.h"
#include "engine/render/text/text_layout.h"
#include "engine/render/texture_state.h"
#include "support/pictures.h"
#include "support/test_log.h"

namespace qv {
namespace {

using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kWholeTexture;
constexpr Rect kAll{0, 0, 64, 64};

class RendererTest : public testing::Test {
protected:
    void Fill(Rect rect, Color color, Blend blend = Blend::Normal) { list.AddSprite({}, {}, rect, color, blend); }
    void Show(const Texture& texture) { list.AddQuad(texture, MakeQuad({}, kAll, kWholeTexture, kWhite)); }
    Bitmap Draw() { return window.GetRenderer().DrawToBitmap(list, 64, 64); }
    // The whole of `picture` drawn alone into `rect`.
    Bitmap DrawWhole(const Texture& picture, Rect rect) {
        list.Clear();
        list.AddQuad(picture, MakeQuad({}, rect, kWholeTexture, kWhite));
        return Draw();
    }

    Window window{{.offscreen = true}};
    DrawList list;
};

MATCHER_P(IsColor, wanted, "") {
    *result_listener << "it is #" << arg.ToHex();
    return std::abs(arg.r - wanted.r) + std::abs(arg.g - wanted.g) + std::abs(arg.b - wanted.b) < 0.03f;
}

TEST_F(RendererTest, BlendsNormallyAndAdditively) {
    Fill(kAll, kRed);
    Fill({0, 0, 32, 64}, kGreen.WithAlpha(0.5f));
    Fill({32, 0, 32, 64}, kGreen.WithAlpha(0.5f), Blend::Additive);
    const Bitmap picture = Draw();
    EXPECT_THAT(picture.At(10, 10), IsColor(Color{0.5f, 0.5f, 0}));
    EXPECT_THAT(picture.At(50, 10), IsColor(Color{1, 0.5f, 0}));
    EXPECT_EQ(window.GetRenderer().DrawCalls(), 1);
}

TEST_F(RendererTest, SeveralTexturesShareADrawCallAndPaintTheSame) {
    for (int i = 0; i < 6; ++i) {
        const Sprite sprite = Sprite::Generate(1, 1, [i](int, int) { return Color::FromHsv(i / 6.0f, 1, 1); });
        list.AddSprite(sprite, {}, {i * 10.0f, 0, 20, 64}, kWhite.WithAlpha(0.7f));
        Fill({i * 10.0f, 0, 5, 5}, kRed);
        TextLayout("x", {}, {i * 10.0f, 0, 20, 64}).Draw(list, {}, {});
    }
    Renderer single(1);
    Renderer batching(8);
    EXPECT_TRUE(batching.DrawToBitmap(list, 64, 64).bytes == single.DrawToBitmap(list, 64, 64).bytes);
    EXPECT_EQ(batching.DrawCalls(), 1);
}

// The buffers that the lists are streamed into keep their storage from one list to the next: a shorter list after a
// longer one, and a longer one after that, paint as each does alone.
TEST_F(RendererTest, ListsOfAnyLengthOneAfterAnotherPaintAsEachAlone) {
    DrawList many, few;
    for (int i = 0; i < 300; ++i) {
        const Rect rect{static_cast<float>(i % 61), static_cast<float>(i / 5), 3, 2};
        many.AddSprite({}, {}, rect, Color::FromHsv(static_cast<float>(i) / 300, 1, 1).WithAlpha(0.6f));
    }
    few.AddSprite({}, {}, {10, 10, 20, 20}, kBlue);
    const auto alone = [](const DrawList& drawn) { return Renderer(1).DrawToBitmap(drawn, 64, 64).bytes; };
    Renderer streaming(1);
    for (const DrawList* drawn : {&few, &many, &few, &many}) {
        EXPECT_EQ(streaming.DrawToBitmap(*drawn, 64, 64).bytes, alone(*drawn));
    }
}

// The window's regions are streamed through the same buffers as the lists: a list after many regions, an empty one,
// and regions after a longer list, each paint as they would alone.
TEST_F(RendererTest, ListsAndTheWindowsRegionsShareTheStreamedBuffers) {
    DrawList many, few, none;
    for (int i = 0; i < 300; ++i) {
        const Rect rect{static_cast<float>(i % 61), static_cast<float>(i / 5), 3, 2};
        many.AddSprite({}, {}, rect, Color::FromHsv(static_cast<float>(i) / 300, 1, 1).WithAlpha(0.6f));
    }
    few.AddSprite({}, {}, {10, 10, 20, 20}, kBlue);
    std::vector<DrawList::Scissor> cells;
    for (int y = 0; y < 64; y += 2) {
        for (int x = 0; x < 64; x += 2) cells.push_back({x, y, x + 1, y + 1});
    }
    const auto alone = [](const DrawList& drawn) { return Renderer(1).DrawToBitmap(drawn, 64, 64); };
    Renderer& renderer = window.GetRenderer();
    renderer.DrawToWindow(few, 64, 64, {});
    for (const DrawList* drawn : {&many, &none, &few, &many, &none}) {
        EXPECT_EQ(renderer.DrawToBitmap(*drawn, 64, 64).bytes, alone(*drawn).bytes);
        renderer.DrawToWindow(*drawn, 64, 64, cells);
        const Bitmap shown = renderer.WindowPicture(), wanted = alone(*drawn);
        for (const DrawList::Scissor& cell : {cells.front(), cells[500], cells.back()})
            EXPECT_EQ(shown.At(cell.left, cell.bottom).ToHex(), wanted.At(cell.left, cell.bottom).ToHex());
    }
}

TEST_F(RendererTest, ShapesJoinAnEarlierDrawCallUnlessTheyWouldSlipUnderSomething) {
    const Sprite green = Sprite::Generate(1, 1, [](int, int) { return kGreen; });
    for (const float x : {0.0f, 20.0f, 40.0f}) {
        Fill({x, 0, 16, 64}, kRed);
        list.AddSprite(green, {}, {x, 0, 8, 64}, kWhite);
    }
    Renderer single(1);
    single.DrawToBitmap(list, 64, 64);
    EXPECT_EQ(single.DrawCalls(), 2);

    Fill({0, 0, 4, 64}, kWhite);
    const Bitmap picture = single.DrawToBitmap(list, 64, 64);
    EXPECT_THAT(picture.At(2, 10), IsColor(kWhite));
    EXPECT_THAT(picture.At(46, 10), IsColor(kGreen));
    EXPECT_THAT(picture.At(52, 10), IsColor(kRed));
}

TEST_F(RendererTest, PicturesNotDrawnForLongGiveUpTheirMemoryAndComeBack) {
    // At their own size, on a target of that size, so that they are kept whole.
    const auto drawOnly = [&](const Texture& texture) {
        const Vec2 size = texture.Size();
        list.Clear();
        list.AddQuad(texture, MakeQuad({}, {0, 0, size.x, size.y}, kWholeTexture, kWhite));
        return window.GetRenderer().DrawToBitmap(list, static_cast<int>(size.x), static_cast<int>(size.y)).bytes;
    };
    const Texture first = Assets::LoadSprite("scenery/menu").GetTexture();
    const auto picture = drawOnly(first);
    for (const std::string& key : Assets::KeysIn("scenery/flat")) drawOnly(Assets::LoadSprite(key).GetTexture());
    EXPECT_FALSE(first.State()->gpu);
    EXPECT_TRUE(drawOnly(first) == picture);
}

TEST_F(RendererTest, ANewScreenKeepsOnlyThePicturesItsFirstFramesDraw) {
    const Texture left = Assets::LoadSprite("scenery/menu").GetTexture();
    const Texture kept = Assets::LoadSprite("scenery/hall").GetTexture();
    Show(left);
    Show(kept);
    Draw();
    list.Clear();
    Show(kept);
    window.GetRenderer().NewScreen();
    for (int frame = 1; frame < 60; ++frame) Draw();
    EXPECT_TRUE(left.State()->gpu);
    Draw();
    EXPECT_FALSE(left.State()->gpu);
    EXPECT_TRUE(kept.State()->gpu);
}

// The compiler's code runs only while a screen's first frames need shaders; once the screen has settled it is let go,
// beside the game's thread.
TEST_F(RendererTest, ASoftwareRasterisersCompilerLetsItsCodeGoOnceANewScreenSettles) {
    LibraryCode compiler("libLLVM");
    if (!window.GetRenderer().IsSoftware() || compiler.Resident() == 0) GTEST_SKIP() << "no compiler of that name";
    Show(Assets::LoadSprite("scenery/hall").GetTexture());
    window.GetRenderer().NewScreen();
    for (int frame = 0; frame < 60; ++frame) window.GetRenderer().DrawToWindow(list, 64, 64);
    for (int waited = 0; waited < 500 && compiler.Resident() > 0; ++waited) usleep(10'000);
    EXPECT_EQ(compiler.Resident(), 0u);
    // What it draws next is compiled as before.
    list.Clear();
    Fill(kAll, kRed, Blend::Additive);
    EXPECT_THAT(Draw().At(10, 10), IsColor(kRed));
}

// A picture that an earlier screen drew whole, of which the new one draws only a corner shrunk, is read again as the
// new screen's first frames draw it, once they are over; one that it draws as it was kept stays as it was.
TEST_F(RendererTest, ANewScreenKeepsEachPictureOnlyAsLargeAsItsFirstFramesDrawIt) {
    const auto shades = [](int x, int y) { return Color{x / 128.0f, y % 5 / 4.0f, (x * y) % 7 / 6.0f, 1}; };
    const std::filesystem::path file = test::SavedPicture(128, 64, shades, "refit");
    const Texture shrunk = Texture::FromFile(file, 128, 64);
    const Texture same = Assets::LoadSprite("scenery/hall").GetTexture();
    const Texture whole = Texture::Generate(128, 64, shades);
    const auto frame = [&](const Texture& picture, Rect rect) {
        list.Clear();
        list.AddQuad(same, MakeQuad({}, kAll, kWholeTexture, kWhite));
        list.AddQuad(picture, MakeQuad({}, rect, kWholeTexture, kWhite));
        return window.GetRenderer().DrawToBitmap(list, 128, 64);
    };
    frame(shrunk, {0, 0, 128, 64});
    ASSERT_EQ(shrunk.State()->gpu->part, std::nullopt);
    window.GetRenderer().NewScreen();
    const Rect corner{-24, 8, 32, 16};
    for (int drawn = 0; drawn < 60; ++drawn) frame(shrunk, corner);
    const GpuTexture* kept = same.State()->gpu.get();
    EXPECT_FALSE(shrunk.State()->gpu);
    EXPECT_LE(test::LargestDifference(frame(shrunk, corner), frame(whole, corner)), 1);
    EXPECT_EQ(shrunk.State()->gpu->part, (DrawList::Scissor{88, 0, 128, 64}));
    EXPECT_EQ(shrunk.State()->gpu->skippedLevels, 2);
    EXPECT_EQ(same.State()->gpu.get(), kept);
    std::filesystem::remove(file);
}

TEST_F(RendererTest, ClipsAndMasksNestAndEnd) {
    const Sprite leftHalf = Sprite::Generate(64, 64, [](int x, int) { return x < 32 ? kWhite : kClear; });
    list.PushClip({8, 0, 56, 64});
    list.PushClip({0, 8, 64, 56});
    list.BeginMask();
    list.AddSprite(leftHalf, {}, kAll, kClear);
    list.EndMask();
    list.BeginMask();
    Fill({0, 0, 64, 32}, kWhite);
    list.EndMask();
    Fill(kAll, kRed);
    list.PopMask();
    Fill(kAll, kGreen, Blend::Additive);
    list.PopMask();
    list.PopClip();
    list.PopClip();
    // A second mask must not let through what the first one did.
    list.BeginMask();
    Fill({48, 48, 16, 16}, kWhite);
    list.EndMask();
    Fill(kAll, kWhite);
    list.PopMask();

    const Bitmap picture = Draw();
    EXPECT_THAT(picture.At(20, 20), IsColor(Color{1, 1, 0}));
    EXPECT_THAT(picture.At(20, 40), IsColor(kGreen));
    EXPECT_THAT(picture.At(56, 56), IsColor(kWhite));
    for (const auto& [x, y] : {std::pair{4, 20}, {20, 4}, {40, 20}}) EXPECT_THAT(picture.At(x, y), IsColor(kBlack));
}

// Portraits clipped apart, each larger than its window and one of them turned, paint as under scissors, in one call.
TEST_F(RendererTest, ClipsCutIntoTheTrianglesPaintAsScissorsDo) {
    const Texture shades = Texture::Generate(16, 16, [](int x, int y) { return Color(x / 15.0f, y / 15.0f, 0.5f); });
    const auto clipped = [&](bool cut) {
        list.Clear();
        for (int i = 0; i < 4; ++i) {
            const float left = 3.3f + 15 * static_cast<float>(i);
            list.PushClip({left, 10.6f, 12, 40}, cut);
            const Transform2D turned = i == 2 ? Transform2D::From({}, 8) : Transform2D{};
            list.AddQuad(shades, MakeQuad(turned, {left - 4, 2, 20, 56}, kWholeTexture, kWhite.WithAlpha(0.8f)));
            list.PopClip();
        }
        return Draw();
    };
    const Bitmap scissored = clipped(false);
    EXPECT_GT(window.GetRenderer().DrawCalls(), 1);
    EXPECT_LE(test::LargestDifference(clipped(true), scissored), 1);
    EXPECT_EQ(window.GetRenderer().DrawCalls(), 1);
}

TEST_F(RendererTest, TransparentPixelsDoNotTintTheirNeighbours) {
    Show(Texture::Generate(2, 1, [](int x, int) { return x == 0 ? kRed : kGreen.WithAlpha(0); }));
    EXPECT_THAT(Draw().At(32, 32), IsColor(Color{0.485f, 0, 0}));
}

TEST_F(RendererTest, APictureDrawnSmallShowsTheMeanOfItsPixels) {
    // Unshrunk, the stripes would show here in red.
    const auto stripes = [](int x, int) { return x / 4 % 2 == 0 ? kRed : kGreen; };
    list.AddQuad(Texture::Generate(64, 64, stripes), MakeQuad({}, {0.25f, 0, 8, 8}, kWholeTexture, kWhite));
    EXPECT_THAT(Draw().At(4, 4), IsColor(Color{0.5f, 0.5f, 0}));
}

// Shown at its own size on whole pixels, whichever way round, a smooth picture shows its very texels, as it is read
// then by a nearest sampler; half a pixel off, each pixel still lies between two of them.
TEST_F(RendererTest, APictureAtItsOwnSizeOnWholePixelsShowsItsVeryTexels) {
    const auto texel = [](int x, int y) { return Color::Bytes(x * 37 % 256, y * 53 % 256, (x * y * 11 + 90) % 256); };
    const Texture picture = Texture::Generate(32, 32, texel);
    for (const Rect& mirrored : {kWholeTexture, Rect{1, 0, -1, 1}}) {
        list.Clear();
        list.AddQuad(picture, MakeQuad({}, {8, 16, 32, 32}, mirrored, kWhite));
        const Bitmap shown = Draw();
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const int u = mirrored.width > 0 ? x : 31 - x;
                ASSERT_EQ(shown.At(8 + x, 16 + y).ToHex(), texel(u, y).ToHex()) << x << ", " << y;
            }
        }
    }
    list.Clear();
    list.AddQuad(picture, MakeQuad({}, {8.5f, 16, 32, 32}, kWholeTexture, kWhite));
    EXPECT_THAT(Draw().At(20, 20), IsColor(Lerp(texel(11, 4), texel(12, 4), 0.5f)));
}

// Pictures from files have their smaller pictures drawn by the renderer, a level of each in turn, whatever their
// sides; then they are read whole again, and what is drawn after them blends as before. Read without its smaller
// pictures, a shrunk one would show half of each colour, not a quarter of red.
TEST_F(RendererTest, FilePicturesDrawnSmallShowTheMeanOfTheirPixelsAndWholeTheirOwn) {
    constexpr std::pair<int, int> kSizes[] = {{64, 64}, {48, 40}, {96, 24}};
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < std::ssize(kSizes); ++i) {
        const auto [width, height] = kSizes[i];
        Bitmap stripes = Bitmap::Blank(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) stripes.Set(x, y, x % 4 == 0 ? kRed : kGreen);
        }
        files.push_back(std::filesystem::path(testing::TempDir()) / fmt::format("qv-{}-{}.png", getpid(), i));
        ASSERT_TRUE(stripes.SavePng(files.back()));
        const Texture texture = Texture::FromFile(files.back(), width, height);
        const float row = 16.0f * static_cast<float>(i);
        list.AddQuad(texture, MakeQuad({}, {0, row, width / 8.0f, height / 8.0f}, kWholeTexture, kWhite));
        const Rect bottomRows{0, 0, 1, 12.0f / static_cast<float>(height)};
        list.AddQuad(texture, MakeQuad({}, {16, row, static_cast<float>(width), 12}, bottomRows, kWhite));
    }
    Fill({0, 56, 64, 8}, kGreen.WithAlpha(0.5f));
    const Bitmap picture = Draw();
    for (const std::filesystem::path& file : files) std::filesystem::remove(file);
    for (int i = 0; i < std::ssize(kSizes); ++i) {
        SCOPED_TRACE(fmt::format("{}x{}", kSizes[i].first, kSizes[i].second));
        EXPECT_THAT(picture.At(1, 16 * i + 1), IsColor(Color{0.25f, 0.75f, 0}));
        EXPECT_THAT(picture.At(16, 16 * i + 6), IsColor(kRed));
        EXPECT_THAT(picture.At(17, 16 * i + 6), IsColor(kGreen));
    }
    EXPECT_THAT(picture.At(2, 60), IsColor(Color{0, 0.5f, 0}));
}

// A picture from a file keeps on the graphics card only the levels that its draws read, and reads itself again when a
// draw needs more; every draw paints what the whole picture with all its mipmaps would.
TEST_F(RendererTest, APictureFromAFileKeepsOnlyTheLevelsItsDrawsRead) {
    const auto shades = [](int x, int y) { return Color{x / 64.0f, y % 5 / 4.0f, (x * y) % 7 / 6.0f, 1}; };
    const Texture whole = Texture::Generate(64, 64, shades);
    const std::filesystem::path file = test::SavedPicture(64, 64, shades, "lv");
    const auto drawAt = [&](const Texture& picture, float side) {
        return DrawWhole(picture, {0, 0, side, side}).bytes;
    };
    struct Case {
        float side;
        int skipped;
        bool mipmapped;
    };
    // From an eighth of its size to three quarters, which reads no mipmaps.
    for (const Case& drawn : {Case{5, 3, true}, {12, 2, true}, {30, 1, true}, {48, 0, false}}) {
        SCOPED_TRACE(drawn.side);
        const Texture texture = Texture::FromFile(file, 64, 64);
        EXPECT_TRUE(drawAt(texture, drawn.side) == drawAt(whole, drawn.side));
        EXPECT_EQ(texture.State()->gpu->skippedLevels, drawn.skipped);
        EXPECT_EQ(texture.State()->gpu->mipmapped, drawn.mipmapped);
    }
    // Drawn smaller, it keeps its levels; drawn larger than they allow, it is read again whole.
    const Texture growing = Texture::FromFile(file, 64, 64);
    for (const auto& [side, skipped] : {std::pair{12.0f, 2}, {5.0f, 2}, {30.0f, 0}, {5.0f, 0}}) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(drawAt(growing, side) == drawAt(whole, side));
        EXPECT_EQ(growing.State()->gpu->skippedLevels, skipped);
    }
    // Drawn at its own size first, it needs no mipmaps at all.
    const Texture fresh = Texture::FromFile(file, 64, 64);
    EXPECT_TRUE(drawAt(fresh, 64) == drawAt(whole, 64));
    EXPECT_EQ(fresh.State()->gpu->skippedLevels, 0);
    EXPECT_FALSE(fresh.State()->gpu->mipmapped);
    std::filesystem::remove(file);

    // A side that does not halve evenly down to the last mipmap keeps the whole, whose mipmaps the renderer draws. The
    // first of its kind of size readies their program first, and paints as one drawn once it is ready.
    const auto seeThrough = [&](int x, int y) { return shades(x, y).WithAlpha(0.3f + static_cast<float>(x % 3) / 4); };
    const std::filesystem::path unevenFile = test::SavedPicture(60, 36, seeThrough, "lvu");
    const auto overBlue = [&](const Texture& uneven) {
        list.Clear();
        Fill(kAll, kBlue);
        list.AddQuad(uneven, MakeQuad({}, {3, 5, 9, 6}, kWholeTexture, kWhite));
        return Draw();
    };
    const Texture uneven = Texture::FromFile(unevenFile, 60, 36);
    const Bitmap first = overBlue(uneven);
    EXPECT_EQ(uneven.State()->gpu->skippedLevels, 0);
    EXPECT_TRUE(uneven.State()->gpu->mipmapped);
    EXPECT_EQ(test::DifferentPixels(first, overBlue(Texture::FromFile(unevenFile, 60, 36))), 0);
    EXPECT_GT(test::DifferentPixels(first, DrawWhole(Texture::Generate(1, 1, [](int, int) { return kBlue; }), kAll)),
              0);
    std::filesystem::remove(unevenFile);
}

// A draw that reads one level of a picture alone leaves nothing of it to the next draws of that picture, which read
// another level, all of them through the mipmaps, or its own size: each frame paints what the same draws of a picture
// never drawn before paint.
TEST_F(RendererTest, ALevelReadAloneLeavesNothingToOtherDrawsOfThePicture) {
    const auto shades = [](int x, int y) { return Color{x / 64.0f, y % 5 / 4.0f, (x * y) % 7 / 6.0f, 1}; };
    const std::filesystem::path file = test::SavedPicture(64, 64, shades, "alone");
    const auto drawn = [&](const Texture& picture, const std::vector<Rect>& rects) {
        list.Clear();
        for (const Rect& rect : rects) list.AddQuad(picture, MakeQuad({}, rect, kWholeTexture, kWhite));
        return Draw();
    };
    const std::vector<Rect> mixed = {{0, 0, 16, 16}, {0, 0, 64, 64}};
    const Texture texture = Texture::FromFile(file, 64, 64);
    // Read whole with its mipmaps first; then its second level alone, its third, both in one draw, its own size.
    const std::vector<std::vector<Rect>> frames = {mixed,
                                                   {{0, 0, 16, 16}},
                                                   {{8, 8, 40, 40}},
                                                   {{0, 0, 16, 16}, {20, 20, 52, 52}},
                                                   {{0, 0, 64, 64}},
                                                   {{0, 0, 16, 16}},
                                                   mixed};
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        const Bitmap shown = drawn(texture, frames[frame]);
        EXPECT_EQ(texture.State()->gpu->skippedLevels, 0) << frame;
        const Texture fresh = Texture::FromFile(file, 64, 64);
        EXPECT_TRUE(shown.bytes == drawn(fresh, frames[frame]).bytes) << frame;
    }
    std::filesystem::remove(file);
}

// A call that reads two levels of a picture that falls off softly reads the larger alone, a level or so from the
// mipmaps' pixels; one of a picture with hard edges reads them through the mipmaps, as a picture generated does.
TEST_F(RendererTest, OnlyASoftPictureReadsTheLargerOfTwoLevelsAlone) {
    const auto disc = [](bool soft) {
        return [soft](int x, int y) {
            const float from = std::hypot(x + 0.5f - 32, y + 0.5f - 32) / 32;
            const float strength = soft ? std::clamp(1 - from, 0.0f, 1.0f) : from < 0.6f ? 1.0f : 0.0f;
            return Color{strength, strength * 0.7f, 0.2f * strength, strength};
        };
    };
    // At 1.88 and 2.06 texels a pixel, where the bias picks the largest level and the next.
    const std::vector<Rect> rects = {{0, 0, 34, 34}, {33, 0, 31, 31}};
    const auto drawn = [&](const Texture& picture) {
        list.Clear();
        for (const Rect& rect : rects) list.AddQuad(picture, MakeQuad({}, rect, kWholeTexture, kWhite));
        return Draw();
    };
    for (const bool soft : {true, false}) {
        SCOPED_TRACE(soft);
        const std::filesystem::path file = test::SavedPicture(64, 64, disc(soft), "softly");
        const Texture texture = Texture::FromFile(file, 64, 64);
        const Bitmap shown = drawn(texture);
        EXPECT_EQ(texture.State()->softLevels & 1, soft ? 1U : 0U);
        const Bitmap mipmaps = drawn(Texture::Generate(64, 64, disc(soft)));
        EXPECT_LE(test::LargestDifference(shown, mipmaps), soft ? 16 : 0);
        if (soft) EXPECT_GT(test::DifferentPixels(shown, mipmaps), 0);
        std::filesystem::remove(file);
    }
}

// A picture wider than the target, as a backdrop on a narrower screen, is kept only as far as its draws reach, on whole
// cells of its smallest mipmap with one to spare, and paints as the whole does, a rounding apart; a draw that reaches
// further reads it again whole, and one that keeps most of it keeps all.
TEST_F(RendererTest, APictureFromAFileKeepsOnlyThePartItsDrawsReach) {
    const auto shades = [](int x, int y) { return Color{x / 128.0f, y % 5 / 4.0f, (x * y) % 7 / 6.0f, 1}; };
    const Texture whole = Texture::Generate(128, 64, shades);
    const std::filesystem::path file = test::SavedPicture(128, 64, shades, "part");
    struct Case {
        Rect drawn;
        std::optional<DrawList::Scissor> part;
    };
    const Texture texture = Texture::FromFile(file, 128, 64);
    // Its middle at its own size, its right quarter shrunk to a quarter (its mipmaps read), nearly all of it shrunk a
    // little, and its right half.
    for (const Case& drawn : {Case{{-32, 0, 128, 64}, DrawList::Scissor{24, 0, 104, 64}},
                              {{-24, 8, 32, 16}, DrawList::Scissor{88, 0, 128, 64}},
                              {{-4, 0, 72, 64}, std::nullopt},
                              {{-64, 0, 128, 64}, DrawList::Scissor{56, 0, 128, 64}}}) {
        SCOPED_TRACE(drawn.drawn.x);
        const Texture fresh = Texture::FromFile(file, 128, 64);
        EXPECT_LE(test::LargestDifference(DrawWhole(fresh, drawn.drawn), DrawWhole(whole, drawn.drawn)), 1);
        EXPECT_EQ(fresh.State()->gpu->part, drawn.part);
        EXPECT_LE(test::LargestDifference(DrawWhole(texture, drawn.drawn), DrawWhole(whole, drawn.drawn)), 1);
    }
    // Drawn first in part, then further, it was read again whole.
    EXPECT_EQ(texture.State()->gpu->part, std::nullopt);
    std::filesystem::remove(file);
}

// A picture kept with fewer levels than a larger draw needs, whose file is gone by then, draws on as it was kept
// instead of going blank, and is not read again every frame.
TEST_F(RendererTest, APictureWhoseFileIsGoneWhenItGrowsDrawsAsItWasKept) {
    const std::filesystem::path file =
        std::filesystem::path(testing::TempDir()) / fmt::format("qv-gone-{}.png", getpid());
    Bitmap red = Bitmap::Blank(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) red.Set(x, y, kRed);
    }
    ASSERT_TRUE(red.SavePng(file));
    const Texture texture = Texture::FromFile(file, 64, 64);
    const auto drawAt = [&](float side) { return DrawWhole(texture, {0, 0, side, side}); };
    EXPECT_THAT(drawAt(12).At(6, 6), IsColor(kRed));
    ASSERT_EQ(texture.State()->gpu->skippedLevels, 2);
    std::filesystem::remove(file);
    test::ExpectError("Cannot read the picture");
    for (int frame = 0; frame < 3; ++frame) EXPECT_THAT(drawAt(48).At(24, 24), IsColor(kRed));
    EXPECT_EQ(test::TimesLogged(file.string()), 1);
}

// Pictures wait for the draws that read them to be uploaded, once all are decoded. The largest, decoded last, is read
// by a render target's painter as well as by the frame, or lies outside the regions that the frame repaints, so that no
// draw reads it: either way, it is uploaded before the frame ends.
TEST_F(RendererTest, EveryPictureOfAFrameIsUploadedByTheDrawsThatReadItOrAtItsEnd) {
    const auto plainFile = [](Color color, int side, int number) {
        Bitmap plain = Bitmap::Blank(side, side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) plain.Set(x, y, color);
        }
        const auto file = std::filesystem::path(testing::TempDir()) / fmt::format("qv-up-{}-{}.png", getpid(), number);
        EXPECT_TRUE(plain.SavePng(file));
        return file;
    };
    Renderer& renderer = window.GetRenderer();
    const auto windowShows = [&](const DrawList& frame, DrawList::Scissor region) {
        renderer.DrawToWindow(frame, 64, 64, std::span(&region, 1));
        return renderer.WindowPicture();
    };
    windowShows({}, {0, 0, 64, 64});
    for (const bool painted : {true, false}) {
        SCOPED_TRACE(painted ? "painted into a target" : "outside the regions");
        const std::vector files = {plainFile(kRed, 16, 0), plainFile(kBlue, 512, 1)};
        const Texture red = Texture::FromFile(files[0], 16, 16), blue = Texture::FromFile(files[1], 512, 512);
        const Texture target = Texture::Target(16, 16, [&](DrawList& inner) {
            inner.AddQuad(painted ? blue : red, MakeQuad({}, {0, 0, 16, 16}, kWholeTexture, kWhite));
        });
        list.Clear();
        list.AddQuad(blue, MakeQuad({}, {40, 40, 24, 24}, kWholeTexture, kWhite));
        list.AddQuad(red, MakeQuad({}, {0, 0, 16, 16}, kWholeTexture, kWhite));
        list.AddQuad(target, MakeQuad({}, {16, 0, 16, 16}, kWholeTexture, kWhite));
        const Bitmap frame = windowShows(list, {0, 0, painted ? 64 : 32, painted ? 64 : 32});
        EXPECT_THAT(frame.At(8, 8), IsColor(kRed));
        EXPECT_THAT(frame.At(24, 8), IsColor(painted ? kBlue : kRed));

        list.Clear();
        list.AddQuad(blue, MakeQuad({}, kAll, kWholeTexture, kWhite));
        EXPECT_THAT(windowShows(list, {0, 0, 64, 64}).At(50, 50), IsColor(kBlue));
        for (const std::filesystem::path& file : files) std::filesystem::remove(file);
    }
}

// A picture that waits for its upload and that a target's painter reads with more of it is read again: the target
// shows the picture at its own size, and the frame the picture at a quarter.
TEST_F(RendererTest, APictureReadAgainBeforeItsUploadShowsWhatEachDrawReads) {
    const auto checker = [](int x, int y) { return (x + y) % 2 == 0 ? kRed : kBlue; };
    const std::filesystem::path file = test::SavedPicture(64, 64, checker, "read-again");
    const Texture picture = Texture::FromFile(file, 64, 64);
    const Texture target = Texture::Target(
        32, 32, [&](DrawList& inner) { inner.AddQuad(picture, MakeQuad({}, {0, 0, 64, 64}, kWholeTexture, kWhite)); });
    list.AddQuad(picture, MakeQuad({}, {0, 48, 16, 16}, kWholeTexture, kWhite));
    list.AddQuad(target, MakeQuad({}, {16, 0, 32, 32}, kWholeTexture, kWhite));
    Renderer& renderer = window.GetRenderer();
    renderer.DrawToWindow(list, 64, 64, {});
    const Bitmap frame = renderer.WindowPicture();
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {5, 9}, {30, 31}}) {
        SCOPED_TRACE(fmt::format("{},{}", x, y));
        EXPECT_THAT(frame.At(16 + x, y), IsColor(checker(x, y)));
    }
    EXPECT_THAT(frame.At(8, 56), IsColor(Color{0.5f, 0, 0.5f}));
    std::filesystem::remove(file);
}

// What a frame leaves out unseen, here the clear lower half of a picture, counts against what its shapes cover.
TEST_F(RendererTest, WhatAFrameLeavesOutUnseenIsCountedApart) {
    const Texture halfClear = Texture::Generate(32, 32, [](int, int y) { return y < 16 ? Color{0, 0, 0, 0} : kRed; });
    list.AddQuad(halfClear, MakeQuad({}, kAll, kWholeTexture, kWhite));
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const DrawList::Scissor whole{0, 0, 64, 64};
    for (int frame = 0; frame < 2; ++frame) renderer.DrawToWindow(list, 64, 64, std::span(&whole, 1));
    const PaintedPixels painted = renderer.LastPainted();
    renderer.CountPixels(false);
    EXPECT_DOUBLE_EQ(painted.moving, 64 * 64);
    // Rows that read the clear texels and their edge with the red ones, which filtering blends, stay.
    EXPECT_NEAR(painted.hidden, 64 * 31, 64);
    EXPECT_DOUBLE_EQ(painted.Total(), painted.moving - painted.hidden);
    EXPECT_THAT(renderer.WindowPicture().At(8, 56), IsColor(kRed));
}

// A render target's own painting counts apart from the window's, and its picture copied whole into the window as
// copied, not painted.
TEST_F(RendererTest, ATargetsPaintingAndItsPictureCopiedWholeAreCountedApart) {
    const Texture target =
        Texture::Target(64, 64, [](DrawList& inner) { inner.AddSprite({}, {}, {0, 0, 64, 64}, kRed); });
    Show(target);
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const DrawList::Scissor whole{0, 0, 64, 64};
    renderer.DrawToWindow(list, 64, 64, std::span(&whole, 1));
    const PaintedPixels first = renderer.LastPainted();
    renderer.DrawToWindow(list, 64, 64, std::span(&whole, 1));
    const PaintedPixels again = renderer.LastPainted();
    renderer.CountPixels(false);
    EXPECT_DOUBLE_EQ(first.targets, 64 * 64);
    EXPECT_DOUBLE_EQ(again.targets, 0);
    EXPECT_DOUBLE_EQ(again.copied, 64 * 64);
    EXPECT_DOUBLE_EQ(again.Total(), 64 * 64);
    EXPECT_THAT(renderer.WindowPicture().At(8, 56), IsColor(kRed));
}

// A window without a stencil paints what a mask cuts into a picture apart and the rest straight into itself: only the
// picture apart, a rounding round it, counts as painted into targets.
TEST_F(RendererTest, AMaskedFramesOwnPaintingCountsAsTheWindowsNotATargets) {
    Fill(kAll, kBlue);
    list.BeginMask();
    Fill({0, 0, 16, 16}, kWhite);
    list.EndMask();
    Fill({0, 0, 16, 16}, kRed);
    list.PopMask();
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    renderer.DrawToWindow(list, 64, 64);
    const PaintedPixels painted = renderer.LastPainted();
    renderer.CountPixels(false);
    EXPECT_GT(painted.targets, 0);
    EXPECT_LT(painted.targets, 4 * 16 * 16);
    EXPECT_THAT(renderer.WindowPicture().At(8, 8), IsColor(kRed));
    EXPECT_THAT(renderer.WindowPicture().At(40, 40), IsColor(kBlue));
}

// A masked frame counts each of its pixels once, where it is painted: in the window as the same frame unmasked would,
// and painted into a target, as that target's, the same as unmasked.
TEST_F(RendererTest, AMaskedFramesPixelsCountOnceWhereTheyArePainted) {
    Renderer& renderer = window.GetRenderer();
    const auto counted = [&](bool masked) {
        list.Clear();
        Fill(kAll, kBlue);
        if (masked) {
            list.BeginMask();
            Fill({0, 0, 16, 16}, kWhite);
            list.EndMask();
        }
        Fill({0, 0, 16, 16}, kRed);
        if (masked) list.PopMask();
        renderer.CountPixels(true);
        renderer.DrawToWindow(list, 64, 64);
        const PaintedPixels intoWindow = renderer.LastPainted();
        const Texture target = Texture::Target(64, 64, [painter = list](DrawList& into) { into = painter; });
        list.Clear();
        Show(target);
        renderer.DrawToWindow(list, 64, 64);
        const PaintedPixels intoTarget = renderer.LastPainted();
        renderer.CountPixels(false);
        return std::pair{intoWindow, intoTarget};
    };
    const auto [plainWindow, plainTarget] = counted(false);
    const auto [maskedWindow, maskedTarget] = counted(true);
    EXPECT_DOUBLE_EQ(plainWindow.Total(), 64 * 64 + 16 * 16);
    EXPECT_DOUBLE_EQ(maskedWindow.Total(), plainWindow.Total());
    EXPECT_DOUBLE_EQ(plainTarget.targets, 64 * 64 + 16 * 16);
    EXPECT_DOUBLE_EQ(maskedTarget.targets, plainTarget.targets);
    EXPECT_DOUBLE_EQ(maskedTarget.Total(), 64 * 64);
}

TEST_F(RendererTest, HairlinesNeverVanish) {
    Fill({0, 10.6f, 64, 0.5f}, kWhite);
    const Bitmap picture = Draw();
    EXPECT_NEAR(picture.At(32, 10).r + picture.At(32, 11).r, 0.5f, 0.2f);
}

TEST_F(RendererTest, ATargetFollowsItsPainterAndKeepsItsLastPicture) {
    Color color = kRed;
    const Texture target =
        Texture::Target(8, 8, [&](DrawList& inner) { inner.AddSprite({}, {}, {0, 0, 8, 4}, color); });
    const auto frame = [&] {
        const DrawList before = std::exchange(list, {});
        Show(target);
        return !list.PaintsSameAs(before);
    };
    frame();
    EXPECT_THAT(Draw().At(32, 8), IsColor(kRed));
    EXPECT_THAT(Draw().At(32, 56), IsColor(kBlack));
    EXPECT_FALSE(frame());

    color = kGreen;
    EXPECT_TRUE(frame());
    target.SetPainter({});
    color = kWhite;
    EXPECT_FALSE(frame());
    EXPECT_THAT(Draw().At(32, 8), IsColor(kGreen));
}

// As a shaken backdrop's kept picture: an opaque target, first and pixel for pixel, over the whole frame.
TEST_F(RendererTest, AnOpaqueTargetShownFirstAtItsOwnSizeIsCopiedAsItWouldBePainted) {
    DrawList stripes;
    for (int i = 0; i < 16; ++i) {
        stripes.AddSprite({}, {}, {i * 10.0f, 0, 10, 160}, Color::FromHsv(i / 16.0f, 1, 1));
    }
    const Texture picture = Texture::Snapshot(160, 160, stripes);
    const auto shaken = [&](Vec2 corner) {
        DrawList frame;
        frame.AddQuad(picture, MakeQuad({}, {corner.x, corner.y, 160, 160}, kWholeTexture, kWhite));
        frame.AddSprite({}, {}, {20, 20, 10, 10}, kRed.WithAlpha(0.5f));
        frame.AddSprite({}, {}, {40, 0, 24, 24}, kGreen);  // which hides some of the picture
        return window.GetRenderer().DrawToBitmap(frame, 64, 64);
    };
    const auto painted = [&](Vec2 corner) {
        DrawList frame;
        for (int i = 0; i < 16; ++i) {
            frame.AddSprite({}, {}, {i * 10.0f + corner.x, corner.y, 10, 160}, Color::FromHsv(i / 16.0f, 1, 1));
        }
        frame.AddSprite({}, {}, {20, 20, 10, 10}, kRed.WithAlpha(0.5f));
        frame.AddSprite({}, {}, {40, 0, 24, 24}, kGreen);
        return window.GetRenderer().DrawToBitmap(frame, 64, 64);
    };
    shaken({});  // which paints the picture
    const Bitmap copied = shaken({-7, -3});
    EXPECT_EQ(window.GetRenderer().DrawCalls(), 1) << "the copy is no draw call";
    EXPECT_TRUE(copied.bytes == painted({-7, -3}).bytes);
    EXPECT_THAT(copied.At(0, 10), IsColor(Color::FromHsv(0, 1, 1)));
    EXPECT_THAT(copied.At(4, 10), IsColor(Color::FromHsv(1 / 16.0f, 1, 1)));
    // One that leaves some of the frame bare is copied where it shows, and the rest is cleared.
    const Bitmap partly = shaken({-100, -3});
    EXPECT_EQ(window.GetRenderer().DrawCalls(), 1);
    EXPECT_TRUE(partly.bytes == painted({-100, -3}).bytes);
    EXPECT_THAT(partly.At(62, 40), IsColor(kBlack));
}

// As the layers' kept picture within the scenery's: a target copied first into another, both in the window's order of
// rows where the renderer keeps them so, and that one shown in a frame.
TEST_F(RendererTest, ATargetCopiedFirstIntoAnotherShowsAsItWouldBePainted) {
    DrawList stripes;
    for (int i = 0; i < 8; ++i) stripes.AddSprite({}, {}, {0, i * 8.0f, 64, 8}, Color::FromHsv(i / 8.0f, 1, 1));
    const Texture inner = Texture::Snapshot(64, 64, stripes);
    DrawList outer;
    outer.AddQuad(inner, MakeQuad({}, {0, 0, 64, 64}, kWholeTexture, kWhite));
    outer.AddSprite({}, {}, {10, 30, 20, 20}, kRed.WithAlpha(0.5f));
    const Texture picture = Texture::Snapshot(64, 64, outer);
    DrawList frame;
    frame.AddQuad(picture, MakeQuad({}, {0, 0, 64, 64}, kWholeTexture, {1, 1, 1, 0.5f}));  // painted, not copied
    DrawList painted = stripes;
    painted.AddSprite({}, {}, {10, 30, 20, 20}, kRed.WithAlpha(0.5f));
    painted.AddSprite({}, {}, {0, 0, 64, 64}, kBlack.WithAlpha(0.5f));
    const Bitmap shown = window.GetRenderer().DrawToBitmap(frame, 64, 64);
    const Bitmap wanted = window.GetRenderer().DrawToBitmap(painted, 64, 64);
    for (const auto& [x, y] : {std::pair{5, 3}, {5, 60}, {15, 35}, {60, 40}}) {
        EXPECT_THAT(shown.At(x, y), IsColor(wanted.At(x, y))) << x << "," << y;
    }
}

// Into the window itself, which an offscreen window lets the renderer paint: the copy is by rows, from the picture kept
// in the window's own order, painted again when it changes.
TEST_F(RendererTest, AnOpaqueTargetCopiedIntoTheWindowShowsAsItWouldBePainted) {
    Color left = kRed;
    const auto paint = [&](DrawList& into) {
        into.AddSprite({}, {}, {0, 0, 40, 100}, left);
        for (int i = 0; i < 10; ++i) into.AddSprite({}, {}, {40, i * 10.0f, 60, 10}, Color::FromHsv(i / 10.0f, 1, 1));
    };
    const Texture picture = Texture::Target(100, 100, paint, {.smooth = false});
    const auto frames = [&](auto add) {
        Renderer& renderer = window.GetRenderer();
        std::vector<Bitmap> shown;
        for (const Vec2 corner : {Vec2{-3, -7}, Vec2{-20, -1}}) {
            DrawList frame;
            add(frame, corner);
            frame.AddSprite({}, {}, {20, 20, 10, 10}, kGreen.WithAlpha(0.5f));
            renderer.DrawToWindow(frame, 64, 64);
            shown.push_back(renderer.WindowPicture());
        }
        return shown;
    };
    const auto copied = [&](DrawList& frame, Vec2 corner) {
        frame.AddQuad(picture, MakeQuad({}, {corner.x, corner.y, 100, 100}, kWholeTexture, kWhite));
    };
    const auto painted = [&](DrawList& frame, Vec2 corner) {
        DrawList inner;
        paint(inner);
        for (const DrawList::Run& run : inner.Runs()) {
            for (std::uint32_t i = run.firstIndex; i < run.firstIndex + run.indexCount; i += 6) {
                const DrawList::PackedVertex& low = inner.Vertices()[inner.Indices()[i]];
                const DrawList::PackedVertex& high = inner.Vertices()[inner.Indices()[i + 2]];
                const Color color{low.color[0] / 255.0f, low.color[1] / 255.0f, low.color[2] / 255.0f, 1};
                frame.AddSprite({}, {}, Rect::FromMinMax(Vec2{low.x, low.y} + corner, Vec2{high.x, high.y} + corner),
                                color);
            }
        }
    };
    frames(copied);  // which paints the picture
    for (const Color colour : {kRed, kWhite}) {
        left = colour;
        const std::vector<Bitmap> shown = frames(copied), wanted = frames(painted);
        for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_TRUE(shown[i].bytes == wanted[i].bytes) << i;
        EXPECT_THAT(shown[1].At(5, 5), IsColor(colour));
    }
}

// A breathing mover whose poses come back, with a mote drifting under it and one over it, a shade under it and a panel
// over it that stand still: frame after frame the window shows what painting the whole list would, but for the level
// that the window's own painting may differ by (2 where the frame is composed in memory, a picture's pixel a level
// apart blended over another), and once its poses have come back with nothing moving under it, the mover's area is
// copied instead of painted.
TEST_F(RendererTest, AMoversPicturesKeptShowWhatPaintingItWould) {
    constexpr int kSide = 256;
    const Texture backdrop = Texture::Generate(
        kSide, kSide, [](int x, int y) { return Color{x / 255.0f, y / 255.0f, 0.5f, 1}; }, {.smooth = false});
    const Texture soft = Texture::Generate(64, 64, [](int x, int y) {
        const float d = std::hypot(x - 31.5f, y - 31.5f) / 32;
        return Color{0.9f, 0.7f, 0.3f, std::clamp(1.2f - d, 0.0f, 1.0f)};
    });
    constexpr float kPoses[] = {0, 4, 8, 4};
    const auto scene = [&](int frame, bool repeating) {
        DrawList scene;
        scene.AddQuad(backdrop, MakeQuad({}, {0, 0, kSide, kSide}, kWholeTexture, kWhite));
        scene.AddSprite({}, {}, {0, 60, kSide, 30}, {0, 0, 0, 0.4f});
        // Under the mover at first, and then below it.
        scene.AddSprite({}, {}, {static_cast<float>(frame % 200), frame < 120 ? 100.0f : 20.0f, 6, 6},
                        kWhite.WithAlpha(0.6f));
        if (repeating) scene.BeginRepeating();
        const float turn = kPoses[frame / 3 % std::size(kPoses)];
        scene.AddQuad(soft, MakeQuad(Transform2D::From({128, 120}, turn), {-50, -50, 100, 100}, kWholeTexture, kWhite));
        if (repeating) scene.EndRepeating();
        scene.AddSprite({}, {}, {40, static_cast<float>(200 - frame % 150), 5, 5}, kGreen.WithAlpha(0.7f));
        scene.AddSprite({}, {}, {100, 150, 60, 12}, kBlue.WithAlpha(0.8f));
        return scene;
    };
    Renderer& renderer = window.GetRenderer();
    // What the shapes of the frames after the first 120 paint.
    const auto play = [&](bool repeating) {
        DrawList shown;
        std::vector<std::int32_t> pairs;
        double painted = 0;
        for (int frame = 0; frame < 240; ++frame) {
            DrawList next = scene(frame, repeating);
            const std::vector<DrawList::Scissor> regions = ChangedRegions(shown, next, kSide, kSide, &pairs);
            shown = std::move(next);
            renderer.CountPixels(true);
            renderer.DrawToWindow(shown, kSide, kSide, regions, pairs);
            const PaintedPixels& last = renderer.LastPainted();
            if (frame >= 120) painted += last.moving + last.still + last.composed;
            renderer.CountPixels(false);
            if (frame % 5 != 0) continue;
            const Bitmap wanted = renderer.DrawToBitmap(shown, kSide, kSide), got = renderer.WindowPicture();
            int apart = 0;
            for (std::size_t i = 0; i < got.bytes.size(); ++i) apart += std::abs(got.bytes[i] - wanted.bytes[i]) > 2;
            EXPECT_EQ(apart, 0) << frame;
        }
        return painted;
    };
    const double painted = play(false), copied = play(true);
    EXPECT_LT(copied, painted * 0.6);
}

TEST_F(RendererTest, BlurSoftensAnEdge) {
    Fill({0, 0, 32, 64}, kWhite);
    Show(Texture::Blurred(Texture::Snapshot(64, 64, std::exchange(list, {})), 32, 32, {1}));
    const Bitmap picture = Draw();
    EXPECT_THAT(picture.At(2, 32), IsColor(kWhite));
    EXPECT_NEAR(picture.At(34, 32).r, 0.27f, 0.15f);
    EXPECT_THAT(picture.At(62, 32), IsColor(kBlack));
}

TEST_F(RendererTest, GlyphsAddedAfterTheFirstFrameShowWithTheirOutline) {
    const TextFormat format = {.size = 48, .align = TextAlign::Center};
    TextLayout("o", format, kAll).Draw(list, {}, {});
    Draw();
    list.Clear();
    TextLayout("■", format, kAll).Draw(list, {}, {.color = kRed, .outlineWidth = 0.5f, .outlineColor = kGreen});
    const Bitmap picture = Draw();
    EXPECT_THAT(picture.At(32, 28), IsColor(kRed));
    EXPECT_THAT(picture.At(11, 28), IsColor(kGreen));
    EXPECT_THAT(picture.At(1, 28), IsColor(kBlack));
}

// A glyph's field is kept on the graphics card alone, and made again for a new context.
// Render targets are kept in the window's order of rows only where the driver copies such rows as they stand and its
// framebuffers can be told to paint so: a call that an OpenGL ES 3.0 context lacks, though the extension is listed.
TEST(RendererDriverTest, KeepsTargetsInTheWindowsOrderOfRowsOnlyWhereTheDriverCanPaintThem) {
    constexpr std::string_view kBoth = "GL_EXT_texture_format_BGRA8888 GL_OES_rgb8_rgba8 GL_MESA_framebuffer_flip_y";
    struct Case {
        std::string_view renderer, version, extensions;
        bool kept;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "OpenGL ES 3.2 Mesa 22.3.6", kBoth, true},
        {"softpipe", "OpenGL ES 3.1 Mesa 21.0.3", kBoth, true},
        {"llvmpipe (LLVM 10.0.0, 256 bits)", "OpenGL ES 3.0 Mesa 20.0.8", kBoth, false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "OpenGL ES 3.2 Mesa 22.3.6", "GL_EXT_texture_format_BGRA8888", false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "OpenGL ES 3.2 Mesa 22.3.6", "GL_MESA_framebuffer_flip_y", false},
        {"Mesa Intel(R) UHD Graphics 620", "OpenGL ES 3.2 Mesa 22.3.6", kBoth, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(WindowRowsCopyAsTheyStand(test.renderer, test.version, test.extensions), test.kept)
            << test.renderer << ", " << test.version;
    }
}

TEST(GlyphPages, ShowTheSameInTheContextAfter) {
    DrawList list;
    for (const float size : {20.0f, 60.0f}) {
        TextLayout("Quorvane", {.size = size}, {0, 0, 256, 64}).Draw(list, {}, {.outlineWidth = 0.2f});
    }
    const auto picture = [&] { return Window({.offscreen = true}).GetRenderer().DrawToBitmap(list, 256, 64); };
    const Bitmap first = picture();
    EXPECT_GT(std::ranges::count_if(first.bytes, [](std::uint8_t byte) { return byte > 128; }), 1000);
    EXPECT_TRUE(picture().bytes == first.bytes);
}

// Glyphs that come to a page after a frame read it are written into the rows it holds, and show as a new context, which
// takes the page whole, shows them.
TEST(GlyphPages, GlyphsAddedLaterShowAsThePageTakenWhole) {
    const auto text = [](const char* words) {
        DrawList list;
        TextLayout(words, {.size = 40}, {0, 0, 256, 64}).Draw(list, {}, {});
        return list;
    };
    const Bitmap later = [&] {
        Window window({.offscreen = true});
        window.GetRenderer().DrawToBitmap(text("Wv"), 256, 64);
        return window.GetRenderer().DrawToBitmap(text("Wv Qz#"), 256, 64);
    }();
    EXPECT_GT(std::ranges::count_if(later.bytes, [](std::uint8_t byte) { return byte > 128; }), 1000);
    EXPECT_TRUE(Window({.offscreen = true}).GetRenderer().DrawToBitmap(text("Wv Qz#"), 256, 64).bytes == later.bytes);
}

// A glyph asked for ahead is made at once but takes its place in a page only when it is first drawn, as though it had
// not been asked for, and shows as one that was not.
TEST(GlyphPages, GlyphsAskedForAheadTakeTheirPlacesAsTheyAreFirstDrawn) {
    const TextFormat format = {.size = 80};
    const auto drawn = [&](const char* words) {
        DrawList list;
        TextLayout(words, format, {0, 0, 256, 128}).Draw(list, {}, {});
        return list;
    };
    // Shelves are stacked upwards and filled from the left.
    const auto place = [](const DrawList& list) {
        const auto corner = [](const DrawList::PackedVertex& v) { return std::pair(v.v, v.u); };
        return corner(std::ranges::min(list.Vertices(), {}, corner));
    };
    TextLayout::AskForGlyphs("W", format, 1);
    const DrawList first = drawn("H");
    const DrawList asked = drawn("W");
    EXPECT_GT(place(asked), place(first));
    Window window({.offscreen = true});
    const Bitmap picture = window.GetRenderer().DrawToBitmap(asked, 256, 128);
    EXPECT_GT(std::ranges::count_if(picture.bytes, [](std::uint8_t byte) { return byte > 128; }), 2000);
    TextLayout::AskForGlyphs("W", format, 1);
    EXPECT_TRUE(window.GetRenderer().DrawToBitmap(drawn("W"), 256, 128).bytes == picture.bytes);
    // One let go of before it was drawn is made again when it is.
    TextLayout::AskForGlyphs("M", format, 1);
    TextLayout::ForgetAskedGlyphs();
    const Bitmap forgotten = window.GetRenderer().DrawToBitmap(drawn("M"), 256, 128);
    EXPECT_GT(std::ranges::count_if(forgotten.bytes, [](std::uint8_t byte) { return byte > 128; }), 2000);
}

TEST_F(RendererTest, APngKeepsItsWayUp) {
    Fill({0, 0, 64, 32}, kRed);
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / fmt::format("qv-{}.png", getpid());
    ASSERT_TRUE(Draw().SavePng(file));
    list.Clear();
    Show(Texture::FromFile(file, 64, 64));
    EXPECT_THAT(Draw().At(32, 8), IsColor(kRed));
    std::filesystem::remove(file);
    EXPECT_FALSE(Draw().SavePng("/dev/full"));
}

// Every channel of every alpha, in a picture whose width leaves some pixels over after the groups of four.
TEST(PremultiplyAlpha, EachChannelIsItsProductWithTheAlphaRounded) {
    Bitmap picture = Bitmap::Blank(257, 256);
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (int x = 0; x < 257; ++x) {
            std::uint8_t* pixel = &picture.bytes[static_cast<std::size_t>(alpha * 257 + x) * 4];
            const int channel = x % 256;
            std::copy_n(std::array<int, 4>{channel, 255 - channel, channel / 3, alpha}.begin(), 4, pixel);
        }
    }
    const Bitmap straight = picture;
    PremultiplyAlpha(picture);
    for (std::size_t i = 0; i < picture.bytes.size(); ++i) {
        const unsigned alpha = straight.bytes[i | 3];
        const unsigned wanted = i % 4 == 3 ? alpha : (straight.bytes[i] * alpha + 127) / 255;
        ASSERT_EQ(picture.bytes[i], wanted) << "byte " << i;
    }
}

TEST(Texture, CostsNothingUntilItIsReallyDrawn) {
    int pixels = 0;
    const Sprite sprite = Sprite::Generate(4, 2, [&](int, int) { return ++pixels, kWhite; });
    DrawList list;
    list.AddSprite(sprite, {}, kWhite);
    EXPECT_EQ(sprite.Size(), Vec2(4, 2));
    EXPECT_EQ(pixels, 0);

    // It also survives the context it was first drawn in.
    for (int i = 0; i < 2; ++i) {
        EXPECT_THAT(Window({.offscreen = true}).GetRenderer().DrawToBitmap(list, 4, 4).At(0, 0), IsColor(kWhite));
    }
}

// The threads that Mesa's software rasteriser paints with, by the names that it gives them.
int RasteriserThreadsRunning() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.starts_with("llvmpipe-")) ++count;
    }
    return count;
}

TEST(RasteriserThreads, AreOneForEvery250ThousandPixelsAtMostTheCoresAndAPlayersOwnCountStands) {
    constexpr long kWindow = 1280L * 720;
    for (const auto& [cores, pixels, threads] : {std::tuple(15U, 1920L * 1080, 8),
                                                 {15U, kWindow, 4},
                                                 {15U, 1194L * 672, 3},
                                                 {15U, 3840L * 2160, 15},
                                                 {4U, 1920L * 1080, 4},
                                                 {15U, 320L * 180, 1},
                                                 {0U, 1920L * 1080, 0}}) {
        EXPECT_EQ(Renderer::RasteriserThreads(cores, pixels), threads) << cores << " cores, " << pixels << " pixels";
    }
    const bool playersOwn = std::getenv("LP_NUM_THREADS") != nullptr;
    Window window{{.size = {1280, 720}, .offscreen = true}};
    if (!ContainsText(window.GetRenderer().DeviceName(), "llvmpipe")) GTEST_SKIP() << "not painted by llvmpipe";
    // The window set the count before the driver started.
    const char* chosen = std::getenv("LP_NUM_THREADS");
    ASSERT_NE(chosen, nullptr);
    if (!playersOwn)
        EXPECT_EQ(std::atoi(chosen), Renderer::RasteriserThreads(std::thread::hardware_concurrency(), kWindow));
    EXPECT_EQ(RasteriserThreadsRunning(), std::atoi(chosen));

    const std::string before = chosen;
    setenv("LP_NUM_THREADS", "3", 1);
    Renderer::TuneRasteriser(kWindow);
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "3");
    setenv("LP_NUM_THREADS", before.c_str(), 1);
}

// Large targets given up are deleted a frame apart, from the end of the next frame, but for those beyond the most that
// may wait, which go at once; none is left behind.
TEST_F(RendererTest, LargeTargetsGivenUpAreDeletedOneAFrame) {
    Renderer& renderer = window.GetRenderer();
    constexpr std::size_t kTargets = GpuContext::kMostWaiting + 2;
    std::vector<GLuint> names;
    {
        std::vector<Texture> targets;
        for (std::size_t i = 0; i < kTargets; ++i) {
            targets.push_back(
                Texture::Target(1100, 1000, [](DrawList& inner) { inner.AddSprite({}, {}, {0, 0, 8, 8}, kRed); }));
            list.Clear();
            list.AddQuad(targets.back(), MakeQuad({}, kAll, kWholeTexture, kWhite));
            renderer.DrawToWindow(list, 64, 64);
            names.push_back(targets.back().State()->gpu->name);
        }
        list.Clear();
    }
    const auto kept = [&] {
        return std::ranges::count_if(names, [](GLuint name) { return glIsTexture(name) == GL_TRUE; });
    };
    // The renderer holds on to the last frame's pictures until the next.
    renderer.DrawToWindow(list, 64, 64);
    const auto waiting = kept();
    EXPECT_GE(waiting, GpuContext::kMostWaiting - 1);
    EXPECT_LE(waiting, GpuContext::kMostWaiting);
    for (auto frame = 1; frame <= waiting; ++frame) {
        renderer.DrawToWindow(list, 64, 64);
        EXPECT_EQ(kept(), waiting - frame);
    }
}

}  // namespace
}  // namespace qv
