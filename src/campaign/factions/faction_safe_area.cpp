/*
 * Turns the reported safe area into anchors for its node, as fractions of the screen, on enabling
 * and again each late update. Only the side insets are adjusted; the top and bottom stay as the
 * area gives them.
 */
#include "campaign/factions/faction_safe_area.h"

#include <algorithm>

#include "base/math.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/screen.h"

namespace qv {
namespace {

constexpr float kEdgeTolerance = 2;
constexpr float kCutoutMargin = 10;
constexpr float kMaxInsetShare = 0.24f;

}  // namespace

QV_COMPONENT(FactionSafeArea);

Rect FactionSafeArea::ResolveSafeArea(Vec2 screenSize, Rect reported, const std::vector<Rect>& cutouts) {
    const float width = screenSize.x;
    // An empty or out-of-bounds report falls back to the full screen. One pixel of excess is
    // allowed for rounding.
    const bool plausible = reported.width > 1 && reported.height > 1 && reported.x >= 0 && reported.y >= 0 &&
                           reported.Right() <= width + 1 && reported.Top() <= screenSize.y + 1;
    const Rect area = plausible ? reported : Rect::FromMinMax({}, screenSize);
    float left = area.x;
    float right = width - area.Right();
    for (const Rect& cutout : cutouts) {
        // Only cutouts touching a side count. On a 2000 pixel width, one spanning 0 to 80 makes
        // the left inset 90.
        if (cutout.x <= kEdgeTolerance) {
            left = std::max(left, cutout.Right() + kCutoutMargin);
        } else if (cutout.Right() >= width - kEdgeTolerance) {
            right = std::max(right, width - cutout.x + kCutoutMargin);
        }
    }
    // Also lifts to zero the -1 that the tolerance above can leave on the right.
    const auto limited = [width](float inset) { return Clamp(inset, 0.f, width * kMaxInsetShare); };
    return Rect::FromMinMax({limited(left), area.y}, {width - limited(right), area.Top()});
}

void FactionSafeArea::Apply() {
    const Vec2 screen = Screen::Size();
    if (screen.x < 1 || screen.y < 1) return;
    const Rect area = ResolveSafeArea(screen, Screen::SafeArea());
    GetNode().SetAnchors({area.x / screen.x, area.y / screen.y}, {area.Right() / screen.x, area.Top() / screen.y});
}

}  // namespace qv
