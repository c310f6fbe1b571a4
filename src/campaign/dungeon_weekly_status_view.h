// Keeps the dungeon map's header up to date: this week's boss element and the countdown to the next reset.
#pragma once

#include <optional>

#include "engine/scene/component.h"

namespace qv {

class Image;
class Text;

class DungeonWeeklyStatusView : public Component {
public:
    // Any of the three may be missing.
    void Bind(Ref<Image> elementIcon, Ref<Text> elementLabel, Ref<Text> timerLabel);
    void RefreshNow();

private:
    void OnEnable() override;
    void Update() override;
    void Refresh();
    void ShowElementOf(int week);

    Ref<Image> _elementIcon;
    Ref<Text> _elementLabel;
    Ref<Text> _timerLabel;
    std::optional<int> _visibleWeek;
    double _nextRefresh = 0;
};

}  // namespace qv
