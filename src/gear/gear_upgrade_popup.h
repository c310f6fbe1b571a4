// One piece of gear, with the cost and the gain of its next level.
#pragma once

#include "engine/scene/component.h"

namespace qv {

struct OwnedGearData;

class GearUpgradePopup : public Component {
public:
    void Show(const OwnedGearData& gear, Action onAfterUpgrade);
    void Hide();
    bool IsShown() const;
};

}  // namespace qv
