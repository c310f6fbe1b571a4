/*
 * Anchors a widget to the usable part of the screen and tests node names for those that should
 * cover all of it. Update compares the current screen with the one last fitted and calls Apply on
 * a change.
 */
#include "ui/common/safe_area.h"

#include "base/collections.h"
#include "base/strings.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/screen.h"

namespace qv {

QV_COMPONENT(SafeArea);
QV_COMPONENT(SafeAreaFitter);
QV_COMPONENT(SafeAreaAutoApply);

Rect SafeAreaPolicy::EffectiveSafeArea() { return Enabled ? Screen::SafeArea() : Screen::Bounds(); }

void SafeArea::Apply() {
    const Vec2 screen = Screen::Size();
    // Leaving before Refit avoids a division by zero and keeps the screen marked as unfitted, so
    // Update tries again.
    if (screen.x <= 0 || screen.y <= 0) return;
    const Rect safe = SafeAreaPolicy::EffectiveSafeArea();
    _fitted.Refit(safe, screen);
    const Vec2 perPixel{1 / screen.x, 1 / screen.y};
    // Pixels become fractions of the screen: a safe area starting at x = 100 on a 2000-pixel-wide
    // screen gives 0.05. With leftOnly the other three sides stay at the screen's edges.
    const Vec2 min{safe.x * perPixel.x, leftOnly ? 0 : safe.y * perPixel.y};
    const Vec2 max = leftOnly ? Vec2{1, 1} : safe.Max() * perPixel;
    Widget(this).Anchors(min, max, {extraPaddingLeftRight.x, 0, extraPaddingLeftRight.y, 0});
}

void SafeArea::Update() {
    if (_fitted.Differs(SafeAreaPolicy::EffectiveSafeArea(), Screen::Size())) Apply();
}

bool SafeAreaAutoApply::IsFullBleedOverlayName(std::string_view name) {
    constexpr std::string_view kNames[] = {"VictoryResultPanel", "ResultPanel", "BattlePauseOverlay",
                                           "BattleBossIntroPrefab"};
    return Contains(kNames, name);
}

bool SafeAreaAutoApply::IsBackgroundName(std::string_view name) const {
    // An empty pattern is skipped, because every name contains the empty string.
    return AnyOf(backgroundNamePatterns,
                 [name](const std::string& pattern) { return !pattern.empty() && ContainsIgnoreCase(name, pattern); });
}

}  // namespace qv
