// What would change if a hero wore another piece.
#pragma once

#include "engine/scene/component.h"

namespace qv {

class GearComparisonTooltip : public Component {
public:
    void Hide();
    bool IsShown() const;
};

}  // namespace qv
