// One of the three slots of the player's arena defence: a hero's portrait and level, or a plus.
#pragma once

#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

class DefenseSlotView : public Component {
public:
    Ref<Image> slotFrame;
    Widget plusIcon;
    Ref<Image> heroPortrait;
    Widget levelChip;
    Ref<Text> levelLabel;
    Ref<Button> button;
    Sprite frameEmpty;
    Sprite frameFilled;
    QV_RECORD(slotFrame, plusIcon, heroPortrait, levelChip, levelLabel, button, frameEmpty, frameFilled)

    // No portrait is an empty slot.
    void SetHero(const Sprite& portrait, int level);
    void SetClick(Action onClick);
};

}  // namespace qv
