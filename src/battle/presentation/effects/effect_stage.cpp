#include "battle/presentation/effects/effect_stage.h"

#include <array>

#include "base/math.h"
#include "battle/fight/battle_manager.h"
#include "battle/presentation/battle_projectile.h"
#include "battle/presentation/combat_vfx.h"
#include "battle/presentation/effects/hero_looks.h"
#include "battle/presentation/effects/radial_art.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/skill_data.h"
#include "engine/assets/assets.h"
#include "engine/async/scheduler.h"
#include "engine/render/pictures_ahead.h"
#include "engine/ui/ui.h"

namespace qv {
namespace {

constexpr const char* kArtFolder = "Assets/Vexa Assets/Cartoon FX Remaster/CFXR Assets/Graphics/";
// In the order of fx::Art, with where each picture paints (see RadialArt).
struct ArtFile {
    const char* file;
    RadialReach reach;
};
constexpr ArtFile kArtFiles[] = {
    {"cfxr aura runic.png", {43, 253}},
    {"cfxr aura rays.png", {0, 257.5f}},
    {"cfxr magic star.png", {0, 120}},
    {"cfxr star blurred.png", {0, 128}},
    {"cfxr electric spark.png", {0, 150.5f}},
    {"cfxr spikes impact.png", {0, 125.5f}},
    {"cfxr hit triangle diamond dissolve.png", {0, 125}},
    {"cfxr sword trail mask lines.png", {0, 131.5f}},
    {"cfxr fire circle crisp.png", {57.5f, 126}},
    {"cfxr skull.png", {0, 131.5f}},
    {"cfxr ring electric.png", {68, 126.5f}},
    {"cfxr ring ice.png", {58, 127}},
    {"cfxr cloud blur.png", {0, 120}},
};
constexpr const char* kWhiteCircle =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Button/Button_Circle_01_White_Bg.png";
constexpr int kPrewarmPerFrame = 8;
// The vignette's 128 texels a side are clear within 0.55 of the half diagonal from the middle, counted from their
// corners; their centres lie up to 0.71 of a texel nearer or farther.
constexpr float kVignetteCorner = 90.50967f;
constexpr RadialReach kVignetteReach{0.55f * kVignetteCorner - 0.75f, kVignetteCorner + 0.75f};
constexpr int kVignetteTexels = 128;
constexpr float kVignetteClear = 0.55f;
// Its rings, in even steps of the depth, whose square it darkens by. The straight runs between them lie above the
// curve, by at most a quarter of a step's square at their middles, so the rings between lie an eighth below it.
// The last lies beyond its corners, which each ring's straight sides cut a little short.
constexpr int kVignetteSteps = 8;

float VignetteDepth(float distance) { return InverseLerp(kVignetteClear, 1, distance); }

const std::array<FalloffStop, kVignetteSteps + 2>& VignetteFalloff() {
    static const auto stops = [] {
        std::array<FalloffStop, kVignetteSteps + 2> falloff{};
        constexpr float kStep = 1.0f / kVignetteSteps;
        for (int step = 0; step <= kVignetteSteps; ++step) {
            const float depth = kStep * static_cast<float>(step);
            const float below = step > 0 && step < kVignetteSteps ? kStep * kStep / 8 : 0;
            falloff[step] = {Lerp(kVignetteClear, 1.0f, depth), depth * depth - below};
        }
        falloff.back() = {1.05f, 1};
        return falloff;
    }();
    return stops;
}

// The pictures that the pieces show, the sword trail's among them.
std::vector<fx::Art> ArtsOf(const fx::Pieces& pieces) {
    std::vector<fx::Art> arts;
    for (const fx::Piece& piece : pieces) {
        if (const auto* pulse = std::get_if<fx::VexaPulse>(&piece)) arts.push_back(pulse->art);
        if (const auto* burst = std::get_if<fx::VexaSparkBurst>(&piece)) arts.push_back(burst->art);
        if (std::holds_alternative<fx::VexaSlash>(piece)) arts.push_back(fx::Art::SwordTrailMaskLines);
    }
    return arts;
}

// The pools outlive a battle, so only the first one pays for filling them.
NodePool& ImagePool() {
    static NodePool& pool = *new NodePool("SkillVFXPool", EffectStage::ImagePoolCapacity, [](const Widget& holder) {
        const Widget picture = holder.Add("PooledSkillImage");
        picture->AddComponent<RadialArt>();
        return picture.Image(kClear);
    });
    return pool;
}

NodePool& AdditivePool() {
    static NodePool& pool = *new NodePool("SkillVFXPool", EffectStage::RawImagePoolCapacity, [](const Widget& holder) {
        const Widget picture = holder.Add("PooledSkillRawImage");
        picture->AddComponent<RadialArt>();
        return picture.Image(kClear).Additive();
    });
    return pool;
}

}  // namespace

EffectStage::EffectStage() : _whiteCircle(Assets::LoadSprite(kWhiteCircle)) {
    for (const ArtFile& art : kArtFiles) _art.push_back(Assets::LoadSprite(std::string(kArtFolder) + art.file));
}

void EffectStage::OnFirstFrame() {
    if (EnsureCanvas()) StartRoutine(PrewarmPoolsRoutine());
    if (BattleManager* battle = BattleManager::Instance())
        battle->OnTurnStart.Subscribe(this, [this] { ReadLooksAhead(); });
}

// As a turn begins, the pictures of the looks of the hero who acts in it and of the one who acts after it are read,
// with the runes that most casts show and the accents of the statuses that their skills bring them: a cast may play in
// its turn's first frame, which would otherwise wait for them, or later in its turn, past the second that a reading
// asked for one turn ahead is kept (Zure's ring came 82 frames after).
void EffectStage::ReadLooksAhead() const {
    std::vector<fx::Art> arts;
    for (const BattleUnitPtr& unit : BattleManager::Instance()->GetTurnOrderPreview(2)) {
        if (!unit->IsPlayer() || !unit->data) continue;
        const fx::HeroLook look = fx::HeroLook::Of(*unit->data, nullptr);
        arts.insert(arts.end(), {fx::Art::AuraRunic, look.core, look.spark, look.impact});
        for (const SkillData* skill : unit->Skills()) {
            if (skill && skill->selfOrAllyEffect != StatusEffectType::None)
                arts.push_back(fx::StatusAccentTexture(skill->selfOrAllyEffect));
        }
    }
    if (!arts.empty()) ReadArtAhead(arts);
}

void EffectStage::OnDestroy() {
    for (const auto& [node, rental] : _rented) rental.picture.Destroy();
    _flashImage.Destroy();
}

Routine EffectStage::PrewarmPoolsRoutine() {
    co_await ImagePool().Prewarm(64, kPrewarmPerFrame);
    co_await AdditivePool().Prewarm(192, kPrewarmPerFrame);
    co_await BattleProjectile::Prewarm();
    co_await CombatVFX::Prewarm();
}

bool EffectStage::EnsureCanvas() {
    if (_canvas) return true;
    _canvas = Canvas::OfScene();
    if (!_canvas) return false;
    // Above the backdrop, below the fighters.
    _flashImage = _canvas.Add("ScreenFlash").Stretch().Image(kWhite.WithAlpha(0));
    _flashImage->SetSiblingIndex(2);
    return true;
}

std::optional<Vec2> EffectStage::PointOf(const Widget& anchor) const {
    if (!anchor || !_canvas) return std::nullopt;
    const Vec2 point = _canvas->WorldToLocal(anchor->WorldPosition());
    return std::isfinite(point.x) && std::isfinite(point.y) ? std::optional(point) : std::nullopt;
}

std::vector<Vec2> EffectStage::PointsOf(const std::vector<Widget>& anchors) const {
    std::vector<Vec2> points;
    for (const Widget& anchor : anchors) {
        if (const auto point = PointOf(anchor)) points.push_back(*point);
    }
    return points;
}

Vec2 EffectStage::AverageTargetPosition(const std::vector<Widget>& anchors) const {
    const std::vector<Vec2> points = PointsOf(anchors);
    Vec2 average;
    for (const Vec2 point : points) average += point / static_cast<float>(points.size());
    return average;
}

void EffectStage::ReadArtAhead(const fx::Pieces& pieces) const { ReadArtAhead(ArtsOf(pieces)); }

// Its own texel size reads it whole, and a quarter of it its smaller levels.
void EffectStage::ReadArtAhead(std::span<const fx::Art> arts) const {
    constexpr int kSurface = 1024;
    DrawList picture;
    for (const fx::Art art : arts) {
        const Sprite& sprite = _art[static_cast<size_t>(art)];
        const Vec2 size = sprite.Pixels().Size();
        for (const float scale : {1.0f, 0.25f})
            picture.AddQuad(sprite.GetTexture(),
                            MakeQuad({}, {0, 0, size.x * scale, size.y * scale}, sprite.Uv(), kWhite));
    }
    ReadPicturesAhead(std::move(picture), kSurface, kSurface);
}

void EffectStage::PlayAfter(float delay, std::optional<Vec2> at, fx::Pieces pieces, float power) {
    ReadArtAhead(pieces);
    if (delay <= 0) return Play(at, pieces, power);
    Scheduler::After(Seconds(delay), this, [this, at, pieces = std::move(pieces), power] { Play(at, pieces, power); });
}

void EffectStage::PlayOnAfter(float delay, Widget anchor, fx::Pieces pieces, Vec2 offset) {
    ReadArtAhead(pieces);
    const auto play = [this, anchor, pieces = std::move(pieces), offset] {
        if (const auto point = PointOf(anchor)) Play(*point + offset, pieces);
    };
    if (delay <= 0) return play();
    Scheduler::After(Seconds(delay), this, play);
}

Widget EffectStage::Rent(NodePool& pool, const std::string& name, Vec2 at, Vec2 size, const Sprite& sprite,
                         Color color) {
    const Widget picture = pool.Rent(_canvas).Named(name).Centered(size);
    picture->SetLocalPosition(at);
    Image& image = picture.With<Image>();
    image.SetSprite(sprite);
    image.SetColor(color);
    picture.With<RadialArt>().SetReach({});
    picture.With<RadialArt>().SetSoft({});
    _rented[picture.Get()] = {picture, &pool};
    return picture;
}

Widget EffectStage::RentImage(const std::string& name, Vec2 at, Vec2 size, const Sprite& sprite, Color color) {
    return Rent(ImagePool(), name, at, size, sprite, color);
}

Widget EffectStage::MakeVfxImage(const std::string& name, Vec2 at, Vec2 size, Color color) {
    return RentImage(name, at, size, _whiteCircle, color);
}

Widget EffectStage::MakeVexaImage(const std::string& name, fx::Art art, Vec2 at, Vec2 size, Color color) {
    const Widget picture = Rent(AdditivePool(), name, at, size, _art[static_cast<size_t>(art)], color);
    picture.With<RadialArt>().SetReach(ArtReach(art));
    return picture;
}

void EffectStage::Return(const Widget& picture) {
    const auto rental = _rented.extract(picture.Get());
    if (!rental) return;
    NodePool& pool = *rental.mapped().pool;
    pool.Return(picture.Named(&pool == &ImagePool() ? "PooledSkillImage" : "PooledSkillRawImage"));
}

void EffectStage::Run(const Widget& picture, float seconds, Pose pose) {
    StartRoutine(RunRoutine(picture, seconds, std::move(pose)));
}

Routine EffectStage::RunRoutine(Widget picture, float seconds, Pose pose) {
    co_await Animate(seconds, [&](float progress) {
        if (picture) pose(picture, progress);
    });
    Return(picture);
}

RadialReach EffectStage::ArtReach(fx::Art art) { return kArtFiles[static_cast<size_t>(art)].reach; }

std::string EffectStage::ArtKey(fx::Art art) {
    return std::string(kArtFolder) + kArtFiles[static_cast<size_t>(art)].file;
}

void EffectStage::SetAlpha(const Widget& picture, float alpha) { picture.With<Image>().SetAlpha(alpha); }

Widget EffectStage::RentVignette(const std::string& name, Color color) {
    const Widget vignette = RentImage(name, {}, {}, GetVignetteSprite(), color).Stretch();
    vignette.With<RadialArt>().SetReach(VignetteReach());
    vignette.With<RadialArt>().SetSoft(VignetteShape());
    return vignette;
}

RadialReach EffectStage::VignetteReach() { return kVignetteReach; }

// Its texels' values lie at their corners, so its middle lies half a texel past the picture's.
SoftRings EffectStage::VignetteShape() {
    constexpr float kHalf = kVignetteTexels / 2;
    return {.stops = VignetteFalloff(),
            .middle = {(kHalf + 0.5f) / kVignetteTexels, (kHalf + 0.5f) / kVignetteTexels},
            .radius = kVignetteCorner / kVignetteTexels,
            .texels = kVignetteTexels,
            .ownCorners = true};
}

// Clear in the middle, thickening towards the corners.
Sprite EffectStage::GetVignetteSprite() {
    static const Sprite& vignette = *new Sprite(Sprite::Generate(kVignetteTexels, kVignetteTexels, [](int x, int y) {
        const float depth =
            VignetteDepth(Distance({x, y}, {kVignetteTexels / 2, kVignetteTexels / 2}) / kVignetteCorner);
        return kWhite.WithAlpha(depth * depth);
    }));
    return vignette;
}

}  // namespace qv
