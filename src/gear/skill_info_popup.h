// One skill of a hero, with its upgrade.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

struct OwnedHero;

namespace SkillInfoPopup {

void Open(const Widget& canvasRoot, const OwnedHero& hero, int skillIndex, Action onChanged);
// The upgrade button of the popup that was opened last; false once that is closed.
Widget LastActionButton();

}  // namespace SkillInfoPopup
}  // namespace qv
