/*
 * Works out sizes for the top bar and the card row from the available space alone, with no widgets
 * or state. In the top bar the resource bar is scaled first, and the back button and title then
 * share what is left.
 */
#include "campaign/factions/faction_screen_fit.h"

#include <algorithm>

#include "base/math.h"

namespace qv::FactionScreenFit {

namespace {

constexpr float kNarrowWidth = 1440;
constexpr float kWideRange = 480;
constexpr float kTitleRoomBeforeResources = 300;
constexpr float kTitleShownFrom = 180;
constexpr float kTitleOneLineFrom = 360;

}  // namespace

TopBarPlan PlanTopBar(float width, float resourceWidth) {
    const float w = resourceWidth > 1 ? resourceWidth : TopBarResourceDesignWidth;
    const float wide = Clamp01((width - kNarrowWidth) / kWideRange);
    // The largest resource scale that still leaves the title its 300 units.
    const float fits =
        (width - TopBarResourceRightInset - TopBarTitleLeft - TopBarTitleResourceGap - kTitleRoomBeforeResources) /
        std::max(w, 1.0f);
    TopBarPlan plan;
    // Grows from 0.72 at width 1440 to 1 at 1920, if it fits. At 1440 with the design width, the
    // bar takes about 618 units, room is about 562 and the title gets 425, on one line.
    plan.resourceScale = Clamp(std::min(0.72f + 0.28f * wide, fits), TopBarMinimumResourceScale, 1.0f);
    const float room = width - TopBarResourceRightInset - w * plan.resourceScale - TopBarTitleResourceGap;
    plan.backWidth = Clamp(room, BackButtonMinimumWidth, BackButtonMaximumWidth);
    plan.titleWidth = Clamp(room - TopBarTitleLeft, 0.0f, TitleMaximumWidth);
    plan.titleShown = plan.titleWidth >= kTitleShownFrom;
    plan.titleOnTwoLines = plan.titleWidth < kTitleOneLineFrom;
    return plan;
}

float CardRowScale(Vec2 content) {
    const float byWidth = content.x / CardRowRequiredWidth;
    // The inner maximum keeps the height positive when the reserved bands exceed the content.
    const float byHeight =
        std::max(1.0f, content.y - HeaderReservedHeight - FooterReservedHeight) / CardVisualDesignHeight;
    // The floor gives way to the width, so that a squarer safe area never cuts off the outer cards.
    return std::min(Clamp(std::min(byWidth, byHeight), MinimumCardRowScale, 1.0f), byWidth);
}

}  // namespace qv::FactionScreenFit
