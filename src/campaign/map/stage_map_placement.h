// Keeps the stage nodes on the painted road at every screen shape: the map is fitted first, and the nodes and their
// routes are then placed through its rectangle.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

class StageSelectController;
struct ChapterData;

namespace CampaignStagePolish {

inline constexpr float CampaignStageNodeSize = 160;
inline constexpr const char* kStarRewardBackdrop = "Polish_Stage_StarRewardBackdrop";

// Runs when the map is dressed and when the screen changes, never every frame.
void RefreshStageSelectLayout(const StageSelectController& controller, const ChapterData& chapter);
void ScaleFactionRewardRailToSafeWidth(const Widget& root);

}  // namespace CampaignStagePolish
}  // namespace qv
