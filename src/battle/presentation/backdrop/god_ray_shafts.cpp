#include "battle/presentation/backdrop/god_ray_shafts.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "base/random.h"
#include "base/time.h"
#include "battle/presentation/backdrop/shaded_image.h"
#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT(GodRayShafts);

namespace {

// Round what the shaft's own picture, 128 by 512 texels, paints, two texels out for its filtering: its sides and top
// corners are clear, a sixth of the picture, which the turned shafts would otherwise read on every pixel they cover.
constexpr Vec2 kOwnShaftTexels[] = {
    {4.5f, 60.5f},    {5.5f, 50.5f},    {6.5f, 42.5f},    {7.5f, 37.5f},    {8.5f, 34.5f},    {12.5f, 26.5f},
    {19.5f, 17.5f},   {26.5f, 12.5f},   {31.5f, 10.5f},   {36.5f, 9.5f},    {42.5f, 8.5f},    {85.5f, 8.5f},
    {91.5f, 9.5f},    {96.5f, 10.5f},   {101.5f, 12.5f},  {108.5f, 17.5f},  {115.5f, 26.5f},  {119.5f, 34.5f},
    {120.5f, 37.5f},  {121.5f, 42.5f},  {122.5f, 50.5f},  {123.5f, 60.5f},  {123.5f, 155.5f}, {120.5f, 255.5f},
    {119.5f, 287.5f}, {114.5f, 418.5f}, {112.5f, 470.5f}, {111.5f, 495.5f}, {110.5f, 503.5f}, {107.5f, 513.5f},
    {20.5f, 513.5f},  {17.5f, 503.5f},  {16.5f, 496.5f},  {13.5f, 418.5f},  {8.5f, 287.5f},   {7.5f, 255.5f},
    {4.5f, 156.5f}};

// The beam that the picture blurs, in its texels from the bottom-left: its sides run from 26 and 102 at the bottom
// to 48 and 80 at the top, and the blur spreads it about 35 texels either way.
constexpr float kBeamBottom[] = {26, 102};
constexpr float kBeamTop[] = {48, 80};
constexpr float kBeamTopRow = 502;
constexpr float kBeamSpread = 40;
// The lanes crowd towards the middle, where the beam's narrow bright top falls off steeply, by this power.
constexpr float kLaneCrowding = 1.2f;
// The rows of texels: every 32 where the beam runs evenly, closer at its top, which the blur rounds off.
constexpr float kTopRows[] = {448, 456, 464, 470, 476, 482, 487, 492, 496, 500, 504, 508, 512};
constexpr float kEvenRowStep = 32;
// The most that the plain beam may miss its picture's strength anywhere, a level or two at the shafts' alpha; past it,
// as were the art to change, the shafts draw their picture.
constexpr float kMostMissed = 4.0f / 255;

}  // namespace

std::vector<Vec2> GodRayShafts::OwnArtCorners() {
    std::vector<float> rows;
    for (float row = 0; row < kTopRows[0]; row += kEvenRowStep) rows.push_back(row);
    rows.insert(rows.end(), std::begin(kTopRows), std::end(kTopRows));
    std::vector<Vec2> corners;
    for (const float row : rows) {
        const float along = row / kBeamTopRow;
        const float left = Lerp(kBeamBottom[0], kBeamTop[0], along) - kBeamSpread;
        const float right = Lerp(kBeamBottom[1], kBeamTop[1], along) + kBeamSpread;
        for (int lane = 0; lane < kOwnArtLanes; ++lane) {
            const float t = 2.0f * static_cast<float>(lane) / (kOwnArtLanes - 1) - 1;
            const float across = 0.5f + 0.5f * std::copysign(std::pow(std::abs(t), kLaneCrowding), t);
            corners.push_back({Lerp(left, right, across) / 128, row / 512});
        }
    }
    return corners;
}

std::shared_ptr<const SoftGrid> GodRayShafts::OwnArtGrid() {
    static const auto& grid = *new std::shared_ptr<const SoftGrid>([] {
        const std::optional<Bitmap> picture = Assets::ReadPicture(kOwnArt);
        if (!picture || picture->width != 128 || picture->height != 512) return std::shared_ptr<const SoftGrid>();
        std::optional<SoftGrid> measured = MeasureSoftGrid(*picture, OwnArtCorners(), kOwnArtLanes, kMostMissed);
        return measured ? std::make_shared<const SoftGrid>(std::move(*measured)) : std::shared_ptr<const SoftGrid>();
    }());
    return grid;
}

std::vector<Vec2> GodRayShafts::OwnArtOutline() {
    std::vector<Vec2> outline;
    for (const Vec2 texel : kOwnShaftTexels) outline.push_back({texel.x / 128, texel.y / 512});
    return outline;
}

void GodRayShafts::OnFirstFrame() {
    _ownArt = !rayTexture;
    if (_ownArt) rayTexture = Assets::LoadSprite(kOwnArt);
    _pulseTime = Time::Now();
    BuildShafts();
    Pulse();
}

void GodRayShafts::BuildShafts() {
    GetNode().DestroyChildren();
    _shafts.clear();
    for (int i = 0; i < shaftCount; ++i) {
        const float offset = i - (shaftCount - 1) / 2.0f;
        const Widget shaft = Widget(this)
                                 .Add("Shaft_" + std::to_string(i))
                                 .Centered(shaftSize, {shaftSpacing * offset, 0})
                                 .Rotation(baseAngleDeg + offset * angleSpreadDeg / std::max(shaftCount - 1, 1));
        auto& image = shaft.With<ShadedImage>();
        image.SetSprite(rayTexture);
        image.SetColor(tint.WithAlpha(baseAlpha));
        image.SetShades(under);
        if (_ownArt) {
            image.SetOutline(OwnArtOutline());
            image.SetSoft(OwnArtGrid());
        }
        _shafts.push_back({&image, Random::Range(0.0f, kTau)});
    }
}

void GodRayShafts::Update() {
    if (!_held) _pulseTime += Time::Delta();
    if (frameRate <= 0 || Time::Ticks(frameRate)) Pulse();
}

// Where its last step stood, which may be a few frames before now.
void GodRayShafts::Hold(bool held) {
    if (held && !_held) _pulseTime = _shownTime;
    _held = held;
}

void GodRayShafts::Pulse() {
    _shownTime = _pulseTime;
    const float phase = _pulseTime * kTau / std::max(pulsePeriod, 0.1f);
    for (const Shaft& shaft : _shafts) {
        if (shaft.image) shaft.image->SetAlpha(Clamp01(baseAlpha + pulseAmplitude * std::sin(phase + shaft.phase)));
    }
}

}  // namespace qv
