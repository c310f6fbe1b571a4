// The introduction to skill upgrades.
#pragma once

namespace qv::SkillOnboarding {

void NotifyUpgradePerformed();

}  // namespace qv::SkillOnboarding
