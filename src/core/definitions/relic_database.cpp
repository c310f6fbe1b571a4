#include "core/definitions/relic_database.h"

#include "base/collections.h"
#include "base/data_assets.h"
#include "base/log.h"

namespace qv {

namespace {

std::optional<std::vector<const RelicTemplate*>> loadedRelics;

const RelicTemplate* FirstWith(std::string RelicTemplate::* field, std::string_view value) {
    if (value.empty()) return nullptr;
    for (const RelicTemplate* relic : RelicDatabase::GetAll()) {
        if (relic->*field == value) return relic;
    }
    return nullptr;
}

}  // namespace

void RelicDatabase::EnsureLoaded() {
    if (!loadedRelics) SetCatalogue(DataAssets::LoadAll<RelicTemplate>("Relics"));
}

void RelicDatabase::SetCatalogue(std::vector<const RelicTemplate*> relics) {
    loadedRelics = std::move(relics);
    for (const RelicTemplate* relic : *loadedRelics) {
        if (!relic->ownerHeroId.empty() && GetForHero(relic->ownerHeroId) != relic) {
            Log::Warning("[RelicDatabase] Duplicate relic for hero '{}': {}", relic->ownerHeroId, relic->name);
        }
    }
    Log::Info("[RelicDatabase] Loaded {} relics", loadedRelics->size());
}

const RelicTemplate* RelicDatabase::GetForHero(std::string_view heroId) {
    return FirstWith(&RelicTemplate::ownerHeroId, heroId);
}

const RelicTemplate* RelicDatabase::GetByName(std::string_view templateName) {
    return FirstWith(&RelicTemplate::name, templateName);
}

const std::vector<const RelicTemplate*>& RelicDatabase::GetAll() {
    EnsureLoaded();
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): EnsureLoaded has loaded them
    return *loadedRelics;
}

int RelicDatabase::TotalCount() { return Count(GetAll()); }

}  // namespace qv
