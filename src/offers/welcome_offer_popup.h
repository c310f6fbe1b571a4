// The popup that presents the welcome offer.
#pragma once

#include <string>

#include "base/event.h"

namespace qv {

class Widget;
struct ShopItemData;

class WelcomeOfferPopup {
public:
    static bool IsOpen();
    static void Show(const Widget& parent, const ShopItemData* offer, Action onClosed, const std::string& source);
};

}  // namespace qv
