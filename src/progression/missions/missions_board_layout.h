// Places the missions screen's tabs beside its board on a wide window and above it on a tall one (4:3), whichever
// leaves the board, which keeps the proportions of its 16:9 design, the larger.
#pragma once

#include "engine/scene/component.h"
#include "engine/ui/widget.h"

namespace qv {

class MissionsBoardLayout : public Component {
public:
    Widget tabs;
    Widget secondTab;
    Widget board;
    QV_RECORD(tabs, secondTab, board)

    // Of a canvas of that size in the screen's units.
    static bool TabsAbove(Vec2 canvas);

private:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
    void Apply();
};

}  // namespace qv
