// Plain navigation that a scene file can bind a back and a home button to.
#pragma once

#include "engine/scene_file/component_type.h"

namespace qv {

class HeroSelectBackHelper : public Component {
public:
    void GoBack();
    void GoHome();
    QV_ACTIONS(GoBack, GoHome)
};

}  // namespace qv
