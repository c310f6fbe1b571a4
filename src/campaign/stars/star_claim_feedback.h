// A tap on a claimable tile: the claim, the tile's "claiming" look while it runs, and the show or the toast after it.
#pragma once

#include <string>

#include "core/enums.h"
#include "engine/ui/widget.h"

namespace qv {

struct BossDefinition;
struct ChapterData;

namespace CampaignStagePolish {

Task<> ClaimStageSelectStarReward(Widget root, const ChapterData* chapter, int threshold, std::string panelName,
                                  ContentDifficultyTier tier);
Task<> ClaimBossReward(Widget parent, const BossDefinition* boss, int threshold);

}  // namespace CampaignStagePolish
}  // namespace qv
