// All of one hero's skills, each with its upgrade.
#pragma once

#include "engine/scene/component.h"

namespace qv {

struct OwnedHero;

class SkillUpgradePanel : public Component {
public:
    void Show(const OwnedHero& hero);
    void Hide();
    bool IsShown() const;
};

}  // namespace qv
