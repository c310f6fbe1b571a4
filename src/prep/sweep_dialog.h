// Replays a cleared stage for its rewards.
#pragma once

namespace qv {

struct StageData;

namespace SweepDialog {

void Show(const StageData* stage, int chapterNum, int stageNum);
void ResetForAccountChange();

}  // namespace SweepDialog
}  // namespace qv
