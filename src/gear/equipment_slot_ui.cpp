/*
 * Paints the slot from scratch on each SetEmpty or SetGear call and passes clicks on to the
 * listeners of its event; selection is set separately and survives both.
 */
#include "gear/equipment_slot_ui.h"

#include "base/log.h"
#include "base/strings.h"
#include "core/profile/profile_records.h"
#include "engine/scene_file/component_type.h"
#include "gear/gear_display.h"

namespace qv {

QV_COMPONENT(EquipmentSlotUI);

void EquipmentSlotUI::SetEmpty(GearSlot slot) {
    frameImage->SetColor(emptyFrameColor);
    Widget(iconImage).Icon({}, kWhite.WithAlpha(0.15f));
    slotLabel->SetText(ToUpper(ToString(slot)));
    Widget(levelText).Hidden();
}

void EquipmentSlotUI::SetGear(GearSlot slot, const OwnedGearData* gear) {
    // Starting from the empty look means that a null piece needs no further work and nothing of
    // the previous piece remains.
    SetEmpty(slot);
    if (!gear) return;
    frameImage->SetColor(FrameColorFor(gear->rarity));
    Widget(iconImage).Icon(GearDisplay::IconOf(*gear));
    // A level below 1 shows no badge; level 3 reads "+3".
    Widget(levelText).Active(gear->level >= 1).SetText(fmt::format("+{}", gear->level));
}

void EquipmentSlotUI::SetSelected(bool selected) { selectionOutline.Active(selected); }

void EquipmentSlotUI::OnPointerClick(const PointerEvent&) {
    Log::Info("[SlotUI] OnPointerClick on {} handlers={}", GetNode().Name(), _onClicked.HasListeners() ? 1 : 0);
    _onClicked.Raise();
}

Color EquipmentSlotUI::FrameColorFor(Rarity rarity) const {
    switch (rarity) {
        case Rarity::Common: return commonFrameColor;
        // A worn piece never looks like an empty slot.
        case Rarity::Uncommon: return uncommonFrameColor;
        case Rarity::Rare: return rareFrameColor;
        case Rarity::Epic: return epicFrameColor;
        case Rarity::Legendary: return legendaryFrameColor;
        default: return emptyFrameColor;
    }
}

}  // namespace qv
