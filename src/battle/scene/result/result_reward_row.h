// The result panel's row of reward boxes, which pop in one after another.
#pragma once

#include <vector>

#include "battle/scene/result/reward_lines.h"
#include "engine/ui/widget.h"

namespace qv {

class ResultRewardRow : public Component {
public:
    // Replaces what it shows. The first box appears after `delay` seconds of game time.
    void Show(const std::vector<RewardLine>& lines, float delay);
    void Clear();
    bool IsRevealing() const { return _reveal.IsRunning(); }

private:
    Routine Reveal(std::vector<Widget> boxes, float delay);

    RoutineHandle _reveal;
};

}  // namespace qv
