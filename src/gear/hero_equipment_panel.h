// One hero's equipment, and the gear that could replace it.
#pragma once

#include "engine/scene/component.h"

namespace qv {

struct OwnedHero;

class HeroEquipmentPanel : public Component {
public:
    void Show(const OwnedHero& hero);
    void Hide();
    bool IsShown() const;
};

}  // namespace qv
