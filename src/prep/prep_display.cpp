/*
 * Stateless helpers that turn figures, heroes and items into rich text or sprite keys, each with a
 * fallback where a glyph, picture or item is lacking.
 */
#include "prep/prep_display.h"

#include <fmt/format.h>

#include "base/format.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/item_database.h"
#include "core/power/progression_advisor.h"
#include "engine/assets/assets.h"
#include "engine/render/text/font.h"
#include "events/boss/rules/boss_definition.h"

namespace qv::PrepDisplay {

std::string Colored(std::string_view hexColor, std::string_view text) {
    return fmt::format("<color={}>{}</color>", hexColor, text);
}

bool CanDraw(char32_t character) { return Font::Default().HasGlyph(character); }

// `figure` is only printed; the colour comes from the other two. With power 0 and 500 recommended
// the result is gold, since 0 counts as unknown.
std::string ReadinessFigure(int figure, int power, int recommended) {
    const bool known = power > 0 && recommended > 0;
    if (known && ProgressionAdvisor::IsUnderPowered(power, recommended)) return Colored("#FF6060", Grouped(figure));
    // Reached by a known power only when the advisor does not call it too low, so gold also covers
    // a small shortfall. Equal powers go on to green.
    if (!known || power < recommended) return Colored("#FFD060", Grouped(figure));
    return Colored("#5AE05A", (CanDraw(U'✓') ? "✓ " : "") + Grouped(figure));
}

// Prefers the bust named after the battle prefab and falls back to the hero's portrait when there
// is no such asset.
std::string TilePortrait(const HeroData& hero) {
    const std::string bust = "bust/" + hero.battlePrefab;
    return Assets::Has(bust) ? bust : hero.portrait;
}

// An empty key when the category has no item.
std::string ItemIcon(ItemCategory category) {
    const ItemData* item = ItemDatabase::GetItem(category);
    return item ? item->icon : "";
}

}  // namespace qv::PrepDisplay
