// One tab of the game-modes hub (the template "GameModeTab").
#pragma once

#include "engine/ui/ui.h"

namespace qv {

struct HubMode;

class QVGameModesProModeTabView : public Component {
public:
    std::string modeId;
    bool crimsonTab = false;
    bool locked = false;
    Ref<Button> button;

    void Apply(const HubMode& mode);
    void SetSelected(bool selected);

    QV_RECORD(button)
};

}  // namespace qv
