// The card that explains a boss's ability when its slot is tapped, under the slot in the top-right row: a title and a
// sentence or two. A tap beside it or the back key closes it.
#pragma once

#include <string>

#include "base/color.h"
#include "base/geometry.h"
#include "engine/ui/widget.h"

namespace qv {

struct AbilityTooltipLook {
    const char* name;  // the card's node; its catcher's is this and "Catcher"
    Vec2 size;
    const char* sprite;
    Color fill = kWhite;  // where the sprite is absent
    float bodyMinSize = 18;
};

class AbilityTooltip {
public:
    // Under slot `index` of the row, on `parent`. `owner` is the row's, which ends the card with it.
    void Open(Widget parent, Component* owner, int index, const AbilityTooltipLook& look, const std::string& title,
              const std::string& body);
    void Close();

private:
    Widget _card, _catcher;
};

}  // namespace qv
