// The game-modes hub: a tab for each mode, the selected mode's details, and the button that enters it.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/widget.h"

namespace qv {

class QVGameModesProMenuController : public Component {
public:
    struct ModeData {
        std::string id;
        std::string sceneName;
        bool locked = false;
    };

    std::vector<ModeData> modes;
    Ref<Button> enterButton;

    const std::string& SelectedModeId() const { return _selectedId; }

private:
    std::string _selectedId;
};

}  // namespace qv
