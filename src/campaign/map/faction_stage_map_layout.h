// Where the faction chapters' stages stand on their maps. An ascendant chapter shares its core chapter's places, and
// every stretch of road is straight.
#pragma once

#include <optional>

#include "base/geometry.h"

namespace qv::FactionStageMapLayout {

bool IsFactionChapter(int chapterNumber);
// A fraction of the picture from its bottom-left corner.
std::optional<Vec2> TryGetNodeUv(int chapterNumber, int stageNumber);

}  // namespace qv::FactionStageMapLayout
