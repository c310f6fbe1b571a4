/*
 * Fills a read-only panel from one owned hero, combining its fixed data with the stats for its
 * level and stars. Show both fills and reveals the panel, so calling it again replaces the
 * previous hero.
 */
#include "heroes/legacy/hero_details_panel.h"

#include <algorithm>

#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/owned_hero.h"
#include "heroes/detail/trait_badges.h"
#include "heroes/hero_tiles.h"
#include "ui/common/element_badge.h"

namespace qv::legacy {

QV_COMPONENT(HeroDetailsPanel);

void HeroDetailsPanel::Show(const OwnedHero& hero) {
    // Without hero data the panel keeps its present content and visibility.
    if (!hero.data) return;
    const HeroData& data = *hero.data;
    // Stats are computed for at least one star, so a record with 0 stars reads like one with 1.
    const int stars = std::max(1, hero.stars);
    const std::string rarity = ToString(data.rarity);

    _panelRoot.Active(true);
    _heroNameText.SetText(data.heroName);
    _classText.SetText(ToUpper(data.heroClass));
    TraitBadges::Build(_traitColumn, data, {.size = {150, 36}, .fontSize = 16});
    _levelText.SetText(fmt::format("Level {}", hero.level));
    _rarityText.SetText(ToUpper(rarity)).Tint(RarityColor(data.rarity));
    _hpStatText.SetText(std::to_string(data.GetHP(hero.level, stars)));
    _atkStatText.SetText(std::to_string(data.GetAttack(hero.level, stars)));
    _defStatText.SetText(std::to_string(data.GetDefense(hero.level, stars)));
    _spdStatText.SetText(std::to_string(data.GetSpeed(hero.level, stars)));
    _descriptionText.SetText(OrElse(
        data.description, fmt::format("An {} {} who fights for the Gloam.", ToLower(rarity), ToLower(data.heroClass))));
    _portraitImage.Icon(data.portrait);
    _rarityFrame.Sliced(HeroTiles::RaritySprite("ui/slot_", data.rarity));
    _elementIcon.Icon(ElementBadge::GetGemSprite(data.element));
}

// The four colours are recorded fields, so the scene file can override the defaults. A rarity
// without its own case falls through to white.
Color HeroDetailsPanel::RarityColor(Rarity rarity) const {
    switch (rarity) {
        case Rarity::Common: return commonColor;
        case Rarity::Rare: return rareColor;
        case Rarity::Epic: return epicColor;
        case Rarity::Legendary: return legendaryColor;
        default: return kWhite;
    }
}

}  // namespace qv::legacy
