#include "core/definitions/gear_database.h"

#include "base/collections.h"
#include "base/data_assets.h"
#include "base/log.h"
#include "base/random.h"

namespace qv {

namespace {

std::optional<std::vector<const GearTemplate*>> loadedTemplates;

}  // namespace

void GearDatabase::EnsureLoaded() {
    if (!loadedTemplates) SetCatalogue(DataAssets::LoadAll<GearTemplate>("Gear"));
}

void GearDatabase::SetCatalogue(std::vector<const GearTemplate*> templates) {
    loadedTemplates = std::move(templates);
    Log::Info("[GearDatabase] Loaded {} gear templates", loadedTemplates->size());
}

const GearTemplate* GearDatabase::GetTemplateByName(std::string_view templateName) {
    for (const GearTemplate* gear : GetAllTemplates()) {
        if (gear->name == templateName) return gear;
    }
    return nullptr;
}

const GearTemplate* GearDatabase::GetRandomTemplateForRarity(Rarity rarity) {
    const auto candidates = Filter(GetAllTemplates(), [&](const GearTemplate* gear) {
        return gear->rarity == rarity && gear->slot != GearSlot::Weapon && !gear->bossArtifact;
    });
    return candidates.empty() ? nullptr : Random::Pick(candidates);
}

const std::vector<const GearTemplate*>& GearDatabase::GetAllTemplates() {
    EnsureLoaded();
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): EnsureLoaded has loaded them
    return *loadedTemplates;
}

}  // namespace qv
