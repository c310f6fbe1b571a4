#include "raid/raid_boss_database.h"

#include "base/data_assets.h"
#include "base/log.h"
#include "battle/rules/stage_data.h"
#include "campaign/rules/chapter_data.h"
#include "raid/raid_boss_definition.h"

namespace qv {
namespace {

std::optional<std::vector<const RaidBossDefinition*>> allRaidBosses;

}  // namespace

void RaidBossDatabase::Load() {
    allRaidBosses = DataAssets::LoadAll<RaidBossDefinition>("Raid");
    if (allRaidBosses->empty()) {
        Log::Warning("[RaidBossDatabase] No RaidBossDefinition assets found under any Resources/Raid folder.");
    }
}

const std::vector<const RaidBossDefinition*>& RaidBossDatabase::AllRaidBosses() {
    if (!allRaidBosses) Load();
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): Load has loaded them
    return *allRaidBosses;
}

void RaidBossDatabase::SetAllRaidBosses(std::vector<const RaidBossDefinition*> bosses) {
    allRaidBosses = std::move(bosses);
}

const RaidBossDefinition* RaidBossDatabase::GetById(std::string_view raidId) {
    for (const RaidBossDefinition* boss : AllRaidBosses()) {
        if (raidId.empty() || boss->raidId == raidId) return boss;
    }
    return nullptr;
}

const RaidBossDefinition* RaidBossDatabase::Default() { return GetById(""); }

}  // namespace qv
