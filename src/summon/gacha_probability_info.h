// The roulette's odds as they are disclosed to the player.
#pragma once

#include <string>
#include <vector>

#include "base/color.h"

namespace qv::GachaProbabilityInfo {

struct RarityDisclosure {
    std::string label;
    float baseRatePercent = 0;
    std::string note;
    Color labelColor;
};

std::vector<RarityDisclosure> GetDisclosureRows();
// Rich text.
std::string GetDisclosureText();

}  // namespace qv::GachaProbabilityInfo
