/*
 * Loads the boss definitions once, keeps them in one shared list and looks them up by id.
 */
#include "events/boss/boss_database.h"

#include "base/data_assets.h"
#include "base/load_once.h"
#include "base/log.h"
#include "battle/rules/stage_data.h"
#include "campaign/rules/chapter_data.h"
#include "events/boss/rules/boss_definition.h"

namespace qv {
namespace {

LoadOnce<std::vector<const BossDefinition*>> allBosses;

}  // namespace

// Asks for the list and drops the result, so that loading happens now and not at the first lookup.
void BossDatabase::EnsureLoaded() { AllBosses(); }

const std::vector<const BossDefinition*>& BossDatabase::AllBosses() {
    return allBosses.Get([] {
        std::vector<const BossDefinition*> bosses = DataAssets::LoadAll<BossDefinition>("Bosses");
        Log::Info("[BossDatabase] Loaded {} bosses from Resources/Bosses", bosses.size());
        return bosses;
    });
}

void BossDatabase::SetAllBosses(std::vector<const BossDefinition*> bosses) { allBosses.Set(std::move(bosses)); }

const BossDefinition* BossDatabase::GetById(std::string_view bossId) {
    for (const BossDefinition* boss : AllBosses()) {
        // An empty id finds nothing, even if a definition has an empty id itself. Among equal ids
        // the first in the list wins.
        if (!bossId.empty() && boss->bossId == bossId) return boss;
    }
    return nullptr;
}

}  // namespace qv
