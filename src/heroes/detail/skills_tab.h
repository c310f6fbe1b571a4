// The SKILLS tab of the hero's page: a medallion for the leader ability and one for each skill.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

class HeroDetailPanel;

namespace SkillsTab {

void Build(HeroDetailPanel& panel, const Widget& content);
// False while the tab is not built.
Widget FindMedallion(const Widget& content, int skillIndex);

}  // namespace SkillsTab
}  // namespace qv
