// The table of relics, loaded on first use from the data folder "Relics".
#pragma once

#include <string_view>
#include <vector>
#include "core/definitions/relic_template.h"

namespace qv {

class RelicDatabase {
public:
    static void EnsureLoaded();
    // Replaces the table. The templates must outlive it.
    static void SetCatalogue(std::vector<const RelicTemplate*> relics);

    static const RelicTemplate* GetForHero(std::string_view heroId);
    static const RelicTemplate* GetByName(std::string_view templateName);
    static const std::vector<const RelicTemplate*>& GetAll();
    static int TotalCount();
};

}  // namespace qv
