#include "events/boss/boss_database.h"

#include "base/data_assets.h"
#include "base/log.h"
#include "battle/rules/stage_data.h"
#include "campaign/rules/chapter_data.h"
#include "events/boss/rules/boss_definition.h"

namespace qv {
namespace {

std::optional<std::vector<const BossDefinition*>> allBosses;

}  // namespace

void BossDatabase::EnsureLoaded() {
    if (allBosses) return;
    allBosses = DataAssets::LoadAll<BossDefinition>("Bosses");
    Log::Info("[BossDatabase] Loaded {} bosses from Resources/Bosses", allBosses->size());
}

const std::vector<const BossDefinition*>& BossDatabase::AllBosses() {
    EnsureLoaded();
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): EnsureLoaded has loaded them
    return *allBosses;
}

void BossDatabase::SetAllBosses(std::vector<const BossDefinition*> bosses) { allBosses = std::move(bosses); }

const BossDefinition* BossDatabase::GetById(std::string_view bossId) {
    for (const BossDefinition* boss : AllBosses()) {
        if (!bossId.empty() && boss->bossId == bossId) return boss;
    }
    return nullptr;
}

}  // namespace qv
