// The opening of a chest, with its rewards shown one by one.
#pragma once

#include <vector>

#include "campaign/chapter_star_reward.h"
#include "engine/ui/widget.h"

namespace qv {

class ChestOpenCinematic {
public:
    // Only shows the rewards: they have been granted already. `onDone` runs once, at once when nothing can play.
    static void PlayStarRewards(const Widget& uiRoot, const Widget& sourceRect,
                                const std::vector<ChapterStarReward>& rewards, Action onDone);
};

}  // namespace qv
