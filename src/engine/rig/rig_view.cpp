#include "engine/rig/rig_view.h"

#include <cmath>
#include <utility>

#include "engine/render/draw_list.h"

#include "base/time.h"
#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT(RigView);

namespace {

// Of the grid of poses, for a view that poses at every frame.
constexpr float kFramesASecond = 60;

}  // namespace

void RigView::Update() {
    if (!_rig) return;
    _unspent += Time::Delta();
    if (frameRate > 0 && !Time::Ticks(frameRate)) return;
    if (visibleStep <= 0 || !_drawnAt) {
        _rig->Advance(std::exchange(_unspent, 0.0f));
        _poseAt.reset();
        return;
    }
    // Poses held until they move visibly come from a grid of them, which come back loop after loop.
    Rig next = *_rig;
    next.AdvanceOnGrid(_unspent, frameRate > 0 ? frameRate : kFramesASecond);
    if (!MovesVisibly(next)) return;
    _rig = std::move(next);
    std::swap(_pose, _nextPose);
    _unspent = 0;
}

// Whether a corner of some part would move by a visible step, or a part come or go.
bool RigView::MovesVisibly(const Rig& next) const {
    if (_poseAt != _drawnAt) {
        _pose.Clear();
        _rig->Draw(_pose, *_drawnAt);
        _poseAt = _drawnAt;
    }
    _nextPose.Clear();
    next.Draw(_nextPose, *_drawnAt);
    const DrawList& now = _pose;
    const DrawList& then = _nextPose;
    if (now.Vertices().size() != then.Vertices().size()) return true;
    for (std::size_t i = 0; i < now.Vertices().size(); ++i) {
        const DrawList::PackedVertex& a = now.Vertices()[i];
        const DrawList::PackedVertex& b = then.Vertices()[i];
        if (std::abs(a.x - b.x) >= visibleStep || std::abs(a.y - b.y) >= visibleStep) return true;
    }
    return false;
}

void RigView::Draw(const DrawContext& context) const {
    if (!_rig) return;
    _drawnAt = context.transform * Transform2D::From({}, 0, {unitLength, unitLength});
    // Held until they move visibly, its poses come from a grid and come back: the renderer may keep their pictures.
    if (visibleStep > 0) context.list.BeginRepeating();
    _rig->Draw(context.list, *_drawnAt, context.tint * GetColor());
    if (visibleStep > 0) context.list.EndRepeating();
}

}  // namespace qv
