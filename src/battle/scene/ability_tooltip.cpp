/*
 * Shows the card as two widgets under one parent: a full-size, nearly clear catcher and, added
 * after it, the card. Taps beside the card reach the catcher, which closes both, while the card
 * keeps its own taps.
 */
#include "battle/scene/ability_tooltip.h"

#include "battle/scene/ability_slot_style.h"
#include "ui/common/back_key.h"

namespace qv {

using namespace AbilitySlotStyle;

void AbilityTooltip::Open(Widget parent, Component* owner, int index, const AbilityTooltipLook& look,
                          const std::string& title, const std::string& body) {
    // Closing first means a second Open replaces the old card, and a missing parent still leaves
    // none showing.
    Close();
    if (!parent) return;
    _catcher = parent.Add(std::string(look.name) + "Catcher").Stretch().Image({0, 0, 0, 0.001f});
    _catcher.TapArea(owner, [this] { Close(); });
    // Slots count leftwards from the top-right corner. Index 1 gives (-40 - 152 * 0.8, -32 - 148 *
    // 0.8), so (-161.6, -150.4).
    const Vec2 corner = Inset - Vec2{(Slot + Gap) * index, Slot + PanelInset} * kRowScale;
    _card = parent.Add(look.name).TopRight(look.size, corner).Sliced(look.sprite, kWhite, look.fill).CatchTaps();
    BackKey::Join(_card, [this] { Close(); });
    _card.Add("Title")
        .Box(30, 22, look.size.x - 60, 38)
        .Text(title, {.size = 30, .color = Gold, .align = Align::TopLeft, .font = "font/display_black", .wrap = false});
    _card.Add("Body")
        .Box(30, 66, look.size.x - 60, look.size.y - 82)
        .Text(body, {.size = 23,
                     .color = {0.95f, 0.94f, 0.9f, 1},
                     .align = Align::TopLeft,
                     .font = "font/body_bold",
                     .minSize = look.bodyMinSize,
                     .lineSpacing = 6});
}

void AbilityTooltip::Close() {
    _card.Destroy();
    _catcher.Destroy();
}

}  // namespace qv
