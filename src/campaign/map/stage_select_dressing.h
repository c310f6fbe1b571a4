// The look of the stage map: its art, its headings and panels, and the nodes in each of their states.
#pragma once

namespace qv {

class StageButton;
class StageSelectController;
struct ChapterData;

namespace CampaignStagePolish {

// Everything but the places of the map and its nodes, which follow the screen (see stage_map_placement.h).
void PolishStageSelect(const StageSelectController& controller, const ChapterData& chapter);
// After the dungeon's week has been brought up to date.
void RefreshStageSelectDungeonState(const StageSelectController& controller, const ChapterData& chapter);
void PolishStageButton(const StageButton& button, int chapterNumber, int stageNumber, bool isUnlocked,
                       bool isCompleted);

}  // namespace CampaignStagePolish
}  // namespace qv
