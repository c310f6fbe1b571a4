// The scripted abilities of the story chapters' final bosses.
#pragma once

#include <vector>

#include "battle/rules/boss_ability_config.h"

namespace qv::CampaignBossAbilities {

// Empty for a chapter without a set.
std::vector<BossAbilityConfig> ForChapter(int chapter);

}  // namespace qv::CampaignBossAbilities
