#include "battle/presentation/effects/radial_art.h"

#include <map>
#include <tuple>

#include "battle/presentation/effects/effect_stage.h"
#include "engine/assets/assets.h"
#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_state.h"
#include "engine/ui/ui.h"
#include "support/game_test.h"
#include "support/pictures.h"

namespace qv {
namespace {

constexpr Vec2 kScreen{960, 540};  // two canvas units to a pixel
constexpr int kArts = static_cast<int>(fx::Art::CloudBlur) + 1;
// Laid over each other, so that whatever a cut leaves out that paints shows many times over, unlike a rounding.
constexpr int kLayers = 6;

// Every effect's art, turned and additive as the effects draw it, over a dark ground.
class RadialArtTest : public test::GameTest {
protected:
    RadialArtTest() {
        Screen::SetSize(kScreen);
        root.Add("Ground").Stretch().Image(Color{0.12f, 0.1f, 0.16f, 1});
        for (int i = 0; i < kArts * kLayers; ++i) {
            const Widget picture = root.Add("Art").Centered({100, 100}).Rotation(17.0f + 23.0f * (i % kArts));
            RadialArt& art = picture->AddComponent<RadialArt>();
            picture.Image(EffectStage::ArtKey(Art(i % kArts)), {1, 0.8f, 0.45f, 0.9f}).Additive();
            arts.push_back(&art);
        }
    }

    static fx::Art Art(int i) { return static_cast<fx::Art>(i); }

    // Side by side in rows, each `side` canvas units across.
    void Lay(float side) {
        const int across = std::max(1, static_cast<int>(1900 / (side * 1.1f)));
        for (int i = 0; i < kArts * kLayers; ++i) {
            const int art = i % kArts;
            const Vec2 at{-950 + side * 0.55f + side * 1.1f * static_cast<float>(art % across),
                          520 - side * 0.55f - side * 1.1f * static_cast<float>(art / across)};
            arts[i]->GetNode().SetLocalPosition(at);
            Widget(&arts[i]->GetNode()).Size({side, side});
        }
    }

    void Reach(bool cut) {
        for (int i = 0; i < kArts * kLayers; ++i)
            arts[i]->SetReach(cut ? EffectStage::ArtReach(Art(i % kArts)) : RadialReach{});
    }

    Bitmap Frame(float* area = nullptr) {
        test::StepFrames();
        DrawList list;
        Canvas::DrawAll(list);
        if (area) *area = AreaShowingArt(list);
        return window.GetRenderer().DrawToBitmap(list, static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
    }

    float AreaShowingArt(const DrawList& list) const {
        float area = 0;
        for (int i = 0; i < kArts; ++i) area += test::AreaShowing(list, arts[i]->GetSprite().GetTexture());
        return area;
    }

    Window window{{.offscreen = true}};
    Widget root = Widget::Overlay("Root", 10);
    std::vector<Ref<RadialArt>> arts;
};

// Shrunk far, where the sampler reads small mipmaps whose texels spread over much of the picture, and drawn near their
// own size, the cut pictures paint the pixels of the whole ones, from less of their quads; the smallest stay whole.
TEST_F(RadialArtTest, CutToWhereItPaintsAPicturePaintsAsWhole) {
    for (const float side : {24.0f, 100.0f, 140.0f, 180.0f, 520.0f}) {
        Lay(side);
        Reach(false);
        float whole = 0, cut = 0;
        const Bitmap before = Frame(&whole);
        Reach(true);
        const Bitmap after = Frame(&cut);
        // A level a layer where a pixel's texture coordinates round apart across the cut's triangles.
        EXPECT_LE(test::LargestDifference(after, before), kLayers) << side;
        EXPECT_LE(test::DifferentPixels(after, before, 0), whole / 2000) << side;
        EXPECT_LE(cut, whole) << side;
        if (side > 100) EXPECT_LT(cut, whole * 0.85f) << side;
    }
}

// The length of the sides that the list's triangles of the texture share with each other, in pixels: a software
// rasteriser shades each block of pixels that such a side crosses twice, once for each triangle.
float SharedSides(const DrawList& list, const Texture& texture) {
    std::map<std::array<float, 4>, int> sides;
    const auto add = [&](const DrawList::PackedVertex& a, const DrawList::PackedVertex& b) {
        const bool ordered = std::tie(a.x, a.y) < std::tie(b.x, b.y);
        ++sides[ordered ? std::array{a.x, a.y, b.x, b.y} : std::array{b.x, b.y, a.x, a.y}];
    };
    test::ForEachTriangleShowing(list, texture,
                                 [&](const auto& a, const auto& b, const auto& c) { add(a, b), add(b, c), add(c, a); });
    float length = 0;
    for (const auto& [side, count] : sides) {
        if (count > 1) length += std::hypot(side[2] - side[0], side[3] - side[1]);
    }
    return length;
}

// A picture cut to a disc, as the rays', is cut into triangles whose shared sides are short: a fan from one corner of
// its outline would lay nearly forty radii of them across it.
TEST_F(RadialArtTest, ACutPictureSharesShortSidesBetweenItsTriangles) {
    for (int i = 0; i < kArts * kLayers; ++i) arts[i]->GetNode().SetActive(i == static_cast<int>(fx::Art::AuraRays));
    Lay(520);
    Reach(true);
    test::StepFrames();
    DrawList list;
    Canvas::DrawAll(list);
    const float radius = 520.0f / 2 / 2;  // two canvas units to a pixel
    const float shared = SharedSides(list, arts[static_cast<int>(fx::Art::AuraRays)]->GetSprite().GetTexture());
    EXPECT_GT(shared, 0);
    EXPECT_LT(shared, 24 * radius);
}

// Stretched over a screen of another shape, as a volley's darkening is, and laid many times over.
TEST_F(RadialArtTest, TheVignetteCutToWhereItDarkensPaintsAsWhole) {
    for (const Ref<RadialArt>& art : arts) art->GetNode().SetActive(false);
    std::vector<Ref<RadialArt>> layers;
    for (int i = 0; i < kLayers; ++i) {
        const Widget vignette = root.Add("Vignette").Stretch();
        RadialArt& art = vignette->AddComponent<RadialArt>();
        vignette.Image(EffectStage::GetVignetteSprite(), {0.04f, 0.02f, 0, 0.55f});
        layers.push_back(&art);
    }
    float whole = 0, cut = 0;
    const auto frame = [&](float& area) {
        test::StepFrames();
        DrawList list;
        Canvas::DrawAll(list);
        area = test::AreaShowing(list, EffectStage::GetVignetteSprite().GetTexture());
        return window.GetRenderer().DrawToBitmap(list, static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
    };
    const Bitmap before = frame(whole);
    for (const Ref<RadialArt>& art : layers) art->SetReach(EffectStage::VignetteReach());
    const Bitmap after = frame(cut);
    EXPECT_LE(test::LargestDifference(after, before), kLayers);
    EXPECT_LE(test::DifferentPixels(after, before, 0), whole / 2000);
    EXPECT_LT(cut, whole * 0.6f) << "its clear middle left out";
    for (const Ref<RadialArt>& art : layers) art->SetReach({64, 91});
    EXPECT_GT(test::LargestDifference(frame(cut), before), kLayers) << "a hole larger than its clear middle shows";
}

// Drawn as the soft shape that it is, in rings of plain colour, the vignette paints within two levels of its picture
// stretched over screens of either shape, to their edges, where its picture's edge texels are read past their centres;
// but for a few pixels, where the picture's texels and the rings' corners round apart, three.
TEST_F(RadialArtTest, TheVignetteAsRingsPaintsAsItsPicture) {
    for (const Ref<RadialArt>& art : arts) art->GetNode().SetActive(false);
    // Over a bright ground, which a level of its alpha darkens by a level.
    root.Add("Bright").Stretch().Image(Color{1, 0.9f, 0.8f, 1});
    const Widget vignette = root.Add("Vignette").Stretch();
    RadialArt& art = vignette->AddComponent<RadialArt>();
    vignette.Image(EffectStage::GetVignetteSprite(), {0.04f, 0.02f, 0, 0.55f});
    for (const Vec2 screen : {Vec2{1920, 1080}, kScreen, Vec2{512, 384}}) {
        Screen::SetSize(screen);
        const auto frame = [&] {
            test::StepFrames();
            DrawList list;
            Canvas::DrawAll(list);
            return window.GetRenderer().DrawToBitmap(list, static_cast<int>(screen.x), static_cast<int>(screen.y));
        };
        art.SetSoft({});
        const Bitmap picture = frame();
        art.SetSoft(EffectStage::VignetteShape());
        const Bitmap rings = frame();
        EXPECT_LE(test::LargestDifference(rings, picture), 3) << screen.x;
        EXPECT_LE(test::DifferentPixels(rings, picture, 2), screen.x * screen.y / 5000) << screen.x;
        EXPECT_LE(test::DifferentPixels(rings, picture, 1), screen.x * screen.y / 50) << screen.x;
    }
}

TEST_F(RadialArtTest, ThePicturesOfTheEffectsPaintOnlyWithinTheirReach) {
    for (int i = 0; i < kArts; ++i) {
        const Sprite sprite = Assets::LoadSprite(EffectStage::ArtKey(Art(i)));
        const TextureState* texture = sprite.GetTexture().State();
        ASSERT_TRUE(texture && std::holds_alternative<FileSource>(texture->source)) << i;
        const std::optional<Bitmap> picture = Bitmap::Load(std::get<FileSource>(texture->source).file);
        ASSERT_TRUE(picture) << i;
        const Rect texels = sprite.Pixels();
        const RadialReach reach = EffectStage::ArtReach(Art(i));
        const Vec2 middle = texels.Center();
        float nearest = 1e9f, farthest = 0;
        for (int y = static_cast<int>(texels.y); y < static_cast<int>(texels.y + texels.height); ++y) {
            for (int x = static_cast<int>(texels.x); x < static_cast<int>(texels.x + texels.width); ++x) {
                const std::size_t at = 4 * (static_cast<std::size_t>(y) * picture->width + x);
                if (!picture->bytes[at] && !picture->bytes[at + 1] && !picture->bytes[at + 2] &&
                    !picture->bytes[at + 3])
                    continue;
                const float distance = (Vec2{x + 0.5f, y + 0.5f} - middle).Length();
                nearest = std::min(nearest, distance);
                farthest = std::max(farthest, distance);
            }
        }
        EXPECT_GE(nearest, reach.inner) << EffectStage::ArtKey(Art(i));
        EXPECT_LE(farthest, reach.outer) << EffectStage::ArtKey(Art(i));
        EXPECT_GT(farthest, reach.outer - 2) << "so that it leaves out what it can";
    }
}

// The outline round the ring's outer edge holds its whole circle, cut to the picture, and the hole stays within the
// inner one.
TEST(RadialArtOutlines, TheOuterHoldsTheCircleWithinThePictureAndTheInnerLiesWithinItsCircle) {
    for (const float outer : {0.3f, 0.49f, 0.52f, 0.6f, 0.8f}) {
        const std::vector<Vec2> outline = RadialArt::OuterOutline(outer);
        for (float angle = 0; angle < kTau; angle += 0.01f) {
            const Vec2 dir{std::cos(angle), std::sin(angle)};
            for (float r = 0; r <= outer; r += 0.01f) {
                const Vec2 p = Vec2{0.5f, 0.5f} + dir * r;
                if (p.x < 0 || p.x > 1 || p.y < 0 || p.y > 1) continue;
                for (std::size_t i = 0; i < outline.size(); ++i) {
                    const Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
                    ASSERT_GE((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x), -1e-6f) << outer << " " << angle;
                }
            }
        }
        for (const Vec2 corner : outline) {
            EXPECT_GE(std::min(corner.x, corner.y), 0);
            EXPECT_LE(std::max(corner.x, corner.y), 1);
        }
    }
    EXPECT_TRUE(RadialArt::InnerOutline(0.02f).empty());
    for (const Vec2 corner : RadialArt::InnerOutline(0.2f))
        EXPECT_LE((corner - Vec2{0.5f, 0.5f}).Length(), 0.2f + 1e-6f);
}

TEST(RadialArtOutlines, APixelReadsFartherTheMoreTexelsItSpans) {
    EXPECT_LT(RadialArt::ReadReach(0.5f), RadialArt::ReadReach(3));
    EXPECT_LT(RadialArt::ReadReach(3), RadialArt::ReadReach(12));
    EXPECT_GE(RadialArt::ReadReach(1), 1.5f * std::numbers::sqrt2_v<float>) << "bilinear, at the picture's own size";
}

}  // namespace
}  // namespace qv
