/*
 * Fills a row or column with chips that show a hero's traits. Build looks up a glyph and tint for
 * the element and the faction group through the two SignOf overloads, and AddBadge turns each into
 * a chip whose parts are sized from the Look. The leader chip uses a fixed sign and appears only
 * when the hero's leader ability gives a bonus. No state is kept between calls.
 */
#include "heroes/detail/trait_badges.h"

#include "base/strings.h"
#include "battle/rules/element_matrix.h"
#include "core/definitions/hero_data.h"

namespace qv::TraitBadges {
namespace {

struct Sign {
    const char* icon;
    Color tint;
};

constexpr Color kPlain{0.82f, 0.86f, 0.94f};
constexpr Sign kLeader{"glyph/crown", {1.00f, 0.82f, 0.28f}};

Sign SignOf(Element element) {
    switch (element) {
        case Element::Fire: return {"glyph/fire", {1.00f, 0.48f, 0.20f}};
        case Element::Water: return {"glyph/water", {0.38f, 0.76f, 1.00f}};
        case Element::Earth: return {"glyph/earth", {0.76f, 0.58f, 0.30f}};
        case Element::Light: return {"glyph/sun", {1.00f, 0.94f, 0.55f}};
        case Element::Dark: return {"glyph/moon", {0.74f, 0.52f, 1.00f}};
        case Element::Wind: return {"glyph/thunder", {0.60f, 0.92f, 0.95f}};
        // An element with no case of its own still gets a chip, with a neutral glyph and tint.
        default: return {"glyph/magic", kPlain};
    }
}

Sign SignOf(HeroFactionGroup group) {
    switch (group) {
        case HeroFactionGroup::Human: return {"glyph/human", {1.00f, 0.84f, 0.42f}};
        case HeroFactionGroup::Elves: return {"glyph/leaf", {0.50f, 1.00f, 0.56f}};
        case HeroFactionGroup::Undead: return {"glyph/skull", {0.78f, 0.62f, 1.00f}};
        case HeroFactionGroup::Orcs: return {"glyph/orc", {0.66f, 1.00f, 0.40f}};
        case HeroFactionGroup::Dwarves: return {"glyph/helmet", {1.00f, 0.66f, 0.36f}};
        case HeroFactionGroup::Demons: return {"glyph/death", {1.00f, 0.40f, 0.44f}};
        // Beasts, Dragonkin and the default share one glyph, so only the tint and the label tell
        // them apart.
        case HeroFactionGroup::Beasts: return {"glyph/shield", {0.95f, 0.82f, 0.46f}};
        case HeroFactionGroup::Dragonkin: return {"glyph/shield", {0.42f, 0.86f, 1.00f}};
        default: return {"glyph/shield", kPlain};
    }
}

void AddBadge(const Widget& parent, const std::string& kind, Sign sign, const std::string& label, const Look& look) {
    // Everything scales from the chip's height: at 50 high the icon is 0.62 * 50 = 31 wide, and
    // the label's inset is 31 + 18 = 49, just past the icon's offset of 14 plus its width.
    const float side = look.size.y * 0.62f;
    const Widget badge = parent.Add(kind + "IconBadge").Size(look.size).Sliced("ui/chip");
    badge.Add(kind + "Icon").Left({side, side}, {14, 0}).Icon(sign.icon, sign.tint);
    badge.Add(kind + "Label")
        .Stretch({side + 18, 0, 14, 0})
        .Text(ToUpper(label), {.size = look.fontSize, .bold = true, .color = sign.tint, .minSize = 12, .wrap = false});
}

}  // namespace

void Build(const Widget& parent, const HeroData& hero, const Look& look) {
    parent->DestroyChildren();
    AddBadge(parent, "Element", SignOf(hero.element), ElementMatrix::GetDisplayName(hero.element), look);
    AddBadge(parent, "Faction", SignOf(hero.GetFactionGroup()), hero.GetFactionDisplayName(), look);
    if (hero.leaderAbility.HasAnyBonus()) AddBadge(parent, "Leader", kLeader, "LEADER", look);
}

}  // namespace qv::TraitBadges
