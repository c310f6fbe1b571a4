/*
 * Builds a result card and fills it for one owned hero. Build makes the parts with empty texts and
 * a transparent portrait; Setup then looks up the hero's definition and writes the name, rarity,
 * portrait and frame colour. Setup checks each part before it uses it, so a card with missing
 * parts still works.
 */
#include "summon/legacy/summon_result_card.h"

#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/profile_records.h"
#include "engine/ui/ui.h"

namespace qv::legacy {

SummonResultCard& SummonResultCard::Build(const Widget& parent) {
    const Widget card = parent.Add("SummonResultCard").Size({220, 300});
    auto& component = card.With<SummonResultCard>();
    // Added before the frame and inset by 6, so the frame is drawn over its edges.
    card.Add("Fill").Stretch(6).Image(Color{0.08f, 0.06f, 0.14f, 0.94f});
    component.background = card.Add("Background").Stretch().Sliced("ui/card_frame_white");
    component.portraitImage = card.Add("Portrait").Top({180, 180}, {0, -20}).Image(Color{1, 1, 1, 0});
    component.rarityText = card.Add("Rarity").Bottom({200, 30}, {0, 62}).Text("", {.size = 22, .bold = true});
    component.nameText =
        card.Add("Name").Bottom({200, 40}, {0, 18}).Text("", {.size = 28, .bold = true, .minSize = 16, .wrap = false});
    return component;
}

Rarity SummonResultCard::RarityOf(const OwnedHeroData& hero) {
    if (const HeroData* definition = HeroDatabase::ResolveServerHero(hero.heroId)) return definition->rarity;
    const std::size_t first = hero.heroId.find('_');
    if (first == std::string::npos) return Rarity::Common;
    const std::size_t next = hero.heroId.find('_', first + 1);
    // For the id "x_Epic_7" the underscores are at 1 and 6, which leaves the 4 letters "Epic".
    // With no second underscore the length is huge, and substr cuts it off at the end of the id.
    const std::string_view name = std::string_view(hero.heroId).substr(first + 1, next - first - 1);
    return ParseEnum<Rarity>(name).value_or(Rarity::Common);
}

void SummonResultCard::Setup(const OwnedHeroData& hero) {
    const HeroData* definition = HeroDatabase::ResolveServerHero(hero.heroId);
    const Rarity rarity = RarityOf(hero);
    if (rarityText) rarityText.SetText(ToUpper(ToString(rarity))).Tint(kWhite);
    if (nameText) nameText.SetText(definition ? definition->heroName : "???");
    // The portrait was built transparent. It turns white, and so visible, only when there is a
    // picture to show.
    if (portraitImage && definition && !definition->portrait.empty()) {
        portraitImage.Image(definition->portrait, kWhite);
        portraitImage.With<Image>().SetPreserveAspect(true);
    }
    const Color color = rarity == Rarity::Legendary ? legendaryColor
                        : rarity == Rarity::Epic    ? epicColor
                        : rarity == Rarity::Rare    ? rareColor
                                                    : commonColor;
    if (background) background.Tint(color);
}

}  // namespace qv::legacy
