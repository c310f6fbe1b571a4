// Moves the battle's edge controls inwards, clear of notches and rounded corners. It sits on the canvas; the overlays
// keep covering the whole screen.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/scene_file/component_type.h"
#include "ui/common/safe_area.h"

namespace qv {

class BattleSafeArea : public Component {
public:
    float extraInsetPadding = 12;
    std::vector<std::string> edgeElementNames{
        "TopBar",          "BattleControls", "SkillBar", "BattleStageBanner", "BattlePauseButton",
        "PlayerContainer", "EnemyContainer"};

    QV_RECORD(extraInsetPadding, edgeElementNames)

    // In screen pixels. Each call starts from the authored places, so calls do not add up.
    void Apply(Rect safeArea);

private:
    void LateUpdate() override;
    float Margin(float canvasUnits) const { return canvasUnits > 0.5f ? canvasUnits + extraInsetPadding : 0; }

    std::map<std::string, Vec2> _originals;
    FittedScreen _fitted;
};

}  // namespace qv
