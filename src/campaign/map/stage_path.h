// The road through a chapter, in the stage container's units: where each stage stands, and the dashes between them.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "campaign/map/campaign_stage_map_layout.h"

namespace qv {

struct ChapterData;

class StagePath {
public:
    // From a map UV to the container.
    using MapProjection = std::function<Vec2(Vec2 uv)>;

    struct Dash {
        Vec2 position;
        float degrees = 0;
    };

    // A dungeon has fixed places, and so has any chapter when there is no map to project onto.
    StagePath(const ChapterData& chapter, const MapProjection& onMap);

    // The last stage's, for a number off the map.
    Vec2 GetStagePathPosition(int stage) const;
    std::vector<Vec2> GetStageRoutePolyline(int fromStage) const;
    std::vector<Dash> RouteDashes(int fromStage) const;

private:
    bool _dungeon = false;
    CampaignStageMapLayout::NodeTable _nodes;
    std::map<int, std::vector<Vec2>> _bends;  // by the stage that the stretch starts from
};

}  // namespace qv
