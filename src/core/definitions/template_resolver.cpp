/*
 * Looks a template name up among the gear first and the relics second, so gear wins if both tables
 * know the name.
 */
#include "core/definitions/template_resolver.h"

#include "core/definitions/gear_database.h"
#include "core/definitions/relic_database.h"

namespace qv {

TemplateResolver::Appearance TemplateResolver::Resolve(std::string_view templateName) {
    if (const GearTemplate* gear = GearDatabase::GetTemplateByName(templateName)) return {gear->icon, gear->gearName};
    if (const RelicTemplate* relic = RelicDatabase::GetByName(templateName)) return {relic->icon, relic->relicName};
    return {.displayName = std::string(templateName)};
}

// Asks the relic table alone; the gear table has no say here, unlike in Resolve.
bool TemplateResolver::IsRelic(std::string_view templateName) {
    return RelicDatabase::GetByName(templateName) != nullptr;
}

}  // namespace qv
