// A frame whose first shapes move whole, as a shaken screen's that move with it: they are kept unmoved in a picture of
// their own, painted again only where they changed, and copied moved into the screen, the rest painted over it.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/render/changed_regions.h"
#include "engine/render/merged_sheets.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;

// Masks drawn into a window without a stencil are painted apart over what they cut, which a screen filled already
// would lose.
bool MasksFrom(const DrawList& list, std::size_t firstRun) {
    return std::any_of(
        list.Runs().begin() + static_cast<std::ptrdiff_t>(firstRun), list.Runs().end(),
        [](const DrawList::Run& run) { return run.maskDepth > 0 || run.stencil != DrawList::Stencil::Test; });
}

}  // namespace

bool Renderer::Device::DrawMovedWhole(const DrawList& list) {
    const DrawList::MovedWhole& moved = *list.AddedMovedWhole();
    const Scissor whole{0, 0, _screenWidth, _screenHeight};
    const Scissor placed{moved.dx, moved.dy, moved.dx + moved.width, moved.dy + moved.height};
    if (!Contains(placed, whole) || MasksFrom(list, moved.runs)) return false;
    _movedNow.AssignRuns(list, 0, moved.runs);
    _laidOver.AssignRuns(list, moved.runs, list.Runs().size());
    // Flashes over all of the screen, one after another, paint most of it once.
    MergeSheets(_laidOver, whole);
    std::vector<Scissor> changed{{0, 0, moved.width, moved.height}};
    if (!_moved || _moved->targetWidth != moved.width || _moved->targetHeight != moved.height) {
        targetsDropped = targetsDropped || _moved;
        _moved = NewTexture({.smooth = false});
        _moved->windowOrder = _windowOrder;
        _moved->MakeTarget(moved.width, moved.height);
    } else {
        // The picture shows what moved whole when it was last painted, though frames that moved nothing whole came
        // between: a shake soon after another paints only what changed since.
        changed = ChangedRegions(_movedBefore, _movedNow, moved.width, moved.height);
    }
    _movedShown = true;
    _movedUnused = 0;
    if (!changed.empty()) {
        Draw(_movedNow, {.target = _moved.get(),
                         .width = moved.width,
                         .height = moved.height,
                         .clearAlpha = 1,
                         .regions = changed});
    }
    std::swap(_movedBefore, _movedNow);
    const Surface screen{.target = _screen.get(),
                         .width = _screenWidth,
                         .height = _screenHeight,
                         .clearAlpha = 1,
                         .regions = std::span(&whole, 1),
                         .filled = true};
    CopyInto({_moved.get(), moved.dx, moved.dy}, screen, std::span(&whole, 1));
    if (painted) {
        painted = MovingPixels(_laidOver, std::span(&whole, 1), {});
        painted->copied = AreaOf(std::span(&whole, 1));
    }
    DrawCounted(_laidOver, screen);
    // Moved by none, as the first frame at rest after a shake, the list shows as the next one is drawn: that one is
    // compared with it and repaints only what changed.
    _movedFollowed = moved.dx * 2 + moved.width == _screenWidth && moved.dy * 2 + moved.height == _screenHeight;
    if (_movedFollowed) {
        shown.AssignShown(list);
        FollowShownWhole(shown);
        shown.Clear();  // and with it the pictures that it holds
    }
    return true;
}

bool Renderer::Device::ForgetMovedWhole() { return std::exchange(_movedShown, false) && !_movedFollowed; }

// Shakes follow each other closely in a fight, and a wave's first comes three to four seconds after the last one's,
// across the march and the pan between them, so the picture and the memory that it is painted in are kept for five
// seconds of frames that move nothing whole: a new one would take its storage anew, which the rasteriser zeroes on
// this thread, and its memory anew too, 6 to 9 ms each in fresh pages, and flush the old one's scenes.
void Renderer::Device::LetMovedWholeGo() {
    constexpr int kUnusedFramesKeeping = 300;
    if (_moved && !_movedShown && ++_movedUnused > kUnusedFramesKeeping) {
        _moved.reset();
        _movedPainted = {};
        _movedBefore.Clear();
        targetsDropped = true;
    }
}

}  // namespace qv
