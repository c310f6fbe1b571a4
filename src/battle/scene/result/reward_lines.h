// Sorts a victory's drops, which arrive as display names with counts, into the boxes of the result panel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/enums.h"

namespace qv {

struct RewardLine {
    std::string boxName;
    std::string count;
    std::string label;  // with markup
    std::string icon;   // a catalogue key
    Rarity rarity = Rarity::Common;
};

// In the order they are shown. A drop without a count counts once.
std::vector<RewardLine> BuildRewardLines(int gold, int xp, const std::vector<std::string>& dropNames,
                                         const std::vector<int>& dropCounts);

// What follows the subtitle in a faction campaign, from its line break on; empty when no wins are required.
std::string FactionProgressLine(int winsTowardNext, int winsRequired, int tokensEarned,
                                std::string_view tokenItemTypeName, bool defeat);

}  // namespace qv
