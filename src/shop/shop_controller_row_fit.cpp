// The row of cards in the window: whole and in its middle where it can be, and otherwise scrolling, with an arrow at
// each end that has more cards beyond it.
#include "engine/ui/ui.h"
#include "shop/shop_controller.h"

namespace qv {
namespace {

// Below this the cards' smaller words would be too small to read: a longer row scrolls at its full size instead.
constexpr float kLeastCardScale = 0.75f;
constexpr float kArrowWidth = 72;
constexpr float kArrowHeight = 110;
// The row's middle, from the shop's, as the scene places it.
constexpr float kRowMiddleY = -120;

}  // namespace

// A row shorter than the window rests centred, as the scroll view leaves content shorter than itself where its pivot
// says (the scene puts the row's in its middle); the cards shrink for a row a little longer than the window.
void ShopController::FitShopRowToWindow() {
    ScrollView* scroll = contentContainer ? contentContainer->GetComponentInParent<ScrollView>() : nullptr;
    const float view = scroll ? scroll->Viewport().LocalRect().width : 0;
    const float row = contentContainer ? contentContainer->LocalRect().width : 0;
    if (view <= 0 || row <= 0) return;
    const float fit = view / row;
    const float scale = fit >= 1 || fit < kLeastCardScale ? 1 : fit;
    if (contentContainer->Scale().x != scale) {
        // The row grows and shrinks about its middle: where it stood is kept, so that a row at its start (as a new
        // tab opens) still shows its first card whole.
        const float at = scroll->NormalizedPosition();
        contentContainer->SetScale(scale);
        scroll->SetNormalizedPosition(at);
    }
    ShowRowArrows(*scroll, row * scale > view + 1);
}

void ShopController::ShowRowArrows(ScrollView& scroll, bool scrolls) {
    if (!_rowArrowLeft) {
        const Widget holder = Widget(scroll.GetNode()).Parent();
        _rowArrowLeft = RowArrow(holder, "RowArrowLeft", -1, scroll);
        _rowArrowRight = RowArrow(holder, "RowArrowRight", 1, scroll);
    }
    const float at = scroll.NormalizedPosition();
    _rowArrowLeft.Active(scrolls && at > 0.01f);
    _rowArrowRight.Active(scrolls && at < 0.99f);
}

// A tap moves the row on by most of a window.
Widget ShopController::RowArrow(const Widget& holder, const char* name, int direction, ScrollView& scroll) {
    const Widget arrow = direction < 0 ? holder.Add(name).Left({kArrowWidth, kArrowHeight}, {0, kRowMiddleY})
                                       : holder.Add(name).Right({kArrowWidth, kArrowHeight}, {0, kRowMiddleY});
    arrow.Sliced("ui/row").Add("Icon").Centered({48, 48}).Icon(direction < 0 ? "ui/arrow_left" : "ui/arrow_right");
    arrow.Button(this, [this, direction, scroll = Ref<ScrollView>(&scroll)] {
        if (!scroll || !contentContainer) return;
        const float view = scroll->Viewport().LocalRect().width;
        const float beyond = contentContainer->LocalRect().width * contentContainer->Scale().x - view;
        if (beyond <= 0) return;
        const float step = 0.8f * view / beyond * static_cast<float>(direction);
        scroll->SetNormalizedPosition(std::clamp(scroll->NormalizedPosition() + step, 0.0f, 1.0f));
    });
    return arrow.Active(false);
}

}  // namespace qv
