/*
 * Fills one tile of the gear list, either with a piece or as the row that empties a slot. Both
 * setup methods go through Bind, which stores the target and clears the selection, then set the
 * looks, and SetAction wires the button. Whether _gear holds a value tells the two kinds apart
 * when the button is pressed. The tile changes no gear itself; it hands the tap to its panel.
 */
#include "gear/inventory_item_ui.h"

#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "economy/gear_upgrade_manager.h"
#include "engine/scene_file/component_type.h"
#include "gear/gear_display.h"
#include "gear/hero_equipment_panel.h"

namespace qv {

QV_COMPONENT(InventoryItemUI);

namespace {

constexpr Color equipColor = Color::Hex(0x4C994C);
// Shared by UPGRADE and by an EQUIP that gains no power.
constexpr Color compareColor = Color::Hex(0x4C80D9);
constexpr Color unequipColor = Color::Hex(0xA64C40);
constexpr Color swapColor = Color::Hex(0xD98C33);
constexpr Color powerUpColor = Color::Hex(0x8CF266);
constexpr Color powerDownColor = Color::Hex(0xF26666);
constexpr Color powerSameColor = Color::Hex(0xCCCCCC);

struct RarityLook {
    Rarity rarity;
    Color background;
    Color frame;
    // A pointer to member, because the table is shared by all tiles while the sprites belong to
    // each tile; GetRaritySprite applies it to its own object.
    Sprite InventoryItemUI::* sprite;
};
constexpr RarityLook kRarityLooks[] = {
    {Rarity::Common, Color::Hex(0x666673, 0.95f), Color::Hex(0xB2B2BF), &InventoryItemUI::bgSpriteCommon},
    {Rarity::Uncommon, Color::Hex(0x142E21), Color::Hex(0x5CC27D), &InventoryItemUI::bgSpriteUncommon},
    {Rarity::Rare, Color::Hex(0x3366BF, 0.95f), Color::Hex(0x66B2FF), &InventoryItemUI::bgSpriteRare},
    {Rarity::Epic, Color::Hex(0x8C40D9, 0.95f), Color::Hex(0xCC73FF), &InventoryItemUI::bgSpriteEpic},
    {Rarity::Legendary, Color::Hex(0xE6A61A, 0.95f), Color::Hex(0xFFD94C), &InventoryItemUI::bgSpriteLegendary},
};

// A rarity missing from the table gets the first row, so Common must stay on top.
const RarityLook& LookOf(Rarity rarity) {
    const RarityLook* look = FindBy(kRarityLooks, &RarityLook::rarity, rarity);
    return look ? *look : kRarityLooks[0];
}

// The value is a whole percentage: 12 with HP reads as +12% HEALTH.
std::string StatText(int value, GearStatType stat) {
    return fmt::format("<color=#B0DC8C>+{}% {}</color>", value, InventoryItemUI::DisplayStat(stat));
}

}  // namespace

Color InventoryItemUI::GetRarityColor(Rarity rarity) { return LookOf(rarity).background; }
Color InventoryItemUI::GetRarityFrameColor(Rarity rarity) { return LookOf(rarity).frame; }
Sprite InventoryItemUI::GetRaritySprite(Rarity rarity) const { return this->*LookOf(rarity).sprite; }

std::string InventoryItemUI::DisplayStat(GearStatType stat) {
    switch (stat) {
        case GearStatType::HP: return "HEALTH";
        case GearStatType::CritChance: return "CRIT (+50% DMG) • PVE ONLY";
        case GearStatType::LifeSteal: return "LIFE STEAL • PVE ONLY";
        default: return ToUpper(ToString(stat));
    }
}

// Being worn by this hero wins over equippedByOther, so at most one of the two badges shows. The
// labels UPGRADE, TAKE and EQUIP differ only in text and tint; each leads to
// OnInventoryItemTapped.
void InventoryItemUI::SetupGear(const OwnedGearData& gear, std::string heroId, bool isEquippedHere,
                                const std::string& equippedByOther, int powerDiff, HeroEquipmentPanel* panel) {
    // The tile keeps its own copy, so Gear() does not depend on the caller's object.
    _gear = gear;
    Bind(std::move(heroId), gear.slot, panel);
    ShowPiece(gear);
    ShowPowerDiff(powerDiff);

    const bool wornByOther = !isEquippedHere && !equippedByOther.empty();
    Widget(powerDiffText).Active(!isEquippedHere);
    equippedBadge.Active(isEquippedHere);
    usedByOtherBadge.Active(wornByOther);
    if (isEquippedHere) {
        SetAction("UPGRADE", compareColor);
    } else if (wornByOther) {
        usedByOtherText->SetText("EQUIPPED BY " + ToUpper(equippedByOther));
        // Darkens the colour that ShowPiece has just set, so it must come after that call.
        backgroundImage->SetColor(backgroundImage->GetColor().Shaded(0.7f));
        SetAction("TAKE", swapColor);
    } else {
        // Green needs a gain of at least 1; a difference of 0 or less gets the neutral tint.
        SetAction("EQUIP", powerDiff >= 1 ? equipColor : compareColor);
    }
}

// Clearing _gear is what makes the button call OnUnequipClicked with the stored hero and slot.
void InventoryItemUI::SetupUnequip(std::string heroId, GearSlot slot, HeroEquipmentPanel* panel) {
    _gear.reset();
    Bind(std::move(heroId), slot, panel);
    backgroundImage->SetColor(Color::Hex(0x733333, 0.85f));
    rarityFrame->SetColor(Color::Hex(0xD9664C));
    iconImage->SetSprite({});
    nameText->SetText(fmt::format("<b>Remove equipped {}</b>", slot));
    statsText->SetText("<color=#D8A8A8>This slot will become empty</color>");
    for (const Widget& part : {equippedBadge, usedByOtherBadge, Widget(powerDiffText)}) part.Hidden();
    SetAction("REMOVE", unequipColor);
}

void InventoryItemUI::SetSelected(bool selected) {
    _isSelected = selected;
    selectedBorder.Active(selected);
    selectedCheck.Active(selected);
}

void InventoryItemUI::Bind(std::string heroId, GearSlot slot, HeroEquipmentPanel* panel) {
    _heroId = std::move(heroId);
    _slot = slot;
    _panel = panel;
    SetSelected(false);
}

void InventoryItemUI::ShowPiece(const OwnedGearData& gear) {
    const Sprite background = GetRaritySprite(gear.rarity);
    const Color frame = GetRarityFrameColor(gear.rarity);
    if (background) backgroundImage->SetSprite(background);
    // White leaves a rarity sprite in its own colours. Without one, the image keeps its present
    // sprite and the rarity colour tints it.
    backgroundImage->SetColor(background ? kWhite : GetRarityColor(gear.rarity));
    rarityFrame->SetColor(frame);
    iconImage->SetSprite(GearDisplay::IconOf(gear));
    nameText->SetText(fmt::format("<b>{}</b>  <color=#{}>{}</color>", GearDisplay::NameOf(gear), frame.ToHex(),
                                  ToUpper(ToString(gear.rarity))));
    std::string stats = StatText(GearUpgradeManager::GetEffectivePrimaryValue(gear), gear.primaryStat);
    if (gear.hasSecondaryStat) {
        stats += "  " + StatText(GearUpgradeManager::GetEffectiveSecondaryValue(gear), gear.secondaryStat);
    }
    statsText->SetText(stats);
}

void InventoryItemUI::ShowPowerDiff(int powerDiff) {
    // The format writes the sign itself, giving +35 PWR or -12 PWR; zero is handled apart because
    // it would read +0.
    powerDiffText->SetText(powerDiff == 0 ? "= PWR" : fmt::format("{:+} PWR", powerDiff));
    powerDiffText->SetColor(powerDiff == 0 ? powerSameColor : (powerDiff > 0 ? powerUpColor : powerDownColor));
}

void InventoryItemUI::SetAction(std::string_view label, Color tint) {
    actionButtonText->SetText(label);
    Widget(actionButton).Tint(tint).Button(this, &InventoryItemUI::OnActionClicked).Interactable(true);
}

void InventoryItemUI::OnActionClicked() {
    if (!_panel) return;
    // Only the remove row uses _heroId and _slot; a piece is passed on as the tile itself.
    if (_gear) {
        _panel->OnInventoryItemTapped(*this);
    } else {
        _panel->OnUnequipClicked(_heroId, _slot);
    }
}

}  // namespace qv
