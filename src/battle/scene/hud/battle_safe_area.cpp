/*
 * Checks late in each frame whether the safe area or screen size calls for a new fit, and only
 * then shifts the named elements by margins turned from pixels into canvas units.
 */
#include "battle/scene/hud/battle_safe_area.h"

#include "engine/ui/ui.h"
#include "ui/common/safe_area.h"

namespace qv {

QV_COMPONENT(BattleSafeArea);

namespace {

// What is anchored in the middle band stays where it is.
float Inward(float anchorMin, float anchorMax, float lowMargin, float highMargin) {
    // Anchors 0 to 0.2 move by the low margin, 0.8 to 1 back by the high one, and a stretched 0 to
    // 1 stays.
    return anchorMax <= 0.25f ? lowMargin : anchorMin >= 0.75f ? -highMargin : 0;
}

}  // namespace

void BattleSafeArea::LateUpdate() {
    const Rect safeArea = SafeAreaPolicy::EffectiveSafeArea();
    if (!_fitted.Refit(safeArea, Screen::Size())) return;
    Apply(safeArea);
}

void BattleSafeArea::Apply(Rect safeArea) {
    // At scale factor 2 an inset of 60 pixels becomes 30 units, and Margin makes it 42 with the
    // default padding.
    const float unitsPerPixel = 1 / Canvas::RootOf(GetNode())->ScaleFactor();
    const Vec2 low = safeArea.Min() * unitsPerPixel;
    const Vec2 high = (Screen::Size() - safeArea.Max()) * unitsPerPixel;
    for (const std::string& name : edgeElementNames) {
        Node* element = GetNode().Find(name);
        if (!element) continue;
        const Vec2 min = element->AnchorMin();
        const Vec2 max = element->AnchorMax();
        const Vec2 shift{Inward(min.x, max.x, Margin(low.x), Margin(high.x)),
                         Inward(min.y, max.y, Margin(low.y), Margin(high.y))};
        // try_emplace stores a position only the first time a name is met.
        element->SetPosition(_originals.try_emplace(name, element->Position()).first->second + shift);
    }
}

}  // namespace qv
