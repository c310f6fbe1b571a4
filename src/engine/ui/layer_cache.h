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
    // While held: the render targets that the subtree's new picture shows, as quads of no size within the target's
    // room at `origin` of `frame`, which the renderer paints before the frame and which cover no pixel of it. A cache
    // within another adds them to the frame itself, so that the picture of the one round it stays as it was.
    void PaintAhead(DrawList& frame, Vec2 origin) const;
    // For a motion known to go on from frame to frame, as layers that pan: meanwhile the subtree is drawn as it is from
    // the first frame on, and painted into the target once it stands still again, in the next frame, though that
    // frame's picture may differ from the last.
    void SetMoving(bool moving);
    // While held, the frame shows the target as it was last painted, though the subtree changes, and the render
    // targets that the subtree's new picture shows are painted meanwhile, unseen: so a change that needs a target of
    // its own, as a pan's light, may paint it a frame before it shows, while the frame costs a copy of the kept
    // picture.
    void Hold(bool held);
    // For a target that a frame shows upright at its own size over other such targets, as a pan's layers: the renderer
    // may keep its picture in memory too and lay them over one another there. A change makes a new target.
    void KeepInMemory(bool kept);
    // For a large target painted ahead of the frames that show it, as a pan's layer: painted then in bands of rows
    // over as many frames, so that no frame before it paints it whole.
    void PaintAheadInBands(bool inBands);
    // For a subtree that moves and will come to rest as `rest` paints it, a picture of `size` pixels, as a pan's layers
    // at its end: while it moves, that picture is painted ahead into a target of its own, in bands of rows over the
    // frames, unseen; the first still frame whose picture paints the same shows that target instead of painting one.
    void PaintAheadAtRest(DrawList rest, Vec2 size);
    bool PaintsRestAhead() const { return static_cast<bool>(_restTarget); }
    // For drawing, while it moves: that target as a quad of no size within its room at `origin` of `frame`.
    void PaintRestAhead(DrawList& frame, Vec2 origin) const;

    QV_RECORD()

private:
    // A cache switched off gives up its target, and paints a new one when it is next shown.
    void OnDisable() override;
    bool Holds(Vec2 size) const { return _held && _target && size == _size; }
    // The picture painted ahead for the subtree's rest, where `picture` paints the same; else it goes.
    bool TakesRest(const DrawList& picture, Vec2 size);
    Texture MakeTarget(const std::shared_ptr<DrawList>& picture, Vec2 size, double aheadPixels) const;

    std::shared_ptr<DrawList> _picture = std::make_shared<DrawList>();
    Texture _target;
    Vec2 _size;
    int _changedFrames = 0;  // in a row, up to the last
    bool _moving = false;
    bool _held = false;
    bool _inMemory = false;
    bool _inBands = false;
    DrawList _ahead;  // the subtree's picture while held, whose targets are painted ahead
    std::shared_ptr<DrawList> _restPicture;
    Texture _restTarget;
    Vec2 _restSize;
    std::int64_t _frame = -1;  // of the last answer
};

}  // namespace qv
