/*
 * Plays the entrance as a chain of awaited steps: the banner slides in, the impact shakes and
 * flashes, the banner pulses for the hold, and the warning fades out. ShowWarning keeps the
 * banner's group and the vignette at one opacity, and switches both off at 0.
 */
#include "battle/presentation/battle_boss_intro.h"

#include <cmath>

#include "base/math.h"
#include "base/strings.h"
#include "battle/presentation/hit_stop.h"
#include "battle/presentation/screen_shake.h"
#include "engine/scene_file/component_type.h"
#include "engine/tween/tween.h"

namespace qv {

QV_COMPONENT(BattleBossIntro);

void BattleBossIntro::OnCreate() {
    _warningRoot.Hidden();
    Widget(_vignetteOverlay).Hidden();
    Widget(_flashOverlay).Hidden();
}

void BattleBossIntro::ShowWarning(float opacity) {
    _warningRoot.Active(opacity > 0).Group(opacity, false);
    Widget(_vignetteOverlay).Active(opacity > 0).Tint(_vignetteColor.Faded(opacity));
}

Routine BattleBossIntro::PlayIntro(std::string bossName, float holdDuration) {
    if (!bossName.empty()) _bossNameText->SetText(ToUpper(bossName));
    const auto slide = [this](float p) {
        const float eased = Eased(Ease::OutCubic, p);
        _bannerTransform.Position({-1200 * (1 - eased), 0}).Scale(Lerp(1.4f, 1, eased));
        ShowWarning(eased);
    };
    const auto pulse = [this, holdDuration](float p) {
        // Swings at 6 radians a second whatever the hold. A hold of 2 would end near 0.98, so the
        // last step sets exactly 1.
        _bannerTransform.Scale(p < 1 ? 1 + 0.04f * std::sin(6 * p * holdDuration) : 1);
    };

    co_await Animate(0.35f, slide, TimeBase::Unscaled);
    // Awaited in full, so the pulse begins only after the flash's 0.4 seconds.
    co_await ImpactBurst();
    if (holdDuration > 0) co_await Animate(holdDuration, pulse, TimeBase::Unscaled);
    co_await Animate(0.3f, [this](float p) { ShowWarning(1 - p); }, TimeBase::Unscaled);
}

Routine BattleBossIntro::ImpactBurst() {
    ScreenShake::Shake(22, 0.35f);
    HitStop::Pause(0.12f);
    const auto flash = [this](float p) {
        // Falls from 0.75 to 0, and the last step switches the overlay off.
        Widget(_flashOverlay).Active(p < 1).Tint(_flashColor.WithAlpha(0.75f * (1 - p)));
    };
    co_await Animate(0.4f, flash, TimeBase::Unscaled);
}

}  // namespace qv
