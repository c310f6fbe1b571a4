// Every raid boss of the game, loaded from the data folder "Raid" on first use.
#pragma once

#include <string_view>
#include <vector>

namespace qv {

struct RaidBossDefinition;

class RaidBossDatabase {
public:
    static void Load();
    static const std::vector<const RaidBossDefinition*>& AllRaidBosses();
    // Takes the place of the data folder. The definitions must outlive their use.
    static void SetAllRaidBosses(std::vector<const RaidBossDefinition*> bosses);
    // An empty id gives the default boss, an unknown one null.
    static const RaidBossDefinition* GetById(std::string_view raidId);
    // The first boss, or null.
    static const RaidBossDefinition* Default();
};

}  // namespace qv
