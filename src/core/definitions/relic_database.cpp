/*
 * Keeps one table of relic pointers and answers lookups by owner or template name with a linear
 * scan in which the first match wins. The first load in GetAll and a replacement through
 * SetCatalogue both pass through Checked, so duplicates are logged either way.
 */
#include "core/definitions/relic_database.h"

#include "base/collections.h"
#include "base/data_assets.h"
#include "base/load_once.h"
#include "base/log.h"

namespace qv {

namespace {

using Relics = std::vector<const RelicTemplate*>;

LoadOnce<Relics> loadedRelics;

const RelicTemplate* FirstWith(const Relics& relics, std::string RelicTemplate::* field, std::string_view value) {
    // Without this, an empty key would match the first relic whose field is empty, such as one
    // with no owner.
    if (value.empty()) return nullptr;
    for (const RelicTemplate* relic : relics) {
        if (relic->*field == value) return relic;
    }
    return nullptr;
}

const RelicTemplate* FirstWith(std::string RelicTemplate::* field, std::string_view value) {
    return FirstWith(RelicDatabase::GetAll(), field, value);
}

// Only reports and drops nothing: of two relics with the same owner, GetForHero finds the first
// and the second is logged. It searches the list it was given and not GetAll, because during the
// first load the table is not filled yet.
Relics Checked(Relics relics) {
    for (const RelicTemplate* relic : relics) {
        if (!relic->ownerHeroId.empty() &&
            FirstWith(relics, &RelicTemplate::ownerHeroId, relic->ownerHeroId) != relic) {
            Log::Warning("[RelicDatabase] Duplicate relic for hero '{}': {}", relic->ownerHeroId, relic->name);
        }
    }
    Log::Info("[RelicDatabase] Loaded {} relics", relics.size());
    return relics;
}

}  // namespace

// Called for its side effect: the first GetAll fills the table.
void RelicDatabase::EnsureLoaded() { GetAll(); }

void RelicDatabase::SetCatalogue(std::vector<const RelicTemplate*> relics) {
    loadedRelics.Set(Checked(std::move(relics)));
}

const RelicTemplate* RelicDatabase::GetForHero(std::string_view heroId) {
    return FirstWith(&RelicTemplate::ownerHeroId, heroId);
}

const RelicTemplate* RelicDatabase::GetByName(std::string_view templateName) {
    return FirstWith(&RelicTemplate::name, templateName);
}

const std::vector<const RelicTemplate*>& RelicDatabase::GetAll() {
    return loadedRelics.Get([] { return Checked(DataAssets::LoadAll<RelicTemplate>("Relics")); });
}

int RelicDatabase::TotalCount() { return Count(GetAll()); }

}  // namespace qv
