// The reward cards after a spin, one per tap: coloured by the hero's theme and rarity and revealed with light, rays,
// sparkles and a shockwave whose strength grows with the rarity.
#include <cmath>

#include "app/audio_manager.h"
#include "base/math.h"
#include "base/time.h"
#include "core/definitions/hero_data.h"
#include "engine/assets/assets.h"
#include "engine/ui/ui.h"
#include "summon/roulette_controller.h"
#include "summon/roulette_style.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using namespace RouletteReveal;
using namespace RouletteStyle;

// Shows a batch of rewards as a row of cards, driven by three shared members: the entries, the
// index of the current one and the running routine. ShowResultBatch fills the entries, ShowReward
// dresses the card and starts the routine, and AdvanceResultReveal moves to the next entry or
// closes the panel. Colours and texts are set before the routine starts, because the animation
// changes alpha, scale, position and rotation but no hue. The Pose methods work out every value
// afresh from the progress f, from 0 to 1, so a skipped frame leaves no error behind.
// SettleResultReveal then sets the resting look.
float Smooth01(float start, float end, float value) {
    // The small floor keeps the division valid when start and end coincide. The result is flat at
    // both ends: for a window from 0.2 to 0.4, a value of 0.25 gives x = 0.25 and a result of
    // about 0.16.
    const float x = Clamp01((value - start) / std::max(0.0001f, end - start));
    return x * x * (3 - 2 * x);
}

// The white flash at the moment the card turns, rising fast and fading slower.
float RevealFlash(float f) { return Smooth01(0.24f, 0.31f, f) * (1 - Smooth01(0.31f, 0.52f, f)); }

// Runs from 0 to 1 but overshoots on the way: an input of 0.5 already gives about 1.09. Callers
// that must not exceed full size clamp the result; PoseRevealShards leaves it as it is for a small
// bounce.
float EaseOutBack(float value) {
    const float x = Clamp01(value) - 1;
    return 1 + 2.70158f * x * x * x + 1.70158f * x * x;
}

// Fades the widget's own graphic and leaves its hue alone. An empty widget, or one without a
// graphic, is skipped. The clamp matters, since some of the sine formulas below dip under zero.
void SetAlpha(const Widget& widget, float alpha) {
    if (!widget) return;
    if (Ref<Graphic> graphic = widget) graphic->SetAlpha(Clamp01(alpha));
}

// Fades the widget together with its children. This alpha multiplies with the graphic's own, so a
// part is visible only when both are above zero.
void SetGroupAlpha(const Widget& widget, float alpha) {
    if (widget) widget.With<CanvasGroup>().SetAlpha(Clamp01(alpha));
}

const char* BorderFor(Rarity rarity) {
    switch (rarity) {
        case Rarity::Uncommon: return kItemBorderGreen;
        case Rarity::Rare: return kItemBorderBlue;
        case Rarity::Epic: return kItemBorderPurple;
        case Rarity::Legendary: return kItemBorderYellow;
        // Common, and any value not listed, gets the white border.
        default: return kItemBorderWhite;
    }
}

}  // namespace

void RouletteController::ShowResultBatch(const RouletteManager::SpinResult& batch) {
    _resultRevealEntries = BuildEntries(batch, _heroes);
    _resultRevealIndex = 0;
    // An empty batch ends with a message and the panel is not opened. The entries and the index
    // have been reset by then, so nothing of an earlier batch remains.
    if (_resultRevealEntries.empty()) {
        Toast::Show("Summon rewards could not be displayed.", 3);
        return;
    }
    ShowReward(_resultRevealEntries.front());
}

// The colours a card is tinted with before its reveal: the hero's theme over its rarity.
struct RouletteController::RewardTints {
    RewardRevealTheme theme;
    Color primary, secondary;
    bool legendary = false;
};

void RouletteController::ShowReward(const ResultRevealEntry& entry) {
    const HeroData* hero = entry.reward.hero;
    // Everything below reads the hero, so an entry without one is not drawn. ShowRewardPortrait
    // relies on this check.
    if (!hero || !_resultPanel) return;
    _resultPanel.Active(true).ToFront();
    const RewardRevealTheme theme = RewardThemeFor(hero);
    const RewardTints tints{.theme = theme,
                            .primary = PrimaryTint(theme, hero->rarity),
                            .secondary = SecondaryTint(theme, hero->rarity),
                            .legendary = hero->rarity == Rarity::Legendary};
    TintRewardCard(*hero, tints);
    ShowRewardPortrait(entry);
    TintRewardLights(tints);
    TintRewardFront(*hero, tints);
    ShowRewardTexts(entry);
    // The previous card's routine is stopped first; otherwise two routines would pose the same
    // widgets in the same frame.
    _resultRevealRoutine.Stop();
    // The routine receives the hero and not the entry, so clearing the entries cannot leave it
    // with a dangling reference to one. The hero's data itself must outlive the animation.
    _resultRevealRoutine = StartRoutine(AnimateResultReveal(hero, entry.reward.isNewUnlock));
}

// The card, its glows and the portrait's plate and frame, all but the plate hidden until the reveal lights them.
void RouletteController::TintRewardCard(const HeroData& hero, const RewardTints& tints) {
    const Color primary = tints.primary, secondary = tints.secondary;
    // A dark base is drawn towards the theme's primary colour, further for a legendary hero. The
    // alpha is set after the blend so that the tint does not decide it.
    _resultCard.Sliced(kPanelInset,
                       Lerp(Color{0.055f, 0.045f, 0.12f, 1}, primary, tints.legendary ? 0.3f : 0.18f).WithAlpha(0.98f));
    _resultCardFill.Tint(Lerp(Color{0.025f, 0.018f, 0.05f, 0.96f}, primary, tints.legendary ? 0.18f : 0.11f));
    // The hue is fixed here with an alpha of 0, and the Pose methods later raise the alpha alone.
    // Tinting during the animation would overwrite the alpha they set.
    _resultTopGlow.Tint(secondary.WithAlpha(0));
    for (const Widget& glow : {_resultBottomGlow, _resultGlow}) glow.Tint(primary.WithAlpha(0));
    _resultBurst.Tint(primary.WithAlpha(0));
    _resultPulseRing.Tint(secondary.WithAlpha(0));
    _resultPortraitBack.Tint(RarityPanelColor(hero.rarity, 0.97f));
    _resultPortraitFrame.Sliced(BorderFor(hero.rarity));
}

// The hero's portrait, or the gem for a summary of essence, on the card and beside the shards.
void RouletteController::ShowRewardPortrait(const ResultRevealEntry& entry) {
    const HeroData* hero = entry.reward.hero;
    // A summary of essence shows the gem in place of its hero. A hero without a portrait path
    // gives an empty sprite, and the portrait is then switched off below.
    const Sprite portrait = entry.isEssenceSummary   ? Assets::TryLoadSprite(kGemIcon)
                            : hero->portrait.empty() ? Sprite()
                                                     : Assets::TryLoadSprite(hero->portrait);
    _resultPortrait.Image(portrait).Active(static_cast<bool>(portrait));
    _resultShardIcon.Icon(portrait);
}

// The rays and the sparkles, hidden and back at their places, lighter for a soft theme.
void RouletteController::TintRewardLights(const RewardTints& tints) {
    _resultRays[0].Tint(tints.primary.WithAlpha(0));
    _resultRays[1].Tint(tints.secondary.WithAlpha(0));
    _resultRays[2].Tint(tints.primary.WithAlpha(0));
    const float lighten = tints.theme.soft ? 0.42f : 0.24f;
    for (size_t i = 0; i < _resultSparkles.size(); ++i) {
        const Color tint = Lerp(i % 2 == 0 ? tints.secondary : tints.primary, kWhite, lighten);
        // The two lists share an index, so every sparkle needs a base position. Even sparkles take
        // the secondary colour and odd ones the primary.
        _resultSparkles[i].Tint(tint.WithAlpha(0)).Position(_resultSparkleBasePositions[i]);
    }
}

// The shards' plate, the texts and the flash, shockwave and shine that cross the card.
void RouletteController::TintRewardFront(const HeroData& hero, const RewardTints& tints) {
    const Color primary = tints.primary, secondary = tints.secondary;
    // Strengthens the glow behind the shards by rarity: the alpha of 0.3 becomes 0.36 for
    // legendary, 0.33 for epic and stays 0.3 for the rest. PoseRevealShards fades the group on top
    // of this.
    const float t = tints.legendary ? 1.2f : hero.rarity == Rarity::Epic ? 1.1f : 1;
    _resultShardGlow.Tint(Lerp(secondary, RarityColor(hero.rarity), 0.18f).WithAlpha(Clamp01(0.3f * t)));
    _resultShardPlate.Sliced(
        kPanelInset, Lerp(Color{0.06f, 0.05f, 0.115f, 0.97f}, primary, tints.legendary ? 0.3f : 0.2f).WithAlpha(0.97f));
    _resultShardIconBack.Tint(Lerp(RarityPanelColor(hero.rarity, 0.96f), secondary, 0.22f));
    _resultHeroNameText.Tint(Lerp(kWhite, secondary, 0.12f));
    _resultTapText.Tint(Lerp(Color{0.74f, 0.68f, 0.92f, 1}, secondary, 0.22f));
    _resultFlash.Tint(Lerp(kWhite, secondary, tints.legendary ? 0.2f : 0.3f).WithAlpha(0));
    _resultShockwave.Tint(Lerp(kWhite, secondary, 0.35f).WithAlpha(0));
    // The sweep is drawn at full strength and shown through its group, so that it crosses the card once.
    _resultShine.Tint(Lerp(kWhite, secondary, 0.18f));
}

// The card's texts, and the shards' icon and count centred together under the portrait.
void RouletteController::ShowRewardTexts(const ResultRevealEntry& entry) {
    const CardTexts texts = TextsFor(entry, _resultRevealIndex, static_cast<int>(_resultRevealEntries.size()));
    _resultTitleText.SetText(texts.title);
    _resultBadgeText.SetText(texts.badge);
    _resultRarityText.SetText(texts.rarity);
    _resultHeroNameText.SetText(texts.heroName);
    _resultShardText.SetText(texts.shards);
    _resultTapText.SetText(texts.tap);
    // The layout must be brought up to date after the texts are set and before the width is read,
    // or the row could be centred by the previous card's count.
    Layout::Update();
    const float w = std::clamp(Ref<qv::Text>(_resultShardText)->PreferredWidth(), 40.0f, 300.0f);
    // Half the width of the whole row: the text plus 74 for the icon and the gap. With a text 126
    // wide the row is 200 and v is 100, so the icon's centre goes to -70 and the text's to 37,
    // reaching from -26 to 100. The clamp above keeps a very short or very long count from
    // upsetting this.
    const float v = (w + 74) / 2;
    _resultShardIconBack.Position({30 - v, 0});
    _resultShardIcon.Position({30 - v, 0});
    _resultShardText.Position({v - w / 2, 0});
}

// Taps are ignored while the panel is closed. A tap during the animation does not finish it but
// goes straight on to the next card.
void RouletteController::AdvanceResultReveal() {
    if (!_resultPanel || !_resultPanel->IsActive()) return;
    // Cuts off the sound of the card being left so that it does not run on into the next one.
    AudioManager::StopRouletteRewardAudio();
    _resultRevealRoutine.Stop();
    _resultRevealRoutine = {};
    // The index is raised before the test. With three entries the first two taps show entries 1
    // and 2, and the third reaches 3 and closes the panel.
    if (++_resultRevealIndex < static_cast<int>(_resultRevealEntries.size())) {
        ShowReward(_resultRevealEntries[_resultRevealIndex]);
        return;
    }
    _resultRevealEntries.clear();
    _resultRevealIndex = 0;
    _resultPanel.Active(false);
}

// What a card's reveal is drawn from: the hero's theme, and the strength and tier of its rarity.
struct RouletteController::RevealLook {
    RewardRevealTheme theme;
    float P = 0;  // the rarity's reveal power
    float T = 0;  // the rarity's tier, from 0 to 1
    Rarity rarity = Rarity::Common;
};

Routine RouletteController::AnimateResultReveal(const HeroData* hero, bool isNewUnlock) {
    if (!hero) co_return;
    const RevealLook look{RewardThemeFor(hero), RarityRevealPower(hero->rarity), RarityTier01(hero->rarity),
                          hero->rarity};
    // The second argument tells whether the batch holds more than one card, so the length of a
    // reveal can depend on that as well as on the rarity.
    const float duration = RevealDuration(hero->rarity, _resultRevealEntries.size() >= 2);
    // Hidden before the first pose, so that nothing left visible by the previous card shows at the
    // start.
    HideResultRevealParts();
    bool sounded = false;
    float elapsed = 0;
    // The panel is tested again on every frame because it may be closed while the routine waits.
    while (elapsed < duration && _resultPanel && _resultPanel->IsActive()) {
        // Unscaled time keeps the reveal going at its own speed when the game's time is slowed or
        // paused.
        elapsed += Time::UnscaledDelta();
        // The last step usually overshoots the duration; the clamp makes the final pose land on
        // exactly 1.
        const float f = Clamp01(elapsed / duration);
        // 0.24 is where RevealFlash begins to rise, so the sound starts with the flash. A frame
        // rarely falls on that very value, hence the comparison with a flag that lets it through
        // once.
        if (!sounded && f >= 0.24f) {
            sounded = true;
            if (isNewUnlock) AudioManager::PlayHeroReveal();
        }
        PoseRevealCard(look, f);
        PoseRevealGlows(look, f);
        PoseRevealRays(look, f);
        PoseRevealPortrait(look, f);
        PoseRevealShards(look, f);
        PoseRevealSparkles(look, f);
        PoseRevealLight(look, f);
        co_await NextFrame();
    }
    // If the panel was closed during the reveal, the card is left unsettled; ShowReward sets it up
    // again for the next one.
    if (!_resultPanel || !_resultPanel->IsActive()) co_return;
    SettleResultReveal(look);
    _resultRevealRoutine = {};
}

// HideResultRevealParts and SettleResultReveal share this list, so what is hidden at the start is
// also shown at the end. A new part that fades in through its group belongs here. The card, title
// and badge are handled beside it in both methods.
std::vector<Widget> RouletteController::ResultRevealAppearingParts() const {
    return {_resultPortraitBack, _resultPortraitFrame, _resultPortrait,   _resultPulseRing, _resultRarityText,
            _resultHeroNameText, _resultShardGlow,     _resultShardPlate, _resultShardText, _resultTapText};
}

void RouletteController::HideResultRevealParts() {
    for (const Widget& widget : ResultRevealAppearingParts()) SetGroupAlpha(widget, 0);
    for (const Widget& widget : {_resultCard, _resultTitleText, _resultBadgeText}) SetGroupAlpha(widget, 0);
    SetGroupAlpha(_resultShine, 0);
    // The same point from which PoseRevealLight begins the sweep.
    _resultShine.Position({-330, -6});
}

// The dim behind the card, the card's entrance and its shake under the flash, and the title and badge.
void RouletteController::PoseRevealCard(const RevealLook& look, float f) {
    const float g = f * kPi, P = look.P, T = look.T;
    SetAlpha(_resultPanel, 0.7f * Smooth01(0, 0.18f, f));
    SetGroupAlpha(_resultCard, Smooth01(0.02f, 0.2f, f));
    // The shake follows the flash, so it is zero before 0.24 and after 0.52 of the reveal and the
    // card then rests at its centre. At the peak it reaches 2 for the lowest tier and 17 for the
    // highest.
    const float shake = RevealFlash(f) * (2 + 15 * T);
    // The clamp removes the overshoot, so the card grows from 0.72 to full size without a bounce
    // and the small sine adds the kick. The two axes shake at different rates, 44 and 39, which
    // gives a jitter and not a circle.
    _resultCard
        .Scale((0.72f + 0.28f * Clamp01(EaseOutBack(Smooth01(0.03f, 0.34f, f)))) *
               (1 + 0.01f * P * look.theme.cardKick * std::sin(7 * g)))
        .Position({std::sin(44 * g) * shake, 0.7f * std::cos(39 * g) * shake});
    SetGroupAlpha(_resultTitleText, Smooth01(0.08f, 0.23f, f));
    SetGroupAlpha(_resultBadgeText, Smooth01(0.17f, 0.34f, f));
}

void RouletteController::PoseRevealGlows(const RevealLook& look, float f) {
    const RewardRevealTheme& theme = look.theme;
    const float g = f * kPi, P = look.P;
    // At the low point of the sine the bracket is 0.14 - 0.18 = -0.04, which SetAlpha clamps to 0,
    // so this glow goes out for a moment during the reveal.
    SetAlpha(_resultTopGlow, (theme.soft ? 0.88f : 1) * P * (0.14f + 0.18f * std::sin(g * (theme.soft ? 2.1f : 2.8f))));
    SetAlpha(_resultBottomGlow, 0.11f * P + 0.025f * std::sin(6 * g));
    _resultGlow.Scale(0.74f + Smooth01(0.12f, 0.46f, f) * (0.34f + 0.08f * theme.pulseScale));
    SetAlpha(_resultGlow, (0.16f + 0.34f * Smooth01(0.18f, 0.48f, f)) * P * (theme.soft ? 1.08f : 1));
    const float wave = std::abs(std::sin((f * theme.sparkleSpeed + 0.08f) * kPi * (theme.soft ? 2.2f : 3.2f)));
    _resultPulseRing.Scale(0.48f + Smooth01(0.14f, 0.42f, f) * (0.54f + 0.24f * theme.pulseScale) + 0.08f * wave * P);
    // The ring is among the parts hidden through their group, so the group has to be opened here.
    // From then on the graphic's own alpha on the next line decides how much of it shows.
    SetGroupAlpha(_resultPulseRing, 1);
    SetAlpha(_resultPulseRing, Smooth01(0.14f, 0.42f, f) * (0.12f + 0.26f * wave) * P);
}

void RouletteController::PoseRevealRays(const RevealLook& look, float f) {
    const RewardRevealTheme& theme = look.theme;
    const float P = look.P;
    for (int i = 0; i < 3; ++i) {
        // The first two rays lean in opposite directions and the third stands upright. A sine
        // swings them by up to 4.2 degrees for a sharp theme and 2.8 otherwise, with 0.19 of a
        // turn between neighbours so that they do not move together.
        const float tilt = (i == 0   ? theme.rayTilt
                            : i == 1 ? -theme.rayTilt
                                     : 0) +
                           std::sin((0.19f * i + f * (theme.sharp  ? 2.6f
                                                      : theme.soft ? 1.4f
                                                                   : 2.0f)) *
                                    2 * kPi) *
                               (theme.sharp ? 4.2f : 2.8f);
        const float grow = Smooth01(0.18f, 0.48f, f);
        _resultRays[i].Rotation(tilt).Scale(
            {0.9f + grow * (theme.sharp ? 0.26f : 0.2f), 0.86f + grow * (theme.soft ? 0.31f : 0.24f)});
        // The bracket can fall to 0.1 - 0.16 = -0.06 and is then clamped to 0, so the rays flicker
        // out at different moments.
        SetAlpha(_resultRays[i],
                 grow * (0.1f + 0.16f * std::sin((f + 0.11f * i) * 3 * kPi)) * P * (theme.soft ? 0.9f : 1));
    }
}

// The portrait rises out of its frame, and then the rarity and the hero's name appear.
void RouletteController::PoseRevealPortrait(const RevealLook& look, float f) {
    const RewardRevealTheme& theme = look.theme;
    const float g = f * kPi, P = look.P;
    // One shared scale keeps plate, frame and portrait growing together from half size. With the
    // clamp it reaches 1 when the smoothed progress is at about 0.37 and holds there, instead of
    // overshooting.
    const float r = 0.5f + 0.5f * Clamp01(EaseOutBack(Smooth01(0.18f, 0.48f, f)));
    SetGroupAlpha(_resultPortraitBack, Smooth01(0.13f, 0.32f, f));
    _resultPortraitBack.Scale(r * (1.04f + 0.012f * theme.pulseScale));
    SetGroupAlpha(_resultPortraitFrame, Smooth01(0.16f, 0.36f, f));
    _resultPortraitFrame.Scale(r * (1.02f + 0.012f * P * std::sin(8 * g)));
    SetGroupAlpha(_resultPortrait, Smooth01(0.19f, 0.42f, f));
    // The sway is around a height of -252, the same one SettleResultReveal restores.
    _resultPortrait.Scale(r * (1 + 0.01f * P * std::sin(6 * g)))
        .Position({0, -252 + 0.18f * theme.portraitFloat * std::sin(g * (theme.soft ? 4.0f : 6.0f))});
    SetGroupAlpha(_resultRarityText, Smooth01(0.44f, 0.56f, f));
    SetGroupAlpha(_resultHeroNameText, Smooth01(0.52f, 0.66f, f));
}

void RouletteController::PoseRevealShards(const RevealLook& look, float f) {
    const float g = f * kPi, P = look.P;
    // The fade uses a, which stays within 0 and 1, and the scales use b, which overshoots. Halfway
    // through, b is about 1.09 and the plate's scale about 1.02, so the plate swells a little
    // before it settles.
    const float a = Smooth01(0.6f, 0.78f, f), b = EaseOutBack(a);
    SetGroupAlpha(_resultShardGlow, (0.42f + 0.28f * std::abs(std::sin(6 * g))) * a * P);
    _resultShardGlow.Scale({0.66f + 0.34f * a, 0.82f + 0.22f * a});
    SetGroupAlpha(_resultShardPlate, a);
    SetGroupAlpha(_resultShardText, a);
    _resultShardPlate.Scale(0.82f + 0.18f * b + 0.008f * P * std::sin(12 * g));
    _resultShardIconBack.Scale(0.78f + 0.22f * b + 0.014f * P * std::sin(8 * g));
    _resultShardIcon.Scale(0.76f + 0.24f * b);
    _resultShardText.Scale(0.92f + 0.08f * b);
}

void RouletteController::PoseRevealSparkles(const RevealLook& look, float f) {
    const RewardRevealTheme& theme = look.theme;
    const float P = look.P;
    const float strength = look.rarity == Rarity::Legendary ? 0.88f : look.rarity == Rarity::Epic ? 0.7f : 0.58f;
    for (size_t i = 0; i < _resultSparkles.size(); ++i) {
        // Sparkles start in six staggered groups from 0.24 on. With a step of 0.055 the last group
        // starts at 0.515 and has faded by 0.875, so the card is clear of them before the reveal
        // ends.
        const float v = 0.24f + (i % 6) * (theme.sharp ? 0.042f : 0.055f);
        // A sparkle is fully lit 0.13 after its start, stays so until 0.16 and is gone at 0.36.
        const float visible = Smooth01(v, v + 0.13f, f) * (1 - Smooth01(v + 0.16f, v + 0.36f, f));
        SetAlpha(_resultSparkles[i], visible * strength);
        const float h = theme.sharp ? 24 : theme.soft ? 13 : 18;
        const Vec2 base = _resultSparkleBasePositions[i];
        // The position is computed from the base every time, so the drift does not add up from
        // frame to frame. Sine and cosine make it circle, and the last term lets it sink, furthest
        // for a sharp theme.
        _resultSparkles[i]
            .Position({base.x + 13 * theme.swirl * std::sin((0.13f * i + f * theme.sparkleSpeed) * 2 * kPi),
                       base.y + 8 * theme.swirl * std::cos((0.17f * i + f * theme.sparkleSpeed) * 2 * kPi) -
                           Smooth01(v, v + 0.24f, f) * h * P})
            .Scale(0.55f + Smooth01(v, v + 0.12f, f) * (theme.soft ? 0.7f : 0.84f))
            .Rotation(31.0f * i + 120 * f * theme.sparkleSpeed);
    }
}

// The flash, the shine's sweep, the shockwave and the burst, and last the hint to tap on.
void RouletteController::PoseRevealLight(const RevealLook& look, float f) {
    const RewardRevealTheme& theme = look.theme;
    const float g = f * kPi, P = look.P, T = look.T;
    SetAlpha(_resultFlash, RevealFlash(f) * (0.1f + 0.8f * T));
    const float sweep = theme.sharp ? Smooth01(0.22f, 0.58f, f) : Smooth01(0.28f, 0.67f, f);
    // The shine crosses from -330 to 330. Its group fades in from 0.28 and is out again by 0.67,
    // so neither end of the path is seen at full strength.
    _resultShine.Position({-330 + 660 * sweep, -6}).Rotation(theme.sharp ? -28.f : theme.soft ? -10.f : -18.f);
    SetGroupAlpha(_resultShine,
                  P * Smooth01(0.28f, 0.38f, f) * (1 - Smooth01(0.55f, 0.67f, f)) * (theme.sharp ? 0.54f : 0.46f));
    // A single value drives the wave outwards and fades it at the same time. It ends at a scale of
    // 2.05 for the lowest tier and 3.55 for the highest, by which point its alpha is 0.
    const float s = Smooth01(0.27f, 0.64f, f);
    _resultShockwave.Scale(0.35f + s * (1.7f + 1.5f * T));
    SetAlpha(_resultShockwave, (1 - s) * Smooth01(0.27f, 0.33f, f) * (0.14f + 0.72f * T));
    const float burst = Smooth01(0.16f, 0.5f, f);
    _resultBurst.Rotation((T + 0.4f) * f * (theme.sharp ? 26 : 16))
        .Scale(0.7f + burst * (0.5f + 0.45f * T) + 0.04f * std::sin(3 * g));
    SetAlpha(_resultBurst, (0.85f + 0.3f * std::sin(4 * g)) * burst * (0.05f + 0.44f * T));
    // The hint blinks but keeps at least 0.35 of its strength once it has faded in. It appears
    // late, although AdvanceResultReveal accepts a tap from the start.
    SetGroupAlpha(_resultTapText, (0.35f + 0.65f * std::abs(std::sin(2.6f * g))) * Smooth01(0.78f, 0.96f, f));
}

// The card as it stands once revealed, whatever frame the animation ended on.
void RouletteController::SettleResultReveal(const RevealLook& look) {
    // The same dim that PoseRevealCard reaches, so nothing jumps when the animation hands over.
    SetAlpha(_resultPanel, 0.7f);
    for (const Widget& widget : ResultRevealAppearingParts()) SetGroupAlpha(widget, 1);
    for (const Widget& widget : {_resultCard, _resultTitleText, _resultBadgeText}) SetGroupAlpha(widget, 1);
    // Must follow the loop above, which has just set this glow to full strength along with the
    // other parts.
    SetGroupAlpha(_resultShardGlow, 0.62f);
    SetGroupAlpha(_resultShine, 0);
    // The sines in the poses need not end at zero, so the scales are put back to exactly 1.
    for (const Widget& widget : {_resultCard, _resultPortrait, _resultPortraitBack, _resultPortraitFrame,
                                 _resultShardPlate, _resultShardIconBack, _resultShardIcon, _resultShardText})
        widget.Scale(1);
    _resultShardGlow.Scale(1);
    // The ring is the exception: it stays visible, a little enlarged and faint, at a strength set
    // by the rarity's power.
    _resultPulseRing.Scale(1.08f + 0.08f * look.theme.pulseScale);
    SetAlpha(_resultPulseRing, 0.16f * look.P);
    _resultPortrait.Position({0, -252});
    for (size_t i = 0; i < _resultSparkles.size(); ++i) {
        SetAlpha(_resultSparkles[i], 0);
        _resultSparkles[i].Position(_resultSparkleBasePositions[i]);
    }
    _resultCard.Position({0, 0});
    // The lights that belong to the moment of the reveal go out. The top and bottom glows, the
    // large glow and the rays are not touched here and keep the values of the last pose.
    for (const Widget& widget : {_resultFlash, _resultShockwave, _resultBurst}) SetAlpha(widget, 0);
}

}  // namespace qv
