// How the relic forge words stats, materials and amounts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/enums.h"

namespace qv {

struct OwnedGearData;

namespace Forge {

std::string RarityCaption(Rarity rarity);
std::string StatDisplayName(GearStatType stat);
bool IsPveOnlyArtifactStat(GearStatType stat);
// An artifact's stats on one line.
std::string ReferenceAccessoryStats(const OwnedGearData& gear);

// Where a material drops.
std::string GetSourceHint(ItemCategory category);
// The last two words, in capitals.
std::string ShortMaterialName(std::string_view displayName);
// "12,500", or when compact "1.2K", "150K", "1.5M".
std::string FormatReferenceAmount(int64_t value, bool compact);

}  // namespace Forge
}  // namespace qv
