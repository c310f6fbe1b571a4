// Makes the main menu's boss button open the boss selection.
#pragma once

#include "engine/scene/component.h"

namespace qv {

class MainMenuBossButtonWirer : public Component {
    void OnCreate() override;
};

}  // namespace qv
