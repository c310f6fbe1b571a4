// What a mode of the hub can give, as pictures for its four reward slots.
#pragma once

#include <array>
#include <vector>

#include "engine/render/sprite.h"

namespace qv {

struct HubChapter;
struct HubMode;

struct HubRewardSlot {
    // None hides the slot; several take turns in it.
    std::vector<Sprite> icons;
    float size = 0;
};

// The chapter is null for a mode that has none.
std::array<HubRewardSlot, 4> HubRewardsFor(const HubMode& mode, const HubChapter* chapter);

}  // namespace qv
