#include "engine/ui/layer_cache.h"

#include <utility>

#include "base/time.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

// Of a picture painted ahead for a rest: a pan's layers drawn as they are cost the software rasteriser 40 to 50 ns of
// processor time a pixel of their kept picture, one over another.
constexpr double kRestPixelsAFrame = 2e5;

}  // namespace

bool LayerCache::Keep(DrawList&& picture, Vec2 size) {
    // A frame may be drawn more than once, and a cache within another is drawn with it and then on its own.
    const std::int64_t frame = Time::FrameCount();
    const bool again = std::exchange(_frame, frame) == frame && size == _size;
    if (Holds(size)) {
        _ahead = std::move(picture);
        return true;
    }
    _ahead.Clear();
    if (again) return _changedFrames <= 1;
    if (!_moving && _restTarget && TakesRest(picture, size)) return true;
    if (_moving) {
        _changedFrames = 2;
    } else if (size == _size && picture.PaintsSameAs(*_picture)) {
        _changedFrames = 0;
        return true;
    }
    const bool adds = !_moving && size == _size && picture.Extends(*_picture);
    *_picture = std::move(picture);
    if (size != _size) _target = {};
    _size = size;
    if (_moving) return false;
    // A change that only adds to the last picture is painted over it, which costs what it adds.
    if (adds) {
        _changedFrames = 1;
        return true;
    }
    // A change after a still frame is painted into the target once; one that goes on is drawn as it is, which costs
    // the same without the target.
    return ++_changedFrames == 1;
}

// As a change after a still frame, whatever the last picture was. A frame drawn again after it answers anew.
void LayerCache::SetMoving(bool moving) {
    if (_moving && !moving) _changedFrames = 0;
    if (_moving != moving) _frame = -1;
    _moving = moving;
}

void LayerCache::Hold(bool held) {
    if (_held != held) _frame = -1;
    _held = held;
}

void LayerCache::KeepInMemory(bool kept) {
    if (_inMemory != kept) _target = {};
    _inMemory = kept;
}

void LayerCache::PaintAheadInBands(bool inBands) {
    if (_inBands != inBands) _target = {};
    _inBands = inBands;
}

void LayerCache::PaintAheadAtRest(DrawList rest, Vec2 size) {
    _restPicture = std::make_shared<DrawList>(std::move(rest));
    _restSize = size;
    _restTarget = MakeTarget(_restPicture, size, kRestPixelsAFrame);
}

// As a change after a still frame, painted already.
bool LayerCache::TakesRest(const DrawList& picture, Vec2 size) {
    const bool same = size == _restSize && picture.PaintsSameAs(*_restPicture);
    if (same) {
        _picture = std::move(_restPicture);
        _target = std::move(_restTarget);
        _size = size;
        _changedFrames = 1;
    }
    _restPicture = {};
    _restTarget = {};
    return same;
}

// Painted ahead in bands of at most `aheadPixels` a frame, where that is not 0.
Texture LayerCache::MakeTarget(const std::shared_ptr<DrawList>& picture, Vec2 size, double aheadPixels) const {
    const std::weak_ptr<DrawList> kept = picture;
    const auto paint = [kept](DrawList& into) {
        if (const auto shown = kept.lock()) into = *shown;
    };
    return Texture::Target(static_cast<int>(size.x), static_cast<int>(size.y), paint,
                           {.name = "layer cache",
                            .smooth = false,
                            .keptInMemory = _inMemory,
                            .paintedAheadInBands = _inBands || aheadPixels > 0,
                            .aheadPixelsAFrame = aheadPixels});
}

void LayerCache::Show(DrawList& list, Vec2 origin) {
    if (!_target) _target = MakeTarget(_picture, _size, 0);
    list.AddQuad(_target, MakeQuad({}, {origin.x, origin.y, _size.x, _size.y}, {0, 0, 1, 1}, kWhite));
}

void LayerCache::PaintRestAhead(DrawList& frame, Vec2 origin) const {
    const Rect point{origin.x + _restSize.x / 2, origin.y + _restSize.y / 2, 0, 0};
    frame.AddQuad(_restTarget, MakeQuad({}, point, {0, 0, 1, 1}, kWhite));
}

void LayerCache::PaintAhead(DrawList& list, Vec2 origin) const {
    const Rect point{origin.x + _size.x / 2, origin.y + _size.y / 2, 0, 0};
    for (const DrawList::Run& run : _ahead.Runs()) {
        if (run.texture && std::holds_alternative<TargetSource>(run.texture.State()->source))
            list.AddQuad(run.texture, MakeQuad({}, point, {0, 0, 1, 1}, kWhite));
    }
}

void LayerCache::OnDisable() {
    _target = {};
    _restPicture = {};
    _restTarget = {};
}

}  // namespace qv
