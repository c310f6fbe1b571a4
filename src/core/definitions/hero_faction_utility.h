// Which faction belongs to which group, and what the groups are called.
#pragma once

#include <string>
#include "core/enums.h"

namespace qv {

class HeroFactionUtility {
public:
    static HeroFactionGroup GetGroup(Faction faction);
    static std::string GetDisplayName(Faction faction);
    static std::string GetDisplayName(HeroFactionGroup group);
    // The word in "Other Elf allies".
    static std::string GetLeaderTargetName(HeroFactionGroup group);
    static bool Matches(Faction faction, HeroFactionGroup group);
    static int SortRank(HeroFactionGroup group);
};

}  // namespace qv
