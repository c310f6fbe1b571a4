// One gear slot (assets/templates/gear/EquipmentSlot.json): a frame in the piece's rarity, its icon and its level.
#pragma once

#include "core/enums.h"
#include "engine/ui/widget.h"

namespace qv {

struct OwnedGearData;

class EquipmentSlotUI : public Component, public ClickHandler {
public:
    Ref<Image> frameImage;
    Ref<Image> iconImage;
    Ref<Text> slotLabel;
    Ref<Text> levelText;
    Widget selectionOutline;
    Color emptyFrameColor{0.2f, 0.15f, 0.25f, 1};
    Color commonFrameColor{0.7f, 0.7f, 0.7f, 1};
    Color uncommonFrameColor{0.25f, 0.72f, 0.4f, 1};
    Color rareFrameColor{0.2f, 0.5f, 1, 1};
    Color epicFrameColor{0.6f, 0.2f, 1, 1};
    Color legendaryFrameColor{1, 0.75f, 0, 1};
    QV_RECORD(frameImage, iconImage, slotLabel, levelText, selectionOutline, emptyFrameColor, commonFrameColor,
              uncommonFrameColor, rareFrameColor, epicFrameColor, legendaryFrameColor)

    void SetEmpty(GearSlot slot);
    // Null empties the slot.
    void SetGear(GearSlot slot, const OwnedGearData* gear);
    void SetSelected(bool selected);
    // A copy of the widget starts without listeners.
    Event<>& OnClicked() { return _onClicked; }

    void OnPointerClick(const PointerEvent& event) override;

private:
    Color FrameColorFor(Rarity rarity) const;

    Event<> _onClicked;
};

}  // namespace qv
