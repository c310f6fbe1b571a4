/*
 * Styles a panel that the caller has made and adds named children to it. Each function gives back
 * a widget, so the caller can go on building from it.
 */
#include "ui/common/popup_frame.h"

#include "engine/ui/ui.h"

namespace qv::PopupFrame {

Widget Dress(const Widget& panel) { return panel.Sliced(kPanelSprite, kWhite).CatchTaps(); }

Widget TitleBand(const Widget& panel, std::string_view title, float width) {
    const Widget band = panel.Add("TitleBand").Top({width, 112}, {0, 44}).Sliced(kRibbonSprite).CatchTaps();
    // The title does not wrap but may shrink from 46 to 24. At the default width the side margins
    // leave it 620 - 180 = 440.
    return band.Add("Title")
        .Stretch({90, 0, 90, 20})
        .Text(title,
              {.size = 46, .bold = true, .color = kTitleColor, .font = "font/display", .minSize = 24, .wrap = false})
        .Shadow(kTitleShadow, {0, -3});
}

Widget CloseButton(const Widget& panel, Action onClose, float size, float inset) {
    // Placed from the top right corner, hence the minus signs. With the defaults the button's edge
    // lies 52 - 42 = 10 inside the panel.
    return panel.Add("Close")
        .Place({1, 1}, {size, size}, {-inset, -inset})
        .Icon(kCloseSprite)
        .Button(panel.AsOwner(), std::move(onClose));
}

}  // namespace qv::PopupFrame
