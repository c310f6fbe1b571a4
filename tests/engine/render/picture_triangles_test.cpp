#include "engine/render/picture_triangles.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/render/soft_rings.h"
#include "engine/render/texture_state.h"
#include "support/pictures.h"
#include "support/rows_in_reach.h"

namespace qv {
namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kTexelsAcross = 97, kTexelsUp = 83;

// Opaque, part-clear and clear texels side by side.
Color TexelAt(int x, int y) {
    const float alpha = (x / 9 + y / 7) % 3 == 0 ? 0.4f : (x * y % 5 == 0 ? 0.0f : 1.0f);
    return {static_cast<float>((x * 37 + y * 11) % 256) / 255, static_cast<float>((x * 5 + y * 29) % 256) / 255,
            static_cast<float>((x * x + y) % 256) / 255, alpha};
}

// The picture's texels premultiplied, as its texture holds them.
std::vector<std::uint8_t> Premultiplied(Color (*texelAt)(int, int) = TexelAt, int across = kTexelsAcross,
                                        int up = kTexelsUp) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < up; ++y) {
        for (int x = 0; x < across; ++x) {
            const Color colour = texelAt(x, y);
            const unsigned alpha = ChannelByte(colour.a);
            for (const float channel : {colour.r, colour.g, colour.b})
                rgba.push_back(static_cast<std::uint8_t>((ChannelByte(channel) * alpha + 127) / 255));
            rgba.push_back(static_cast<std::uint8_t>(alpha));
        }
    }
    return rgba;
}

// The triangles of `list` that read `texture`, painted in memory over opaque black as `shading` shades them, and the
// pixels that they painted.
struct PaintedFrame {
    ComposedFrame frame;
    double pixels = 0;
};

PaintedFrame OverOpaqueBlack(const DrawList& list, const Texture& texture, const Shading& shading) {
    PaintedFrame painted{{kWidth, kHeight, std::vector<std::uint8_t>(kWidth * kHeight * 4)}};
    for (std::size_t i = 3; i < painted.frame.bytes.size(); i += 4) painted.frame.bytes[i] = 255;
    test::ForEachTriangleShowing(list, texture, [&](const auto& a, const auto& b, const auto& d) {
        painted.pixels += PaintShadedTriangle({a, b, d}, shading, painted.frame, {0, 0, kWidth, kHeight});
    });
    return painted;
}

// The frame in memory, BGRA from the top row, as a bitmap of the rasteriser's, RGBA from the bottom.
Bitmap AsBitmap(const ComposedFrame& frame) {
    Bitmap bitmap = Bitmap::Blank(frame.width, frame.height);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* bgra = frame.Row(y) + x * 4;
            std::uint8_t* rgba = &bitmap.bytes[(y * frame.width + x) * 4];
            rgba[0] = bgra[2], rgba[1] = bgra[1], rgba[2] = bgra[0], rgba[3] = bgra[3];
        }
    }
    return bitmap;
}

struct Placement {
    float scale, degrees, x, y;
    Color tint = kWhite;
    Blend blend = Blend::Normal;
    bool shaded = false;  // its corners of four colours, the tint's channels turned round at each
};

Quad PlacedQuad(const Placement& p) {
    const Transform2D at = Transform2D::From({p.x, p.y}, p.degrees, {p.scale, p.scale});
    const Rect rect{-kTexelsAcross / 2.0f, -kTexelsUp / 2.0f, kTexelsAcross, kTexelsUp};
    Quad quad = MakeQuad(at, rect, test::kWholeTexture, p.tint);
    if (!p.shaded) return quad;
    for (std::size_t i = 1; i < quad.size(); ++i) {
        const Color& last = quad[i - 1].color;
        quad[i].color = {last.g, last.b, last.r, last.a * 0.8f};
    }
    return quad;
}

// Quads of the picture scaled and turned, some beyond the picture's edges, painted in memory over opaque black,
// come out within a level of the rasteriser's pixels alone, each pixel that it covers and none beside; where
// part-clear ones overlap, each blended a level apart, within 3. So do quads tinted, of one colour or of four run
// between their corners, and added.
TEST(PictureTriangles, PaintAsTheRasteriserDoesWithinALevel) {
    struct Case {
        std::vector<Placement> quads;
        int levels;
    };
    const std::vector<Case> cases = {
        {{{1.0f, 0, 60, 60}, {0.6f, 0, 160.3f, 90.2f}, {1.3f, 0, 250.3f, 180.1f}}, 1},
        {{{0.6f, 23, 50, 190}, {0.55f, -52, 150, 170}, {0.7f, 143, 250, 60}, {1.2f, 31, 10, 10}}, 1},
        {{{0.9f, -8, 318, 3}, {1.7f, 13, 120, 150}, {0.6f, 23, 160, 90}}, 3},
        {{{1.0f, 17, 70, 70, {0.9f, 0.4f, 0.2f, 0.8f}}, {0.7f, -30, 230, 90, {0.3f, 0.8f, 1.0f, 0.5f}, {}, true}}, 1},
        {{{0.8f, 40, 80, 160, {1.0f, 0.7f, 0.3f, 0.6f}, Blend::Additive},
          {1.1f, 0, 230, 120, {0.5f, 0.9f, 0.6f, 1.0f}, Blend::Additive, true}},
         1},
        {{{1.2f, 10, 150, 120, {0.6f, 0.6f, 0.9f, 0.7f}}, {0.9f, -25, 170, 110, kWhite, Blend::Additive, true}}, 3},
        // Upright and larger than the picture, their rows read along rows of texels, past the frame's edges; two and a
        // half times larger, the rasteriser's weights of 8 bits show a level more.
        {{{1.4f, 0, 60, 100.4f, {0.9f, 0.5f, 0.3f, 0.7f}}, {2.5f, 0, 260.3f, 130, kWhite, Blend::Normal, true}}, 2},
    };
    const Texture picture = Texture::Generate(kTexelsAcross, kTexelsUp, TexelAt);
    const std::vector<std::uint8_t> rgba = Premultiplied();
    const PictureTexels texels{kTexelsAcross, kTexelsUp, rgba};
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    for (std::size_t c = 0; c < cases.size(); ++c) {
        DrawList list;
        for (const Placement& p : cases[c].quads) list.AddQuad(picture, PlacedQuad(p), p.blend);
        const Bitmap expected = renderer.DrawToBitmap(list, kWidth, kHeight);
        const PaintedFrame painted = OverOpaqueBlack(list, picture, {.fill = Shading::Fill::Picture, .texels = texels});
        EXPECT_GT(painted.pixels, 10000) << c;
        EXPECT_LE(test::LargestDifference(AsBitmap(painted.frame), expected), cases[c].levels) << c;
    }
}

// Clear across stripes wider than a group of pixels, as a figure's cell is round its parts; opaque colours between
// them, and a stripe of part-clear ones.
Color StripedAt(int x, int y) {
    if ((x / 16) % 3 == 1 || (y / 12) % 4 == 2) return {0, 0, 0, 0};
    return {static_cast<float>((x * 37 + y * 11) % 256) / 255, static_cast<float>((x * 5 + y * 29) % 256) / 255,
            static_cast<float>((x * x + y) % 256) / 255, (y / 12) % 4 == 0 ? 0.6f : 1.0f};
}

// Where every texel that a group of pixels reads is clear, the group leaves the pixels under it as they were, and
// where every pixel of it comes out opaque, it takes their place: beside and across such stretches, quads upright at
// their size, larger and smaller, turned, past the frame's edges, tinted translucent, shaded and added still come out
// within a level of the rasteriser's.
TEST(PictureTriangles, PaintPicturesWithClearStretchesAsTheRasteriserDoes) {
    struct Case {
        Placement quad;
        int levels;
    };
    const Case cases[] = {
        {{1.0f, 0, 60, 60}, 1},
        {{1.0f, 0, 150.3f, 80.4f, {0.9f, 0.5f, 0.3f, 0.7f}}, 1},
        {{1.8f, 0, 160, 120}, 2},
        {{0.7f, 0, 250.2f, 180.1f, kWhite, Blend::Normal, true}, 2},
        {{1.2f, 23, 120, 130}, 1},
        {{1.1f, -61, 300, 20, {0.4f, 0.8f, 1.0f, 0.5f}}, 1},
        {{0.9f, 37, 200, 150, {1.0f, 0.7f, 0.3f, 0.6f}, Blend::Additive}, 1},
    };
    const Texture picture = Texture::Generate(kTexelsAcross, kTexelsUp, StripedAt);
    const std::vector<std::uint8_t> rgba = Premultiplied(StripedAt);
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        const Placement& p = cases[c].quad;
        DrawList list;
        list.AddQuad(picture, PlacedQuad(p), p.blend);
        const Bitmap expected = renderer.DrawToBitmap(list, kWidth, kHeight);
        const PaintedFrame painted = OverOpaqueBlack(
            list, picture, {.fill = Shading::Fill::Picture, .texels = {kTexelsAcross, kTexelsUp, rgba}});
        EXPECT_GT(painted.pixels, 3000) << c;
        EXPECT_LE(test::LargestDifference(AsBitmap(painted.frame), expected), cases[c].levels) << c;
    }
}

// White with a soft falloff from off its middle, as the skills' effects are.
Color WhiteAt(int x, int y) {
    const float distance = std::hypot(static_cast<float>(x) - 41.3f, static_cast<float>(y) - 44.8f) / 40;
    return {1, 1, 1, std::clamp(1.1f - distance, 0.0f, 1.0f) * (0.6f + 0.4f * static_cast<float>(x % 7) / 6)};
}

// A white picture's light, tinted and added, turned, larger and smaller, over what lies under it and over its own, is
// read from its one channel, within a level of the rasteriser's; a picture of colours has none.
TEST(PictureTriangles, AddAWhitePicturesLightAsTheRasteriserDoes) {
    const std::vector<std::uint8_t> white = Premultiplied(WhiteAt), coloured = Premultiplied();
    const PictureTexels texels{kTexelsAcross, kTexelsUp, white};
    const std::vector<std::uint8_t> light = LightOf(texels);
    ASSERT_EQ(light.size(), static_cast<std::size_t>(kTexelsAcross + 2) * (kTexelsUp + 2));
    EXPECT_TRUE(LightOf({kTexelsAcross, kTexelsUp, coloured}).empty());
    const Texture picture = Texture::Generate(kTexelsAcross, kTexelsUp, WhiteAt);
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    DrawList list;
    for (const Placement& p :
         {Placement{1.3f, 23, 90, 100, {0.9f, 0.5f, 0.2f, 1.0f}},
          Placement{0.7f, -40, 140, 120, {0.3f, 0.7f, 1.0f, 0.7f}}, Placement{1.0f, 0, 230.4f, 150.3f, kWhite},
          Placement{0.9f, 61, 250, 80, {0.8f, 0.6f, 0.9f, 0.9f}, Blend::Additive, true}}) {
        list.AddQuad(picture, PlacedQuad(p), Blend::Additive);
    }
    const Bitmap expected = renderer.DrawToBitmap(list, kWidth, kHeight);
    PictureTexels lit = texels;
    lit.light = light;
    const PaintedFrame painted = OverOpaqueBlack(list, picture, {.fill = Shading::Fill::Picture, .texels = lit});
    EXPECT_GT(painted.pixels, 20000);
    EXPECT_LE(test::LargestDifference(AsBitmap(painted.frame), expected), 1);
}

// A white picture's light added in the wider registers comes out byte for byte as the narrower road paints it: pictures
// of odd sizes and of a texel or two, their light soft, dark throughout or full, turned every way, larger and smaller,
// reaching past the picture's edges, tinted from none to full, into a frame of an odd width whose rows' last groups
// reach past its edge, over pixels of any level, bright ones among them.
TEST(PictureTriangles, AddLightInWiderRegistersAsTheNarrowerRoadDoes) {
    constexpr int kOddWidth = 317;
    const auto grey = [](int across, int up, auto level) {
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < up; ++y) {
            for (int x = 0; x < across; ++x) rgba.insert(rgba.end(), 4, static_cast<std::uint8_t>(level(x, y)));
        }
        return rgba;
    };
    const auto soft = [](int x, int y) { return std::max(0, 255 - ((x - 40) * (x - 40) + (y - 37) * (y - 37)) / 7); };
    struct Picture {
        int across, up;
        std::vector<std::uint8_t> rgba;
    };
    const Picture pictures[] = {{kTexelsAcross, kTexelsUp, grey(kTexelsAcross, kTexelsUp, soft)},
                                {kTexelsAcross, kTexelsUp, grey(kTexelsAcross, kTexelsUp, [](int, int) { return 0; })},
                                {64, 64, grey(64, 64, [](int, int) { return 255; })},
                                {1, 1, grey(1, 1, [](int, int) { return 200; })},
                                {3, 2, grey(3, 2, [](int x, int y) { return x * 90 + y * 40; })},
                                {17, 2, grey(17, 2, [](int x, int y) { return (x * 53 + y * 97) % 256; })}};
    const std::array<std::uint8_t, 4> tints[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {110, 96, 31, 0}, {6, 21, 33, 0}};
    struct Turn {
        float scale, degrees, x, y, past;  // past: how far its texture coordinates reach beyond the picture's edges
    };
    const Turn turns[] = {{1.0f, 0, 60.3f, 70.2f, 0},    {0.6f, 23, 150, 120, 0},      {1.7f, -52, 250.4f, 90.6f, 0.2f},
                          {1.1f, 143, 300, 200, 0.3f},   {0.9f, 90, 40.5f, 180.5f, 0}, {2.3f, 200, 160, 130, 0.1f},
                          {0.45f, -7, 310.2f, 20.7f, 0}, {1.3f, 271, 120, 60, 0.5f}};
    for (std::size_t p = 0; p < std::size(pictures); ++p) {
        const Picture& picture = pictures[p];
        PictureTexels texels{picture.across, picture.up, picture.rgba};
        const std::vector<std::uint8_t> light = LightOf(texels);
        ASSERT_FALSE(light.empty()) << p;
        texels.light = light;
        for (std::size_t t = 0; t < std::size(tints); ++t) {
            std::vector<std::uint8_t> under(static_cast<std::size_t>(kOddWidth) * kHeight * 4);
            for (std::size_t i = 0; i < under.size(); ++i) under[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
            ComposedFrame wide{kOddWidth, kHeight, under}, narrow{kOddWidth, kHeight, under};
            double widePixels = 0, narrowPixels = 0;
            for (const Turn& turn : turns) {
                const Transform2D at = Transform2D::From({turn.x, turn.y}, turn.degrees, {turn.scale, turn.scale});
                const Rect rect{-48, -40, 96, 80};
                const Rect uv{-turn.past, -turn.past, 1 + 2 * turn.past, 1 + 2 * turn.past};
                const Quad quad = MakeQuad(at, rect, uv, kWhite);
                const auto corner = [&](std::size_t i) {
                    return DrawList::PackedVertex{
                        quad[i].position.x, quad[i].position.y, quad[i].uv.x, quad[i].uv.y, tints[t], 0, 0};
                };
                for (const auto& [a, b, c] : {std::array<std::size_t, 3>{0, 1, 2}, {0, 2, 3}}) {
                    const std::array corners{corner(a), corner(b), corner(c)};
                    widePixels += PaintPictureTriangle(corners, texels, wide, {0, 0, kOddWidth, kHeight});
                    narrowPixels += PaintPictureTriangleNarrowly(corners, texels, narrow, {0, 0, kOddWidth, kHeight});
                }
            }
            EXPECT_GT(widePixels, 50000) << p << " " << t;
            EXPECT_EQ(widePixels, narrowPixels) << p << " " << t;
            EXPECT_TRUE(wide.bytes == narrow.bytes) << p << " " << t;
            EXPECT_EQ(wide.bytes != under, t != 0 && p != 1) << p << " " << t;
        }
    }
}

// Light of one level L throughout, tinted by corners of one colour c, adds L * c / 255 rounded to every channel of
// every pixel that it covers, held to 255, and nothing where that rounds to nothing in every channel: dim tints over
// dim levels, at the brightest level that adds nothing and the one above it.
TEST(PictureTriangles, AddLightOfOneLevelTintedByOneColour) {
    constexpr int kAcross = 37, kUp = 9;
    const std::array<std::uint8_t, 3> tints[] = {{0, 0, 0},   {1, 0, 0},     {33, 21, 6},    {110, 96, 31},
                                                 {127, 1, 1}, {128, 3, 200}, {255, 255, 255}};
    for (const auto& tint : tints) {
        const int most = std::max({tint[0], tint[1], tint[2]});
        const int unseen = most == 0 ? 255 : 127 / most;
        for (const int level : {0, 1, 2, unseen, unseen + 1, 128, 255}) {
            if (level > 255) continue;
            const std::vector<std::uint8_t> rgba(5 * 4 * 4, static_cast<std::uint8_t>(level));
            PictureTexels texels{5, 4, rgba};
            const std::vector<std::uint8_t> light = LightOf(texels);
            texels.light = light;
            ComposedFrame frame{kAcross, kUp, std::vector<std::uint8_t>(kAcross * kUp * 4, 200)};
            const auto corner = [&](float x, float y, float u, float v) {
                return DrawList::PackedVertex{x, y, u, v, {tint[0], tint[1], tint[2], 0}, 0, 0};
            };
            for (const auto& corners : {std::array{corner(-3, -2, 0, 0), corner(41, -1, 1, 0), corner(40, 12, 1, 1)},
                                        std::array{corner(-3, -2, 0, 0), corner(40, 12, 1, 1), corner(-2, 11, 0, 1)}})
                PaintPictureTriangle(corners, texels, frame, {0, 0, kAcross, kUp});
            // BGRA in memory.
            const std::array<int, 4> expected = {std::min(255, 200 + (level * tint[2] + 127) / 255),
                                                 std::min(255, 200 + (level * tint[1] + 127) / 255),
                                                 std::min(255, 200 + (level * tint[0] + 127) / 255), 200};
            int amiss = 0;
            for (std::size_t i = 0; i < frame.bytes.size(); ++i) amiss += frame.bytes[i] != expected[i % 4];
            EXPECT_EQ(amiss, 0) << int{tint[0]} << "," << int{tint[1]} << "," << int{tint[2]} << " at " << level;
        }
    }
}

// Bytes that end where a page that may not be read begins: a read past their end stops the process.
class BytesAtPageEnd {
public:
    explicit BytesAtPageEnd(std::span<const std::uint8_t> bytes) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        _size = (bytes.size() + page - 1) / page * page + page;
        _pages = static_cast<std::uint8_t*>(
            mmap(nullptr, _size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(_pages + _size - page, page, PROT_NONE);
        _bytes = {_pages + _size - page - bytes.size(), bytes.size()};
        std::ranges::copy(bytes, _bytes.begin());
    }
    BytesAtPageEnd(const BytesAtPageEnd&) = delete;
    BytesAtPageEnd& operator=(const BytesAtPageEnd&) = delete;
    ~BytesAtPageEnd() { munmap(_pages, _size); }
    std::span<const std::uint8_t> Bytes() const { return _bytes; }

private:
    std::uint8_t* _pages = nullptr;
    std::size_t _size = 0;
    std::span<std::uint8_t> _bytes;
};

// Pictures of a few texels a side, their last texel the last byte that may be read, painted upright at their size,
// larger, smaller and mirrored, and a white one's light added: the groups' wide loads read no texel past a row's end
// or the picture's, and come out within a level of the rasteriser's.
TEST(PictureTriangles, NarrowPicturesAreReadWithinTheirTexels) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 1}, {1, 5}, {3, 2},  {5, 3},
                                         {7, 4}, {8, 2}, {9, 9}, {10, 3}, {17, 2}};
    for (const auto [across, up] : sizes) {
        for (const bool white : {false, true}) {
            Color (*const texelAt)(int, int) = white ? WhiteAt : TexelAt;
            const Texture picture = Texture::Generate(across, up, texelAt);
            const std::vector<std::uint8_t> premultiplied = Premultiplied(texelAt, across, up);
            const BytesAtPageEnd rgba(premultiplied);
            PictureTexels texels{across, up, rgba.Bytes()};
            const std::vector<std::uint8_t> lightOf = LightOf(texels);
            ASSERT_EQ(lightOf.empty(), !white) << across << "x" << up;
            const BytesAtPageEnd light(lightOf);
            texels.light = light.Bytes();
            DrawList list;
            const Rect rect{0, 0, static_cast<float>(across), static_cast<float>(up)};
            for (const auto [x, y, scaleX, scaleY] : {std::array{20.0f, 20.0f, 1.0f, 1.0f},
                                                      {60.3f, 30.6f, 1.9f, 1.7f},
                                                      {230.2f, 40.1f, -1.3f, 1.6f},
                                                      {170.4f, 180.3f, 0.8f, 0.7f},
                                                      {140.6f, 120.2f, 1.2f, 1.9f}}) {
                const Quad quad = MakeQuad(Transform2D::From({x, y}, 0, {scaleX, scaleY}), rect, test::kWholeTexture,
                                           {0.9f, 0.8f, 0.7f, 1});
                list.AddQuad(picture, quad, white ? Blend::Additive : Blend::Normal);
            }
            const Bitmap expected = renderer.DrawToBitmap(list, kWidth, kHeight);
            const PaintedFrame painted =
                OverOpaqueBlack(list, picture, {.fill = Shading::Fill::Picture, .texels = texels});
            EXPECT_GT(painted.pixels, 0) << across << "x" << up;
            EXPECT_LE(test::LargestDifference(AsBitmap(painted.frame), expected), 1) << across << "x" << up;
        }
    }
}

// A glyphs' page whose field's texel at (x, y) is `level(x, y)`, and its levels as memory holds them.
struct FieldPage {
    std::vector<std::uint8_t> bytes;
    Texture page;

    template <typename Level>
    FieldPage(int across, int up, const Level& level) {
        FieldSource source;
        for (int y = 0; y < up; ++y) {
            for (int x = 0; x < across; ++x) source.bytes.push_back(level(x, y));
        }
        source.rows = up;
        bytes = source.bytes;
        page = Texture(std::make_shared<TextureState>(TextureState{across, up, {.name = "field"}, std::move(source)}));
    }
    PictureTexels Texels() const {
        return {.width = page.State()->width, .height = page.State()->height, .rgba = bytes, .field = true};
    }
};

// A glyph's field, a soft round ink of steep edges tinted, drawn larger, at its size and smaller, turned, comes out
// within a level of the rasteriser's in all but one pixel in a hundred or so: its ink's edge turns a texel's level
// into 17 of the pixel's, where the filtering's rounding shows.
TEST(PictureTriangles, PaintAGlyphsFieldAsTheRasteriserDoes) {
    constexpr int kAcross = 64, kUp = 32;
    const FieldPage field(kAcross, kUp, [](int x, int y) {
        const float distance = std::hypot(static_cast<float>(x) - 20.3f, static_cast<float>(y) - 15.7f);
        return static_cast<std::uint8_t>(std::clamp(255.0f - distance * 9.3f, 0.0f, 255.0f));
    });
    const Texture& page = field.page;
    const PictureTexels texels = field.Texels();
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    for (const Placement& p :
         {Placement{3.1f, 13, 160, 120}, Placement{1.0f, 0, 100.3f, 80.6f}, Placement{0.8f, -40, 200, 100}}) {
        DrawList list;
        const Transform2D at = Transform2D::From({p.x, p.y}, p.degrees, {p.scale, p.scale});
        list.AddGlyph(
            page,
            MakeQuad(at, {-kAcross / 2.0f, -kUp / 2.0f, kAcross, kUp}, test::kWholeTexture, {0.9f, 0.8f, 0.7f, 0.9f}),
            0.47f, 17);
        const Bitmap expected = renderer.DrawToBitmap(list, kWidth, kHeight);
        const PaintedFrame painted = OverOpaqueBlack(list, page, {.fill = Shading::Fill::Picture, .texels = texels});
        EXPECT_GT(painted.pixels, 1000) << p.scale;
        EXPECT_LE(test::DifferentPixels(AsBitmap(painted.frame), expected, 1), painted.pixels / 100) << p.scale;
    }
}

// A field whose texels leap between none, a third, two thirds and all of it, read with an ink that passes its level
// as it stands, at sub-texel offsets both ways, scaled and turned: each pixel's level shows the 256th of a texel that
// the field was read at, and comes out the rasteriser's in all but a pixel in 150, and those by a level.
TEST(PictureTriangles, ReadAGlyphsFieldWhereTheRasteriserDoes) {
    constexpr int kAcross = 256, kUp = 64;
    const FieldPage field(kAcross, kUp,
                          [](int x, int y) { return static_cast<std::uint8_t>(x % 2 * 170 + y % 2 * 85); });
    const Texture& page = field.page;
    const PictureTexels texels = field.Texels();
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    for (const Placement& p :
         {Placement{1.0f, 0, 160, 120}, Placement{1.0f, 0, 100.3f, 80.6f}, Placement{1.0f, 0, 160.1f, 120.77f},
          Placement{2.6f, 13, 160.45f, 119.2f}, Placement{0.8f, -40, 200, 100}, Placement{1.27f, 7, 150.4f, 110.2f}}) {
        DrawList list;
        const Transform2D at = Transform2D::From({p.x, p.y}, p.degrees, {p.scale, p.scale});
        list.AddGlyph(page,
                      MakeQuad(at, {-kAcross / 4.0f, -kUp / 2.0f, kAcross / 2.0f, kUp}, test::kWholeTexture, kWhite),
                      0.5f, 1);
        const Bitmap expected = renderer.DrawToBitmap(list, kWidth, kHeight);
        const PaintedFrame painted = OverOpaqueBlack(list, page, {.fill = Shading::Fill::Picture, .texels = texels});
        const Bitmap mine = AsBitmap(painted.frame);
        EXPECT_GT(painted.pixels, 5000) << p.x;
        EXPECT_LE(test::DifferentPixels(mine, expected), painted.pixels / 150) << p.x;
        EXPECT_LE(test::LargestDifference(mine, expected), 1) << p.x;
    }
}

// Glyphs' fields of a few texels a side to some dozens, their last texel the last byte that may be read, drawn upright
// at their size, larger, smaller and turned: the loads of a row's texels at once, or of a pixel's two side by side,
// read no texel past the field's end, and the pixels come out the rasteriser's but for a pixel in a hundred or so, and
// those by a level.
TEST(PictureTriangles, GlyphsFieldsAreReadWithinTheirTexels) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {15, 4}, {16, 2}, {17, 5}, {40, 9}, {64, 16}};
    for (const auto [across, up] : sizes) {
        const FieldPage field(across, up,
                              [](int x, int y) { return static_cast<std::uint8_t>((x * 53 + y * 97) % 256); });
        const BytesAtPageEnd bytes(field.bytes);
        PictureTexels texels = field.Texels();
        texels.rgba = bytes.Bytes();
        for (const Placement& p :
             {Placement{1.0f, 0, 100, 80}, Placement{1.0f, 0, 60.3f, 70.6f}, Placement{2.3f, 0, 160.45f, 119.2f},
              Placement{0.6f, 0, 200.2f, 150.7f}, Placement{1.4f, 13, 150.4f, 110.2f}}) {
            DrawList list;
            const Transform2D at = Transform2D::From({p.x, p.y}, p.degrees, {p.scale, p.scale});
            const Rect rect{-across / 2.0f, -up / 2.0f, static_cast<float>(across), static_cast<float>(up)};
            list.AddGlyph(field.page, MakeQuad(at, rect, test::kWholeTexture, kWhite), 0.5f, 1);
            const Bitmap expected = renderer.DrawToBitmap(list, kWidth, kHeight);
            const PaintedFrame painted =
                OverOpaqueBlack(list, field.page, {.fill = Shading::Fill::Picture, .texels = texels});
            const Bitmap mine = AsBitmap(painted.frame);
            if (p.scale >= 1) EXPECT_GT(painted.pixels, 0) << across << "x" << up << " at " << p.x;
            EXPECT_LE(test::DifferentPixels(mine, expected), painted.pixels / 100 + 1) << across << "x" << up;
            EXPECT_LE(test::LargestDifference(mine, expected), 1) << across << "x" << up << " at " << p.x;
        }
    }
}

// Quads turned and scaled whose corners each have a colour of their own, some with no alpha, which adds them: a
// falloff worked out from where each pixel lies in it and plain colour, painted in memory over opaque black, come
// out within a level of the rasteriser's pixels, and a picture held in the window's order of channels, tinted so,
// within two, as a picture held as its texture is. So does plain colour of one colour at every corner, opaque or not.
TEST(PictureTriangles, ShadeAsTheRasteriserDoesWithinALevelOrTwo) {
    const Texture picture = Texture::Generate(kTexelsAcross, kTexelsUp, TexelAt);
    std::vector<std::uint8_t> bgra = Premultiplied();
    for (std::size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
    const Texture falloff = FalloffPicture(HaloFalloff(), 64);
    struct Case {
        Texture texture;
        Shading shading;
        Blend blend;
        int levels;
        std::optional<Color> oneColour = std::nullopt;  // at every corner
    };
    const Case cases[] = {
        {picture,
         {.fill = Shading::Fill::Picture,
          .texels = {.width = kTexelsAcross, .height = kTexelsUp, .rgba = bgra, .bgra = true}},
         Blend::Normal,
         2},
        {falloff, {.fill = Shading::Fill::Falloff, .stops = HaloFalloff()}, Blend::Normal, 1},
        {falloff, {.fill = Shading::Fill::Falloff, .stops = HaloFalloff()}, Blend::Additive, 1},
        {{}, {.fill = Shading::Fill::Plain}, Blend::Normal, 1},
        {{}, {.fill = Shading::Fill::Plain}, Blend::Additive, 1},
        {{}, {.fill = Shading::Fill::Plain}, Blend::Normal, 1, Color{0.9f, 0.3f, 0.6f, 1}},
        {{}, {.fill = Shading::Fill::Plain}, Blend::Normal, 1, Color{0.4f, 0.9f, 1, 0.55f}},
        {{}, {.fill = Shading::Fill::Plain}, Blend::Additive, 1, Color{0.7f, 0.2f, 0.5f, 0.3f}},
    };
    const std::array<Color, 4> colours = {
        Color{1, 0.6f, 0.3f, 0.8f}, {0.4f, 0.9f, 1, 0.55f}, {1, 1, 1, 1}, {0.7f, 0.2f, 0.5f, 0.3f}};
    const Rect rect{-kTexelsAcross / 2.0f, -kTexelsUp / 2.0f, kTexelsAcross, kTexelsUp};
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        DrawList list;
        for (const Placement& p : {Placement{1.3f, 23, 90, 100}, {0.7f, -61, 240, 150}, {2.1f, 8, 200.3f, 60}}) {
            const Transform2D at = Transform2D::From({p.x, p.y}, p.degrees, {p.scale, p.scale});
            const auto colour = [&](std::size_t i) { return cases[c].oneColour.value_or(colours[i]); };
            const std::array<Vertex, 4> corners = {
                Vertex{at.Apply({rect.x, rect.y}), {0, 0}, colour(0)},
                {at.Apply({rect.x, rect.y + rect.height}), {0, 1}, colour(1)},
                {at.Apply({rect.x + rect.width, rect.y + rect.height}), {1, 1}, colour(2)},
                {at.Apply({rect.x + rect.width, rect.y}), {1, 0}, colour(3)}};
            const std::array<std::uint16_t, 6> indices = {0, 1, 2, 0, 2, 3};
            list.AddTriangles(cases[c].texture, corners, indices, cases[c].blend);
        }
        const Bitmap expected = renderer.DrawToBitmap(list, kWidth, kHeight);
        const PaintedFrame painted = OverOpaqueBlack(list, cases[c].texture, cases[c].shading);
        EXPECT_GT(painted.pixels, 10000) << c;
        EXPECT_LE(test::LargestDifference(AsBitmap(painted.frame), expected), cases[c].levels) << c;
    }
}

// A falloff's strength at a distance from its middle, run straight between the stops on either side of it.
float StrengthBetweenStops(std::span<const FalloffStop> stops, float distance) {
    if (distance <= stops.front().distance) return stops.front().strength;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (distance > stops[i].distance) continue;
        const FalloffStop& a = stops[i - 1];
        const FalloffStop& b = stops[i];
        return a.strength + (b.strength - a.strength) * (distance - a.distance) / (b.distance - a.distance);
    }
    return stops.back().strength;
}

// An upright white quad of a falloff over opaque black, of the halo's few stops and of more stops than a falloff
// usually has, two of them at one distance: each pixel comes out within a level of the strength at its distance
// from the middle, run between the stops on either side, and stays opaque.
TEST(PictureTriangles, ShadeFalloffsOfAnyNumberOfStops) {
    std::vector<FalloffStop> many;
    for (int i = 0; i <= 14; ++i) many.push_back({i / 10.0f, i % 2 == 0 ? 0.9f - i * 0.05f : 0.2f});
    many.insert(many.begin() + 5, many[4]);
    const std::vector<FalloffStop> halo(HaloFalloff().begin(), HaloFalloff().end());
    for (const std::vector<FalloffStop>& stops : {halo, many}) {
        const auto corner = [](float x, float y) {
            return DrawList::PackedVertex{x, y, x / kWidth, y / kHeight, {255, 255, 255, 255}, 0, 0};
        };
        const Shading shading{.fill = Shading::Fill::Falloff, .stops = stops};
        PaintedFrame painted{{kWidth, kHeight, std::vector<std::uint8_t>(kWidth * kHeight * 4)}};
        for (std::size_t i = 3; i < painted.frame.bytes.size(); i += 4) painted.frame.bytes[i] = 255;
        const DrawList::Scissor whole{0, 0, kWidth, kHeight};
        painted.pixels += PaintShadedTriangle({corner(0, 0), corner(kWidth, 0), corner(kWidth, kHeight)}, shading,
                                              painted.frame, whole);
        painted.pixels += PaintShadedTriangle({corner(0, 0), corner(kWidth, kHeight), corner(0, kHeight)}, shading,
                                              painted.frame, whole);
        EXPECT_EQ(painted.pixels, kWidth * kHeight) << stops.size();
        int amiss = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const float across = (x + 0.5f) / kWidth * 2 - 1, up = (y + 0.5f) / kHeight * 2 - 1;
                const float strength = StrengthBetweenStops(stops, std::sqrt(across * across + up * up));
                const int expected = static_cast<int>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 255));
                const std::uint8_t* pixel = painted.frame.Row(y) + static_cast<std::ptrdiff_t>(x) * 4;
                for (int channel = 0; channel < 3; ++channel) amiss += std::abs(pixel[channel] - expected) > 1;
                amiss += pixel[3] != 255;
            }
        }
        EXPECT_EQ(amiss, 0) << stops.size();
    }
}

// A triangle over the whole of a narrow picture, its rows cut short by the reach asked for, or that reach beyond
// the picture, each ending at the picture's last column or within a group of eight: every pixel within the reach
// and the picture shows the texels' colour over what lay there, and none beyond it, nor a byte past the picture's
// end, changes.
TEST(PictureTriangles, PaintRowsOfAnyLengthWithinTheirReachAlone) {
    const test::RowsInReach cases[] = {{1, {0, 0, 1, 3}},    {2, {0, 0, 2, 3}},   {3, {0, 0, 3, 3}},
                                       {5, {0, 0, 5, 3}},    {9, {0, 0, 9, 3}},   {9, {8, 0, 9, 3}},
                                       {13, {3, 1, 12, 2}},  {17, {9, 0, 17, 3}}, {17, {1, 0, 16, 3}},
                                       {7, {-4, -2, 30, 9}}, {11, {6, -1, 40, 2}}};
    // Two texels a side of one premultiplied colour, so that every pixel reads it whatever its place.
    const std::array<std::uint8_t, 4> rgba = {120, 60, 30, 160};
    std::vector<std::uint8_t> level;
    for (int texel = 0; texel < 4; ++texel) level.insert(level.end(), rgba.begin(), rgba.end());
    const PictureTexels texels{2, 2, level};
    for (const test::RowsInReach& c : cases) {
        const auto corner = [](float x, float y, float u, float v) {
            return DrawList::PackedVertex{x, y, u, v, {255, 255, 255, 255}, 0, 0};
        };
        const std::array corners{corner(-40, -40, 0, 0), corner(60, -40, 1, 0), corner(-40, 60, 0, 1)};
        ComposedFrame frame = test::GuardedFrame(c.width);
        PaintPictureTriangle(corners, texels, frame, c.within);
        EXPECT_EQ(test::ChannelsAmiss(frame, c.within, rgba), 0)
            << c.width << " from " << c.within.left << " to " << c.within.right;
        EXPECT_TRUE(test::GuardKept(frame)) << c.width;
    }
}

// Turned quads of two pictures, one run clipped, painted into regions of a picture that held other pixels: in bands
// over the workers, every byte and the pixels counted come out as on one thread, each region cleared first and
// nothing beyond the regions touched. The bands part the regions' rows by their pixels, not by the rows alone, and by
// the shapes that reach them.
TEST(PictureTriangles, PaintRunsInBandsAsOnOneThread) {
    const Texture first = Texture::Generate(kTexelsAcross, kTexelsUp, TexelAt);
    const Texture second = Texture::Generate(kTexelsAcross, kTexelsUp, TexelAt);
    const std::vector<std::uint8_t> rgba = Premultiplied();
    const PictureTexels level{kTexelsAcross, kTexelsUp, rgba};
    DrawList list;
    const Rect rect{-kTexelsAcross / 2.0f, -kTexelsUp / 2.0f, kTexelsAcross, kTexelsUp};
    const auto add = [&](const Texture& picture, Placement p) {
        list.AddQuad(picture, MakeQuad(Transform2D::From({p.x, p.y}, p.degrees, {p.scale, p.scale}), rect,
                                       test::kWholeTexture, kWhite));
    };
    add(first, {1.2f, 23, 80, 70});
    add(second, {0.9f, -40, 120, 110});
    list.PushClip({150, 20, 120, 150});
    add(first, {1.6f, 71, 210, 120});
    list.PopClip();
    add(second, {0.7f, 12, 250, 190});
    const std::vector<PictureTexels> texels(list.Indices().size() / 3, level);
    const std::vector<DrawList::Scissor> regions = {{10, 10, 170, 160}, {150, 20, 300, 235}, {200, 200, 230, 210}};
    const auto painted = [&](int bands, double& pixels) {
        ComposedFrame frame{kWidth, kHeight, std::vector<std::uint8_t>(kWidth * kHeight * 4, 77)};
        pixels = PaintPictureRuns(list, texels, frame, regions, bands);
        return frame.bytes;
    };
    double alone = 0;
    const std::vector<std::uint8_t> expected = painted(1, alone);
    EXPECT_GT(alone, 20000);
    EXPECT_EQ(expected[(5 * kWidth + 5) * 4], 77);                       // beyond every region
    EXPECT_EQ(expected[((kHeight - 1 - 12) * kWidth + 12) * 4 + 3], 0);  // a region's corner that no quad reaches
    for (const int bands : {2, 3, 4, 7}) {
        double pixels = 0;
        EXPECT_EQ(painted(bands, pixels), expected) << bands;
        EXPECT_EQ(pixels, alone) << bands;
    }
    const std::vector<DrawList::Scissor> unequal = {{0, 0, 10, 4}, {10, 0, 20, 20}};
    EXPECT_EQ(BandEdges(unequal, 2), (std::vector<int>{0, 8, 20}));
    EXPECT_EQ(BandEdges(unequal, 1), (std::vector<int>{0, 20}));
    // Shapes reaching the upper rows make them dearer, so the bands meet higher; one beyond the regions counts none.
    const std::vector<DrawList::Scissor> shapes = {{10, 12, 20, 20}, {50, 50, 60, 60}};
    EXPECT_EQ(BandEdges(unequal, 2, shapes), (std::vector<int>{0, 15, 20}));
    EXPECT_EQ(BandEdges(unequal, 2, std::span(shapes).subspan(1)), BandEdges(unequal, 2));
    // Each shape's own weight where one is given: a cheap one moves the edge back down.
    const std::vector<int> cheap = {1, 1};
    EXPECT_EQ(BandEdges(unequal, 2, shapes, cheap), (std::vector<int>{0, 12, 20}));
    EXPECT_LT(PaintingWeight({.fill = Shading::Fill::Plain}), PaintingWeight({.fill = Shading::Fill::Picture}));
}

// Long thin rays at many slopes, their corners between pixels' centres and on them, and triangles whose sides run
// along a tile's last centres, of plain added light and of a picture, painted tile by tile over a frame of other
// pixels: every byte and the pixels counted come out as painted whole, though most of the tiles that a ray's
// rectangle reaches it misses.
TEST(PictureTriangles, PaintRaysTileByTileAsWhole) {
    const std::vector<std::uint8_t> rgba = Premultiplied();
    const Shading shadings[] = {
        {.fill = Shading::Fill::Plain},
        {.fill = Shading::Fill::Picture, .texels = {.width = kTexelsAcross, .height = kTexelsUp, .rgba = rgba}}};
    const auto corner = [](float x, float y, std::uint8_t alpha) {
        return DrawList::PackedVertex{x, y, x / kWidth, y / kHeight, {200, 180, 90, alpha}, 0, 0};
    };
    using Corners = std::array<DrawList::PackedVertex, 3>;
    std::vector<Corners> triangles;
    for (int ray = 0; ray < 24; ++ray) {
        const float turn = static_cast<float>(ray) * 0.27f, offset = static_cast<float>(ray % 4) * 0.25f;
        const float x0 = 160 + offset, y0 = 120 + (ray % 3 == 0 ? 0.5f : 0.0f);
        const float far = 400, width = 0.6f + static_cast<float>(ray % 5) * 1.7f;
        const float dx = std::cos(turn), dy = std::sin(turn);
        const std::uint8_t alpha = ray % 2 == 0 ? 0 : 180;
        triangles.push_back({corner(x0, y0, alpha),
                             corner(x0 + dx * far - dy * width, y0 + dy * far + dx * width, alpha),
                             corner(x0 + dx * far + dy * width, y0 + dy * far - dx * width, alpha)});
    }
    // A left side on the last column's centres of a tile, and a bottom side on its top row's: those centres are the
    // triangle's.
    triangles.push_back({corner(15.5f, 5, 0), corner(15.5f, 230, 0), corner(30, 120, 0)});
    triangles.push_back({corner(10, 47.5f, 0), corner(200, 47.5f, 0), corner(100, 100, 0)});
    constexpr int kTile = 16;
    for (const Shading& shading : shadings) {
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            ComposedFrame whole{kWidth, kHeight, std::vector<std::uint8_t>(kWidth * kHeight * 4)};
            for (std::size_t i = 0; i < whole.bytes.size(); ++i)
                whole.bytes[i] = static_cast<std::uint8_t>(i * 7 % 251);
            ComposedFrame tiled = whole;
            const double expected = PaintShadedTriangle(triangles[t], shading, whole, {0, 0, kWidth, kHeight});
            double pixels = 0;
            for (int y = 0; y < kHeight; y += kTile) {
                for (int x = 0; x < kWidth; x += kTile)
                    pixels += PaintShadedTriangle(triangles[t], shading, tiled, {x, y, x + kTile, y + kTile});
            }
            EXPECT_GT(expected, 10) << t;
            EXPECT_EQ(pixels, expected) << t;
            EXPECT_EQ(tiled.bytes, whole.bytes) << t;
        }
    }
}

// Triangles that enclose nothing once their corners are placed in 256ths of a pixel, as a strip's joins do, are told
// apart from thin ones that enclose something; and no painter paints any pixel of them, by any shading, so that
// leaving them out before painting leaves every byte as it was.
TEST(PictureTriangles, TellTrianglesThatEncloseNothing) {
    const auto corner = [](float x, float y) {
        return DrawList::PackedVertex{x, y, x / kWidth, y / kHeight, {200, 180, 90, 0}, 0, 0};
    };
    using Corners = std::array<DrawList::PackedVertex, 3>;
    const struct {
        Corners corners;
        bool nothing;
    } cases[] = {
        {{corner(10, 10), corner(10, 10), corner(200, 150)}, true},                // two equal corners
        {{corner(200, 150), corner(10, 10), corner(200, 150)}, true},              // the first and last
        {{corner(0, 0), corner(100, 50), corner(200, 100)}, true},                 // along one line
        {{corner(10, 10), corner(10.001f, 10.001f), corner(200, 150)}, true},      // within one 256th
        {{corner(10, 10), corner(10 + 1.0f / 256, 10), corner(200, 150)}, false},  // a 256th apart
        {{corner(10, 10), corner(200, 20), corner(100, 150)}, false},
        {{corner(100, 150), corner(200, 20), corner(10, 10)}, false},  // turned the other way
    };
    const std::vector<std::uint8_t> white = Premultiplied(WhiteAt), rgba = Premultiplied();
    PictureTexels lit{kTexelsAcross, kTexelsUp, white};
    const std::vector<std::uint8_t> light = LightOf(lit);
    lit.light = light;
    const std::vector<std::uint8_t> laidRgba(kWidth * kHeight * 4, 90);
    const FalloffStop stops[] = {{0, 1}, {1, 0}};
    const Shading shadings[] = {{.fill = Shading::Fill::Plain},
                                {.fill = Shading::Fill::Falloff, .stops = stops},
                                {.fill = Shading::Fill::Picture, .texels = {kTexelsAcross, kTexelsUp, rgba}},
                                {.fill = Shading::Fill::Picture, .texels = lit},
                                {.fill = Shading::Fill::Laid, .texels = {kWidth, kHeight, laidRgba}}};
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        EXPECT_EQ(EnclosesNothing(cases[c].corners), cases[c].nothing) << c;
        for (std::size_t s = 0; s < std::size(shadings); ++s) {
            ComposedFrame frame{kWidth, kHeight, std::vector<std::uint8_t>(kWidth * kHeight * 4, 33)};
            const std::vector<std::uint8_t> before = frame.bytes;
            const double pixels = PaintShadedTriangle(cases[c].corners, shadings[s], frame, {0, 0, kWidth, kHeight});
            if (cases[c].nothing) {
                EXPECT_EQ(pixels, 0) << c << " " << s;
                EXPECT_EQ(frame.bytes, before) << c << " " << s;
            } else if (c >= 5) {
                EXPECT_GT(pixels, 1000) << c << " " << s;
            }
        }
    }
}

}  // namespace
}  // namespace qv
