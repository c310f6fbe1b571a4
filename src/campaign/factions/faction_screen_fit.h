// How the faction screen fits its top bar and card row to the screen. Sizes are in the screen's canvas units, of
// which the screen is 1080 high.
#pragma once

#include "base/geometry.h"

namespace qv::FactionScreenFit {

constexpr float TopBarResourceDesignWidth = 858.66f;
constexpr float TopBarResourceRightInset = 228;
constexpr float TopBarTitleLeft = 136.77f;
constexpr float TopBarTitleResourceGap = 32;
constexpr float TopBarMinimumResourceScale = 0.68f;
constexpr float TopBarHeight = 130;
constexpr float HeaderReservedHeight = 140;
constexpr float FooterReservedHeight = 140;
constexpr float CardVisualDesignHeight = 806.88f;
constexpr float CardRowRequiredWidth = 1928;
constexpr float MinimumCardRowScale = 0.62f;
constexpr float BackButtonMinimumWidth = 96;
constexpr float BackButtonMaximumWidth = 466.65082f;
constexpr float BackButtonHeight = 120.39194f;
constexpr float TitleMaximumWidth = 720;

struct TopBarPlan {
    float resourceScale = 1;
    float backWidth = BackButtonMaximumWidth;
    float titleWidth = 0;
    bool titleShown = true;
    bool titleOnTwoLines = false;
};

// `width`: the safe area's width; `resourceWidth`: the resource bar's preferred width, 0 when unknown.
TopBarPlan PlanTopBar(float width, float resourceWidth);
// `content`: the size of the area under the top bar. Never wider than it.
float CardRowScale(Vec2 content);

}  // namespace qv::FactionScreenFit
