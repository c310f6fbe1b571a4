// The introduction to the weekly dungeons. Each player of a device gets it once.
#pragma once

namespace qv::DungeonOnboarding {

inline constexpr const char* kStageIntroSequence = "dungeon_stage_intro";
inline constexpr const char* StageOneAction = "dungeon_stage_1_tap";

bool IsUnlocked();
bool IntroDone();
bool IsIntroPending();
void MarkIntroDone();
void NotifyStageOneSelected();
void ResetForTutorialReplay();

}  // namespace qv::DungeonOnboarding
