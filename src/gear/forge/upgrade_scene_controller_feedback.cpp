// The flourish after an upgrade, and the tooltip that tells where a material drops.
#include <cmath>

#include "app/audio_manager.h"
#include "base/math.h"
#include "base/scope_exit.h"
#include "engine/ui/ui.h"
#include "gear/forge/forge_style.h"
#include "gear/forge/forge_texts.h"
#include "gear/forge/upgrade_scene_controller.h"

namespace qv {
namespace {

// Length in unscaled seconds, peak opacity of the flash, and the share by which the art grows:
// 0.25 swells it to 1.25 times its resting size.
constexpr float kFlourishSeconds = 0.55f;
constexpr float kFlashAlpha = 0.65f;
constexpr float kSwell = 0.25f;
constexpr Color kGlowGold{1, 0.92f, 0.45f, 1};

constexpr Vec2 kTooltipSize{620, 58};
constexpr float kTooltipMargin = 12;
// Counted in real time, so a slowed or paused game clock does not keep the tooltip up.
constexpr float kTooltipSeconds = 3;

}  // namespace

Routine UpgradeSceneController::UpgradeJuice() {
    AudioManager::PlayLevelUp();
    // The built layout's widgets are preferred and the scene's own serve as a fallback. Either may
    // be absent, which is why each use is tested.
    const Widget art = _view.relicArt ? _view.relicArt : selectedIcon;
    const Ref<Text> level = _view.levelText ? _view.levelText : selectedLevelText;
    const Vec2 restingScale = art ? art->Scale() : Vec2{1, 1};
    const Color restingColor = level ? level->GetColor() : kWhite;
    // Takes flash and swell as shares of their peaks. Everything is computed from the resting
    // look, never from the current one, so the frames do not add up.
    const auto show = [&](float flash, float swell) {
        if (upgradeFlashOverlay) upgradeFlashOverlay->SetAlpha(kFlashAlpha * flash);
        if (art) art.Scale(restingScale * (1 + kSwell * swell));
        if (level) level->SetColor(Lerp(restingColor, kGlowGold, Clamp01(swell)));
    };
    // Also when the next upgrade cuts this one short: that one must not take the swollen look for the resting one.
    const ScopeExit restore([&] { show(0, 0); });
    // The flash fades from full to nothing while the swell rises and falls back. At p = 0.5 the
    // flash is at 0.75, an alpha of about 0.49, and the swell at its peak, with the art at 1.25
    // times its size and the level text fully gold.
    co_await Animate(kFlourishSeconds, [&](float p) { show(1 - p * p, std::sin(kPi * p)); }, TimeBase::Unscaled);
}

// Built at the first tap on a chip and reused from then on; ShowDropTooltip changes only its text
// and place.
void UpgradeSceneController::EnsureDropTooltip() {
    if (_dropTooltipBg) return;
    _dropTooltipBg = (selectedPanelRoot ? selectedPanelRoot : Widget(this))
                         .Add("DropTooltip")
                         .Centered(kTooltipSize)
                         .Sliced("ui/fill_small", {0.08f, 0.10f, 0.16f, 0.95f})
                         .Outline(Forge::ReferenceGold.WithAlpha(0.6f), {1, -1});
    Forge::AddReferenceText(_dropTooltipBg, "Text", "",
                            {.size = Forge::kSmallestTextSize,
                             .bold = true,
                             .color = {1, 0.85f, 0.55f, 1},
                             .overflow = TextOverflow::Ellipsis})
        .Stretch({12, 6});
}

// The forge bar is wider than the detail panel that it hangs from, so the tooltip keeps within the whole layout.
void UpgradeSceneController::ShowDropTooltip(ItemCategory category, const Widget& anchor) {
    if (!anchor) return;
    EnsureDropTooltip();
    _dropTooltipBg.SetText("SOURCE: " + Forge::GetSourceHint(category)).Active(true).ToFront();

    const Widget bounds = _view.safeRoot ? _view.safeRoot : _dropTooltipBg.Parent();
    const Rect chip = anchor->WorldRect();
    // Distance kept between the tooltip's centre and any edge: half its size plus the margin, so
    // 322 across and 41 along y.
    const Vec2 clearance = kTooltipSize * 0.5f + Vec2{kTooltipMargin, kTooltipMargin};
    const Vec2 wanted = bounds->WorldToLocal({chip.Center().x, chip.Max().y}) + Vec2{0, clearance.y};
    // The area in which the centre may lie. In a layout from -960 to 960 it spans -638 to 638, so
    // a chip at 800 gets its tooltip at 638.
    const Rect room = Insets(clearance.x, clearance.y).Shrink(bounds->LocalRect());
    // The clamping is done in the space of `bounds`, which need not be the tooltip's parent, so
    // the result goes back through world coordinates.
    _dropTooltipBg->SetWorldPosition(bounds->LocalToWorld(
        {Clamp(wanted.x, room.Min().x, room.Max().x), Clamp(wanted.y, room.Min().y, room.Max().y)}));
    // Restarting the timer gives a second tap its full three seconds instead of what was left from
    // the first.
    RestartRoutine(_dropTooltipHideRoutine, HideDropTooltipAfter(kTooltipSeconds));
}

Routine UpgradeSceneController::HideDropTooltipAfter(float delay) {
    co_await RealSeconds(delay);
    _dropTooltipBg.Hidden();
}

}  // namespace qv
