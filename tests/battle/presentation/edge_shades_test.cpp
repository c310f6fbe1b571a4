#include "battle/presentation/backdrop/edge_shades.h"

#include <functional>
#include <map>
#include <memory>

#include "battle/presentation/backdrop/god_ray_shafts.h"
#include "battle/presentation/backdrop/shaded_image.h"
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

constexpr Vec2 kScreen{384, 216};  // five canvas units to a pixel

// The battle's bands over a sky, and soft dots that lie under them: painted after the bands with their colour where
// they lie, the dots show as they did painted first, at every depth of the bands and across their edges.
class EdgeShadesTest : public test::GameTest {
protected:
    EdgeShadesTest() {
        Screen::SetSize(kScreen);
        root.Add("Sky").Stretch().Image(Color{0.85f, 0.45f, 0.2f, 1});
        air = root.Add("Air").Stretch();
        top = &root.Add("TopShade")
                   .AlongTop(290)
                   .Image("ui/fade_down", Color::Hex(0x140C24, 0xA0 / 255.0f))
                   .With<Image>();
        bottom = &root.Add("BottomShade")
                      .AlongBottom(280)
                      .Image("ui/fade_up", Color::Hex(0x140C24, 0xB0 / 255.0f))
                      .With<Image>();
        for (int i = 0; i < 12; ++i) {
            const Vec2 at{-880 + 160.0f * i, 560 - 95.0f * i};
            dots.push_back(
                &air.Add("Dot").Centered({40, 40}, at).Image("ui/glow", {1, 0.9f, 0.6f, 0.6f}).With<Image>());
        }
    }

    // The next frame at the screen's size; with `area`, how much of it shows the shafts' own picture.
    Bitmap Frame(float* area = nullptr) {
        test::StepFrames();
        DrawList list;
        Canvas::DrawAll(list);
        if (area) *area = test::AreaShowing(list, Assets::LoadSprite(GodRayShafts::kOwnArt).GetTexture());
        const Vec2 size = Screen::Size();
        return window.GetRenderer().DrawToBitmap(list, static_cast<int>(size.x), static_cast<int>(size.y));
    }

    // A light shaft as the fight leans one, left of the middle and reaching through both bands.
    ShadedImage& AddShaft(Color color) {
        shaft = root.Add("Shaft").Centered({720, 1600}, {-200, 0}).Rotation(-18);
        ShadedImage& image = shaft.With<ShadedImage>();
        image.SetSprite(GodRayShafts::kOwnArt);
        image.SetColor(color);
        return image;
    }

    Window window{{.offscreen = true}};
    Widget root = Widget::Overlay("Root", 10);
    Ref<Image> top, bottom;
    Widget air;
    Widget shaft;
    std::vector<Ref<Image>> dots;
};

TEST_F(EdgeShadesTest, DotsPaintedOverTheBandsInTheirColourShowAsUnderThem) {
    const Bitmap under = Frame();
    air->SetSiblingIndex(3);  // after the bands, as over the scenery's kept picture that holds them
    const EdgeShades shades(top, bottom);
    for (const Ref<Image>& dot : dots) dot->SetCornerTint(shades.Under(&dot->GetNode()));
    const Bitmap over = Frame();
    ASSERT_EQ(over.bytes.size(), under.bytes.size());
    int largest = 0;
    for (std::size_t i = 0; i < over.bytes.size(); ++i)
        largest = std::max(largest, std::abs(over.bytes[i] - under.bytes[i]));
    EXPECT_LE(largest, 2);

    for (const Ref<Image>& dot : dots) dot->SetCornerTint({});
    const Bitmap untinted = Frame();
    EXPECT_NE(untinted.bytes, under.bytes) << "the dots in the bands show brighter without their colour";
}

// As a light shaft over the scenery's kept picture of the layers and the bands: turned, and reaching through both.
TEST_F(EdgeShadesTest, ATurnedShaftCutWhereTheBandsBendShowsAsUnderThem) {
    ShadedImage& image = AddShaft({1, 0.92f, 0.55f, 0.5f});
    shaft->SetSiblingIndex(1);
    const Bitmap under = Frame();
    shaft->SetAsLastSibling();
    image.SetShades(EdgeShades(top, bottom));
    EXPECT_LE(test::LargestDifference(Frame(), under), 2);
    image.SetShades({});
    EXPECT_GT(test::LargestDifference(Frame(), under), 10) << "where the shaft passes under the bands";
}

// Cut to its picture's outline, over the bands and across their bends, a turned shaft paints the same pixels from
// about a sixth less of its quad.
TEST_F(EdgeShadesTest, AShaftCutToItsOutlinePaintsTheSameFromLessOfItsQuad) {
    Screen::SetSize(kScreen * 4);
    ShadedImage& image = AddShaft({1, 0.92f, 0.55f, 0.5f});
    image.SetShades(EdgeShades(top, bottom));
    float whole = 0, outlined = 0;
    const Bitmap before = Frame(&whole);
    image.SetOutline(GodRayShafts::OwnArtOutline());
    EXPECT_LE(test::LargestDifference(Frame(&outlined), before), 1);
    EXPECT_GT(whole, 0);
    EXPECT_LT(outlined, whole * 0.87f);
    EXPECT_GT(outlined, whole * 0.75f);
}

// At the fight's size and strength, over the bands and across their bends, a turned shaft drawn as its picture's
// falloff in plain colour shows as its picture, within a level or two, and reads no picture at all.
TEST_F(EdgeShadesTest, AShaftDrawnAsItsFalloffInPlainColourShowsAsItsPicture) {
    Screen::SetSize(kScreen * 5);
    ShadedImage& image = AddShaft({1, 0.95f, 0.72f, 0.4f});
    image.SetShades(EdgeShades(top, bottom));
    image.SetOutline(GodRayShafts::OwnArtOutline());
    float pictured = 0, plain = 0;
    const Bitmap picture = Frame(&pictured);
    ASSERT_TRUE(GodRayShafts::OwnArtGrid());
    image.SetSoft(GodRayShafts::OwnArtGrid());
    const Bitmap soft = Frame(&plain);
    EXPECT_GT(pictured, 0);
    EXPECT_EQ(plain, 0);
    // A few dozen pixels on its steep sides under the top band, whose colour changes fastest there, come out 3.
    EXPECT_LE(test::LargestDifference(soft, picture), 3);
    EXPECT_LE(test::DifferentPixels(soft, picture, 2), soft.width * soft.height / 10000);
    EXPECT_LE(test::DifferentPixels(soft, picture, 1), soft.width * soft.height / 100);
    image.SetAlpha(0.25f);
    EXPECT_GT(test::LargestDifference(Frame(&plain), soft), 8) << "its pulse reaches the plain colour";
    image.SetEnabled(false);
    EXPECT_GT(test::LargestDifference(Frame(&plain), picture), 25) << "the shaft shows";
}

// Cut to the outline and at the bends, the plain shaft's triangles meet side to side at the very same corners: every
// side within it is another's too, so no pixel between two of them is left bare or painted twice.
TEST_F(EdgeShadesTest, APlainShaftsTrianglesMeetSideToSide) {
    Screen::SetSize(kScreen * 5);
    ShadedImage& image = AddShaft({1, 0.95f, 0.72f, 0.4f});
    image.SetOutline(GodRayShafts::OwnArtOutline());
    image.SetSoft(GodRayShafts::OwnArtGrid());
    for (const bool shaded : {false, true}) {
        image.SetShades(shaded ? EdgeShades(top, bottom) : EdgeShades());
        test::StepFrames();
        DrawList list;
        Canvas::DrawAll(list);
        using Point = std::pair<float, float>;
        std::map<std::pair<Point, Point>, int> sides;
        for (const DrawList::Run& run : list.Runs()) {
            if (run.texture) continue;
            for (std::uint32_t i = run.firstIndex; i < run.firstIndex + run.indexCount; i += 3) {
                for (int k = 0; k < 3; ++k) {
                    const auto& a = list.Vertices()[list.Indices()[i + k]];
                    const auto& b = list.Vertices()[list.Indices()[i + (k + 1) % 3]];
                    const Point p{a.x, a.y}, q{b.x, b.y};
                    if (p != q) ++sides[std::minmax(p, q)];
                }
            }
        }
        ASSERT_GT(sides.size(), 100u);
        int alone = 0, crowded = 0;
        for (const auto& [side, count] : sides) {
            alone += count == 1 ? 1 : 0;
            crowded += count > 2 ? 1 : 0;
        }
        EXPECT_EQ(crowded, 0) << shaded;
        // Alone are only the sides along its outline, or the picture's edge.
        EXPECT_LT(alone, 200) << shaded;
    }
}

// At its smallest and largest, turned past a right angle, mirrored, stretched unevenly and at either end of its pulse,
// over the bands or not, a plain shaft shows as its picture does.
TEST_F(EdgeShadesTest, APlainShaftShowsAsItsPictureAtEverySizeTurnStretchAndAlpha) {
    Screen::SetSize(kScreen * 5);
    struct Case {
        Vec2 size;
        float degrees;
        Vec2 scale;
        float alpha;
    };
    const Case cases[] = {
        {{720, 1600}, -18, {1, 1}, 1},     {{720, 1600}, 117, {1, 1}, 0.5f},      {{720, 1600}, -18, {-1, 1}, 0.6f},
        {{720, 1600}, 200, {1, -1}, 0.6f}, {{720, 1600}, 30, {2.5f, 0.6f}, 0.6f}, {{60, 130}, -18, {1, 1}, 1},
        {{9, 20}, 100, {1, 1}, 1},         {{3000, 9000}, -18, {1, 1}, 1},        {{720, 1600}, -18, {1, 1}, 0.02f},
    };
    ShadedImage& image = AddShaft({1, 0.95f, 0.72f, 1});
    image.SetOutline(GodRayShafts::OwnArtOutline());
    for (const Case& c : cases) {
        // A shaft wider than the bands takes none of their colour beyond their ends, drawn either way.
        const bool widerThanTheBands = c.size.x > Screen::Size().x;
        for (const bool shaded : {false, true}) {
            if (shaded && widerThanTheBands) continue;
            SCOPED_TRACE(::testing::Message()
                         << c.size.x << "x" << c.size.y << " at " << c.degrees << " scaled " << c.scale.x << ","
                         << c.scale.y << " alpha " << c.alpha << " shaded " << shaded);
            shaft.Centered(c.size, {-200, 0}).Rotation(c.degrees).Scale(c.scale);
            image.SetColor({1, 0.95f, 0.72f, c.alpha});
            image.SetShades(shaded ? EdgeShades(top, bottom) : EdgeShades());
            image.SetSoft({});
            const Bitmap picture = Frame();
            image.SetSoft(GodRayShafts::OwnArtGrid());
            const Bitmap soft = Frame();
            // Where a pixel's centre falls on a side that two triangles share, the rasteriser may leave it to neither.
            EXPECT_LE(test::DifferentPixels(soft, picture, 4), 2);
            EXPECT_LE(test::DifferentPixels(soft, picture, 2), soft.width * soft.height / 1000);
        }
    }
    image.SetAlpha(0);
    image.SetSoft({});
    const Bitmap none = Frame();
    image.SetSoft(GodRayShafts::OwnArtGrid());
    EXPECT_EQ(test::LargestDifference(Frame(), none), 0) << "a clear shaft paints nothing";
}

// The plain shaft's triangles, added again while nothing they are made of has changed, are made anew by a change of
// any of it: what a frame shows after each change is what a shaft set up so from the start shows.
TEST_F(EdgeShadesTest, APlainShaftsTrianglesAddedAgainAreMadeAnewByEveryChange) {
    Screen::SetSize(kScreen * 5);
    ShadedImage& image = AddShaft({1, 0.95f, 0.72f, 0.5f});
    image.SetShades(EdgeShades(top, bottom));
    image.SetOutline(GodRayShafts::OwnArtOutline());
    image.SetSoft(GodRayShafts::OwnArtGrid());
    const auto list = [] {
        test::StepFrames();
        auto drawn = std::make_unique<DrawList>();
        Canvas::DrawAll(*drawn);
        return drawn;
    };
    const auto fresh = [&] {
        image.SetSoft(GodRayShafts::OwnArtGrid());  // forgets all that it made
        return list();
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"moved", [&] { shaft.Centered({720, 1600}, {-150, 20}); }},
        {"turned", [&] { shaft.Rotation(40); }},
        {"mirrored", [&] { shaft.Scale({-1, 1}); }},
        {"resized", [&] { shaft.Centered({500, 1900}, {-150, 20}); }},
        {"faded", [&] { image.SetAlpha(0.3f); }},
        {"coloured", [&] { image.SetColor({0.6f, 0.8f, 1, 0.3f}); }},
        {"additive", [&] { image.SetAdditive(true); }},
        {"a band's colour", [&] { top->SetColor(Color::Hex(0x301020, 0.8f)); }},
        {"unshaded", [&] { image.SetShades({}); }},
        {"shaded", [&] { image.SetShades(EdgeShades(top, bottom)); }},
        {"no outline", [&] { image.SetOutline({}); }},
        {"outlined", [&] { image.SetOutline(GodRayShafts::OwnArtOutline()); }},
        {"clipped",
         [&] {
             air.Clip();
             shaft->SetParent(air.Get());
         }},
    };
    list();
    for (const auto& [what, change] : changes) {
        change();
        const std::unique_ptr<DrawList> again = list();
        EXPECT_TRUE(again->PaintsSameAs(*fresh())) << what;
        EXPECT_TRUE(list()->PaintsSameAs(*again)) << what << ": added again as it was";
    }
}

// The plain colour is its picture's: showing another picture, the shaft shows that one.
TEST_F(EdgeShadesTest, APlainShaftGivenAnotherPictureShowsThatPicture) {
    ShadedImage& image = AddShaft({1, 0.95f, 0.72f, 0.5f});
    image.SetSoft(GodRayShafts::OwnArtGrid());
    test::StepFrames();
    image.SetSprite("ui/circle");
    test::StepFrames();
    DrawList list;
    Canvas::DrawAll(list);
    EXPECT_GT(test::AreaShowing(list, Assets::LoadSprite("ui/circle").GetTexture()), 0);
}

// Should the art change, its outline must still hold every texel that paints, and those that filtering reads with it.
TEST_F(EdgeShadesTest, TheShaftsOwnPictureIsClearOutsideItsOutline) {
    const TextureState* texture = Assets::LoadSprite(GodRayShafts::kOwnArt).GetTexture().State();
    ASSERT_TRUE(texture && std::holds_alternative<FileSource>(texture->source));
    const std::optional<Bitmap> picture = Bitmap::Load(std::get<FileSource>(texture->source).file);
    ASSERT_TRUE(picture);
    const std::vector<Vec2> outline = GodRayShafts::OwnArtOutline();
    const auto within = [&](Vec2 texel) {
        const Vec2 at{texel.x / picture->width, texel.y / picture->height};
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
            if ((b.x - a.x) * (at.y - a.y) - (b.y - a.y) * (at.x - a.x) < 0) return false;
        }
        return true;
    };
    int painting = 0, outside = 0;
    for (int y = 0; y < picture->height; ++y) {
        for (int x = 0; x < picture->width; ++x) {
            const std::size_t i = 4 * (static_cast<std::size_t>(y) * picture->width + x);
            if (!picture->bytes[i] && !picture->bytes[i + 1] && !picture->bytes[i + 2] && !picture->bytes[i + 3])
                continue;
            ++painting;
            // Read by every point less than a texel from its centre.
            const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
            for (const Vec2 corner : {Vec2{fx - 0.5f, fy - 0.5f}, Vec2{fx + 1.5f, fy - 0.5f},
                                      Vec2{fx + 1.5f, fy + 1.5f}, Vec2{fx - 0.5f, fy + 1.5f}}) {
                if (!within(corner)) ++outside;
            }
        }
    }
    EXPECT_GT(painting, picture->width * picture->height / 2);
    EXPECT_EQ(outside, 0);
}

TEST_F(EdgeShadesTest, TheBandsFadeFromFullAtTheEdgeThroughFourTenthsHalfway) {
    EXPECT_FLOAT_EQ(EdgeShades::Strength(0), 1);
    EXPECT_FLOAT_EQ(EdgeShades::Strength(0.25f), 0.7f);
    EXPECT_FLOAT_EQ(EdgeShades::Strength(0.5f), 0.4f);
    EXPECT_FLOAT_EQ(EdgeShades::Strength(1), 0);
    const Color color{0.5f, 0.5f, 0.5f, 0.3f};
    const EdgeShades shades(top, bottom);
    EXPECT_EQ(shades.ShadedAt(*root.Get(), {0, 0}, color), color) << "between the bands";
    EXPECT_EQ(EdgeShades().ShadedAt(*root.Get(), {0, 530}, color), color);
}

}  // namespace
}  // namespace qv
