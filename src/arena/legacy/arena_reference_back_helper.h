// Back and home for arena layouts whose buttons are wired in the layout itself.
#pragma once

#include "engine/scene_file/component_type.h"

namespace qv::legacy {

class ArenaReferenceBackHelper : public Component {
public:
    QV_ACTIONS(GoBack, GoHome)

    void GoBack();
    void GoHome();
};

}  // namespace qv::legacy
