/*
 * Works out where a chapter's stages stand and how the dashes run between them. The constructor
 * fills the node places and optional bends, either from fixed tables or by projecting map
 * coordinates. RouteDashes then joins two neighbouring places through their bends into a polyline
 * and spaces dashes evenly along it. Nothing changes after construction, so a newly fitted map
 * needs a new StagePath.
 */
#include "campaign/map/stage_path.h"

#include "base/collections.h"
#include "base/math.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/map/faction_stage_map_layout.h"
#include "campaign/rules/chapter_data.h"

namespace qv {
namespace {

using CampaignStageMapLayout::NodeTable;
using CampaignStageMapLayout::StagesPerChapter;

// clang-format off
constexpr NodeTable kDungeonPath =
    {{{560, 258}, {120, 258}, {-320, 258}, {-300, 30}, {100, 30},
      {520, 30}, {510, -176}, {90, -176}, {-320, -176}, {500, -370}}};
// For a chapter whose map is missing.
constexpr NodeTable kStoryPaths[] = {
    {{{-800, -158}, {-640, -98}, {-430, -78}, {-240, -15}, {-70, 72},
      {105, -128}, {315, -82}, {505, 70}, {655, 8}, {830, -58}}},
    {{{-800, -162}, {-620, -122}, {-405, -76}, {-175, -38}, {22, -126},
      {205, -42}, {360, 52}, {510, 148}, {220, 186}, {470, 322}}},
    {{{-690, -116}, {-505, -70}, {-330, 24}, {-110, 108}, {105, 6},
      {545, -104}, {350, 78}, {155, 202}, {430, 270}, {650, 320}}},
    {{{-720, -175}, {-470, 70}, {-260, -48}, {-80, -146}, {105, -146},
      {286, -55}, {434, 58}, {532, 162}, {630, 220}, {710, 300}}},
    {{{-895, -112}, {-602, 141}, {-360, 158}, {-86, 167}, {45, 26},
      {270, -77}, {512, -154}, {875, -87}, {629, 147}, {698, 369}}},
    {{{-760, 20}, {-585, 100}, {-410, 38}, {-215, -64}, {-30, 34},
      {175, -18}, {370, 68}, {535, 140}, {665, 58}, {760, 230}}},
    {{{-760, -40}, {-590, 70}, {-405, 10}, {-230, -105}, {-45, 105},
      {155, 25}, {340, -42}, {515, 105}, {655, 30}, {780, 248}}},
    {{{-765, -65}, {-560, 40}, {-355, 132}, {-150, 24}, {55, -86},
      {260, 42}, {440, -55}, {575, 108}, {690, 176}, {805, 282}}},
    {{{-690, -72}, {-555, 10}, {-410, 100}, {-225, -30}, {-45, 70},
      {145, -10}, {320, 86}, {520, -70}, {660, 60}, {730, 250}}},
};
// For chapters that are neither story, faction nor dungeon, and for a faction chapter without a
// map.
constexpr NodeTable kDefaultPath =
    {{{-800, -120}, {-640, -58}, {-430, -44}, {-240, 20}, {-70, 112},
      {95, -92}, {310, -48}, {505, 106}, {655, 40}, {830, -28}}};

constexpr int kMaxDashes = 48;

struct DashSpacing {
    float endClearance;  // left bare at each end, under the node
    float spacing;
    // Must be at least 2, because RouteDashes divides by the count less one.
    int minDashes;
};
constexpr DashSpacing kUsualDashes{68, 34, 2};
// Used where a dungeon's road turns back at the end of a row; closer dashes, and more of them, let
// the bend show.
constexpr DashSpacing kDungeonTurnDashes{54, 30, 5};

}  // namespace

StagePath::StagePath(const ChapterData& chapter, const MapProjection& onMap) {
    const int number = chapter.chapterNumber;
    const bool story = CampaignStageMapLayout::IsCampaignChapter(number);
    _dungeon = DungeonWeeklyRotation::IsDungeonChapter(&chapter);
    if (_dungeon) {
        _nodes = kDungeonPath;
        // The dungeon's rows run back and forth, so the stretches from stages 3, 6 and 9 each
        // swing round two extra points to reach the next row.
        _bends = {{3, {{-340, 170}, {-390, 70}}}, {6, {{615, 0}, {650, -115}}}, {9, {{-275, -215}, {-350, -350}}}};
        // clang-format on
        return;
    }
    if (!onMap || (!story && !FactionStageMapLayout::IsFactionChapter(number))) {
        // The table is indexed from the first story chapter, so each chapter that counts as story
        // needs its own entry here.
        _nodes = story ? kStoryPaths[number - CampaignStageMapLayout::FirstChapter] : kDefaultPath;
        return;
    }
    const auto nodeUv = story ? CampaignStageMapLayout::TryGetNodeUv : FactionStageMapLayout::TryGetNodeUv;
    for (int stage = 1; stage <= StagesPerChapter; ++stage) {
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access): every stage of a chapter on the map has a place
        _nodes[stage - 1] = onMap(*nodeUv(number, stage));
        // A stretch on a projected map has at most one bend, and runs straight when no waypoint is
        // given.
        if (const auto uv = CampaignStageMapLayout::TryGetRouteWaypointUv(number, stage)) _bends[stage] = {onMap(*uv)};
    }
}

Vec2 StagePath::GetStagePathPosition(int stage) const {
    // Zero and negative numbers also give the last stage's place.
    return stage >= 1 && stage <= StagesPerChapter ? _nodes[stage - 1] : _nodes.back();
}

// From the last stage both ends are the same point, so without a bend the length is 0 and
// RouteDashes returns nothing.
std::vector<Vec2> StagePath::GetStageRoutePolyline(int fromStage) const {
    std::vector<Vec2> points{GetStagePathPosition(fromStage)};
    if (const auto* bends = Lookup(_bends, fromStage)) points.insert(points.end(), bends->begin(), bends->end());
    points.push_back(GetStagePathPosition(fromStage + 1));
    return points;
}

std::vector<StagePath::Dash> StagePath::RouteDashes(int fromStage) const {
    const std::vector<Vec2> points = GetStageRoutePolyline(fromStage);
    float length = 0;
    for (size_t i = 1; i < points.size(); ++i) length += Distance(points[i - 1], points[i]);
    if (length <= 0.01f) return {};

    const DashSpacing rule = _dungeon && _bends.contains(fromStage) ? kDungeonTurnDashes : kUsualDashes;
    // The floor of 1 keeps the count and the step valid when the clearances use up the whole
    // stretch.
    const float usable = std::max(1.f, length - 2 * rule.endClearance);
    // Dungeon stages 1 to 2 lie 440 apart: 440 - 136 leaves 304, and 304 / 34 rounds to 9, so
    // there are 10 dashes, the first at 68 and the last at 372.
    const int count = Clamp(RoundToInt(usable / rule.spacing) + 1, rule.minDashes, kMaxDashes);
    std::vector<Dash> dashes;
    for (int i = 0; i < count; ++i) {
        float along = rule.endClearance + usable / (count - 1) * i;
        size_t end = 1;
        // Walks off whole segments until the rest falls inside one. The final segment is not left,
        // so rounding cannot run past the points. On the bend from dungeon stage 3, a dash at 118
        // passes the first segment of 90 and lands 28 into the second.
        for (; end + 1 < points.size() && along > Distance(points[end - 1], points[end]); ++end)
            along -= Distance(points[end - 1], points[end]);
        const Vec2 segment = points[end] - points[end - 1];
        // The divisor has a floor, so two coinciding points do not cause a division by zero.
        dashes.push_back(
            {Lerp(points[end - 1], points[end], along / std::max(segment.Length(), 0.001f)), segment.Angle()});
    }
    return dashes;
}

}  // namespace qv
