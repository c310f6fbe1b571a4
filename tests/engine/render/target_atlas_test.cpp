#include "engine/render/target_atlas.h"

#include <gtest/gtest.h>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_state.h"
#include "support/pictures.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;

constexpr Rect kWholeTexture{0, 0, 1, 1};
constexpr Color kRed{1, 0, 0, 1};

bool Overlap(const Scissor& a, const Scissor& b) {
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

TEST(TargetAtlasRooms, FillTheLowestPlaceThatHoldsThemAndAreTakenAgainOnceGivenBack) {
    AtlasState atlas{.width = 100};
    struct Case {
        int width, height;
        Scissor wanted;
    };
    // Two side by side, a third above the lower of them, a fourth in the gap beside.
    const Case cases[] = {
        {40, 30, {0, 0, 40, 30}}, {40, 20, {40, 0, 80, 20}}, {40, 10, {40, 20, 80, 30}}, {20, 50, {80, 0, 100, 50}}};
    std::vector<Scissor> taken;
    for (const Case& c : cases) {
        const std::optional<Scissor> room = atlas.Take(c.width, c.height);
        ASSERT_TRUE(room);
        EXPECT_EQ(*room, c.wanted) << c.width << "x" << c.height;
        for (const Scissor& other : taken) EXPECT_FALSE(Overlap(*room, other));
        taken.push_back(*room);
    }
    EXPECT_EQ(atlas.height, 50);
    EXPECT_FALSE(atlas.Take(101, 5)) << "wider than the atlas";

    atlas.Give(taken[0]);
    atlas.Give(taken[2]);
    EXPECT_EQ(atlas.Take(30, 10), taken[2]) << "the smallest room given back that holds it";
    EXPECT_EQ(atlas.Take(50, 10), (Scissor{0, 30, 50, 40})) << "none given back is wide enough";
    EXPECT_EQ(atlas.Take(40, 30), taken[0]);
}

TEST(TargetAtlasRooms, AreGivenBackWithTheirLastTextureAndATargetTooWideStandsApart) {
    const TargetAtlas atlas(64, "test");
    {
        const Texture first = atlas.Target(30, 20, {});
        const Texture copy = first;  // NOLINT(performance-unnecessary-copy-initialization)
        EXPECT_EQ(atlas.Height(), 22) << "a clear texel round it";
    }
    const Texture again = atlas.Target(30, 20, {});
    EXPECT_EQ(atlas.Height(), 22) << "in the room given back";
    const Texture wide = atlas.Target(70, 10, {});
    ASSERT_TRUE(wide);
    EXPECT_FALSE(std::get<TargetSource>(wide.State()->source).cell);
    EXPECT_EQ(wide.Width(), 70);
}

class TargetAtlasTest : public testing::Test {
protected:
    // Each target shown 2.5 times its size, side by side.
    Bitmap Show(const std::vector<Texture>& targets) {
        DrawList frame;
        float x = 1;
        for (const Texture& target : targets) {
            frame.AddQuad(target,
                          MakeQuad({}, {x, 2, target.Width() * 2.5f, target.Height() * 2.5f}, kWholeTexture, kWhite));
            x += target.Width() * 2.5f + 3;
        }
        return window.GetRenderer().DrawToBitmap(frame, 180, 80);
    }

    // Each painter as a target of its own and as a target of the atlas.
    void Make(const std::vector<Texture::Painter>& painters, int height = 20) {
        for (const Texture::Painter& painter : painters) {
            own.push_back(Texture::Target(16, height, painter));
            cells.push_back(atlas.Target(16, height, painter));
        }
    }

    Window window{{.offscreen = true}};
    TargetAtlas atlas{40, "test"};
    std::vector<Texture> own, cells;
};

// Shapes whose edges fall between pixels, clear round their edges as a figure is, and one painted to its edges.
Texture::Painter Shapes(const Color& color, float grow) {
    return [=](DrawList& into) {
        into.AddSprite({}, {}, {2.3f, 1.6f, 6, 9.2f + grow}, color);
        into.AddSprite({}, {}, {5.5f, 7.25f, 7.7f, 5}, color.WithAlpha(0.45f));
    };
}

TEST_F(TargetAtlasTest, ItsTargetsShowAsTargetsOfTheirOwnWhenTheyChangeAndWhenItGrows) {
    float grow = 0;
    Color color = kRed;
    Make({Shapes(kRed, 0), [&](DrawList& into) { Shapes(color, grow)(into); }, Shapes({0, 0.4f, 1, 0.8f}, 2)});
    EXPECT_LE(test::LargestDifference(Show(cells), Show(own)), 1);

    grow = 8;
    color = {0.2f, 1, 0.3f, 1};
    EXPECT_LE(test::LargestDifference(Show(cells), Show(own)), 1) << "cleared where it painted before";
    grow = -3;
    EXPECT_LE(test::LargestDifference(Show(cells), Show(own)), 1) << "and where it paints now";

    Make({[](DrawList& into) { into.AddSprite({}, {}, {3, 2, 10, 24}, {0, 0, 1, 1}); }}, 30);
    ASSERT_GT(atlas.Height(), 44);
    EXPECT_LE(test::LargestDifference(Show(cells), Show(own)), 1) << "the others painted again into a larger atlas";
}

TEST_F(TargetAtlasTest, ARoomTakenAgainShowsNothingOfItsLastTarget) {
    cells.push_back(atlas.Target(38, 20, [](DrawList& into) { into.AddSprite({}, {}, {0, 0, 38, 20}, kRed); }));
    Show(cells);
    cells.clear();
    const Texture blank = atlas.Target(10, 10, [](DrawList& into) { into.AddSprite({}, {}, {4, 4, 2, 2}, kWhite); });
    const Bitmap shown = Show({blank});
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 180; ++x) ASSERT_LT(shown.At(x, y).r - shown.At(x, y).g, 0.01f) << x << "," << y;
    }
}

TEST_F(TargetAtlasTest, ANeighbourPaintedToItsEdgesStaysOutOfATarget) {
    cells.push_back(atlas.Target(16, 20, [](DrawList& into) { into.AddSprite({}, {}, {0, 0, 16, 20}, kRed); }));
    cells.push_back(atlas.Target(16, 20, {}));
    const Bitmap shown = Show(cells);
    // The second, clear, stands from x = 44 to 84.
    for (int y = 0; y < 80; ++y) {
        for (int x = 44; x < 84; ++x) ASSERT_LT(shown.At(x, y).r, 0.01f) << x << "," << y;
    }
}

TEST_F(TargetAtlasTest, TheTargetsThatChangedArePaintedTogetherInOnePass) {
    Color color = kRed;
    const auto painter = [&](DrawList& into) { Shapes(color, 0)(into); };
    Make({painter, painter, painter});
    Renderer& renderer = window.GetRenderer();
    Show(cells);
    Show(cells);
    const int shownAlone = renderer.DrawCalls();
    color = kWhite;
    Show(cells);
    EXPECT_EQ(renderer.DrawCalls(), shownAlone + 1);
    Show(own);
    Show(own);
    color = kRed;
    Show(own);
    EXPECT_EQ(renderer.DrawCalls(), shownAlone + 3) << "targets of their own, each painted apart";
}

// Opaque, part-clear and clear texels side by side.
Color FileTexel(int x, int y) {
    const float alpha = (x + 2 * y) % 3 == 0 ? 0.4f : ((x * y) % 5 == 4 ? 0.0f : 1.0f);
    return {static_cast<float>(x % 4) / 3, static_cast<float>(y % 3) / 2, 0.6f, alpha};
}

// A file's picture, of odd sizes, shown turned and at its own size in each cell, a pixel from its edges, is
// painted by the processor with no draw of its own; it shows as in targets of their own, and tinted, by the rasteriser;
// so it does once the atlas has grown for a taller one; and a room taken again by a smaller one shows nothing of the
// last.
TEST_F(TargetAtlasTest, FilePicturesPaintedInMemoryShowAsTheRasterisersAndNothingOfAnother) {
    const Texture wide = Texture::FromFile(test::SavedPicture(11, 7, FileTexel, "cellwide"), 11, 7);
    const Texture thin = Texture::FromFile(test::SavedPicture(1, 7, FileTexel, "cellthin"), 1, 7);
    float degrees = 0;
    Color tint = kWhite;
    const auto part = [&](const Texture& picture, Vec2 at) {
        return [&, at](DrawList& into) {
            const Rect rect{-picture.Width() / 2.0f, -picture.Height() / 2.0f, static_cast<float>(picture.Width()),
                            static_cast<float>(picture.Height())};
            into.AddQuad(picture, MakeQuad(Transform2D::From(at, degrees, {1, 1}), rect, kWholeTexture, tint));
        };
    };
    Make({part(wide, {8, 10}), part(thin, {8.3f, 9.6f}), part(wide, {7.6f, 11.2f})});
    Renderer& renderer = window.GetRenderer();
    Show(cells);
    Show(cells);
    const int shownAlone = renderer.DrawCalls();
    for (const float turn : {0.0f, 17.0f, -70.0f}) {
        degrees = turn;
        const Bitmap shown = Show(cells);
        EXPECT_EQ(renderer.DrawCalls(), shownAlone) << turn;
        EXPECT_LE(test::LargestDifference(shown, Show(own)), 1) << turn;
    }
    tint = {1, 0.5f, 0.25f, 1};
    EXPECT_LE(test::LargestDifference(Show(cells), Show(own)), 1) << "tinted, by the rasteriser";
    tint = kWhite;
    Show(cells);
    Make({part(wide, {8, 20})}, 30);
    ASSERT_GT(atlas.Height(), 44);
    for (const float turn : {0.0f, 17.0f}) {
        degrees = turn;
        const Bitmap grown = Show(cells);
        // A call more for the fourth cell's quad, and none for a pass of the rasteriser's.
        EXPECT_EQ(renderer.DrawCalls(), shownAlone + 1) << turn << ": the larger atlas, painted in memory too";
        EXPECT_LE(test::LargestDifference(grown, Show(own)), 1) << turn;
    }

    cells.clear();
    const Texture small = atlas.Target(
        10, 10, [&](DrawList& into) { into.AddQuad(thin, MakeQuad({}, {4, 2, 1, 7}, kWholeTexture, kWhite)); });
    const Texture alone = Texture::Target(10, 10, std::get<TargetSource>(small.State()->source).painter);
    EXPECT_LE(test::LargestDifference(Show({small}), Show({alone})), 1);
}

// A file's picture drawn first in a frame that paints a cell from it too waits there for its upload, as does
// whichever of a screen's pictures the workers decode last: the cell is painted in memory all the same, as from one
// uploaded in a frame before.
TEST_F(TargetAtlasTest, AFilePictureWaitingForItsUploadIsPaintedAsOneUploadedBefore) {
    const std::filesystem::path file = test::SavedPicture(11, 7, FileTexel, "cellwaiting");
    const Texture uploaded = Texture::FromFile(file, 11, 7), waiting = Texture::FromFile(file, 11, 7);
    Renderer& renderer = window.GetRenderer();
    // The cell magnified, and the picture itself at its own size.
    const auto show = [&](const Texture& cell, const Texture& picture) {
        DrawList frame;
        frame.AddQuad(cell, MakeQuad({}, {1, 2, 40, 50}, kWholeTexture, kWhite));
        frame.AddQuad(picture, MakeQuad({}, {150, 60, 11, 7}, kWholeTexture, kWhite));
        return renderer.DrawToBitmap(frame, 180, 80);
    };
    const auto turned = [](const Texture& picture) {
        return [picture](DrawList& into) {
            into.AddQuad(picture, MakeQuad(Transform2D::From({8.3f, 9.6f}, 23, {1, 1}), {-5.5f, -3.5f, 11, 7},
                                           kWholeTexture, kWhite));
        };
    };
    DrawList alone;
    alone.AddQuad(uploaded, MakeQuad({}, {150, 60, 11, 7}, kWholeTexture, kWhite));
    renderer.DrawToBitmap(alone, 180, 80);
    const Bitmap before = show(atlas.Target(16, 20, turned(uploaded)), uploaded);
    const int shownAlone = renderer.DrawCalls();
    const TargetAtlas other{40, "other"};
    const Bitmap first = show(other.Target(16, 20, turned(waiting)), waiting);
    EXPECT_EQ(renderer.DrawCalls(), shownAlone) << "no pass of the rasteriser's";
    EXPECT_EQ(test::DifferentPixels(first, before), 0);
}

// A new screen whose cells paint a file's picture only in memory, as a figure kept from the screen before, draws that
// picture: it keeps it once the screen settles, and the frames after paint the cells with no pass of the rasteriser's,
// which one read anew would take.
TEST_F(TargetAtlasTest, FilePicturesPaintedInMemoryStayOnceANewScreenSettles) {
    const Texture picture = Texture::FromFile(test::SavedPicture(11, 7, FileTexel, "cellsettled"), 11, 7);
    float degrees = 0;
    Make({[&](DrawList& into) {
        into.AddQuad(picture, MakeQuad(Transform2D::From({8, 10}, degrees, {1, 1}), {-5.5f, -3.5f, 11, 7},
                                       kWholeTexture, kWhite));
    }});
    Renderer& renderer = window.GetRenderer();
    Show(cells);
    Show(cells);
    const int shownAlone = renderer.DrawCalls();
    renderer.NewScreen();
    for (int frame = 0; frame < 80; ++frame) {
        degrees = static_cast<float>(frame % 7) * 9;
        Show(cells);
        ASSERT_EQ(renderer.DrawCalls(), shownAlone) << frame;
    }
}

// Parts drawn small enough to read a smaller level of their picture than the first that it holds, beside one that
// reads the first, are painted by the processor from the level that they read, and show as the rasteriser's.
TEST_F(TargetAtlasTest, FilePicturesDrawnSmallArePaintedInMemoryFromTheLevelTheyRead) {
    const Texture picture = Texture::FromFile(test::SavedPicture(64, 48, FileTexel, "cellshrunk"), 64, 48);
    float degrees = 0;
    const auto part = [&](float scale, Vec2 at) {
        return [&, scale, at](DrawList& into) {
            const Rect rect{-32 * scale, -24 * scale, 64 * scale, 48 * scale};
            into.AddQuad(picture, MakeQuad(Transform2D::From(at, degrees, {1, 1}), rect, kWholeTexture, kWhite));
        };
    };
    // The picture is kept from its third level, which the first part reads; the others read the one below it, the last
    // beside one that reads the first.
    const auto both = [&](DrawList& into) {
        part(0.16f, {7, 7})(into);
        part(0.05f, {12, 16})(into);
    };
    Make({part(0.16f, {8, 10}), part(0.11f, {8.4f, 9.7f}), part(0.05f, {7.7f, 10.4f}), both});
    Renderer& renderer = window.GetRenderer();
    for (int settle = 0; settle < 4; ++settle) Show(cells);
    const int shownAlone = renderer.DrawCalls();
    for (const float turn : {23.0f, 0.0f}) {
        degrees = turn;
        const Bitmap shown = Show(cells);
        EXPECT_EQ(renderer.DrawCalls(), shownAlone) << turn;
        EXPECT_LE(test::LargestDifference(shown, Show(own)), 1) << turn;
    }
}

}  // namespace
}  // namespace qv
