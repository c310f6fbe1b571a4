// The table of gear templates, loaded on first use from the data folder "Gear".
#pragma once

#include <string_view>
#include <vector>
#include "core/definitions/gear_template.h"

namespace qv {

class GearDatabase {
public:
    static void EnsureLoaded();
    // Replaces the table. The templates must outlive it.
    static void SetCatalogue(std::vector<const GearTemplate*> templates);

    static const GearTemplate* GetTemplateByName(std::string_view templateName);
    // Never a weapon, since relics hold that slot, nor a boss artifact. Null when no other template is left.
    static const GearTemplate* GetRandomTemplateForRarity(Rarity rarity);
    static const std::vector<const GearTemplate*>& GetAllTemplates();
};

}  // namespace qv
