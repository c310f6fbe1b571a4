/*
 * Checks that the icon asset exists before loading it, so absence yields null.
 */
#include "shop/rules/shop_icon_registry.h"

#include "base/data_assets.h"

namespace qv {

const ShopIconRegistry* ShopIconRegistry::Load() {
    return DataAssets::Exists(ResourcePath) ? DataAssets::Load<ShopIconRegistry>(ResourcePath) : nullptr;
}

}  // namespace qv
