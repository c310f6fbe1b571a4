// Scales its node evenly, so that a design of a fixed size fits inside the parent.
#pragma once

#include "base/geometry.h"
#include "base/record.h"
#include "engine/scene/component.h"

namespace qv {

class FitScaler : public Component {
public:
    Vec2 designSize{1920, 1080};
    QV_RECORD(designSize)

    void Apply();

private:
    void OnEnable() override { Apply(); }
    // Setting an unchanged scale costs nothing, so this needs no memory of the last fit.
    void LateUpdate() override { Apply(); }
};

}  // namespace qv
