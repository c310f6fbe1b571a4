// Makes the back key lead from its screen to a fixed scene. In a file:  "EscapeBackHandler": "StageSelect"
#pragma once

#include <string>

#include "base/record.h"
#include "engine/scene/component.h"

namespace qv {

class EscapeBackHandler : public Component {
public:
    std::string targetScene = "MainMenu";
    QV_RECORD(targetScene)

private:
    void Update() override;
};

}  // namespace qv
