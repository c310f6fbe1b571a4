// Ways off the stage map for buttons that a scene file wires by name.
#pragma once

#include <string>

#include "engine/scene_file/component_type.h"

namespace qv {

class StageSelectBackHelper : public Component {
public:
    QV_ACTIONS(GoBack, GoHome)

    // The scene that the map was opened from.
    static std::string ReturnScene();
    // At once, with no fade.
    void GoBack();
    void GoHome();
};

}  // namespace qv
