/*
 * Switches a defence slot between its filled and empty looks, and keeps at most one click handler
 * on its button.
 */
#include "arena/pro/defense_slot_view.h"

#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"

namespace qv {

QV_COMPONENT(DefenseSlotView);

void DefenseSlotView::SetHero(const Sprite& portrait, int level) {
    const bool filled = static_cast<bool>(portrait);
    // Swapped only when both frames are set; otherwise the slot keeps its present frame.
    if (slotFrame && frameEmpty && frameFilled) slotFrame->SetSprite(filled ? frameFilled : frameEmpty);
    if (plusIcon) plusIcon.Active(!filled);
    if (heroPortrait) {
        heroPortrait->SetEnabled(filled);
        if (filled) heroPortrait->SetSprite(portrait);
    }
    if (levelChip) levelChip.Active(filled);
    if (filled && levelLabel) levelLabel->SetText(std::to_string(level));
}

void DefenseSlotView::SetClick(Action onClick) {
    if (!button) return;
    // Cleared first, so repeated calls don't stack handlers; an empty action leaves none.
    button->OnClick().Clear();
    if (onClick) button->OnClick().Subscribe(Owner(this), std::move(onClick));
}

}  // namespace qv
