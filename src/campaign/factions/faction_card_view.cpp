/*
 * Fills a faction card from its spec once, then restyles it whenever the selection or the progress
 * text changes. Setup has to run before Show, because the border of an unselected card uses the
 * theme colour that Setup stores.
 */
#include "campaign/factions/faction_card_view.h"

#include <fmt/format.h>

#include "campaign/factions/faction_spec.h"
#include "engine/scene_file/component_type.h"

namespace qv {
namespace {

// Against SelectedCardScale this makes the chosen card about 5% larger than the others.
constexpr float kUnselectedScale = 0.975f;
constexpr Color kGold{1, 0.78f, 0.24f, 1};
constexpr Color kVeil{0.01f, 0.015f, 0.04f, 1};

}  // namespace

QV_COMPONENT(FactionCardView);

void FactionCardView::Setup(const FactionSpec& faction) {
    _theme = faction.theme;
    const Widget root = Widget(this).Named(fmt::format("FactionCard_{}", faction.label));
    glow.Tint(_theme.WithAlpha(0.66f));
    root["ArtViewport/FactionWorld"].Image(faction.backgroundPath);
    root["ArtViewport/FactionTint"].Tint(_theme * Color{0.18f, 0.16f, 0.2f, 0.2f});
    root["ArtViewport/HeroGlow"].Tint(_theme.WithAlpha(0.5f));
    hero.Named(fmt::format("Hero_{}", faction.heroId)).Icon(faction.portraitPath);
    root["HeroName"].SetText(faction.heroLabel);
    root["FactionIcon"].Icon(faction.iconPath);
    root["FactionName"].SetText(faction.label);
}

void FactionCardView::Show(bool selected, std::string_view progressText) {
    GetNode().SetScale(selected ? SelectedCardScale : kUnselectedScale);
    border.Tint(selected ? kGold : _theme.WithAlpha(0.72f));
    hero.Tint(selected ? kWhite : Color{0.72f, 0.74f, 0.8f, 1});
    // The near-black veil stays faintly on the selected card and dims the others at 44% opacity.
    veil.Tint(kVeil.WithAlpha(selected ? 0.08f : 0.44f));
    glow.Active(selected);
    selectedBadge.Active(selected);
    progress->SetText(progressText);
}

}  // namespace qv
