// Shows a rig in the interface, with its feet on the node's pivot, and keeps it moving.
#pragma once

#include "engine/rig/rig.h"
#include "engine/ui/graphic.h"

namespace qv {

class RigView : public Graphic {
public:
    float unitLength = 100;  // of one world unit, in the node's units
    float frameRate = 0;     // poses a second, for a slow animation; 0 poses every frame
    QV_RECORD_EXTENDS(Graphic, unitLength, frameRate)

    void SetRig(std::optional<Rig> rig) { _rig = std::move(rig); }
    const std::optional<Rig>& GetRig() const { return _rig; }
    void Draw(const DrawContext& context) const override;

private:
    void Update() override;

    std::optional<Rig> _rig;
    float _unspent = 0;  // seconds since the last pose
};

}  // namespace qv
