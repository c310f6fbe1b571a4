// The shop screen.
#pragma once

namespace qv {

enum class ShopCategory;

class ShopController {
public:
    static void RequestTabOnNextLoad(ShopCategory tab);
};

}  // namespace qv
