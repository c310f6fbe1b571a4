/*
 * Draws a battle's plain skill effect, its burn tick and its screen flash by handing short
 * animations to an EffectStage on the same node. Both PlayVFX overloads end in DoPlay, which finds
 * the anchor's point once and starts the flash, shockwave, icon and sparks from there. The play
 * methods here ask EnsureCanvas for the stage first, and a null answer makes them do nothing. The
 * stage also answers which graphics are in use and whether anything still runs.
 */
#include "battle/presentation/skill_vfx_player.h"

#include "base/collections.h"
#include "base/math.h"
#include "base/random.h"
#include "battle/presentation/battle_projectile.h"
#include "battle/presentation/effects/effect_stage.h"
#include "core/enums.h"
#include "engine/tween/tween.h"

namespace qv {
namespace {

using namespace fx;

struct ElementColors {
    Element element;
    Color main;
    Color spark;
};

constexpr ElementColors kElementColors[] = {
    {Element::Fire, {1, 0.4f, 0.1f}, {1, 0.85f, 0.2f}},
    {Element::Water, {0.25f, 0.65f, 1}, {0.7f, 0.95f, 1}},
    {Element::Earth, {0.5f, 0.75f, 0.3f}, {0.85f, 0.95f, 0.5f}},
    {Element::Light, {1, 0.95f, 0.55f}, {1, 1, 0.85f}},
    {Element::Dark, {0.65f, 0.3f, 0.85f}, {0.95f, 0.55f, 1}},
    {Element::Wind, {0.55f, 0.8f, 0.9f}, {0.85f, 0.95f, 1}},
};

const ElementColors& ColorsOf(Element element) {
    // The answer for an element that has no row in the table, so that a caller always gets a pair
    // of colours. Its own element field is only filler.
    static constexpr ElementColors kGold{{}, {1, 0.85f, 0.3f}, {1, 0.95f, 0.6f}};
    const ElementColors* colors = FindBy(kElementColors, &ElementColors::element, element);
    return colors ? *colors : kGold;
}

// The overlay and colour come by value because the routine goes on after its caller has returned.
// The lambda may still capture by reference, since both live in the routine's own frame while it
// waits. Alpha falls from 0.4 to 0.
Routine FlashBackdrop(Widget overlay, Color color) {
    co_await Animate(0.4f, [&](float p) { overlay.Tint(color.WithAlpha(0.4f * (1 - p))); });
}

// It pops up, settles, and swells as it fades.
void PopIcon(EffectStage& stage, Vec2 at, const Sprite& icon) {
    constexpr float kSeconds = 0.75f;
    // Fits the longer side to 280 and keeps the proportions: an icon of 140 by 70 becomes 280 by
    // 140.
    const Vec2 size = icon.Size() * (280 / std::max(icon.Size().x, icon.Size().y));
    stage.Run(stage.RentImage("VFX_Icon", at, size, icon, kWhite), kSeconds, [](const Widget& shown, float p) {
        // The three stretches follow each other in seconds: scale rises to 1.5 at 0.15 s, falls to
        // 1.1 at 0.25 s and ends at 1.7, while the rotation goes from 0 to 25 and then on to 55.
        const float pop = InverseLerp(0, 0.15f, p * kSeconds);
        const float settle = InverseLerp(0.15f, 0.25f, p * kSeconds);
        const float hold = InverseLerp(0.25f, kSeconds, p * kSeconds);
        shown.Scale(1.5f * pop - 0.4f * settle + 0.6f * hold).Rotation(25 * pop + 30 * hold);
        // The fade begins when hold reaches 0.4, which is 0.45 s into the effect, and takes the
        // rest of the time.
        EffectStage::SetAlpha(shown, pop - InverseLerp(0.4f, 1, hold));
    });
}

void ThrowSpark(EffectStage& stage, Vec2 at, float angle, Color color) {
    const float distance = Random::Range(140.0f, 220.0f);
    const float seconds = Random::Range(0.4f, 0.7f);
    // A turn of at most 12 degrees either way keeps sparks that start 45 degrees apart at least 21
    // degrees from each other.
    const Vec2 flight = Vec2::FromAngle(angle + Random::Range(-12.0f, 12.0f)) * distance;
    // The lambda copies what it needs, as it is called on later frames when these locals are gone.
    stage.Run(stage.MakeVfxImage("VFX_Spark", at, {28, 28}, color), seconds, [=](const Widget& shown, float p) {
        // Fast at first and then slowing: halfway through its time a spark has covered about 82%
        // of its flight.
        shown->SetLocalPosition(at + flight * (1 - std::pow(1 - p, 2.5f)));
        shown.Scale(0.5f + 0.9f * InverseLerp(0, 0.2f, p) - 1.2f * InverseLerp(0.2f, 1, p));
        EffectStage::SetAlpha(shown, 1 - p * p);
    });
}

// A null stage or an anchor without a point ends the whole effect here, the backdrop flash
// included.
void DoPlay(EffectStage* stage, const Widget& anchor, const Sprite& icon, Color flash, Color spark) {
    const std::optional<Vec2> at = stage ? stage->PointOf(anchor) : std::nullopt;
    if (!at) return;
    stage->StartRoutine(FlashBackdrop(stage->FlashOverlay(), flash));
    // The ring starts at 0.3 of its 60 units and ends at 4.5 times them, so it grows from 18 to
    // 270 across.
    stage->Run(stage->MakeVfxImage("VFX_Shockwave", *at, {60, 60}, flash), 0.45f, [](const Widget& shown, float p) {
        EffectStage::SetAlpha(shown.Scale(0.3f + 4.2f * Eased(Ease::OutCubic, p)), 0.7f * (1 - p));
    });
    if (icon) PopIcon(*stage, *at, icon);
    for (int angle = 0; angle < 360; angle += 45) ThrowSpark(*stage, *at, static_cast<float>(angle), spark);
}

}  // namespace

void SkillVFXPlayer::OnCreate() {
    // Only the instance that wins the claim gets a stage. Any other keeps an empty reference,
    // which the methods below check before use.
    if (ClaimInstance(Lasts::ThisScene)) _stage = GetNode().AddComponent<EffectStage>();
}

EffectStage* SkillVFXPlayer::EnsureCanvas() { return _stage && _stage->EnsureCanvas() ? _stage.Get() : nullptr; }

bool SkillVFXPlayer::OwnsActiveGraphic(const Widget& widget) const { return _stage && _stage->Owns(widget); }

// Projectiles in flight are counted apart from the stage, so this can be true even when there is
// no stage.
bool SkillVFXPlayer::IsPlaying() const { return BattleProjectile::InFlight() > 0 || (_stage && _stage->IsPlaying()); }

Color SkillVFXPlayer::GetElementColor(Element element) { return ColorsOf(element).main; }
Color SkillVFXPlayer::GetElementSparkColor(Element element) { return ColorsOf(element).spark; }

void SkillVFXPlayer::PlayVFX(const Widget& anchor, const Sprite& icon, Element element) {
    DoPlay(EnsureCanvas(), anchor, icon, GetElementColor(element), GetElementSparkColor(element));
}

// One colour serves for both flash and sparks, where the element's overload has two.
void SkillVFXPlayer::PlayVFX(const Widget& anchor, const Sprite& icon, Color color) {
    DoPlay(EnsureCanvas(), anchor, icon, color, color);
}

void SkillVFXPlayer::PlayBurnTick(const Widget& target) {
    EffectStage* stage = EnsureCanvas();
    if (!stage) return;
    const Pieces bloom = {
        VexaPulse{"Vexa_BurnTickBloom", Art::FireCircleCrisp, 118, {1, 0.28f, 0.04f, 0.7f}, 0.32f, {0.42f, 1.38f}, 48},
        RingPulse{{1, 0.62f, 0.12f, 0.42f}, {28, 92}, 0.3f},
        VexaSparkBurst{Art::FireCircleCrisp, 6, {1, 0.76f, 0.18f, 0.88f}, {18, 58}, 0.38f},
    };
    stage->PlayOnAfter(0, target, bloom, {0, 8});
}

void SkillVFXPlayer::ScreenFlash(Color color, float peakAlpha, float seconds) {
    if (EffectStage* stage = EnsureCanvas()) stage->Play(Vec2{}, {Flash{color, peakAlpha, seconds}});
}

}  // namespace qv
