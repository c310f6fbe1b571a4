/*
 * Checks the battle's scenery: panning texture layers, particle fields and moods on one side, and
 * a background built from a set of themed sprites on the other. The first fixture loads five
 * layers into a parallax background, which the tests pan or turn into particles. The second fills
 * a set, hands it to the builder and steps frames, after which tests look the built objects up by
 * name under the builder's container. Results are read from the widgets after stepping time, since
 * the effects build and move as frames pass.
 */
#include "battle/presentation/backdrop/atmosphere_vfx.h"
#include "battle/presentation/backdrop/god_ray_shafts.h"
#include "battle/presentation/backdrop/parallax_background.h"
#include "battle/presentation/backdrop/ui_ambient_particle_emitter.h"
#include "battle/presentation/backdrop/ui_snow_emitter.h"
#include "battle/presentation/backdrop/wrapped_image.h"
#include "battle/presentation/themed/background_builder.h"
#include "battle/presentation/themed/ornaments.h"
#include "battle/presentation/themed/weather_controller.h"
#include "battle_stage.h"
#include "engine/assets/assets.h"
#include "engine/particles/particle_emitter.h"
#include "engine/ui/mesh.h"

namespace qv {
namespace {

using namespace test;
using namespace Backgrounds;
using Mode = AmbientParallaxAnimationMode;

class BackdropTest : public BattleStage {
protected:
    BackdropTest() {
        std::vector<Texture> layers;
        // The order gives each layer its index, from 0 for the sky, the farthest, to 4 for the
        // front.
        for (const std::string depth : {"sky", "far", "mid", "ground", "front"}) {
            layers.push_back(Assets::LoadTexture("scenery/" + depth + "/forest"));
        }
        parallax.Setup(layers, {}, canvas);
    }
    RawImage& Layer(int index) { return Widget(parallax)["ParallaxLayer_" + std::to_string(index)].With<RawImage>(); }

    ParallaxBackground& parallax = canvas.Add("ParallaxBackground").With<ParallaxBackground>();
};

// Lets the test call BuildMesh directly and count the quads.
struct OpenWrappedImage : WrappedImage {
    using WrappedImage::BuildMesh;
};

TEST_F(BackdropTest, AWindowFarAlongItsTextureStillEndsInWholeTiles) {
    // From 2^24 on, adding one to a float leaves it as it was.
    auto& image = canvas.Add("Far").With<OpenWrappedImage>();
    // The window runs from 16777216 to 16777218, two tiles across 200 units, hence two quads.
    // Walking there by adding 1 to a float would never leave the first tile.
    image.SetUvRect({16777216.0f, 0, 2, 1});
    Mesh mesh;
    image.BuildMesh(mesh, {0, 0, 200, 100});
    EXPECT_EQ(mesh.quads.size(), 2u);
}

TEST_F(BackdropTest, NearerLayersPanFurtherAndASecondPanIsDropped) {
    parallax.StartRoutine(parallax.PanRight(0.6f, 1));
    StepSeconds(0.3);
    // Asked for 0.3 s into the first pan, this one must change nothing. Layer 4 ends at the first
    // pan's 0.6, and layer 0 at a tenth of that.
    parallax.StartRoutine(parallax.PanRight(5, 0.1f));
    StepSeconds(1);
    EXPECT_NEAR(Layer(0).UvRect().x, 0.06f, 1e-4);
    EXPECT_NEAR(Layer(4).UvRect().x, 0.6f, 1e-4);
    EXPECT_EQ(Layer(4).GetColor(), kWhite);
    // Distance also darkens: the nearest layer keeps plain white, and the sky is darker than the
    // middle.
    EXPECT_LT(Layer(0).GetColor().r, Layer(2).GetColor().r);
}

TEST_F(BackdropTest, AParticleFieldReplacesItsLayerAndKeepsItsParticlesNearTheScreen) {
    for (const Mode mode : {Mode::RisingEmbers, Mode::DriftingMagicMotes, Mode::Fireflies, Mode::SnowFlurries}) {
        parallax.ConfigureAmbientLayerMotion(4, {}, 0, 4, mode, 100);
        // Twenty seconds give particles time to stray; each must still lie within 80 units of the
        // canvas, and the count must hold at 64.
        StepSeconds(20);
        EXPECT_FALSE(Layer(4).GetNode().IsActive());
        const auto& field = Widget(parallax)["AmbientParticles_Layer4"].With<UIAmbientParticleEmitter>();
        EXPECT_EQ(field.Particles().size(), 64u);
        for (const auto& particle : field.Particles()) {
            EXPECT_TRUE(canvas->LocalRect().Expanded(80).Contains(particle.position));
        }
    }
    // Going back to texture drift must remove the field and show the layer again. At 0.1 a second,
    // two seconds bring its window to 0.2.
    parallax.ConfigureAmbientLayerMotion(4, {0.1f, 0}, 0, 4, Mode::TextureDrift, 0);
    StepSeconds(2);
    EXPECT_FALSE(Widget(parallax).Find("AmbientParticles_Layer4"));
    EXPECT_TRUE(Layer(4).GetNode().IsActive());
    EXPECT_NEAR(Layer(4).UvRect().x, 0.2f, 0.01f);
}

TEST_F(BackdropTest, MoodsBuildThemselvesFromTheirFields) {
    canvas.Add("Rays").Stretch().With<GodRayShafts>();
    canvas.Add("Snow").Stretch().With<UISnowEmitter>().flakeSprite = Assets::LoadSprite("glyph/snow");
    auto& leaves = canvas.Add("Mood").Stretch().With<AtmosphereVFX>();
    // Mood and foreground flag are set before any frame is stepped, and the child looked up below
    // carries both in its name.
    leaves.mood = AtmosphereMood::Leaves;
    leaves.foregroundLayer = true;
    StepSeconds(3);
    Shot("moods");
    EXPECT_EQ(canvas["Rays/Shaft_0"]->Rotation(), -23);
    EXPECT_GT(canvas["Mood/Atmosphere_Leaves_FG"].With<ParticleEmitter>().ParticleCount(), 5);
}

class ThemedBackgroundTest : public BattleStage {
protected:
    ThemedBackgroundTest() {
        set.sky.sprite = "scenery/sky/forest";
        set.crowd.sprite = "scenery/mid/forest";
        set.floor.sprite = "scenery/ground/forest";
        set.flameStrip = "scenery/flat/forest";
        set.flameAnchors = {{-3, 6.5f}};
        set.weather = WeatherKind::Fog;
        // Snow starts shown and fog hidden, the reverse of what the fog weather should leave, so
        // the test sees both switched.
        weather.snow = Widget(weather).Add("Snow");
        weather.fog = Widget(weather).Add("Fog").Hidden();
        // The set must be complete before frames are stepped: the looping test finds its layers
        // without calling Rebuild.
        builder.set = &set;
        StepFrames();
    }
    Widget Built(const char* name) const { return Widget(builder)[BackgroundBuilder::ContainerName][name]; }

    BackgroundSet set;
    // Declaration order matters from here on: camera and builder are added to the world, and the
    // weather to the camera.
    Widget world = canvas.Add("World");
    WorldCamera& camera = world.Add("Camera").With<WorldCamera>();
    WeatherController& weather = Widget(camera).Add("Weather").With<WeatherController>();
    BackgroundBuilder& builder = world.Add("Background").With<BackgroundBuilder>();
};

TEST_F(ThemedBackgroundTest, BuildsItsLayersFlamesAndWeatherInOrder) {
    builder.Rebuild();
    EXPECT_TRUE(WasLogged("[BackgroundBuilder] Built theme 'arena' (5 layer objects)."));
    // A rebuild must replace the container, not add a second beside it.
    EXPECT_EQ(builder.GetNode().ChildCount(), 1);
    EXPECT_NEAR(Built("0_sky")->Scale().y, 1.04f, 1e-3);
    // The flame comes directly before the floor among its siblings, so the floor is painted over
    // its foot.
    EXPECT_EQ(Built("flame_-3.0_6.5")->SiblingIndex() + 1, Built("5_floor")->SiblingIndex());
    EXPECT_TRUE(weather.fog->IsActive());
    EXPECT_FALSE(weather.snow->IsActive());
    StepSeconds(0.3);
    // Frame 3 after 0.3 s means about ten frames a second.
    EXPECT_EQ(Built("flame_-3.0_6.5").With<FlameFlipbook>().Frame(), 3);
}

TEST_F(ThemedBackgroundTest, LoopingLayersCoverTheViewHoweverFarTheCameraGoes) {
    const Widget pillar = world.Add("Pillar").Size({2, 8});
    pillar.With<ScreenAnchoredLayer>().anchor = ScreenEdge::Right;
    // Without sway the pillar's bounds stay still, so its right edge can be held to the screen's
    // within a pixel.
    pillar.With<BannerSway>().rotationAmplitude = 0;
    auto& panner = Widget(camera).With<TestCameraPanner>();
    game.Drag("1500,500", {-1000, 200});
    // Dragging 1000 pixels left moves the camera 10 units right, 100 pixels to a unit; the 200
    // pixels of vertical drag are ignored.
    EXPECT_NEAR(camera.Position().x, 10, 0.5f);
    EXPECT_EQ(camera.Position().y, 0);

    panner.autoPan = true;
    for (int second = 0; second < 20; ++second) {
        StepSeconds(1);
        const Rect a = Built("3b_crowd")->WorldRect();
        const Rect b = Built("3b_crowd_copyB")->WorldRect();
        // The two crowd copies may lie either way round but must be one width apart. Their union
        // alone would hide a gap between them.
        EXPECT_NEAR(std::abs(a.x - b.x), a.width, 1);
        for (const Rect covered : {a.Union(b), Built("0_sky")->WorldRect()}) {
            EXPECT_TRUE(covered.Left() <= 0 && covered.Right() >= 1920);
        }
        EXPECT_NEAR(pillar->WorldRect().Right(), 1920, 1);
    }
    Shot("themed");
}

}  // namespace
}  // namespace qv
