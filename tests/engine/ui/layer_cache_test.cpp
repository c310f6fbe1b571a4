#include "engine/ui/layer_cache.h"

#include <algorithm>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_state.h"
#include "engine/ui/ui.h"
#include "support/game_test.h"

namespace qv {
namespace {

constexpr Vec2 kScreen{192, 108};

class LayerCacheTest : public test::GameTest {
protected:
    LayerCacheTest() {
        Screen::SetSize(kScreen);
        scenery.Add("Sky").Stretch().Image(Color{0.2f, 0.4f, 0.8f, 1});
        scenery.Add("Hill").Bottom({1400, 500}).Image("ui/circle", Color{0.3f, 0.6f, 0.2f, 0.7f});
        root.Add("Unit").Centered({100, 300}).Image(Color{1, 1, 1, 0.5f});
        test::StepFrames();
    }

    // What the window would show this frame, and whether it shows the cache's target.
    Bitmap Frame() {
        test::StepFrames();
        list.Clear();
        Canvas::DrawAll(list);
        return window.GetRenderer().DrawToBitmap(list, static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
    }
    bool ShowsTarget() const {
        return std::ranges::any_of(list.Runs(),
                                   [](const DrawList::Run& run) { return run.texture.Name() == "layer cache"; });
    }
    // The same frame with the subtree drawn as it is.
    Bitmap Uncached() {
        cache->SetEnabled(false);
        const Bitmap picture = Frame();
        cache->SetEnabled(true);
        return picture;
    }

    Window window{{.offscreen = true}};
    Widget root = Widget::Overlay("Root", 10);
    Widget scenery = root.Add("Scenery").Stretch(100);
    Ref<LayerCache> cache = &scenery.With<LayerCache>();
    DrawList list;
};

MATCHER_P(PaintsAs, wanted, "paints the same pixels") {
    if (arg.width != wanted.width || arg.height != wanted.height) return false;
    for (std::size_t i = 0; i < arg.bytes.size(); ++i) {
        if (std::abs(arg.bytes[i] - wanted.bytes[i]) > 1) {
            *result_listener << "byte " << i << " is " << int(arg.bytes[i]) << ", not " << int(wanted.bytes[i]);
            return false;
        }
    }
    return true;
}

TEST_F(LayerCacheTest, AStillSubtreeShowsItsOwnPixelsFromOneTargetWhereverItIsShaken) {
    const Bitmap cached = Frame();
    EXPECT_TRUE(ShowsTarget());
    EXPECT_THAT(cached, PaintsAs(Uncached()));
    for (const Vec2 jolt : {Vec2{10, -20}, Vec2{-30, 10}}) {
        root.With<Canvas>().SetOffset(jolt);  // canvas units, ten to a pixel at this size
        const Bitmap shaken = Frame();
        EXPECT_TRUE(ShowsTarget());
        EXPECT_THAT(shaken, PaintsAs(Uncached()));
    }
}

// A bar whose lower and upper edges fall on rows of pixel centres, as a laid-out widget's often do, paints there from
// the target the very rows that it paints drawn as it is.
TEST_F(LayerCacheTest, ABarWhoseEdgesFallOnRowsOfPixelCentresKeepsThoseRows) {
    scenery.Add("Bar").Bottom({1000, 100}, {0, 125}).Image(Color{0.9f, 0.5f, 0.1f, 1});
    Frame();
    const Bitmap cached = Frame();
    EXPECT_TRUE(ShowsTarget());
    EXPECT_THAT(cached, PaintsAs(Uncached()));
}

// A node whose edges fall within pixels is cut at the nearest pixel edges, and its target is as large as what is left:
// an opaque subtree so keeps an opaque picture, which a frame may copy instead of painting.
TEST_F(LayerCacheTest, AnOpaqueSubtreeWhoseEdgesFallWithinPixelsKeepsAnOpaquePicture) {
    scenery.Stretch(106);
    for (const Vec2 jolt : {Vec2{}, Vec2{10, -20}}) {
        root.With<Canvas>().SetOffset(jolt);
        Frame();
        const Bitmap cached = Frame();
        const auto run = std::ranges::find_if(
            list.Runs(), [](const DrawList::Run& run) { return run.texture.Name() == "layer cache"; });
        ASSERT_NE(run, list.Runs().end());
        EXPECT_TRUE(run->texture.State()->rows.IsOpaque());
        EXPECT_EQ(run->texture.Size(), (Vec2{170, 86}));
        EXPECT_THAT(cached, PaintsAs(Uncached()));
    }
}

TEST_F(LayerCacheTest, ASubtreeThatChangesFromFrameToFrameIsDrawnAsItIsUntilItStandsStill) {
    Frame();
    Frame();
    const Widget hill = scenery["Hill"];
    hill.Position({10, 0});
    Frame();
    EXPECT_TRUE(ShowsTarget()) << "a single change is painted into the target";
    for (int step = 2; step < 5; ++step) {
        hill.Position({10.0f * step, 0});
        const Bitmap moving = Frame();
        EXPECT_FALSE(ShowsTarget());
        EXPECT_THAT(moving, PaintsAs(Uncached()));
    }
    const Bitmap still = Frame();
    EXPECT_TRUE(ShowsTarget());
    EXPECT_THAT(still, PaintsAs(Uncached()));
}

TEST_F(LayerCacheTest, AMotionKnownToGoOnIsDrawnAsItIsFromItsFirstFrame) {
    Frame();
    Frame();
    const Widget hill = scenery["Hill"];
    cache->SetMoving(true);
    for (int step = 1; step < 4; ++step) {
        hill.Position({10.0f * step, 0});
        const Bitmap moving = Frame();
        EXPECT_FALSE(ShowsTarget()) << step;
        EXPECT_THAT(moving, PaintsAs(Uncached()));
    }
    cache->SetMoving(false);
    hill.Position({45, 0});
    const Bitmap still = Frame();
    EXPECT_TRUE(ShowsTarget()) << "painted into the target once it stands still, with its last change";
    EXPECT_THAT(still, PaintsAs(Uncached()));
    Frame();
    EXPECT_TRUE(ShowsTarget()) << "and kept";
}

// Held, the frame shows the last target while a cache within it paints its own, which shows once the hold ends.
TEST_F(LayerCacheTest, AHeldCacheShowsItsLastTargetWhileACacheWithinPaintsAhead) {
    const Widget glow = scenery.Add("Glow").Centered({600, 400}).Image(Color{1, 0.9f, 0.5f, 0.6f});
    const Ref<LayerCache> inner = &glow.With<LayerCache>();
    inner->SetEnabled(false);
    Frame();
    const Bitmap before = Frame();
    const auto target = [&](int width) {
        for (const DrawList::Run& run : list.Runs()) {
            if (run.texture.Name() == "layer cache" && run.texture.Width() == width) return run.texture;
        }
        return Texture();
    };
    const auto innerTarget = [&] { return target(60); };
    cache->Hold(true);
    inner->SetEnabled(true);
    glow.Image(Color{1, 0.9f, 0.5f, 0.6f});
    scenery["Hill"].Position({40, 0});
    EXPECT_THAT(Frame(), PaintsAs(before)) << "the kept picture, as it was";
    const Texture ahead = innerTarget();
    ASSERT_TRUE(ahead) << "the cache within is painted meanwhile";
    EXPECT_NE(ahead.State()->gpu, nullptr);
    const std::uint32_t version = ahead.State()->version;
    cache->Hold(false);
    cache->SetMoving(true);
    const Bitmap shown = Frame();
    EXPECT_FALSE(target(static_cast<int>(kScreen.x))) << "drawn as it is, round the inner target";
    EXPECT_EQ(innerTarget(), ahead);
    EXPECT_EQ(ahead.State()->version, version) << "not painted again";
    EXPECT_THAT(shown, PaintsAs(Uncached()));
}

TEST_F(LayerCacheTest, WhatReachesBeyondItsNodeIsCutOffEitherWay) {
    const Widget beyond = scenery.Add("Beyond").Centered({200, 200}, {900, 0}).Image(Color{1, 0, 0, 1});
    const auto red = [](const Bitmap& picture) { return picture.At(188, 54).r > 0.5f; };  // past the node's edge
    EXPECT_FALSE(red(Frame()));
    EXPECT_TRUE(ShowsTarget());
    for (const float y : {10.0f, 20.0f}) {
        beyond.Position({900, y});
        EXPECT_FALSE(red(Frame()));
    }
    EXPECT_FALSE(ShowsTarget());
    EXPECT_TRUE(red(Uncached()));
}

}  // namespace
}  // namespace qv
