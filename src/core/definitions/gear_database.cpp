/*
 * Keeps one shared list of gear templates and answers look-ups by scanning it. Each look-up goes
 * through GetAllTemplates, which loads the list when needed, so callers need no set-up call. The
 * list holds pointers and does not own the templates.
 */
#include "core/definitions/gear_database.h"

#include "base/collections.h"
#include "base/data_assets.h"
#include "base/load_once.h"
#include "base/log.h"
#include "base/random.h"

namespace qv {

namespace {

using Templates = std::vector<const GearTemplate*>;

LoadOnce<Templates> loadedTemplates;

Templates Logged(Templates templates) {
    Log::Info("[GearDatabase] Loaded {} gear templates", templates.size());
    return templates;
}

}  // namespace

void GearDatabase::EnsureLoaded() { GetAllTemplates(); }

void GearDatabase::SetCatalogue(std::vector<const GearTemplate*> templates) {
    loadedTemplates.Set(Logged(std::move(templates)));
}

const GearTemplate* GearDatabase::GetTemplateByName(std::string_view templateName) {
    // The first match wins when two templates share a name.
    for (const GearTemplate* gear : GetAllTemplates()) {
        if (gear->name == templateName) return gear;
    }
    return nullptr;
}

const GearTemplate* GearDatabase::GetRandomTemplateForRarity(Rarity rarity) {
    const auto candidates = Filter(GetAllTemplates(), [&](const GearTemplate* gear) {
        return gear->rarity == rarity && gear->slot != GearSlot::Weapon && !gear->bossArtifact;
    });
    // The empty case is split off because there is nothing to pick from. The candidate list is
    // temporary, but the template it points to is not.
    return candidates.empty() ? nullptr : Random::Pick(candidates);
}

const std::vector<const GearTemplate*>& GearDatabase::GetAllTemplates() {
    return loadedTemplates.Get([] { return Logged(DataAssets::LoadAll<GearTemplate>("Gear")); });
}

}  // namespace qv
