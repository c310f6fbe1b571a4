/*
 * Keeps one shared list of raid boss definitions, read from the "Raid" data assets or set from
 * outside. Lookups go through AllRaidBosses, so they follow whichever list is current.
 */
#include "raid/raid_boss_database.h"

#include "base/data_assets.h"
#include "base/load_once.h"
#include "base/log.h"
#include "battle/rules/stage_data.h"
#include "campaign/rules/chapter_data.h"
#include "raid/raid_boss_definition.h"

namespace qv {
namespace {

using RaidBosses = std::vector<const RaidBossDefinition*>;

LoadOnce<RaidBosses> allRaidBosses;

RaidBosses LoadFiles() {
    RaidBosses bosses = DataAssets::LoadAll<RaidBossDefinition>("Raid");
    // An empty list is logged but still returned, and lookups then answer null.
    if (bosses.empty()) {
        Log::Warning("[RaidBossDatabase] No RaidBossDefinition assets found under any Resources/Raid folder.");
    }
    return bosses;
}

}  // namespace

void RaidBossDatabase::Load() { allRaidBosses.Set(LoadFiles()); }

const std::vector<const RaidBossDefinition*>& RaidBossDatabase::AllRaidBosses() { return allRaidBosses.Get(LoadFiles); }

void RaidBossDatabase::SetAllRaidBosses(std::vector<const RaidBossDefinition*> bosses) {
    allRaidBosses.Set(std::move(bosses));
}

// An empty id matches the first boss in the list, which is how Default works.
const RaidBossDefinition* RaidBossDatabase::GetById(std::string_view raidId) {
    for (const RaidBossDefinition* boss : AllRaidBosses()) {
        if (raidId.empty() || boss->raidId == raidId) return boss;
    }
    return nullptr;
}

const RaidBossDefinition* RaidBossDatabase::Default() { return GetById(""); }

}  // namespace qv
