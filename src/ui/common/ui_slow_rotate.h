// A constant spin, on game time.
#pragma once

#include "base/record.h"
#include "engine/scene/component.h"

namespace qv {

class UISlowRotate : public Component {
public:
    float degreesPerSecond = 12;
    QV_RECORD(degreesPerSecond)

private:
    void Update() override;
};

}  // namespace qv
