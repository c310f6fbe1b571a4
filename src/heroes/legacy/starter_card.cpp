#include "heroes/legacy/starter_card.h"

#include <utility>

#include "core/definitions/hero_data.h"
#include "heroes/hero_tiles.h"

namespace qv::legacy {

QV_COMPONENT(StarterCard);

void StarterCard::Setup(const HeroData& hero, Action onPicked) {
    _hero = &hero;
    _portrait.Icon(hero.portrait);
    _nameText.SetText(hero.heroName);
    _classText.SetText(hero.heroClass);
    _elementText.SetText(ToString(hero.element));
    _rarityFrame.Tint(HeroTiles::RarityColor(hero.rarity));
    Widget(this).Button(this, std::move(onPicked));
    SetSelected(false);
}

}  // namespace qv::legacy
