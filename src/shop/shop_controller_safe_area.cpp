// The shop in the screen's safe area: its interface keeps clear of notches and rounded corners while its background
// still covers the whole screen, and the first card keeps its distance from the screen's left edge.
#include <cmath>

#include "engine/ui/screen.h"
#include "engine/ui/ui.h"
#include "shop/shop_controller.h"

namespace qv {
namespace {

// The smallest part of the screen's width and height that a safe area may cover and still be
// believed. On a screen 1000 wide, a reported width of 590 is ignored and the whole screen is
// used.
constexpr float kLeastShare = 0.6f;

}  // namespace

void ShopController::EnsureShopSafeArea() {
    if (!_shopSafeAreaRoot) {
        const Widget canvas = Widget(this).RootCanvas();
        if (canvas) _shopSafeAreaRoot = canvas.Find("ShopRoot");
    }
    if (_shopSafeAreaRoot && !_shopFullBleedBackground) _shopFullBleedBackground = _shopSafeAreaRoot.Find("Background");
    // Forced, so the layout is applied to the root even when the screen reports the same area as
    // last time.
    RefreshShopSafeAreaIfNeeded(true);
}

void ShopController::RefreshShopSafeAreaIfNeeded(bool force) {
    if (!_shopSafeAreaRoot) return;
    const Rect raw = Screen::SafeArea();
    const Vec2 screen = Screen::Size();
    const bool same = raw.x == _lastRawShopSafeArea.x && raw.y == _lastRawShopSafeArea.y &&
                      raw.width == _lastRawShopSafeArea.width && raw.height == _lastRawShopSafeArea.height &&
                      screen == _lastShopScreenSize;
    if (same && !force) return;
    _lastRawShopSafeArea = raw;
    _lastShopScreenSize = screen;
    ApplyShopSafeArea(BuildShopSafeArea(raw, screen));
}

Rect ShopController::BuildShopSafeArea(Rect raw, Vec2 screen) {
    const float w = std::max(screen.x, 1.0f), h = std::max(screen.y, 1.0f);
    const Rect whole{0, 0, w, h};
    if (raw.width <= 0 || raw.height <= 0) return whole;
    // The edges are clamped, not the size: x 100 with width 2400 on a screen 2400 wide gives edges
    // 100 and 2400, so a width of 2300.
    const float left = std::clamp(raw.x, 0.0f, w), right = std::clamp(raw.x + raw.width, 0.0f, w);
    const float bottom = std::clamp(raw.y, 0.0f, h), top = std::clamp(raw.y + raw.height, 0.0f, h);
    if (right - left < kLeastShare * w || top - bottom < kLeastShare * h) return whole;
    return {left, bottom, right - left, top - bottom};
}

void ShopController::ApplyShopSafeArea(Rect area) {
    if (!_shopSafeAreaRoot) return;
    const Vec2 screen = Screen::Size();
    const float w = std::max(screen.x, 1.0f), h = std::max(screen.y, 1.0f);
    const Widget parent = _shopSafeAreaRoot.Parent();
    // The parent's width comes first because the root's own width follows the anchors that are set
    // below.
    const float reference =
        parent && parent->LocalRect().width > 0 ? parent->LocalRect().width : _shopSafeAreaRoot->LocalRect().width;
    // Turns pixels into canvas units: an inset of 120 on a screen 2400 wide, with a reference of
    // 1920, becomes 96.
    _shopLeftSafeInsetCanvas = area.x / w * std::max(reference, 1.0f);
    _shopSafeAreaRoot.Anchors({area.x / w, area.y / h}, {(area.x + area.width) / w, (area.y + area.height) / h});
    if (_shopFullBleedBackground) {
        const float aw = std::max(area.width, 1.0f), ah = std::max(area.height, 1.0f);
        // These anchors are fractions of the inset area and undo the inset. With w 2400, x 120 and
        // width 2160, they run from -0.056 to 1.056, which is 120 pixels beyond each side.
        _shopFullBleedBackground.Anchors({-area.x / aw, -area.y / ah},
                                         {(w - (area.x + area.width)) / aw + 1, (h - (area.y + area.height)) / ah + 1});
    }
    // Must follow the inset computed above, which it subtracts from the row's padding.
    AlignShopContentToCameraEdge();
    LayoutShopTabs();
    Layout::Rebuild(*_shopSafeAreaRoot);
}

void ShopController::AlignShopContentToCameraEdge() {
    RowLayout* row = contentContainer ? contentContainer->GetComponent<RowLayout>() : nullptr;
    if (!row) return;
    // A negative value means not read yet. The scene's padding is kept once, since later reads
    // would return the reduced one. A base of 140 with an inset of 96 leaves 44, and an inset of
    // 200 leaves 0.
    if (_shopBaseContentLeftPadding < 0) _shopBaseContentLeftPadding = row->Options().padding.left;
    const float left = std::nearbyint(std::max(0.0f, _shopBaseContentLeftPadding - _shopLeftSafeInsetCanvas));
    if (row->Options().padding.left != left) row->Edit().padding.left = left;
}

}  // namespace qv
