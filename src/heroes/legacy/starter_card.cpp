/*
 * Fills one starter card from a hero and passes taps on it to the callback supplied by its owner.
 */
#include "heroes/legacy/starter_card.h"

#include <utility>

#include "core/definitions/hero_data.h"
#include "engine/ui/widget.h"

namespace qv::legacy {
namespace {

Color FrameColor(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return {0.75f, 0.75f, 0.75f, 1};
        case Rarity::Rare: return {0.30f, 0.65f, 1, 1};
        case Rarity::Epic: return {0.75f, 0.40f, 1, 1};
        case Rarity::Legendary: return {1, 0.75f, 0.20f, 1};
        // A rarity without its own colour leaves the frame tinted white.
        default: return kWhite;
    }
}

}  // namespace

QV_COMPONENT(StarterCard);

void StarterCard::Setup(const HeroData& hero, Action onPicked) {
    _hero = &hero;
    _portrait.Icon(hero.portrait);
    _nameText.SetText(hero.heroName);
    _classText.SetText(hero.heroClass);
    _elementText.SetText(ToString(hero.element));
    _rarityFrame.Tint(FrameColor(hero.rarity));
    // The whole card is the button, and the callback is moved into it.
    Widget(this).Button(this, std::move(onPicked));
    // The template's overlay may start visible, so a new card is explicitly unselected.
    SetSelected(false);
}

}  // namespace qv::legacy
