// The popup of one skill medallion: what the skill does, what its next level changes and costs, and the upgrade.
#pragma once

#include <vector>

#include "core/definitions/owned_hero.h"
#include "engine/ui/widget.h"

namespace qv::SkillInfoPopup {

inline constexpr const char* RootName = "AAA_SkillInfoPopup";

// Replaces the popup that is open under that root. `onChanged` runs after every upgrade, and on closing.
void Open(const Widget& canvasRoot, const OwnedHero& hero, int skillIndex, Action onChanged = {});
// The one-level button of the popup that was built last; false once that is closed.
Widget LastActionButton();
// What a guide over that popup leaves in view, the most needed first: what its next level changes, the skill's effect,
// level, icon and name.
std::vector<Widget> LastUpgradeDetails();

}  // namespace qv::SkillInfoPopup
