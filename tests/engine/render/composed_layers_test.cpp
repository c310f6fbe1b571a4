#include "engine/render/composed_layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "support/pictures.h"

namespace qv {
namespace {

constexpr int kSide = 256;

// Four at a time or one by one, every pixel blends as one alone does; a colour over its alpha, as an additive
// shape's, is held to 255.
TEST(ComposedLayers, RowsBlendAsOnePixelDoes) {
    std::vector<std::uint8_t> over, under;
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (int below = 0; below < 256; ++below) {
            over.insert(over.end(), {static_cast<std::uint8_t>(alpha * below / 255), 0,
                                     static_cast<std::uint8_t>(255 - below), static_cast<std::uint8_t>(alpha)});
            under.insert(under.end(), {static_cast<std::uint8_t>(below), static_cast<std::uint8_t>(255 - below),
                                       static_cast<std::uint8_t>(below / 3), 255});
        }
    }
    std::vector<std::uint8_t> blended = under;
    // An odd count leaves some to blend one by one.
    BlendRow(blended.data(), over.data(), static_cast<int>(over.size() / 4) - 3);
    BlendRow(blended.data() + blended.size() - 12, over.data() + over.size() - 12, 3);
    for (std::size_t i = 0; i < over.size(); ++i) {
        const std::size_t alpha = i / 4 * 4 + 3;
        ASSERT_EQ(blended[i], Over(over[i], over[alpha], under[i])) << i;
    }
    // Stretches of clear and opaque pixels, long and short, that groups of four or eight may skip or copy whole, or
    // take in beside others.
    std::vector<std::uint8_t> striped, stripedUnder;
    int pixel = 0;
    for (const auto [kind, count] : std::to_array<std::pair<char, int>>(
             {{'c', 8}, {'o', 8}, {'h', 1}, {'c', 11}, {'o', 13}, {'c', 4}, {'h', 7}, {'o', 16}, {'c', 3}, {'h', 2}})) {
        for (int i = 0; i < count; ++i, ++pixel) {
            const auto alpha = static_cast<std::uint8_t>(kind == 'o' ? 255 : kind == 'h' ? 90 + pixel : 0);
            const auto colour = static_cast<std::uint8_t>(alpha * (pixel * 37 % 256) / 255);
            striped.insert(striped.end(), {colour, static_cast<std::uint8_t>(alpha / 2), colour, alpha});
            stripedUnder.insert(stripedUnder.end(), {static_cast<std::uint8_t>(pixel * 5), 200, 17, 255});
        }
    }
    for (int skipped = 0; skipped < 9; ++skipped) {
        std::vector<std::uint8_t> laid = stripedUnder;
        const int count = pixel - skipped;
        BlendRow(laid.data() + skipped * 4, striped.data() + skipped * 4, count);
        for (std::size_t i = 0; i < laid.size(); ++i) {
            const std::uint8_t expected = static_cast<int>(i / 4) < skipped
                                              ? stripedUnder[i]
                                              : Over(striped[i], striped[i / 4 * 4 + 3], stripedUnder[i]);
            ASSERT_EQ(laid[i], expected) << skipped << " " << i;
        }
    }
    EXPECT_EQ(Over(200, 100, 200), 255);
    EXPECT_EQ(Over(0, 255, 200), 0);
    EXPECT_EQ(Over(0, 0, 200), 200);
}

// A picture in memory whose columns hold, in stretches, what `held` says of each: 'c' clear, 'o' opaque, 'h' half
// clear, 'n' nearly opaque, 'f' faint, 'g' a glow of colour alone, each colour its own by the column and row.
KeptPixels Striped(int width, int height, const auto& held) {
    KeptPixels pixels{.width = width, .height = height, .bytes = std::vector<std::uint8_t>(width * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const char kind = held(x, y);
            const auto alpha = static_cast<std::uint8_t>(kind == 'o'   ? 255
                                                         : kind == 'h' ? 100 + x % 50
                                                         : kind == 'n' ? 254
                                                         : kind == 'f' ? 1
                                                                       : 0);
            std::uint8_t* pixel = pixels.bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            for (int channel = 0; channel < 3; ++channel) {
                const int colour = (x * 3 + y * 5 + channel * 70) % 256;
                pixel[channel] = static_cast<std::uint8_t>(kind == 'g' ? colour / 4 : alpha * colour / 255);
            }
            pixel[3] = alpha;
        }
    }
    MeasureRuns(pixels);
    return pixels;
}

// Every pixel of the regions composes as blending each layer over the one under it, pixel by pixel.
void ExpectComposedAsBlendedOneByOne(std::span<const ComposedLayer> layers, std::span<const DrawList::Scissor> regions,
                                     int width, int height) {
    ComposedFrame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    ComposeLayers(layers, regions, frame);
    for (const DrawList::Scissor& region : regions) {
        for (int y = region.bottom; y < region.top; ++y) {
            for (int x = region.left; x < region.right; ++x) {
                std::array<std::uint8_t, 4> expected{};
                for (const ComposedLayer& layer : layers) {
                    if (!Contains(layer.Shown(), {x, y, x + 1, y + 1})) continue;
                    const std::uint8_t* over = layer.pixels->Row(y - layer.y) + (x - layer.x) * 4;
                    for (int channel = 0; channel < 4; ++channel)
                        expected[channel] = Over(over[channel], over[3], expected[channel]);
                }
                const std::uint8_t* composed = frame.Row(y) + x * 4;
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), composed)) << x << "," << y;
            }
        }
    }
}

// Clear stretches long and short between what rows hold, opaque ones long and short, layers that hide one another
// and some that leave the regions: every pixel composes as blending each layer over the one under it, pixel by pixel.
TEST(ComposedLayers, LeaveOutOnlyWhatIsClearOrHidden) {
    constexpr int kWidth = 300, kHeight = 40;
    const KeptPixels back = Striped(kWidth, kHeight, [](int, int) { return 'o'; });
    const KeptPixels middle = Striped(kWidth - 7, kHeight, [](int x, int y) {
        return x < 13 ? 'c' : x < 19 ? 'o' : x < 60 ? 'h' : x < 110 + y ? 'c' : x < 170 ? 'o' : x < 173 ? 'c' : 'h';
    });
    const KeptPixels front = Striped(kWidth - 31, kHeight - 5, [](int x, int y) {
        return x < 90 ? 'h' : x < 130 ? 'c' : x < 200 - y ? 'o' : x < 201 ? 'h' : x < 209 ? 'o' : 'c';
    });
    const std::vector<KeptPixels::Run> runs(middle.RunsOf(0).begin(), middle.RunsOf(0).end());
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(std::tie(runs[0].from, runs[0].opaque, runs[1].from, runs[1].to), std::tuple(12, false, 108, 112));
    EXPECT_TRUE(runs[2].opaque);
    EXPECT_EQ(std::tie(runs[2].to, runs[3].from, runs[3].to, runs[3].opaque), std::tuple(168, 168, kWidth - 7, false));
    const DrawList::Scissor whole{0, 0, kWidth, kHeight};
    const std::vector<ComposedLayer> layers = {
        {&back, 0, 0, whole}, {&middle, 5, 0, whole}, {&front, -6, 3, {10, 0, 280, 36}}};
    const std::array<DrawList::Scissor, 2> regions = {{{0, 0, 150, kHeight}, {150, 10, kWidth, 30}}};
    ExpectComposedAsBlendedOneByOne(layers, regions, kWidth, kHeight);
}

// Opaque runs of two layers that meet at a pixel or overlap by one, runs a pixel long, a layer clear only at a row's
// very ends, alphas of 254 and 1, colour with no alpha, layers that leave the picture on any side.
TEST(ComposedLayers, ComposeAtTheEdgesOfTheirRuns) {
    constexpr int kWidth = 150, kHeight = 12;
    const KeptPixels back = Striped(kWidth, kHeight, [](int, int) { return 'o'; });
    const auto stripes = [](const char* held) {
        return [held](int x, int) { return held[std::min<std::size_t>(x, std::strlen(held) - 1)]; };
    };
    const auto opaqueTo = [](int end) { return [end](int x, int) { return x < end ? 'o' : 'c'; }; };
    const auto opaqueFrom = [](int start) { return [start](int x, int) { return x < start ? 'c' : 'o'; }; };
    struct Case {
        const char* name;
        KeptPixels middle, front;
        int middleX, frontX, frontY;
    };
    const auto cases = std::to_array<Case>({
        {"opaque runs meet at a pixel", Striped(120, kHeight, opaqueTo(70)), Striped(120, kHeight, opaqueFrom(40)), 0,
         30, 0},
        {"opaque runs overlap by a pixel", Striped(120, kHeight, opaqueTo(71)), Striped(120, kHeight, opaqueFrom(40)),
         0, 30, 0},
        {"runs a pixel long",
         Striped(100, kHeight,
                 stripes("cccccoccccnccccfccccgccccccccccccccccccccccccoooooooooooo"
                         "oooooooooooooooooooooooooooooooocoooooooooooooooooooooo")),
         Striped(90, kHeight, [](int x, int y) { return (x + y) % 37 == 0   ? 'o'
                                                        : (x + y) % 41 == 0 ? 'f'
                                                                            : 'c'; }), 3,
         17, 0},
        {"clear only at the very ends", Striped(97, kHeight, [](int x, int) { return x == 0 || x == 96 ? 'c' : 'h'; }),
         Striped(61, kHeight, [](int x, int) { return x == 0 || x == 60 ? 'c'
                                                      : x % 2           ? 'n'
                                                                        : 'f'; }), 1, 40, 0},
        {"nearly opaque and faint", Striped(120, kHeight, [](int x, int) { return x < 60 ? 'n' : 'f'; }),
         Striped(120, kHeight, [](int x, int) { return x < 50   ? 'f'
                                                       : x < 90 ? 'g'
                                                                : 'n'; }), 2, 20, 0},
        {"off the picture", Striped(80, kHeight, opaqueTo(50)),
         Striped(60, kHeight + 4, [](int x, int y) { return (x / 9 + y) % 3 == 0 ? 'o' : 'h'; }), -30, 110, -5},
        {"off the picture on the left", Striped(80, kHeight, [](int x, int) { return x < 45 ? 'o' : 'g'; }),
         Striped(60, kHeight, [](int x, int) { return x < 35 ? 'o' : 'h'; }), 90, -35, 3},
    });
    const DrawList::Scissor whole{0, 0, kWidth, kHeight};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::vector<ComposedLayer> layers = {{&back, 0, 0, whole},
                                                   {&test.middle, test.middleX, 0, whole},
                                                   {&test.front, test.frontX, test.frontY, whole}};
        const std::array<DrawList::Scissor, 2> regions = {{{0, 0, 77, kHeight}, {77, 2, kWidth, kHeight - 1}}};
        ExpectComposedAsBlendedOneByOne(layers, regions, kWidth, kHeight);
    }
}

// An opaque picture of every level of `under` across, and over it one of every alpha up the rows, each channel's colour
// a share of it: together every pair of the two.
Texture Pictured(const Texture& picture) {
    return Texture::Target(kSide, kSide,
                           [picture](DrawList& list) {
                               list.AddQuad(picture, MakeQuad({}, {0, 0, kSide, kSide}, test::kWholeTexture, kWhite));
                           },
                           {.smooth = false, .keptInMemory = true});
}

struct Layers {
    Texture under = Pictured(Texture::Generate(
        kSide, kSide, [](int x, int) { return Color{x / 255.0f, 1 - x / 255.0f, (x * 7 % 256) / 255.0f, 1}; },
        {.smooth = false}));
    Texture over = Pictured(
        Texture::Generate(kSide, kSide, [](int, int y) { return Color{1, 0, 0.5f, y / 255.0f}; }, {.smooth = false}));
    Texture beside = Pictured(
        Texture::Generate(kSide, kSide, [](int x, int y) { return Color{0.2f, 0.9f, 0.4f, ((x + y) % 256) / 255.0f}; },
                          {.smooth = false}));
};

// The three kept pictures, the last moved and clipped, and a plain shape over them, painted in memory too.
DrawList Frame(const Layers& layers, Vec2 shift = {5, -3}) {
    DrawList list;
    const auto add = [&](const Texture& texture, Vec2 at) {
        list.AddQuad(texture, MakeQuad({}, {at.x, at.y, kSide, kSide}, test::kWholeTexture, kWhite));
    };
    add(layers.under, {});
    add(layers.over, {});
    list.PushClip({0, 0, 200, 180});
    add(layers.beside, shift);
    list.PopClip();
    list.AddSprite({}, {}, {30, 40, 50, 60}, {0.1f, 0.3f, 0.9f, 0.6f});
    return list;
}

// The window's picture of a frame painted whole, and what it composed.
struct Shown {
    Bitmap picture;
    PaintedPixels painted;
};
Shown Paint(Renderer& renderer, const DrawList& list) {
    renderer.DrawToWindow(list, kSide, kSide);
    return {renderer.WindowPicture(), renderer.LastPainted()};
}

// The frame that paints the pictures lays them by the rasteriser; the next reads them back and composes them, every
// level of every pair the very same, offset and clipped, and a frame repainted in regions too.
TEST(ComposedLayers, PaintTheVeryPixelsThatTheRasteriserPaints) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Layers layers;
    const Shown painted = Paint(renderer, Frame(layers));
    EXPECT_EQ(painted.painted.composed, 0);
    const Shown composed = Paint(renderer, Frame(layers));
    // The first row of the alphas is clear, and the last opaque, over the first picture.
    EXPECT_GT(composed.painted.composed, 2 * kSide * kSide);
    EXPECT_LT(composed.painted.composed, 2 * kSide * kSide + 195 * 180 - kSide + 50 * 60);
    EXPECT_EQ(composed.painted.Total(), composed.painted.copied);
    EXPECT_EQ(composed.painted.copied, kSide * kSide);
    EXPECT_EQ(test::DifferentPixels(composed.picture, painted.picture), 0);

    const DrawList moved = Frame(layers, {-7, 4});
    const std::array<DrawList::Scissor, 2> regions = {{{0, 0, 100, 256}, {150, 20, 256, 90}}};
    renderer.DrawToWindow(moved, kSide, kSide, regions);
    EXPECT_EQ(renderer.LastPainted().copied, 100 * 256 + 106 * 70);
    EXPECT_GT(renderer.LastPainted().composed, 100 * 256 + 106 * 70);
    const Bitmap shown = renderer.WindowPicture(), expected = renderer.DrawToBitmap(moved, kSide, kSide);
    int different = 0;
    for (const DrawList::Scissor& region : regions) {
        for (int y = region.bottom; y < region.top; ++y) {
            for (int x = region.left; x < region.right; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * kSide + x) * 4;
                different += !std::equal(&shown.bytes[at], &shown.bytes[at + 3], &expected.bytes[at]);
            }
        }
    }
    EXPECT_EQ(different, 0);
}

// Layers that the processor would not compose as the rasteriser paints them go as they are: a first one that is not
// opaque, one laid between pixels, or one that its cache does not keep in memory. A first one that leaves some of the
// window is painted in memory by its triangles instead, the very pixels too.
TEST(ComposedLayers, OnlyPicturesLaidAtTheirOwnSizeOverAnOpaqueOneCompose) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Layers layers;
    const Texture unkept = Texture::Target(kSide, kSide, [](DrawList&) {}, {.smooth = false});
    const struct {
        Texture first;
        Vec2 at;
        Texture second;
        Vec2 secondAt;
        bool inMemory = false;
    } cases[] = {{layers.over, {}, layers.beside, {}},
                 {layers.under, {2, 0}, layers.over, {}, true},
                 {layers.under, {}, layers.over, {0.5f, 0}},
                 {layers.under, {}, unkept, {}}};
    for (const auto& [first, at, second, secondAt, inMemory] : cases) {
        DrawList list;
        list.AddQuad(first, MakeQuad({}, {at.x, at.y, kSide, kSide}, test::kWholeTexture, kWhite));
        list.AddQuad(second, MakeQuad({}, {secondAt.x, secondAt.y, kSide, kSide}, test::kWholeTexture, kWhite));
        Paint(renderer, list);
        const Shown again = Paint(renderer, list);
        EXPECT_EQ(again.painted.composed > 0, inMemory) << at.x << "," << secondAt.x;
        EXPECT_EQ(test::DifferentPixels(again.picture, renderer.DrawToBitmap(list, kSide, kSide)), 0);
    }
}

// Rows changed within some regions and measured again there alone come out with the runs that measuring every row
// gives, the other rows' as they were.
TEST(ComposedLayers, RowsMeasuredAgainWithinRegionsAsEveryRowIs) {
    constexpr int kWidth = 96, kHeight = 40;
    const auto before = [](int x, int y) { return "chonfg"[(x / 11 + y) % 6]; };
    const auto after = [](int x, int y) { return "ocgh"[(x / 7 + y / 3) % 4]; };
    using Regions = std::vector<DrawList::Scissor>;
    const std::pair<const char*, Regions> cases[] = {
        {"none", {}},
        {"the bottom rows", {{0, 0, kWidth, 9}}},
        {"two bands, as a pan's", {{0, 0, kWidth, 12}, {0, 25, kWidth, kHeight}}},
        {"overlapping, narrow", {{30, 5, 40, 20}, {0, 15, 10, 22}}},
        {"the top row alone", {{0, kHeight - 1, kWidth, kHeight}}},
        {"reaching beyond the picture", {{-5, -3, kWidth + 5, 4}, {10, 36, 20, kHeight + 10}}},
        {"empty ones", {{5, 10, 5, 30}, {0, 20, kWidth, 20}}},
    };
    for (const auto& [name, regions] : cases) {
        KeptPixels pixels = Striped(kWidth, kHeight, before);
        const KeptPixels changed = Striped(kWidth, kHeight, [&](int x, int y) {
            const bool within = std::ranges::any_of(regions, [&](const DrawList::Scissor& region) {
                return region.left < region.right && y >= region.bottom && y < region.top;
            });
            return within ? after(x, y) : before(x, y);
        });
        pixels.bytes = changed.bytes;
        MeasureRuns(pixels, regions);
        ASSERT_EQ(pixels.runStarts, changed.runStarts) << name;
        for (std::size_t i = 0; i < changed.runs.size(); ++i) {
            const KeptPixels::Run& run = pixels.runs[i];
            const KeptPixels::Run& expected = changed.runs[i];
            ASSERT_EQ(std::tie(run.from, run.to, run.opaque), std::tie(expected.from, expected.to, expected.opaque))
                << name << " " << i;
        }
    }
}

}  // namespace
}  // namespace qv
