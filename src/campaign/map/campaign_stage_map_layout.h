// Where the story chapters' stages stand on their painted maps, and where the road between two of them bends.
// A map UV is a fraction of the picture from its bottom-left corner.
#pragma once

#include <array>
#include <optional>

#include "base/geometry.h"

namespace qv::CampaignStageMapLayout {

inline constexpr int FirstChapter = 1;
inline constexpr int LastChapter = 9;
inline constexpr int StagesPerChapter = 10;

// One point for each stage.
using NodeTable = std::array<Vec2, StagesPerChapter>;

constexpr bool IsCampaignChapter(int chapterNumber) {
    return chapterNumber >= FirstChapter && chapterNumber <= LastChapter;
}
std::optional<Vec2> TryGetNodeUv(int chapterNumber, int stageNumber);
// Nothing for a straight stretch.
std::optional<Vec2> TryGetRouteWaypointUv(int chapterNumber, int fromStage);

}  // namespace qv::CampaignStageMapLayout
