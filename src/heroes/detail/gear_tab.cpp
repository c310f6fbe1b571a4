/*
 * Builds the six slot tiles of the tab and decides what a tap on one opens. Build first makes sure
 * that the hero has a relic, then looks up each slot's piece with WornPiece and shows it, or a
 * faded icon if the slot is empty. A tap looks the piece up again, because the equipment may have
 * changed since the tiles were built. The guide finds the same tiles through FindTile, so both
 * sides take their names from TileName.
 */
#include "heroes/detail/gear_tab.h"

#include <algorithm>

#include "app/game_services.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/template_resolver.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "economy/gear_upgrade_manager.h"
#include "engine/scene/scenes.h"
#include "gear/gear_upgrade_popup.h"
#include "heroes/detail/tab_frame.h"
#include "heroes/hero_detail_panel.h"
#include "heroes/hero_tiles.h"

namespace qv::GearTab {
namespace {

std::string TileName(GearSlot slot) { return "GearTabSlot_" + ToString(slot); }

std::string GearSlotDisplayName(GearSlot slot) {
    // Two slots are shown under other names than the enum's; the Helmet slot simply becomes
    // HELMET.
    if (slot == GearSlot::Weapon) return "RELIC";
    return slot == GearSlot::Accessory ? "RING" : ToUpper(ToString(slot));
}

std::string DefaultIcon(GearSlot slot, const HeroData& hero) {
    // The icon path is made from the displayed name, so Accessory gives icon/gear/ring_common.
    // Renaming a slot on screen would change the sprite looked for as well.
    if (slot != GearSlot::Weapon) return fmt::format("icon/gear/{}_common", ToLower(GearSlotDisplayName(slot)));
    if (EqualsIgnoreCase(hero.heroClass, "Archer")) return "icon/gear/bow";
    if (EqualsIgnoreCase(hero.heroClass, "Mage")) return "icon/gear/staff";
    // A class that is not listed falls back to the sword.
    return EqualsIgnoreCase(hero.heroClass, "Paladin") ? "icon/gear/hammer" : "icon/gear/sword";
}

void EnsureRelicEquipped(const std::string& heroId) {
    const auto profile = GameServices::Player();
    // The profile is saved only when the granter reports true, so opening the tab does not write
    // it each time.
    if (profile && StarterGearGranter::EnsureRelicEquipped(*profile, heroId)) GameServices::SavePlayer();
}

void OnDetailGearSlotClicked(HeroDetailPanel& panel, GearSlot slot) {
    const std::string& heroId = panel.GetCurrentHero().data->name;
    // Has to come before the lookup, so that a relic equipped just now is found.
    if (slot == GearSlot::Weapon) EnsureRelicEquipped(heroId);
    const OwnedGearData* piece = WornPiece(heroId, slot);
    // A closed popup may be inactive in the scene, so inactive ones are searched too.
    auto* popup = Scenes::FindComponent<GearUpgradePopup>(Inactive::Include);
    if (!piece || !popup) return panel.OpenGearPanel();
    // The popup can outlive the page, so the callback holds a Ref and checks it before refreshing.
    popup->Show(*piece, [page = Ref<HeroDetailPanel>(&panel)] {
        if (page) page->Refresh();
    });
}

void ShowPiece(const Widget& tile, const OwnedGearData& piece, const std::string& defaultIcon) {
    tile.Sliced(HeroTiles::RaritySprite("ui/slot_", piece.rarity));
    // The slot's default icon stands in where the template names none.
    tile.Add("Icon").Stretch(18).Icon(OrElse(TemplateResolver::Resolve(piece.templateName).icon, defaultIcon));
    tile.Add("RarityBorder").Stretch().Sliced(HeroTiles::RaritySprite("ui/frame_", piece.rarity));
    // A piece at level 0 has no badge, and a stored level above the maximum is shown as the
    // maximum.
    if (piece.level > 0) {
        tile.Add("LevelBadge")
            .TopRight({58, 36}, {-8, -8})
            .Sliced("ui/fill_small", {0.07f, 0.055f, 0.07f, 0.96f})
            .Label(fmt::format("+{}", std::min(piece.level, GearUpgradeManager::MAX_GEAR_LEVEL)),
                   {.size = 24, .bold = true, .color = {1, 0.86f, 0.32f, 1}, .wrap = false});
    }
    // The player is dereferenced without a check, since a piece can only have come from a loaded
    // profile.
    if (GearUpgradeManager::CanAfford(*GameServices::Player(), piece))
        tile.Add("ReadyBadge").TopLeft({42, 42}, {8, -8}).Icon("ui/plus");
}

}  // namespace

void Build(HeroDetailPanel& panel, const Widget& content) {
    const HeroData& hero = *panel.GetCurrentHero().data;
    EnsureRelicEquipped(hero.name);
    const Widget container =
        TabFrame::Build(content, "GearPanel", "GEAR", "CHANGE EQUIPMENT", &panel, [&panel] { panel.OpenGearPanel(); });
    for (int i = 0; i < Count(kSlots); ++i) {
        const GearSlot slot = kSlots[i];
        // Three tiles to a row: index 4, the boots, is row 1, column 1, and lands at x 0 and y
        // -500.
        const int row = i / 3, column = i % 3;
        const Widget tile =
            container.Add(TileName(slot))
                .Place({0.5f, 1}, {176, 176}, {(column - 1) * 200.0f, -240.0f - row * 260.0f})
                .Button("ui/slot_empty", &panel, [&panel, slot] { OnDetailGearSlotClicked(panel, slot); })
                .Shadow({0, 0, 0, 0.38f}, {5, -6});
        tile.Add("SlotName")
            .AlongTop(32, 40)
            .Text(GearSlotDisplayName(slot), {.size = 24, .bold = true, .color = {1, 0.87f, 0.45f, 1}});
        if (const OwnedGearData* piece = WornPiece(hero.name, slot)) {
            ShowPiece(tile, *piece, DefaultIcon(slot, hero));
        } else {
            tile.Add("Icon").Stretch(36).Icon(DefaultIcon(slot, hero), kWhite.WithAlpha(0.42f));
        }
    }
}

// Build gives the frame the name GearPanel, and this path depends on it.
Widget FindTile(const Widget& content, GearSlot slot) { return content.Find("GearPanel/" + TileName(slot)); }

const OwnedGearData* WornPiece(const std::string& heroId, GearSlot slot) {
    const auto profile = GameServices::Player();
    const HeroEquipment* worn = profile ? profile->FindEquipment(heroId) : nullptr;
    // The result is null without a player, without an equipment record for the hero, or when no
    // owned piece has the slot's instance id.
    return worn ? profile->GetGearByInstanceId(worn->GetInstanceIdForSlot(slot)) : nullptr;
}

}  // namespace qv::GearTab
