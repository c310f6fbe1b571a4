// The "SIMULATION" dialog, which replays a three-star stage several times at once for its rewards. It is made at first
// use and lasts across scenes. Level-up popups wait while it is open.
#pragma once

namespace qv {

struct BossDefinition;
struct StageData;

namespace SweepDialog {

// A player who cannot pay for one battle gets a toast instead.
void Show(const StageData* stage, int chapterNum, int stageNum);
void ShowForBoss(const BossDefinition* boss, int bossStage);
bool IsShowing();
void Close();
void ResetForAccountChange();

}  // namespace SweepDialog
}  // namespace qv
