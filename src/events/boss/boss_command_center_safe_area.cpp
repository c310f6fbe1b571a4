/*
 * Fits the node between the screen's left and right safe edges. Configure stores the designed
 * offsets and applies them at once. After that Update calls ApplyNow for a run of frames, and then
 * only when the screen, its safe area or the parent's size differs from what the last fit
 * recorded. ApplyNow starts from the stored offsets, not from the node's present ones, so repeated
 * calls don't add up.
 */
#include "events/boss/boss_command_center_safe_area.h"

#include <algorithm>

#include "base/math.h"
#include "engine/scene/node.h"
#include "engine/ui/screen.h"

namespace qv {
namespace {

float SquaredDistance(Vec2 a, Vec2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

}  // namespace

Rect BossCommandCenterSafeArea::ResolveHorizontalSafeArea(Vec2 screenSize, Rect safeArea,
                                                          const std::vector<Rect>& cutouts) {
    const float width = std::max(1.0f, screenSize.x);
    const float height = std::max(1.0f, screenSize.y);
    float left = Clamp(safeArea.x, 0.0f, width);
    float right = Clamp(safeArea.x + safeArea.width, 0.0f, width);
    // The margin follows the screen height within 8 to 24 pixels. A height of 1080 gives 12.96, so
    // a cutout from 0 to 80 pushes the left edge to 92.96.
    const float margin = Clamp(0.012f * height, 8.0f, 24.0f);
    for (const Rect& cutout : cutouts) {
        if (cutout.width <= 0 || cutout.height <= 0) continue;
        // Only a cutout centred in an outer quarter of the width moves an edge; one nearer the
        // middle is ignored.
        const float centre = cutout.x + cutout.width / 2;
        if (centre <= 0.25f * width) {
            left = std::max(left, cutout.Right() + margin);
        } else if (centre >= 0.75f * width) {
            right = std::min(right, cutout.x - margin);
        }
    }
    if (right - left < 0.6f * width) return {0, 0, width, height};
    return {left, 0, right - left, height};
}

void BossCommandCenterSafeArea::Configure(Vec2 baseOffsetMin, Vec2 baseOffsetMax) {
    _baseOffsetMin = baseOffsetMin;
    _baseOffsetMax = baseOffsetMax;
    _configured = true;
    _refreshFramesLeft = InitialRefreshFrames;
    ApplyNow();
}

void BossCommandCenterSafeArea::ApplyNow() {
    const Vec2 screen = Screen::Size();
    Node* parent = GetNode().Parent();
    if (!_configured || screen.x < 1 || screen.y < 1 || !parent || parent->Size().x <= 0) return;
    const Rect area = ResolveHorizontalSafeArea(screen, Screen::SafeArea(), {});
    // Turns screen pixels into parent units: a parent 1200 wide on a 2400 pixel screen halves each
    // inset.
    const float scale = parent->Size().x / screen.x;

    const float leftInset = std::max(0.0f, area.x) * scale;
    const float baseLeft = std::max(0.0f, _baseOffsetMin.x);
    // An inset of 40 units beats a base of 20 and gives 54. At half a unit or less the base stands
    // alone, without the clearance.
    const float minX = leftInset > 0.5f ? std::max(baseLeft, leftInset + ContentClearance) : baseLeft;
    const float rightInset = std::max(0.0f, screen.x - (area.x + area.width)) * scale;
    const float baseRight = std::max(0.0f, -_baseOffsetMax.x);
    // Offsets from the right edge run negative, hence the sign changes here and in baseRight.
    const float maxX = rightInset > 0.5f ? -std::max(baseRight, rightInset + ContentClearance) : -baseRight;
    GetNode().SetOffsets({minX, _baseOffsetMin.y}, {maxX, _baseOffsetMax.y});

    _fitted.Refit(Screen::SafeArea(), screen);
    _lastParent = parent->Size();
}

void BossCommandCenterSafeArea::OnEnable() {
    if (!_configured) return;
    _refreshFramesLeft = InitialRefreshFrames;
    ApplyNow();
}

bool BossCommandCenterSafeArea::ScreenChanged() const {
    const Vec2 screen = Screen::Size();
    const Node* parent = GetNode().Parent();
    return _fitted.Differs(Screen::SafeArea(), screen) ||
           (parent && SquaredDistance(parent->Size(), _lastParent) >= 1e-10f);
}

void BossCommandCenterSafeArea::Update() {
    if (!_configured) return;
    if (_refreshFramesLeft > 0) {
        --_refreshFramesLeft;
        ApplyNow();
    } else if (ScreenChanged()) {
        ApplyNow();
    }
}

}  // namespace qv
