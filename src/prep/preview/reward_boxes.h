// Which boxes a preview shows, in their order, and what each one says.
#pragma once

#include "prep/preview/previewed_stage.h"
#include "prep/preview/reward_preview.h"

namespace qv::RewardBoxes {

std::vector<RewardBox> ForStage(const PreviewedStage& stage);
std::vector<RewardBox> ForBoss(const BossDefinition& boss, int stage);
std::string FmtChance(float chance);

}  // namespace qv::RewardBoxes
