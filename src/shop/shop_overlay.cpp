#include "shop/shop_overlay.h"

#include "ui/common/popup_frame.h"

namespace qv::ShopOverlay {

Widget Spawn(const Widget& uiRoot, std::string_view name) { return uiRoot.RootCanvas().Add(name).Stretch(); }

// The frame lets taps through here: a chest's burst is tapped anywhere to go on, and a popup catches them itself.
Widget AddPanel(const Widget& parent) { return PopupFrame::Dress(parent.Add("Panel")).CatchTaps(false); }

Vec2 PositionOf(const Widget& target, const Widget& overlay) {
    return overlay->WorldToLocal(target->WorldRect().Center());
}

}  // namespace qv::ShopOverlay
