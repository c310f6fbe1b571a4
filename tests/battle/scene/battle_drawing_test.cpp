#include "battle/presentation/screen_shake.h"
#include "battle/scene/field/battle_backdrop.h"
#include "battle_scene_fixture.h"
#include "engine/render/batcher.h"
#include "engine/render/bitmap.h"
#include "engine/render/hidden_parts.h"
#include "engine/render/texture_state.h"
#include "engine/ui/layer_cache.h"
#include "engine/ui/ui.h"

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

    // The first kept picture that a list shows.
    static Texture KeptPicture(const DrawList& list) {
        const auto run = std::ranges::find_if(
            list.Runs(), [](const DrawList::Run& run) { return run.texture.Name() == "layer cache"; });
        return run == list.Runs().end() ? Texture() : run->texture;
    }

    // Whether the scenery's kept picture is shown, and painted without blending.
    static bool ShowsOpaqueScenery(const DrawList& list) {
        Batcher batcher(1);
        batcher.Sort(list);
        return std::ranges::any_of(batcher.Batches(), [](const Batcher::Batch& batch) {
            return batch.state->texture.Name() == "layer cache" && !batch.blended;
        });
    }
};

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
    HiddenParts hidden;
    ASSERT_TRUE(hidden.LeaveOut(list));
    // The volcano's ground is opaque over its lower half; its front frame is clear over most of its height.
    for (const int layer : {0, 4}) {
        EXPECT_LT(Area(hidden.Visible(), LayerPicture(layer)), 0.6 * Area(list, LayerPicture(layer))) << layer;
    }
    game.Wait(1);
    Frame();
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
    EXPECT_GT(Area(list, LayerPicture(0)), 0);
    EXPECT_EQ(layers.State()->version, layersVersion) << "the layers' kept picture is not painted for the pan";
    EXPECT_LE(scenery.State()->version, sceneryVersion + 1) << "the scenery's only as the light is laid apart";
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

TEST_F(BattleDrawing, AfterAPanTheLayersArePaintedIntoTheirPictureUnderTheLightsPicture) {
    auto& backdrop = *Scenes::FindComponent<BattleBackdrop>();
    Frame();
    game.Wait(1.0 / 60);
    const Texture layers = KeptPicture(std::get<TargetSource>(KeptPicture(Frame()).State()->source).picture);
    ASSERT_TRUE(layers);
    const Texture rays = Widget(Scenes::Find("Shaft_0")).With<Image>().GetSprite().GetTexture();
    backdrop.PanRight(0.5f, 0.25f);
    int painted = 0;
    for (std::uint32_t version = layers.State()->version; painted < 2 && backdrop.light->IsEnabled();) {
        game.Wait(1.0 / 60);
        const DrawList list = Frame();
        if (std::exchange(version, layers.State()->version) == version) continue;
        ++painted;
        EXPECT_EQ(Area(list, rays), 0) << "the light is laid over them as one picture meanwhile";
    }
    EXPECT_EQ(painted, 1);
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

}  // namespace
}  // namespace qv
