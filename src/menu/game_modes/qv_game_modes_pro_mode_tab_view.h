// One tab of the game-modes hub.
#pragma once

#include <string>

#include "engine/ui/widget.h"

namespace qv {

class QVGameModesProModeTabView : public Component {
public:
    std::string modeId;
    bool locked = false;
    Ref<Button> button;
};

}  // namespace qv
