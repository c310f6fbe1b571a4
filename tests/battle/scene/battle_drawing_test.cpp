#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/random.h"
#include "base/time.h"
#include "battle/presentation/backdrop/god_ray_shafts.h"
#include "battle/presentation/backdrop/parallax_background.h"
#include "battle/presentation/backdrop/shaded_image.h"
#include "battle/presentation/effects/effect_stage.h"
#include "battle/presentation/screen_shake.h"
#include "battle/scene/field/battle_backdrop.h"
#include "battle_scene_fixture.h"
#include "campaign/rules/chapter_data.h"
#include "engine/assets/assets.h"
#include "engine/host/window.h"
#include "engine/render/batcher.h"
#include "engine/render/bitmap.h"
#include "engine/render/changed_regions.h"
#include "engine/render/hidden_parts.h"
#include "engine/render/painted_pixels.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_state.h"
#include "engine/ui/layer_cache.h"
#include "engine/ui/ui.h"
#include "support/pictures.h"

namespace qv {
namespace {

// What a battle's frames cost to draw: the backdrop hides what lies behind it and paints without blending.
class BattleDrawing : public test::BattleSceneFixture {
protected:
    BattleDrawing() {
        SignInOffline(30);
        Enter(3, 10);
        game.Wait(1);
    }

    // The window shows the frame as it stands, painted whole, and its renderer counts what later frames paint.
    DrawList ShowWhole(Renderer& renderer, int width, int height) {
        DrawList shown;
        Canvas::DrawAll(shown);
        renderer.DrawToWindow(shown, width, height);
        renderer.CountPixels(true);
        return shown;
    }

    // A sixtieth of a second on, the window shows the next frame by its changed regions, as the game's loop does;
    // `shown` is then that frame.
    std::vector<DrawList::Scissor> ShowNextFrame(Renderer& renderer, DrawList& shown, DrawList& next, int width,
                                                 int height) {
        game.Wait(1.0 / 60);
        next.Clear();
        Canvas::DrawAll(next);
        std::vector<std::int32_t> pairs;
        std::vector<DrawList::Scissor> regions = ChangedRegions(shown, next, width, height, &pairs);
        if (!regions.empty()) renderer.DrawToWindow(next, width, height, regions, pairs);
        std::swap(shown, next);
        return regions;
    }

    // The frame as the window would draw it, its pictures' pixels known.
    DrawList Frame() {
        game.Picture();
        DrawList list;
        Canvas::DrawAll(list);
        return list;
    }

    static Texture LayerPicture(int index) {
        return Widget(Scenes::Find("ParallaxLayer_" + std::to_string(index))).With<RawImage>().GetTexture();
    }

    static double Area(const DrawList& list, const Texture& texture) {
        double area = 0;
        for (const DrawList::Run& run : list.Runs()) {
            if (run.texture != texture) continue;
            for (std::uint32_t i = run.firstIndex; i < run.firstIndex + run.indexCount; i += 3) {
                const auto& a = list.Vertices()[list.Indices()[i]];
                const auto& b = list.Vertices()[list.Indices()[i + 1]];
                const auto& c = list.Vertices()[list.Indices()[i + 2]];
                area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
            }
        }
        return area;
    }

    // The kept picture that shows the layer alone, as a pan keeps it; none when the list shows none.
    static Texture KeptLayer(const DrawList& list, int index) {
        const Texture layer = LayerPicture(index);
        for (const DrawList::Run& run : list.Runs()) {
            const auto* kept = run.texture ? std::get_if<TargetSource>(&run.texture.State()->source) : nullptr;
            if (kept && kept->picture.Runs().size() == 1 && kept->picture.Runs().front().texture == layer)
                return run.texture;
        }
        return {};
    }

    // The first kept picture that a list shows.
    static Texture KeptPicture(const DrawList& list) {
        const auto run = std::ranges::find_if(
            list.Runs(), [](const DrawList::Run& run) { return run.texture.Name() == "layer cache"; });
        return run == list.Runs().end() ? Texture() : run->texture;
    }

    // The scenery's kept picture and the layers' within it, once both are painted.
    std::pair<Texture, Texture> KeptSceneryAndLayers() {
        Frame();
        game.Wait(1.0 / 60);
        const Texture scenery = KeptPicture(Frame());
        return {scenery, scenery ? KeptPicture(std::get<TargetSource>(scenery.State()->source).picture) : Texture()};
    }

    // The kept pictures that a list shows painted since the lists before, by name, after "layers as they are" where the
    // layers are drawn so; the scenery's and the layers' are those given.
    std::vector<std::string> Painted(const DrawList& list, const Texture& scenery, const Texture& layers) {
        std::vector<std::string> pictures;
        if (Area(list, LayerPicture(4)) > 0) pictures.emplace_back("layers as they are");
        for (const DrawList::Run& run : list.Runs()) {
            if (run.texture.Name() != "layer cache") continue;
            const TextureState* state = run.texture.State();
            if (!_seen.emplace(state, state->version).second) continue;
            std::string name = run.texture == scenery ? "scenery" : run.texture == layers ? "layers" : "light";
            for (int layer = 0; layer < 5 && name == "light"; ++layer) {
                if (run.texture == KeptLayer(list, layer)) name = "layer " + std::to_string(layer);
            }
            if (name == "light" && Area(std::get<TargetSource>(state->source).picture, LayerPicture(4)) > 0)
                name = "layers at the end";
            pictures.push_back(name);
        }
        return pictures;
    }

    // Whether the scenery's kept picture is shown, and painted without blending.
    static bool ShowsOpaqueScenery(const DrawList& list) {
        Batcher batcher(1);
        batcher.Sort(list);
        return std::ranges::any_of(batcher.Batches(), [](const Batcher::Batch& batch) {
            return batch.state->texture.Name() == "layer cache" && !batch.blended;
        });
    }

private:
    std::set<std::pair<const TextureState*, std::uint32_t>> _seen;
};

using Pictures = std::vector<std::string>;

TEST_F(BattleDrawing, DuringAPanTheGroundHidesTheFarLayersAndWhatIsClearIsLeftOut) {
    Scenes::FindComponent<BattleBackdrop>()->PanRight(0.5f, 1.25f);
    game.Wait(0.5);
    // A kept picture that changes from frame to frame is drawn as it is from its second frame.
    for (int frame = 0; frame < 2; ++frame) {
        game.Wait(1.0 / 60);
        Frame();
    }
    const DrawList list = Frame();
    Shot("battle-pan");
    // The shafts and the bands, which stand still while the layers slide under them, are laid over them as one picture.
    const Texture rays = Widget(Scenes::Find("Shaft_0")).With<Image>().GetSprite().GetTexture();
    EXPECT_EQ(Area(list, rays), 0);
    EXPECT_TRUE(std::ranges::any_of(list.Runs(), [](const DrawList::Run& run) {
        return run.texture.Name() == "layer cache" && !run.texture.State()->rows.IsOpaque();
    }));
    // Each layer is shown as a kept picture of its own, which knows the clear and opaque parts of the layer's.
    HiddenParts hidden;
    ASSERT_TRUE(hidden.LeaveOut(list));
    for (int layer = 0; layer < 5; ++layer) {
        EXPECT_EQ(Area(list, LayerPicture(layer)), 0) << layer;
        ASSERT_TRUE(KeptLayer(list, layer)) << layer;
    }
    // The volcano's ground is opaque over its lower half; its front frame is clear over most of its height.
    for (const int layer : {1, 4}) {
        const Texture kept = KeptLayer(list, layer);
        EXPECT_LT(Area(hidden.Visible(), kept), 0.6 * Area(list, kept)) << layer;
    }
    game.Wait(1);
    const DrawList after = Frame();
    for (int layer = 0; layer < 5; ++layer) {
        EXPECT_FALSE(KeptLayer(after, layer)) << "the layers' own pictures go with the pan, " << layer;
        EXPECT_FALSE(Scenes::Find("ParallaxLayer_" + std::to_string(layer))->GetComponent<LayerCache>()->IsEnabled());
    }
    game.Wait(1.0 / 60);
    EXPECT_TRUE(ShowsOpaqueScenery(Frame())) << "once the pan is over";
    EXPECT_FALSE(Scenes::FindComponent<BattleBackdrop>()->light->IsEnabled()) << "nor is the light kept apart";
}

TEST_F(BattleDrawing, APanPaintsTheLayersIntoNoKeptPictureAndASecondOneKeepsTheLight) {
    auto& backdrop = *Scenes::FindComponent<BattleBackdrop>();
    Frame();
    game.Wait(1.0 / 60);
    const Texture scenery = KeptPicture(Frame());
    ASSERT_TRUE(scenery);
    const Texture layers = KeptPicture(std::get<TargetSource>(scenery.State()->source).picture);
    ASSERT_TRUE(layers);
    const std::uint32_t sceneryVersion = scenery.State()->version, layersVersion = layers.State()->version;
    backdrop.PanRight(0.5f, 1.25f);
    DrawList list;
    for (int frame = 0; frame < 3; ++frame) {
        game.Wait(1.0 / 60);
        list = Frame();
    }
    EXPECT_TRUE(KeptLayer(list, 0)) << "the back layer's own";
    EXPECT_EQ(layers.State()->version, layersVersion) << "the layers' kept picture is not painted for the pan";
    EXPECT_EQ(scenery.State()->version, sceneryVersion) << "nor the scenery's";
    game.Wait(0.5);
    backdrop.PanRight(0.5f, 0.1f);
    game.Wait(0.5);
    EXPECT_TRUE(backdrop.light->IsEnabled()) << "while the first pan runs";
    game.Wait(0.5);
    Frame();
    game.Wait(1.0 / 60);
    EXPECT_TRUE(ShowsOpaqueScenery(Frame()));
    EXPECT_FALSE(backdrop.light->IsEnabled());
}

TEST_F(BattleDrawing, AtAPansEndTheLayersArePaintedOnceAndTheBandsLaidBackOverThemAndTheSceneryOnce) {
    auto& backdrop = *Scenes::FindComponent<BattleBackdrop>();
    Scenes::FindComponent<GodRayShafts>()->frameRate = 1e-3f;  // so that only the pan repaints them
    const auto [scenery, layers] = KeptSceneryAndLayers();
    ASSERT_TRUE(scenery && layers);
    const auto versions = [&] { return std::pair(scenery.State()->version, layers.State()->version); };
    const auto before = versions();
    backdrop.PanRight(0.5f, 0.25f);
    for (int frame = 0; frame < 60; ++frame) {
        game.Wait(1.0 / 60);
        Frame();
    }
    EXPECT_EQ(versions(), std::pair(before.first + 1, before.second)) << "the layers' picture at the end painted ahead";
    const Texture atEnd = KeptPicture(std::get<TargetSource>(scenery.State()->source).picture);
    ASSERT_TRUE(atEnd && atEnd != layers);
    EXPECT_EQ(atEnd.State()->version, 2u) << "once ahead, then the bands";
    const auto& picture = std::get<TargetSource>(atEnd.State()->source);
    EXPECT_GT(Area(picture.picture, backdrop.topShade->GetSprite().GetTexture()), 0);
    EXPECT_GT(picture.extendedRuns, 0u) << "the bands painted over the layers' picture of the frame before";
    EXPECT_FALSE(backdrop.light->IsEnabled());
}

TEST_F(BattleDrawing, DuringAPanTheShaftsPulseHoldsSoThatTheLightsPictureIsPaintedOnce) {
    auto& backdrop = *Scenes::FindComponent<BattleBackdrop>();
    const Ref<Image> shaft = Widget(Scenes::Find("Shaft_0")).With<ShadedImage>();
    Frame();
    backdrop.PanRight(0.5f, 1.25f);
    game.Wait(1.0 / 60);
    const float held = shaft->GetColor().a;
    std::set<std::uint32_t> versions;
    for (int frame = 0; frame < 60; ++frame) {
        game.Wait(1.0 / 60);
        const DrawList list = Frame();
        for (const DrawList::Run& run : list.Runs()) {
            if (run.texture.Name() == "layer cache" && !run.texture.State()->rows.IsOpaque())
                versions.insert(run.texture.State()->version);
        }
    }
    EXPECT_EQ(versions.size(), 1u) << "the light's picture";
    EXPECT_EQ(shaft->GetColor().a, held);
    game.Wait(0.35);  // a step past the pan's end
    EXPECT_NEAR(shaft->GetColor().a, held, 0.02f) << "it goes on from where it stood";
    game.Wait(1);
    EXPECT_NE(shaft->GetColor().a, held);
}

// A pan's frames each paint one large picture at most, but the first: the light's and the back layer's a frame before
// the layers move, while the scenery's kept picture is shown, then each other layer's own in turn, and the layers'
// picture as they stand at the end, ahead; the last frame shows that picture under the light, and the next the
// scenery's, the bands laid back over the layers' picture.
TEST_F(BattleDrawing, APansEdgeFramesPaintOneLargePictureEach) {
    auto& backdrop = *Scenes::FindComponent<BattleBackdrop>();
    Scenes::FindComponent<GodRayShafts>()->frameRate = 1e-3f;  // so that only the pan repaints them
    const auto [scenery, layers] = KeptSceneryAndLayers();
    ASSERT_TRUE(scenery && layers);
    const auto painted = [&](const DrawList& list) { return Painted(list, scenery, layers); };
    painted(Frame());
    backdrop.PanRight(0.5f, 0.25f);  // as between two waves, in a frame's update
    const DrawList first = Frame();
    Shot("battle-pan-first");
    EXPECT_EQ(painted(first), (Pictures{"layer 0", "light"}));
    EXPECT_TRUE(ShowsOpaqueScenery(first)) << "its kept picture, as the light's is painted";
    std::vector<Pictures> frames;
    while (backdrop.light->IsEnabled() || frames.size() < 2) {
        ASSERT_LT(frames.size(), 60u);
        game.Wait(1.0 / 60);
        frames.push_back(painted(Frame()));
        const auto kept =
            std::ranges::count_if(frames.back(), [](const auto& name) { return name != "layers as they are"; });
        EXPECT_LE(kept, 1) << "frame " << frames.size();
    }
    game.Wait(1.0 / 60);
    frames.push_back(painted(Frame()));
    ASSERT_GE(frames.size(), 8u);
    const auto ahead = std::ranges::find(frames, Pictures{"layers at the end"});
    ASSERT_LT(ahead - frames.begin(), std::ssize(frames) - 3) << "asked for in the pan's frames";
    *ahead = {};  // and painted in bands over the frames after
    for (int layer = 1; layer < 4; ++layer)
        EXPECT_EQ(frames[layer - 1], (Pictures{"layers as they are", "layer " + std::to_string(layer)})) << layer;
    EXPECT_EQ(frames[3], Pictures{"layer 4"});
    EXPECT_EQ(frames[4], Pictures{}) << "the kept pictures move whole";
    EXPECT_EQ(frames[frames.size() - 3], Pictures{}) << "the pan's last frame";
    EXPECT_EQ(frames[frames.size() - 2], Pictures{"scenery"});
    EXPECT_EQ(frames.back(), Pictures{});
}

// Between two waves the layers' own pictures are asked for in the frames just before the pan, one a frame from the back
// and not in those that the shafts' pulse paints the scenery's picture anew, while the frames show the layers' kept
// picture as it was; the pan's first frame then paints the light alone, and the frames after it none of the layers'
// own pictures. (The renderer paints each in bands over the frames after it is asked for.)
TEST_F(BattleDrawing, BetweenWavesTheLayersOwnPicturesArePaintedAheadOfThePan) {
    auto& backdrop = *Scenes::FindComponent<BattleBackdrop>();
    AwaitInput();
    const auto [scenery, layers] = KeptSceneryAndLayers();
    ASSERT_TRUE(scenery && layers);
    Painted(Frame(), scenery, layers);
    const std::uint32_t layersVersion = layers.State()->version;
    Battle().ForceEndBattle(true);
    std::vector<Pictures> ahead;
    while (!backdrop.light->IsEnabled()) {
        ASSERT_LT(ahead.size(), 120u) << "the pan never came";
        game.Wait(1.0 / 60);
        ahead.push_back(Painted(Frame(), scenery, layers));
        EXPECT_EQ(layers.State()->version, layersVersion) << "frame " << ahead.size();
        EXPECT_LE(ahead.back().size(), 1u) << "frame " << ahead.size();
    }
    EXPECT_EQ(ahead.back(), Pictures{"light"}) << "the pan's first frame";
    ahead.pop_back();
    const auto first = std::ranges::find(ahead, Pictures{"layer 0"});
    EXPECT_GE(first - ahead.begin() + 19, std::ssize(ahead)) << "the back layer's, of " << ahead.size() << " frames";
    EXPECT_GE(std::erase(ahead, Pictures{"scenery"}), 2u) << "the shafts step meanwhile";
    std::erase(ahead, Pictures{});
    EXPECT_EQ(ahead, (std::vector<Pictures>{{"layer 0"}, {"layer 1"}, {"layer 2"}, {"layer 3"}, {"layer 4"}}));
    for (int frame = 0; backdrop.light->IsEnabled(); ++frame) {
        ASSERT_LT(frame, 240);
        game.Wait(1.0 / 60);
        const Pictures pictures = Painted(Frame(), scenery, layers);
        EXPECT_TRUE(std::ranges::none_of(pictures, [](const std::string& name) { return name.starts_with("layer "); }))
            << "frame " << frame << " of the pan";
    }
}

// The bands lie in the layers' picture, under the shafts, which take the bands' colour where they pass under them.
TEST_F(BattleDrawing, TheShaftsUnderTheBandsShowThePixelsOfTheBandsOverThem) {
    auto& backdrop = *Scenes::FindComponent<BattleBackdrop>();
    Time::SetScale(0);  // the units and the shafts' pulse hold still
    game.Wait(1.0 / 60);
    const Bitmap under = game.Picture();
    Shot("battle-shafts");
    for (const Ref<Image>& shade : {backdrop.topShade, backdrop.bottomShade})
        shade->GetNode().SetParent(&backdrop.light->GetNode());
    std::vector<ShadedImage*> shafts;
    for (int i = 0; Node* shaft = Scenes::Find("Shaft_" + std::to_string(i)); ++i)
        shafts.push_back(shaft->GetComponent<ShadedImage>());
    ASSERT_FALSE(shafts.empty());
    for (ShadedImage* shaft : shafts) shaft->SetShades({});
    game.Wait(1.0 / 60);
    // Blended in another order, each rounded on the way: a few hundred pixels come out three levels apart, and a few
    // four. Where a pixel's centre falls on the very side that two of the plain shafts' triangles share, the
    // rasteriser may leave it to neither: one such pixel shows the light under the shafts.
    const Bitmap over = game.Picture();
    EXPECT_LE(test::DifferentPixels(over, under, 4), 2);
    EXPECT_LE(test::DifferentPixels(over, under, 3), over.width * over.height / 20000);
    for (ShadedImage* shaft : shafts) shaft->SetColor(kClear);
    game.Wait(1.0 / 60);
    EXPECT_GT(test::LargestDifference(game.Picture(), under), 10) << "where the shafts show";
    Time::SetScale(1);
}

// The light shafts are painted into the scenery's picture as the soft beams that their picture holds, in plain colour,
// and show as that picture does.
TEST_F(BattleDrawing, TheShaftsArePaintedInPlainColourAsTheirPictureShows) {
    Time::SetScale(0);  // the units and the shafts' pulse hold still
    const Texture rays = Assets::LoadSprite(GodRayShafts::kOwnArt).GetTexture();
    const auto scenery = [this] {
        const Texture kept = KeptSceneryAndLayers().first;
        return kept ? std::get<TargetSource>(kept.State()->source).picture : DrawList();
    };
    const DrawList plain = scenery();
    ASSERT_FALSE(plain.IsEmpty());
    EXPECT_EQ(Area(plain, rays), 0);
    const Bitmap soft = game.Picture();
    Shot("battle-shafts-plain");
    std::vector<ShadedImage*> shafts;
    for (int i = 0; Node* shaft = Scenes::Find("Shaft_" + std::to_string(i)); ++i)
        shafts.push_back(shaft->GetComponent<ShadedImage>());
    ASSERT_FALSE(shafts.empty());
    for (ShadedImage* shaft : shafts) shaft->SetSoft({});
    EXPECT_GT(Area(scenery(), rays), 0);
    const Bitmap picture = game.Picture();
    // Plain colour is blended by the rasteriser's own road, rounded otherwise: where the three shafts overlap, a
    // pixel in a thousand comes out three levels apart, and a few four.
    EXPECT_LE(test::LargestDifference(soft, picture), 4);
    EXPECT_LE(test::DifferentPixels(soft, picture, 3), soft.width * soft.height / 20000);
    EXPECT_LE(test::DifferentPixels(soft, picture, 2), soft.width * soft.height / 1000);
    Time::SetScale(1);
}

// Through a window resized to odd sizes, a shake, a pan while the shafts pulse and a pause over them, the plain shafts
// show at every turn as shafts made anew and as their picture does: none vanishes, trails or shows stale triangles.
TEST_F(BattleDrawing, ThroughResizesShakesPansAndAPauseThePlainShaftsShowAsTheirPicture) {
    std::vector<ShadedImage*> shafts;
    for (int i = 0; Node* shaft = Scenes::Find("Shaft_" + std::to_string(i)); ++i)
        shafts.push_back(shaft->GetComponent<ShadedImage>());
    ASSERT_FALSE(shafts.empty());
    const auto soft = [&](bool on) {
        for (ShadedImage* shaft : shafts) shaft->SetSoft(on ? GodRayShafts::OwnArtGrid() : nullptr);
    };
    const auto check = [&](const std::string& when) {
        Time::SetScale(0);  // all holds still while the frame is drawn three ways
        const Bitmap shown = game.Picture();
        soft(true);  // forgets every triangle made so far
        const Bitmap anew = game.Picture();
        soft(false);
        const Bitmap picture = game.Picture();
        soft(true);
        Time::SetScale(1);
        EXPECT_EQ(test::DifferentPixels(shown, anew, 0), 0) << when << ": as made anew";
        EXPECT_LE(test::DifferentPixels(shown, picture, 4), 4) << when << ": as the picture";
        EXPECT_LE(test::DifferentPixels(shown, picture, 2), shown.width * shown.height / 500) << when;
    };
    auto& backdrop = *Scenes::FindComponent<BattleBackdrop>();
    check("at the start");
    game.Wait(0.4);
    check("a few steps on");
    for (const WindowSize size : {WindowSize{1111, 613}, WindowSize{797, 1201}, WindowSize{1280, 720}}) {
        game.Resize(size);
        game.Wait(1.0 / 60);
        check("resized to " + std::to_string(size.width) + "x" + std::to_string(size.height));
    }
    ScreenShake::Shake(30, 0.5f);
    game.Wait(3.0 / 60);
    check("in a shake");
    backdrop.PanRight(0.5f, 1.25f);
    game.Wait(0.3);
    check("in a pan");
    // Every list drawn in the frame where the shake comes to rest moves the field and the HUD whole, by none.
    const Canvas& canvas = *Canvas::OfScene();
    while (canvas.Offset() != Vec2{}) game.Wait(1.0 / 60);
    ASSERT_TRUE(canvas.CameToRest());
    EXPECT_TRUE(Frame().AddedMovedWhole());
    check("as the shake comes to rest");
    game.Wait(1.0 / 60);
    EXPECT_FALSE(canvas.CameToRest());
    game.Wait(1.5);
    check("after the pan");
    game.Tap("@BattlePauseButton");
    game.Wait(0.2);
    check("paused");
    Shot("battle-shafts-paused");
}

// A step of a shaft's pulse paints the scenery's picture anew, and the frame repaints only what it shows of that
// shaft, in bands of rows across it, not the whole screen nor the rectangle round the turned shaft.
TEST_F(BattleDrawing, AShaftsStepRepaintsOnlyWhatTheShaftReaches) {
    Time::SetScale(0);  // the units and the shafts' pulse hold still
    Frame();
    game.Wait(1.0 / 60);
    const DrawList before = Frame();  // the scenery's picture kept
    auto* shaft = Scenes::Find("Shaft_0")->GetComponent<ShadedImage>();
    ASSERT_NE(shaft, nullptr);
    shaft->SetAlpha(0.6f);
    game.Wait(1.0 / 60);
    const DrawList after = Frame();
    const Vec2 size = Screen::Size();
    const std::vector<DrawList::Scissor> regions =
        ChangedRegions(before, after, static_cast<int>(size.x), static_cast<int>(size.y));
    const double screen = size.x * size.y;
    EXPECT_GT(AreaOf(regions), 0.15 * screen);
    EXPECT_LT(AreaOf(regions), 0.45 * screen);
    EXPECT_LT(AreaOf(regions), 0.85 * static_cast<double>(qv::Area(BoundsOf(regions))));
    Shot("battle-shaft-step");
    Time::SetScale(1);
}

TEST_F(BattleDrawing, AShakeMovesTheSceneryAsOneOpaquePicture) {
    EXPECT_TRUE(ShowsOpaqueScenery(Frame()));
    ScreenShake::Shake(30, 0.5f);
    for (int frame = 0; frame < 4; ++frame) {
        game.Wait(1.0 / 60);
        EXPECT_TRUE(ShowsOpaqueScenery(Frame()));
    }
    Shot("battle-shake");
}

// A volley's darkening is painted as the soft shape that it is, in plain colour and no picture, and shows as its
// picture does.
TEST_F(BattleDrawing, AVolleysVignetteIsPaintedInPlainColourAsItsPictureShows) {
    auto* stage = Scenes::FindComponent<EffectStage>();
    ASSERT_TRUE(stage);
    const Widget vignette = stage->RentVignette("VolleyVignette", {0.04f, 0.02f, 0, 0.55f});
    const Texture picture = EffectStage::GetVignetteSprite().GetTexture();
    EXPECT_EQ(Area(Frame(), picture), 0);
    const Bitmap rings = game.Picture();
    Shot("battle-vignette");
    vignette.With<RadialArt>().SetSoft({});
    EXPECT_GT(Area(Frame(), picture), 0);
    const Bitmap whole = game.Picture();
    EXPECT_LE(test::LargestDifference(rings, whole), 3);
    EXPECT_LE(test::DifferentPixels(rings, whole, 2), rings.width * rings.height / 10000);
    stage->Return(vignette);
}

// The parts of the HUD that stand still while the screen shakes: the skill bar's dock, portrait and sockets, the
// stage's banner and the controls.
std::vector<LayerCache*> StillHud() {
    std::vector<LayerCache*> caches;
    for (const char* path : {"Canvas/SkillBar/Still", "Canvas/BattleStageBanner", "Canvas/BattleControls"})
        caches.push_back(Scenes::Find(path)->GetComponent<LayerCache>());
    return caches;
}

// How many pixels differ by more than `levels` in some channel. A kept picture's pixels are blended in two steps,
// so a few on the edges of its soft shapes come out some levels apart.
int DifferentPixels(const Bitmap& a, const Bitmap& b, int levels) {
    int count = 0;
    for (std::size_t i = 0; i + 4 <= std::min(a.bytes.size(), b.bytes.size()); i += 4) {
        bool differs = false;
        for (std::size_t c = i; c < i + 4; ++c) differs = differs || std::abs(a.bytes[c] - b.bytes[c]) > levels;
        count += differs ? 1 : 0;
    }
    return count;
}

TEST_F(BattleDrawing, AShakeShowsTheStillHudAsKeptPicturesWithTheirOwnPixels) {
    Shot("battle-hud");
    const std::vector<LayerCache*> caches = StillHud();
    ASSERT_TRUE(std::ranges::none_of(caches, [](const LayerCache* cache) { return cache == nullptr; }));
    ScreenShake::Shake(30, 0.5f);
    for (int frame = 0; frame < 4; ++frame) {
        game.Wait(1.0 / 60);
        const DrawList list = Frame();
        for (const char* sprite : {"panel_gold", "slot_empty", "banner_dark", "button_dark"}) {
            const bool drawn = std::ranges::any_of(
                list.Runs(), [&](const DrawList::Run& run) { return run.texture.Name() == sprite; });
            EXPECT_FALSE(drawn) << sprite << " is painted again in frame " << frame;
        }
        const Bitmap kept = game.Picture();
        for (LayerCache* cache : caches) cache->SetEnabled(false);
        const Bitmap drawn = game.Picture();
        EXPECT_LE(test::LargestDifference(kept, drawn), 10) << "in frame " << frame;
        EXPECT_LE(DifferentPixels(kept, drawn, 2), 20) << "in frame " << frame;
        for (LayerCache* cache : caches) cache->SetEnabled(true);
    }
    Shot("battle-shake-hud");
}

// While the screen shakes, the field and the HUD move as one picture, kept unmoved and painted again only where they
// change, and copied moved into the window; what lies over them is painted as it is. Each frame that the window shows
// is the one that the frame's list paints whole, and so is the first after the shake.
TEST_F(BattleDrawing, AShakesFramesCopyTheFieldAndTheHudMovedAndShowWhatTheyPaintWhole) {
    const int width = static_cast<int>(Screen::Width()), height = static_cast<int>(Screen::Height());
    Window window({.size = {width, height}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    DrawList shown = ShowWhole(renderer, width, height), next;
    ScreenShake::Shake(30, 0.4f);
    int moved = 0;
    for (int frame = 0; frame < 30; ++frame) {
        const std::vector<DrawList::Scissor> regions = ShowNextFrame(renderer, shown, next, width, height);
        if (frame % 3 != 0 && frame < 28) continue;
        // The window paints some plain colours by a road of its own, and a picture's edges read as it is placed
        // there, so a few hundred pixels come out some levels apart however the frame is painted; so do the edges of
        // the labels' inks that memory paints over the scenery.
        const Bitmap painted = renderer.DrawToBitmap(shown, width, height), inWindow = renderer.WindowPicture();
        EXPECT_LE(test::LargestDifference(inWindow, painted), 12) << "in frame " << frame;
        EXPECT_LE(DifferentPixels(inWindow, painted, 2), 40) << "in frame " << frame;
        if (!shown.AddedMovedWhole() || regions.empty() || frame == 0) continue;
        ++moved;
        // Only what lies over the field and the HUD is painted into the window.
        const PaintedPixels& last = renderer.LastPainted();
        EXPECT_LT(last.Total() - last.copied, width * height / 10) << "in frame " << frame;
    }
    EXPECT_GE(moved, 5);
    EXPECT_FALSE(shown.AddedMovedWhole());
}

// Two flashes over a shaken screen, with a blow's rays between them: outside the rays both are painted as one sheet,
// and the window shows what the frame paints whole, a rounding apart.
TEST_F(BattleDrawing, AShakesFlashesOverOneAnotherPaintTheScreenOnceOutsideWhatLiesBetween) {
    const int width = static_cast<int>(Screen::Width()), height = static_cast<int>(Screen::Height());
    Window window({.size = {width, height}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    auto* stage = Scenes::FindComponent<EffectStage>();
    ASSERT_TRUE(stage);
    DrawList shown = ShowWhole(renderer, width, height), next;
    ScreenShake::Shake(30, 0.4f);
    stage->Play(Vec2{}, {fx::Flash{{1, 0.3f, 0.04f}, 0.14f, 0.3f}});
    stage->Play(Vec2{}, {fx::VexaPulse{"Rays", fx::Art::AuraRays, 300, {1, 0.9f, 0.5f, 0.4f}, 0.3f, {0.8f, 1.2f}, 40}});
    stage->Play(Vec2{}, {fx::Flash{{0.3f, 0.6f, 1}, 0.1f, 0.3f}});
    int once = 0;
    for (int frame = 0; frame < 16; ++frame) {
        const std::vector<DrawList::Scissor> regions = ShowNextFrame(renderer, shown, next, width, height);
        if (!shown.AddedMovedWhole() || regions.empty() || frame == 0) continue;
        const PaintedPixels& last = renderer.LastPainted();
        if (last.Total() - last.copied < 1.5 * width * height) ++once;
        const Bitmap painted = renderer.DrawToBitmap(shown, width, height), inWindow = renderer.WindowPicture();
        // The field's figures, glows and plates painted in memory over the scenery read the figures' cells bilinear
        // once more: a few dozen pixels on their edges come out 3 to 7 levels apart. The plates' and the HUD's glyphs
        // read their fields a level off where a pixel falls within a hair of halfway between two 256ths of a texel,
        // which the ink's edge turns into up to a dozen levels, in a few dozen pixels.
        EXPECT_LE(test::LargestDifference(inWindow, painted), 12) << "in frame " << frame;
        EXPECT_LE(DifferentPixels(inWindow, painted, 2), 100) << "in frame " << frame;
    }
    EXPECT_GE(once, 8);
}

// A pan's frames compose the layers and the light in memory once their pictures are read back, a frame after each is
// painted, and the window shows what the frame's list paints whole: the composed layers' pixels are the rasteriser's
// own, and only what the window paints by roads of its own, plain colours and edges, comes out a level or two apart.
// The frame after its last lays the bands back over the layers' picture, reads that back at once and paints the shafts
// over it in memory, as a shaft's step does.
TEST_F(BattleDrawing, APansFramesComposedInMemoryShowWhatTheyPaintWhole) {
    const int width = static_cast<int>(Screen::Width()), height = static_cast<int>(Screen::Height());
    Window window({.size = {width, height}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    DrawList shown = ShowWhole(renderer, width, height), next;
    auto& backdrop = *Scenes::FindComponent<BattleBackdrop>();
    backdrop.PanRight(0.5f, 0.5f);
    int composed = 0;
    std::optional<double> composedAfterTheEnd;
    for (int frame = 0; frame < 40; ++frame) {
        const std::vector<DrawList::Scissor> regions = ShowNextFrame(renderer, shown, next, width, height);
        if (regions.empty()) continue;
        // Once every layer's picture is read back, the rasteriser paints only what lies over them.
        const PaintedPixels& last = renderer.LastPainted();
        if (last.composed > 0 && last.moving + last.still - last.hidden < width * height / 2) ++composed;
        if (!backdrop.light->IsEnabled() && !composedAfterTheEnd) composedAfterTheEnd = last.composed;
        const Bitmap painted = renderer.DrawToBitmap(shown, width, height), inWindow = renderer.WindowPicture();
        // But for the plates' and the HUD's glyphs, painted in memory over the scenery before and after the pan, as in
        // a shake.
        EXPECT_LE(test::LargestDifference(inWindow, painted), 12) << "in frame " << frame;
        EXPECT_LE(DifferentPixels(inWindow, painted, 2), 30) << "in frame " << frame;
    }
    EXPECT_GE(composed, 15) << "all but the pan's first frames and its last";
    EXPECT_FALSE(backdrop.light->IsEnabled());
    ASSERT_TRUE(composedAfterTheEnd);
    EXPECT_GT(*composedAfterTheEnd, 0.2 * width * height) << "the shafts after the pan's end, painted in memory";
}

// Of the pictures of a pan, the first of the window's new size when it is resized.
constexpr std::size_t kResizedFrame = 7;

// The layers and the bands alone, as the window shows them from a frame before a pan to three after it, from the start
// of the stage's backdrop, the pan readied that many frames ahead (for one planned `planned` frames on, where that is
// given), with `meanwhile` called before each frame from the readying's first on, by the frame's place less one, and
// the window resized mid-pan if asked; and which of them is the pan's last frame.
std::pair<std::vector<Bitmap>, std::size_t> PanPictures(Driver& game, bool keepsLayers,
                                                        std::optional<WindowSize> resized = {}, int readied = 0,
                                                        const std::function<void(int)>& meanwhile = {},
                                                        int planned = 0) {
    auto& backdrop = *Scenes::FindComponent<BattleBackdrop>();
    const ChapterData* chapter = ChapterData::LoadStory(3);
    backdrop.ShowStage(chapter, chapter->StageAt(10), false);
    auto* parallax = Scenes::FindComponent<ParallaxBackground>();
    parallax->keepsLayersForPans = keepsLayers;
    game.Wait(0.5);
    std::vector<Bitmap> pictures{game.Picture()};
    if (readied > 0) backdrop.ReadyPan(0.5f, static_cast<float>(planned > 0 ? planned : readied) / 60);
    for (int frame = 0; frame < readied; ++frame) {
        if (meanwhile) meanwhile(frame);
        game.Wait(1.0 / 60);
        pictures.push_back(game.Picture());
    }
    backdrop.PanRight(0.5f, 0.25f);  // as between two waves, in a frame's update
    pictures.push_back(game.Picture());
    // Its last step is shown in the frame before it is over.
    std::size_t last = 0;
    while (last == 0 || pictures.size() < last + 4) {
        // Once every layer is kept, the window may change its size mid-pan.
        if (resized && pictures.size() == kResizedFrame) game.Resize(*resized);
        if (meanwhile) meanwhile(static_cast<int>(pictures.size()) - 1);
        game.Wait(1.0 / 60);
        pictures.push_back(game.Picture());
        if (last == 0 && !parallax->IsPanning()) last = pictures.size() - 2;
    }
    return {pictures, last};
}

// How many pixels of `moved` lie beyond the range of `drawn` round them, a pixel to either side, by more than `levels`
// in some channel: a picture moved across by up to half a pixel lies within it.
int BeyondNeighbours(const Bitmap& moved, const Bitmap& drawn, int levels) {
    int count = 0;
    for (int y = 0; y < moved.height; ++y) {
        for (int x = 1; x + 1 < moved.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * moved.width + x) * 4;
            bool beyond = false;
            for (std::size_t c = at; c < at + 4; ++c) {
                const auto [low, high] = std::minmax({drawn.bytes[c - 4], drawn.bytes[c], drawn.bytes[c + 4]});
                beyond = beyond || moved.bytes[c] + levels < low || moved.bytes[c] > high + levels;
            }
            count += beyond ? 1 : 0;
        }
    }
    return count;
}

// Its frames in motion show each layer's kept picture on the nearest whole pixel, up to half a pixel from where the
// layer itself would paint; the frames before the layers move, those in which a readied pan's pictures are painted
// among them, the pan's last and those after it are the very pixels.
TEST_F(BattleDrawing, APansEdgesShowTheLayersAsTheyAreAndItsMotionMovesThemWithinHalfAPixel) {
    for (Node* node : Scenes::Find("Canvas")->ChildList()) {
        if (node->Name() != "Background") node->SetActive(false);
    }
    for (const char* path : {"Canvas/Background/Air", "Shafts"}) Scenes::Find(path)->SetActive(false);
    // At a size whose pixels are not the layout's, the layers' edges fall within pixels.
    for (const auto& [size, readied] : {std::pair{WindowSize{1920, 1080}, 0}, std::pair{WindowSize{1920, 1080}, 7},
                                        std::pair{WindowSize{1194, 672}, 0}, std::pair{WindowSize{1194, 672}, 7}}) {
        game.Resize(size);
        const auto [kept, last] = PanPictures(game, true, {}, readied);
        const auto [drawn, drawnLast] = PanPictures(game, false, {}, readied);
        ASSERT_EQ(kept.size(), drawn.size());
        ASSERT_EQ(last, drawnLast);
        ASSERT_GE(last, 10u + readied);
        for (std::size_t frame = 0; frame < kept.size(); ++frame) {
            const int difference = test::LargestDifference(kept[frame], drawn[frame]);
            if (frame < 2u + readied || frame >= last) {
                EXPECT_EQ(difference, 0) << "frame " << frame << " at " << size.width << ", readied " << readied;
                continue;
            }
            EXPECT_GT(difference, 0) << "the kept pictures are shown in frame " << frame << " at " << size.width;
            // Where layers moved apart overlap, a few hundred pixels of two million: at most 288.
            if (size.width == 1920) EXPECT_LT(BeyondNeighbours(kept[frame], drawn[frame], 3), 500) << "frame " << frame;
        }
    }
}

// A readying that something else comes into, or a pan that comes sooner or later than planned: the frames before the
// layers move, and the pan's last and those after it, are still the very pixels of the layers drawn as they are, but
// for the frame in which the window changes its size, which is laid out for the old one either way.
TEST_F(BattleDrawing, AReadiedPanAmongOtherChangesShowsTheLayersAsTheyAre) {
    for (Node* node : Scenes::Find("Canvas")->ChildList()) {
        if (node->Name() != "Background") node->SetActive(false);
    }
    for (const char* path : {"Canvas/Background/Air", "Shafts"}) Scenes::Find(path)->SetActive(false);
    const WindowSize size{1194, 672};
    // A pan leaves a few pixels of the stage a level from how they showed before the first one, so each run follows
    // one.
    game.Resize(size);
    PanPictures(game, false);
    struct Case {
        const char* what;
        int readied, planned, resizedAt;
        std::function<void(int)> meanwhile;
    };
    const Case cases[] = {
        {"resized", 9, 0, 4,
         [&](int frame) {
             if (frame == 4) game.Resize({1111, 613});
         }},
        {"paused", 9, 0, -1,
         [](int frame) {
             if (frame == 2 || frame == 6) Time::SetScale(frame == 2 ? 0 : 1);
         }},
        {"shaken", 9, 0, -1,
         [](int frame) {
             if (frame == 1) ScreenShake::Shake(30, 0.1f);
         }},
        // From two frames before the pan's last, the 25th picture, to three after it.
        {"shaken through its end", 9, 0, -1,
         [](int frame) {
             if (frame == 22) ScreenShake::Shake(30, 0.1f);
         }},
        // The next pan readied once this one is over, and the stage shown anew while it readies, by the run after.
        {"readied again after it, and the stage shown anew", 9, 0, -1,
         [](int frame) {
             if (frame == 26) Scenes::FindComponent<BattleBackdrop>()->ReadyPan(0.5f, 0.2f);
         }},
        {"sooner than planned", 5, 12, -1, {}},
        {"later than planned", 12, 4, -1, {}},
    };
    for (const Case& c : cases) {
        const auto run = [&](bool keepsLayers) {
            game.Resize(size);
            Random::Seed(7);
            return PanPictures(game, keepsLayers, {}, c.readied, c.meanwhile, c.planned);
        };
        const auto [kept, last] = run(true);
        const auto [drawn, drawnLast] = run(false);
        ASSERT_EQ(kept.size(), drawn.size()) << c.what;
        ASSERT_EQ(last, drawnLast) << c.what;
        for (std::size_t frame = 0; frame < kept.size(); ++frame) {
            if (static_cast<int>(frame) == c.resizedAt + 1 || (frame >= 2u + c.readied && frame < last)) continue;
            EXPECT_EQ(test::LargestDifference(kept[frame], drawn[frame]), 0) << c.what << ", frame " << frame;
        }
    }
}

// A window made wider mid-pan shows more of each layer than the picture kept for it holds: the layers are drawn as
// they are for the rest of the pan, and no strip of them is left out. The frame in which the window changes its size
// is laid out for the old one, whether the layers are kept or not, and is not compared.
TEST_F(BattleDrawing, APanResizedInMotionShowsEveryLayerWhole) {
    for (Node* node : Scenes::Find("Canvas")->ChildList()) {
        if (node->Name() != "Background") node->SetActive(false);
    }
    for (const char* path : {"Canvas/Background/Air", "Shafts"}) Scenes::Find(path)->SetActive(false);
    for (const auto& [from, to] : {std::pair{WindowSize{1024, 768}, WindowSize{1366, 768}},
                                   std::pair{WindowSize{1194, 672}, WindowSize{1111, 613}}}) {
        game.Resize(from);
        const auto [kept, last] = PanPictures(game, true, to);
        game.Resize(from);
        const auto [drawn, drawnLast] = PanPictures(game, false, to);
        ASSERT_EQ(kept.size(), drawn.size());
        ASSERT_EQ(last, drawnLast);
        for (std::size_t frame = 0; frame < kept.size(); ++frame) {
            if (frame == kResizedFrame) continue;
            const int beyond = BeyondNeighbours(kept[frame], drawn[frame], 3);
            EXPECT_LT(beyond, frame < 2 || frame >= last ? 1 : 500) << "frame " << frame << " at " << to.width;
        }
    }
}
}  // namespace
}  // namespace qv
