// Shows a rig in the interface, with its feet on the node's pivot, and keeps it moving.
#pragma once

#include "engine/render/draw_list.h"
#include "engine/rig/rig.h"
#include "engine/ui/graphic.h"

namespace qv {

class RigView : public Graphic {
public:
    float unitLength = 100;  // of one world unit, in the node's units
    float frameRate = 0;     // poses a second, for a slow animation; 0 poses every frame
    // A new pose is shown only once some part has moved this many pixels from where it was drawn, so that a slow
    // stretch of a motion repaints less often. 0 shows every pose.
    float visibleStep = 0;
    QV_RECORD_EXTENDS(Graphic, unitLength, frameRate, visibleStep)

    void SetRig(std::optional<Rig> rig) {
        _rig = std::move(rig);
        _poseAt.reset();
    }
    const std::optional<Rig>& GetRig() const { return _rig; }
    void Draw(const DrawContext& context) const override;

private:
    void Update() override;

    bool MovesVisibly(const Rig& next) const;

    std::optional<Rig> _rig;
    float _unspent = 0;                           // seconds since the last pose
    mutable std::optional<Transform2D> _drawnAt;  // the rig's last transform to the pixels it was drawn in
    // The pose held, as drawn at `_poseAt`, and the next one weighed against it: a pose is held for many steps.
    mutable DrawList _pose;
    mutable DrawList _nextPose;
    mutable std::optional<Transform2D> _poseAt;
};

}  // namespace qv
