// One row of a gear list (assets/templates/gear/GearTile.json): the piece, who wears it, and what it would change.
#pragma once

#include <optional>
#include <string>

#include "core/profile/profile_records.h"
#include "engine/ui/widget.h"

namespace qv {

class HeroEquipmentPanel;

class InventoryItemUI : public Component {
public:
    Ref<Image> backgroundImage;
    Ref<Image> rarityFrame;
    Ref<Image> iconImage;
    // A rarity without a sprite tints the background instead.
    Sprite bgSpriteCommon, bgSpriteUncommon, bgSpriteRare, bgSpriteEpic, bgSpriteLegendary;
    Widget selectedBorder;
    Widget selectedCheck;
    Ref<Text> nameText;
    Ref<Text> statsText;
    Ref<Text> usedByOtherText;
    Ref<Text> powerDiffText;
    Ref<Text> actionButtonText;
    Ref<Button> actionButton;
    Widget equippedBadge;
    Widget usedByOtherBadge;
    QV_RECORD(backgroundImage, rarityFrame, iconImage, bgSpriteCommon, bgSpriteUncommon, bgSpriteRare, bgSpriteEpic,
              bgSpriteLegendary, selectedBorder, selectedCheck, nameText, statsText, usedByOtherText, powerDiffText,
              actionButtonText, actionButton, equippedBadge, usedByOtherBadge)

    // `equippedByOther` is another wearer's name, or empty. Without a panel the button does nothing.
    void SetupGear(const OwnedGearData& gear, std::string heroId, bool isEquippedHere,
                   const std::string& equippedByOther, int powerDiff, HeroEquipmentPanel* panel);
    // Makes it the row that empties a slot.
    void SetupUnequip(std::string heroId, GearSlot slot, HeroEquipmentPanel* panel);
    void SetSelected(bool selected);
    bool IsSelected() const { return _isSelected; }
    // Null for a remove row.
    const OwnedGearData* Gear() const { return _gear ? &*_gear : nullptr; }

    static Color GetRarityColor(Rarity rarity);
    static Color GetRarityFrameColor(Rarity rarity);
    Sprite GetRaritySprite(Rarity rarity) const;
    static std::string DisplayStat(GearStatType stat);

private:
    void Bind(std::string heroId, GearSlot slot, HeroEquipmentPanel* panel);
    void ShowPiece(const OwnedGearData& gear);
    void ShowPowerDiff(int powerDiff);
    void SetAction(std::string_view label, Color tint);
    void OnActionClicked();

    std::string _heroId;
    std::optional<OwnedGearData> _gear;
    GearSlot _slot = GearSlot::Weapon;
    bool _isSelected = false;
    Ref<HeroEquipmentPanel> _panel;
};

}  // namespace qv
