#include "battle/scene/field/battle_backdrop.h"

#include <algorithm>
#include <cmath>

#include "base/collections.h"
#include "base/log.h"
#include "base/math.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "base/time.h"
#include "battle/presentation/backdrop/atmosphere_vfx.h"
#include "battle/presentation/backdrop/god_ray_shafts.h"
#include "battle/presentation/backdrop/parallax_background.h"
#include "battle/presentation/backdrop/ui_snow_emitter.h"
#include "battle/presentation/hard_battle_presentation.h"
#include "battle/rules/stage_data.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "engine/assets/assets.h"
#include "engine/render/pictures_ahead.h"
#include "engine/render/storage_ahead.h"
#include "engine/ui/layer_cache.h"
#include "engine/ui/screen.h"
#include "events/boss/rules/boss_definition.h"
#include "raid/raid_boss_definition.h"

namespace qv {

QV_COMPONENT(BattleBackdrop);

namespace {

constexpr const char* PvPBattleBackgroundPath = "Assets/Art/Generated/ArenaBattle/ArenaBattle_Fallback.png";
constexpr const char* kArenaLayerFolder = "Assets/FantasyBackgrounds/Arena BG/arena_parallax_layers_split/";
constexpr float PvPBattleParallaxSpeeds[] = {0.08f, 0.14f, 0.2f, 0.24f, 0.48f};
constexpr float kHazeFalloff = 1.8f;
// Of game time past its moment, for a pan readied that then does not come.
constexpr float kLongestReady = 3;
// Before a readied pan, in which the layers' pictures are painted: the renderer paints each in bands of rows, a share
// of a frame's painting at a time, about twelve frames for all of them at 1920x1080, and none in a frame whose shafts
// step.
constexpr float kReadyingFrames = 18;
// The layers' kept picture at a pan's end is begun within the frames for which the room that the light's picture made
// in the heap for another of its size waits (`Renderer::Device::RoomForNextTarget`), so that it takes its storage
// from there: made in fresh pages, it took 6 to 9 ms of the game's thread.
constexpr float kPanEndAheadFrames = 9;

struct BiomeProfile {
    int chapter;
    Color hazeColor;
    float hazeStrength;
    Color godRayTint;
    float godRayAlpha;
    int godRayShaftCount;
    bool spawnSnow = false;
};

// The first row serves every chapter without one.
constexpr BiomeProfile kBiomes[] = {
    {0, {0.68f, 0.8f, 0.92f}, 0.55f, {1, 0.92f, 0.55f}, 0.4f, 2},
    {1, {0.62f, 0.78f, 0.55f}, 0.5f, {1, 0.92f, 0.55f}, 0.4f, 2},
    {2, {0.68f, 0.8f, 0.92f}, 0.55f, {0.85f, 0.92f, 1}, 0.35f, 2, true},
    {3, {0.85f, 0.5f, 0.35f}, 0.65f, {1, 0.55f, 0.2f}, 0.5f, 3},
    {4, {0.92f, 0.85f, 0.65f}, 0.5f, {1, 0.95f, 0.8f}, 0.55f, 3},
    {5, {0.55f, 0.62f, 0.5f}, 0.7f, {0.75f, 0.85f, 0.6f}, 0.25f, 1},
    {6, {0.8f, 0.72f, 0.95f}, 0.45f, {1, 0.85f, 1}, 0.45f, 2},
    {21, {0.82f, 0.9f, 0.72f}, 0.12f, {1, 0.91f, 0.61f}, 0.3f, 2},
    {22, {0.42f, 0.73f, 0.92f}, 0.18f, {0.58f, 0.88f, 1}, 0.18f, 1},
    {23, {0.82f, 0.88f, 0.76f}, 0.11f, {1, 0.91f, 0.56f}, 0.3f, 2},
    {24, {0.72f, 0.82f, 0.9f}, 0.1f, {1, 0.73f, 0.34f}, 0.22f, 2},
};

const BiomeProfile& GetBiomeProfile(int chapterNumber) {
    const int chapter = FactionCampaignProgression::TryGetCoreChapter(chapterNumber).value_or(chapterNumber);
    const BiomeProfile* biome = FindBy(kBiomes, &BiomeProfile::chapter, chapter);
    return biome ? *biome : kBiomes[0];
}

int NumberOf(const ChapterData* chapter) { return chapter ? chapter->chapterNumber : 0; }

std::string PictureOf(const ChapterData* chapter) { return chapter ? chapter->battleBackground : ""; }

AtmosphereVFX& AddAtmosphere(const Widget& layer, AtmosphereMood mood, float emissionRate, float coverage,
                             bool foreground) {
    AtmosphereVFX& atmosphere = layer.Stretch().With<AtmosphereVFX>();
    atmosphere.mood = mood;
    atmosphere.emissionRate = emissionRate;
    atmosphere.coverage = coverage;
    atmosphere.foregroundLayer = foreground;
    return atmosphere;
}

}  // namespace

// The fallback must not flash before the battle's own picture.
void BattleBackdrop::OnCreate() { backgroundImage->SetEnabled(false); }

void BattleBackdrop::ShowStage(const ChapterData* chapter, const StageData* stage, bool hard) {
    const Color tint = hard ? HardBattlePresentation::BackgroundTint : kWhite;
    ApplyBattleBackground(OrElse(stage ? stage->battleBackgroundOverride : "", PictureOf(chapter)), tint);
    SpawnParallaxBackgroundIfNeeded(chapter, stage, tint);
    SetupAtmosphereVFX(NumberOf(chapter), false,
                       stage && stage->ambientParallaxLayerIndex >= 0 &&
                           stage->ambientParallaxAnimationMode != AmbientParallaxAnimationMode::TextureDrift);
}

void BattleBackdrop::ShowArena() {
    ApplyBattleBackground(Assets::Has(PvPBattleBackgroundPath) ? PvPBattleBackgroundPath : "", kWhite);
    SetupAtmosphereVFX(0, true, false);
    Layers layers{.hazeColor = {0.86f, 0.92f, 1}, .hazeStrength = 0.1f, .centered = true};
    for (const float speed : PvPBattleParallaxSpeeds) {
        const std::string path = fmt::format("{}Layer{}.png", kArenaLayerFolder, layers.keys.size());
        if (!Assets::Has(path)) return Log::Warning("[BattleUI] Arena parallax layer is missing: {}", path);
        layers.keys.push_back(path);
        layers.speeds.push_back(speed);
    }
    SpawnParallaxBackground(layers);
}

void BattleBackdrop::ShowRaid(const RaidBossDefinition& raid, RaidDifficulty difficulty) {
    ShowBossLair(raid.backgroundChapter, raid.BackgroundTintFor(difficulty),
                 {raid.battleParallaxLayers, raid.battleParallaxSpeeds, {1, 0.45f, 0.2f}, 0.22f});
}

void BattleBackdrop::ShowRelicBoss(const BossDefinition& boss) {
    ShowBossLair(boss.backgroundChapter, kWhite,
                 {boss.battleParallaxLayers, boss.battleParallaxSpeeds, {0.5f, 0.54f, 0.64f}, 0.28f});
}

void BattleBackdrop::ShowBossLair(const ChapterData* chapter, Color tint, const Layers& ownLayers) {
    ApplyBattleBackground(PictureOf(chapter), tint);
    if (ownLayers.keys.empty()) {
        SpawnParallaxBackgroundIfNeeded(chapter, nullptr, kWhite);
    } else {
        SpawnParallaxBackground(ownLayers);
    }
    SetupAtmosphereVFX(NumberOf(chapter), false, false);
}

// A pan asked for while another runs is dropped, and leaves the light's picture to the one that runs.
void BattleBackdrop::PanRight(float amount, float duration) {
    if (_parallax && !_panning && !_parallax->IsPanning()) StartRoutine(Pan(amount, duration));
}

// As the layers' picture holds them, whole where the screen cuts them off.
void BattleBackdrop::ReadBandsAhead() const {
    if (!parallaxRoot) return;
    const Rect layers = parallaxRoot->WorldTransform().Bounds(parallaxRoot->LocalRect());
    const Vec2 origin{std::round(layers.x), std::round(layers.y)};
    DrawList picture;
    for (const Ref<Image>& shade : {topShade, bottomShade}) {
        if (shade) shade->DrawAhead(picture, shade->GetSprite(), shade->GetNode(), Transform2D::From(-origin));
    }
    ReadPicturesAhead(std::move(picture), RoundToInt(layers.x + layers.width - origin.x),
                      RoundToInt(layers.y + layers.height - origin.y));
}

// The layers' kept picture is held meanwhile, and the frames show it as it was, while the layers' own pictures are
// painted unseen: until the pan, they stand where the layers do, a fraction of a pixel apart at most, and nothing else
// within them changes. So not for a layer that drifts, nor past a change of the screen's size, which would show them.
void BattleBackdrop::ReadyPan(float amount, float inSeconds) {
    if (_parallax && !_panning && !_parallax->IsPanning() && !_parallax->Drifts())
        StartRoutine(KeepLayersAhead(amount, inSeconds));
}

Routine BattleBackdrop::KeepLayersAhead(float amount, float inSeconds) {
    const std::vector<Ref<LayerCache>> round = CachesRoundLayers();
    if (round.empty() || !round.front() || !round.front()->IsEnabled()) co_return;
    const Ref<BattleBackdrop> self(this);
    const Ref<LayerCache> layers = round.front();
    const Ref<GodRayShafts> rays(lightShafts ? lightShafts->GetComponentInChildren<GodRayShafts>() : nullptr);
    // The pan takes them over.
    const ScopeExit done([self, layers] {
        if (!self || self->_panning) return;
        if (layers) layers->Hold(false);
        if (self->_parallax) self->_parallax->LetKeptGo();
    });
    LightStorageAhead();
    const Vec2 screen = Screen::Size();
    const int setups = _parallaxSetups;
    bool begun = false;
    for (float left = inSeconds;
         left > -kLongestReady && !_panning && Screen::Size() == screen && _parallaxSetups == setups;
         left -= Time::Delta()) {
        // Not in a frame whose shafts step, which paints the scenery's picture anew, nor in the one before: a layer's
        // target is made in the frame that asks for it, or in the next where the layer before was made in that one.
        const bool stepping =
            rays && rays->frameRate > 0 && (Time::Ticks(rays->frameRate) || Time::TicksNext(rays->frameRate));
        if (left <= kReadyingFrames * Time::Delta() && !stepping) {
            layers->Hold(true);
            begun ? _parallax->KeepAnother() : _parallax->KeepLayersFor(amount);
            begun = true;
        }
        co_await NextFrame();
    }
}

// The light's picture, made in the pan's first frame, takes storage made in the frames before its readying, which have
// time to spare: its cache's, on whole pixels as the canvas cuts it.
void BattleBackdrop::LightStorageAhead() const {
    if (!light) return;
    const Node& node = light->GetNode();
    const Rect bounds = node.WorldTransform().Bounds(node.LocalRect());
    const auto pixels = [](float low, float high) { return static_cast<int>(std::round(high) - std::round(low)); };
    KeepStorageAhead(pixels(bounds.x, bounds.x + bounds.width), pixels(bounds.y, bounds.y + bounds.height));
}

// The layers slide under the bands and the shafts, which stand still but for the shafts' slow pulse: laid over the
// layers as one picture, they cost a frame one flat copy instead of the turned shafts and the bands painted again.
// When the layers stand still, the bands are kept in the layers' picture, under the shafts, which take the bands'
// colour where they pass under them, so that a step of their pulse does not paint the bands again. The light's picture
// is painted a frame before the layers move, while the scenery still shows its kept picture; the kept pictures round
// the layers then change in every frame of the pan, so they are drawn as they are, not painted into their targets
// once. At its end the layers are painted into their kept picture alone, under the light, and in the next frame the
// bands are painted back over it and the scenery takes the light back. Meanwhile the shafts' pulse holds, which would
// paint the light's picture again at each step, and goes on from where it stood. The layers themselves are kept as
// pictures of their own for the pan, each painted in one of the frames before it where it was readied, or else in one
// of its first frames, then moved whole, and drawn as they are again in its last frame.
Routine BattleBackdrop::Pan(float amount, float duration) {
    const Ref<BattleBackdrop> self(this);
    const Ref<LayerCache> kept = light;
    const std::vector<Ref<LayerCache>> round = CachesRoundLayers();
    const Ref<GodRayShafts> rays(lightShafts ? lightShafts->GetComponentInChildren<GodRayShafts>() : nullptr);
    const auto lit = [self, kept, rays](bool on) {
        if (self) self->LayShades(on);
        if (kept) {
            kept->KeepInMemory(on);
            kept->SetEnabled(on);
        }
        if (rays) rays->Hold(on);
    };
    // The layers' own cache comes first, then those round it.
    const auto moving = [round](bool layers, bool rest) {
        for (std::size_t i = 0; i < round.size(); ++i) {
            if (round[i]) round[i]->SetMoving(i == 0 ? layers : rest);
        }
    };
    const auto held = [round](bool on) {
        for (std::size_t i = 1; i < round.size(); ++i) {
            if (round[i]) round[i]->Hold(on);
        }
    };
    _panning = true;
    if (!round.empty() && round.front()) round.front()->Hold(false);
    const ScopeExit done([self, lit, moving, held] {
        if (self && self->_parallax) self->_parallax->LetKeptGo();
        held(false);
        moving(false, false);
        lit(false);
        if (self) self->_panning = false;
    });
    lit(true);
    moving(true, false);
    held(true);
    if (_parallax) _parallax->KeepLayersFor(amount);
    co_await NextFrame();
    held(false);
    moving(true, true);
    if (!_parallax) co_return;
    StartRoutine(PaintPanEndAhead(std::min(duration / 4, kPanEndAheadFrames * Time::Delta())));
    // The last frame paints the layers at their new places into their kept picture, under the light; the next lays
    // the bands back over that picture, painting only them, and gives the light back to the scenery's.
    co_await _parallax->PanRight(amount, duration, [moving] { moving(false, true); });
}

// Once the pan's first frames have composed the layers' own pictures, in frames that have time to spare: the layers'
// kept picture as the pan's last frame paints it, painted ahead of it.
Routine BattleBackdrop::PaintPanEndAhead(float inSeconds) {
    co_await Seconds(inSeconds);
    const std::vector<Ref<LayerCache>> round = CachesRoundLayers();
    if (!_panning || !_parallax || !_parallax->IsPanning() || round.empty() || !round.front()) co_return;
    if (auto atEnd = _parallax->PictureAtPanEnd(round.front()->GetNode()))
        round.front()->PaintAheadAtRest(std::move(atEnd->picture), atEnd->size);
}

// Into the light's picture, before the shafts, or back into the layers' one, after the layers.
void BattleBackdrop::LayShades(bool withLight) {
    Node* into = withLight && light ? &light->GetNode() : parallaxRoot.Get();
    if (!into) return;
    for (const Ref<Image>& shade : {topShade, bottomShade}) {
        if (!shade) continue;
        shade->GetNode().SetParent(into);
        if (withLight) shade->GetNode().SetSiblingIndex(shade == topShade ? 0 : 1);
    }
}

std::vector<Ref<LayerCache>> BattleBackdrop::CachesRoundLayers() const {
    std::vector<Ref<LayerCache>> caches;
    for (Node* node = parallaxRoot.Get(); node && node != &GetNode(); node = node->Parent()) {
        if (auto* cache = node->GetComponent<LayerCache>()) caches.emplace_back(cache);
    }
    return caches;
}

void BattleBackdrop::ApplyBattleBackground(const std::string& key, Color tint) {
    if (!key.empty()) backgroundImage->SetSprite(key);
    backgroundImage->SetColor(tint.WithAlpha(1));
    backgroundImage->SetEnabled(true);
}

void BattleBackdrop::SpawnParallaxBackground(const Layers& layers) {
    std::vector<Texture> textures;
    textures.reserve(layers.keys.size());
    for (const std::string& key : layers.keys) textures.push_back(Assets::LoadTexture(key));
    _parallax = parallaxRoot.Ensure("ParallaxBackground").With<ParallaxBackground>();
    ++_parallaxSetups;
    _parallax->Setup(textures, layers.speeds, parallaxRoot, layers.offsets, layers.centered);
    _parallax->SetHazeProfile(layers.hazeColor, layers.hazeStrength, kHazeFalloff);
    backgroundImage->SetEnabled(false);
}

void BattleBackdrop::SpawnParallaxBackgroundIfNeeded(const ChapterData* chapter, const StageData* stage, Color tint) {
    const StageData plain;
    const StageData& scenery = stage ? *stage : plain;
    const BiomeProfile& biome = GetBiomeProfile(NumberOf(chapter));
    const float haze = scenery.parallaxHazeStrengthOverride;
    Layers layers{scenery.parallaxLayersOverride, scenery.parallaxSpeedsOverride, biome.hazeColor,
                  haze >= 0 ? haze : biome.hazeStrength, scenery.parallaxLayerOffsetsOverride};
    if (layers.keys.empty() && chapter) {
        layers.keys = chapter->parallaxLayers;
        layers.speeds = chapter->parallaxSpeeds;
    }
    if (layers.keys.empty()) return;
    SpawnParallaxBackground(layers);
    _parallax->SetGlobalTint(tint);
    _parallax->ConfigureAmbientLayerMotion(scenery.ambientParallaxLayerIndex, scenery.ambientParallaxUvSpeed,
                                           scenery.ambientParallaxSwayAmplitude, scenery.ambientParallaxSwayPeriod,
                                           scenery.ambientParallaxAnimationMode, scenery.ambientParallaxParticleCount);
}

void BattleBackdrop::SetupAtmosphereVFX(int chapterNumber, bool arena, bool ownAmbientMotion) {
    const BiomeProfile& biome = GetBiomeProfile(chapterNumber);
    const EdgeShades shades(topShade, bottomShade);
    GodRayShafts& rays = lightShafts.Ensure("GodRays").Stretch().With<GodRayShafts>();
    rays.shaftCount = biome.godRayShaftCount;
    rays.baseAlpha = biome.godRayAlpha;
    rays.tint = biome.godRayTint;
    rays.under = shades;
    // The shafts' steps paint the scenery's picture over the layers' one in memory, which is read back once painted.
    if (const std::vector<Ref<LayerCache>> caches = CachesRoundLayers(); !caches.empty() && caches.front())
        caches.front()->KeepInMemory(true);

    if (biome.spawnSnow) {
        const Widget node = behindUnits.Ensure("UISnowEmitter").Stretch();
        UISnowEmitter& snow = node.With<UISnowEmitter>();
        snow.flakeSprite = SpriteSource("ui/glow");
        snow.SetCornerTint(shades.Under(node.Get()));
    }
    if (ownAmbientMotion) return;
    AddAtmosphere(behindUnits.Ensure("BattleAtmosphere_BG"), AtmosphereMood::DustMotes, arena ? 4 : 6, 1.2f, false)
        .under = shades;
    if (arena) return;
    AddAtmosphere(beforeUnits.Ensure("BattleAtmosphere_FG"),
                  biome.spawnSnow ? AtmosphereMood::Snow : AtmosphereMood::DustMotes, 3.5f, 1.3f, true);
}

}  // namespace qv
