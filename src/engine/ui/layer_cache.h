// Draws a subtree that seldom changes as one picture. While the subtree paints the same as in the frame before,
// wherever it stands, the frame shows it as one quad of a render target, painted again only after a change: moving it
// whole, as a shake does, repaints one layer instead of all of its own, and a slow motion within it repaints the target
// only when it steps. While it changes from frame to frame it is drawn as it is. Like a Clip, it cuts off what lies
// beyond its node. On whole pixels, the quad shows the very pixels that the subtree would paint.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/draw_list.h"
#include "engine/ui/ui_types.h"

namespace qv {

class LayerCache : public UiComponent {
public:
    LayerCache() : UiComponent(Role::Cache) {}

    // For drawing. Takes the subtree's picture, drawn with the target's corner at the origin, for a target of `size`
    // pixels; true when the frame may show the target instead of the subtree.
    bool Keep(DrawList&& picture, Vec2 size);
    // Adds the target to the frame, its corner at `origin`.
    void Show(DrawList& list, Vec2 origin);
    // For a motion known to go on from frame to frame, as layers that pan: meanwhile the subtree is drawn as it is from
    // the first frame on, and painted into the target once it stands still again, in the next frame, though that
    // frame's picture may differ from the last.
    void SetMoving(bool moving);

    QV_RECORD()

private:
    // A cache switched off gives up its target, and paints a new one when it is next shown.
    void OnDisable() override;

    std::shared_ptr<DrawList> _picture = std::make_shared<DrawList>();
    Texture _target;
    Vec2 _size;
    int _changedFrames = 0;  // in a row, up to the last
    bool _moving = false;
    std::int64_t _frame = -1;  // of the last answer
};

}  // namespace qv
