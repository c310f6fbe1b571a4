// The player's strongest heroes, standing in the middle of the main menu.
#pragma once

#include <vector>

#include "engine/ui/widget.h"

namespace qv {

class MenuHeroStage : public Component {
public:
    std::vector<Widget> spots;  // the place of honour first; each has a child "Figure"
    QV_RECORD(spots)

private:
    void OnCreate() override;
    void Refresh();
};

}  // namespace qv
