// Every relic boss of the game, loaded from the data folder "Bosses" on first use.
#pragma once

#include <string_view>
#include <vector>

namespace qv {

struct BossDefinition;

class BossDatabase {
public:
    static void EnsureLoaded();
    static const std::vector<const BossDefinition*>& AllBosses();
    // Takes the place of the data folder. The definitions must outlive their use.
    static void SetAllBosses(std::vector<const BossDefinition*> bosses);
    // Null for an unknown id.
    static const BossDefinition* GetById(std::string_view bossId);
};

}  // namespace qv
