#include "engine/ui/layer_cache.h"

#include <utility>

#include "base/time.h"

namespace qv {

bool LayerCache::Keep(DrawList&& picture, Vec2 size) {
    // A frame may be drawn more than once, and a cache within another is drawn with it and then on its own.
    if (const std::int64_t frame = Time::FrameCount(); std::exchange(_frame, frame) == frame && size == _size) {
        return _changedFrames <= 1;
    }
    if (_moving) {
        _changedFrames = 2;
    } else if (size == _size && picture.PaintsSameAs(*_picture)) {
        _changedFrames = 0;
        return true;
    }
    *_picture = std::move(picture);
    if (size != _size) _target = {};
    _size = size;
    if (_moving) return false;
    // A change after a still frame is painted into the target once; one that goes on is drawn as it is, which costs
    // the same without the target.
    return ++_changedFrames == 1;
}

// As a change after a still frame, whatever the last picture was.
void LayerCache::SetMoving(bool moving) {
    if (_moving && !moving) _changedFrames = 0;
    _moving = moving;
}

void LayerCache::Show(DrawList& list, Vec2 origin) {
    if (!_target) {
        const std::weak_ptr<DrawList> picture = _picture;
        const auto paint = [picture](DrawList& into) {
            if (const auto kept = picture.lock()) into = *kept;
        };
        _target = Texture::Target(static_cast<int>(_size.x), static_cast<int>(_size.y), paint,
                                  {.name = "layer cache", .smooth = false});
    }
    list.AddQuad(_target, MakeQuad({}, {origin.x, origin.y, _size.x, _size.y}, {0, 0, 1, 1}, kWhite));
}

void LayerCache::OnDisable() { _target = {}; }

}  // namespace qv
