// The state of each stage on the map, for the current player and the selected tier.
#pragma once

#include <string>

namespace qv {

struct ChapterData;

namespace StageStates {

// The hard tier is selected, and the chapter has one.
bool IsOnHardTier(const ChapterData* chapter);
// Ten, unless the chapter shows only the stages that it has.
int NodeCount(const ChapterData& chapter);
bool IsStageCompleted(const ChapterData& chapter, int stage);
bool IsStageUnlocked(const ChapterData& chapter, int stage);
// Whether its last stage is completed.
bool IsChapterCompleted(const ChapterData& chapter);
// Of a stage of the selected chapter.
int StarsOf(int chapterNumber, int stage);
// The story stage that opens a dungeon, as the player is told it.
const char* DungeonGateName(const ChapterData& dungeon);
// A node's name on the map: "3-4", or "H 3-4" on the hard tier.
std::string StageLabel(int chapterNumber, int stage);
// What a tap on a locked node says: the dungeon's gate, or the stage before it. Null `chapter` is no chapter chosen.
std::string LockedReason(const ChapterData* chapter, int stage);
std::string DungeonLockedReason(const ChapterData& dungeon);

}  // namespace StageStates
}  // namespace qv
