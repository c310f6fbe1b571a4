#include "progression/missions/missions_board_layout.h"

#include <algorithm>

#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT(MissionsBoardLayout);

namespace {

// The board's design: the list's panel with the day's bundle over it, as it stands beside the tabs at 16:9.
constexpr Vec2 kBoardDesign{1460, 890};
constexpr Vec2 kTab{300, 110};
constexpr float kTabGap = 18;
constexpr float kMargin = 60;
constexpr float kBottom = 30;
// Beside: the tabs' column at the left under the top bar, the board from its right. Above: the tabs in a row under the
// top bar, the board under them across the window.
constexpr float kTabsTopBeside = 170;
constexpr float kBoardLeftBeside = 400;
constexpr float kBoardTopBeside = 160;
constexpr float kTabsTopAbove = 150;
constexpr float kBoardTopAbove = kTabsTopAbove + kTab.y + 30;

float BoardScale(Vec2 room) { return std::min(room.x / kBoardDesign.x, room.y / kBoardDesign.y); }

}  // namespace

bool MissionsBoardLayout::TabsAbove(Vec2 canvas) {
    const float beside = BoardScale({canvas.x - kBoardLeftBeside - kMargin, canvas.y - kBoardTopBeside - kBottom});
    const float above = BoardScale({canvas.x - 2 * kMargin, canvas.y - kBoardTopAbove - kBottom});
    return above > beside;
}

void MissionsBoardLayout::Apply() {
    if (!tabs || !secondTab || !board) return;
    const bool above = TabsAbove(Widget(this).RootCanvas()->Size());
    if (above) {
        tabs.TopLeft({2 * kTab.x + kTabGap, kTab.y}, {kMargin, -kTabsTopAbove});
        secondTab.TopLeft(kTab, {kTab.x + kTabGap, 0});
        board.Stretch({kMargin, kBoardTopAbove, kMargin, kBottom});
    } else {
        tabs.TopLeft({kTab.x, 2 * kTab.y + kTabGap}, {kMargin, -kTabsTopBeside});
        secondTab.TopLeft(kTab, {0, -(kTab.y + kTabGap)});
        board.Stretch({kBoardLeftBeside, kBoardTopBeside, kMargin, kBottom});
    }
}

}  // namespace qv
