// The panel over the faction cards: the war orders that all factions share, and the bonus tokens still to be won.
// It keeps its two countdowns ticking.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

class WarOrdersPanel : public Component {
public:
    Widget indicator;
    Ref<Image> icon;
    Ref<Text> count;
    Ref<Text> status;
    Ref<Text> bonusLine;
    QV_RECORD(indicator, icon, count, status, bonusLine)

    void UpdateWarOrdersVisuals();

private:
    void LateUpdate() override;

    float _nextTimerRefreshAt = 0;
};

}  // namespace qv
