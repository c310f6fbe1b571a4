// The shop's shared gold, gem and close icons, as catalogue keys: a small data asset that reward previews, chest
// previews and the close buttons of several popups take their icons from.
#pragma once

#include <string>

#include "base/record.h"

namespace qv {

struct ShopIconRegistry {
    static constexpr const char* ResourcePath = "UI/ShopIconRegistry";

    std::string goldIcon;
    std::string gemIcon;
    std::string closeIcon;
    QV_RECORD(goldIcon, gemIcon, closeIcon)

    // Asked of the data each time; none when the build lacks it.
    static const ShopIconRegistry* Load();
};

}  // namespace qv
