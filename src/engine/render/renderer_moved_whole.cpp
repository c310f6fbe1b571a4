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
        _movedHeld = false;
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
        // The rasteriser paints them while the rest is sorted: the first copy from the picture would otherwise hand
        // them over only then, and wait for all of it.
        glFlush();
    }
    std::swap(_movedBefore, _movedNow);
    HoldMovedWhole();
    // What is laid over the moved picture is painted over its copy, and in memory over the pixels that memory holds
    // where it reads only what memory holds too: most of it the skills' effects, whose light the rasteriser reads
    // from their pictures for several times what the processor takes.
    const Surface screen{.target = _screen.get(),
                         .width = _screenWidth,
                         .height = _screenHeight,
                         .clearAlpha = 1,
                         .regions = _movedHeld ? std::span<const Scissor>(ShakenTiles()) : std::span(&whole, 1),
                         .base = {_moved.get(), moved.dx, moved.dy},
                         .overHeld = _movedHeld};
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

void Renderer::Device::NoteMovedStale(const std::optional<PaintedFirst>& first, std::span<const Scissor> regions,
                                      const DrawList& drawn) {
    if (!first) {
        _movedStale.insert(_movedStale.end(), regions.begin(), regions.end());
        return;
    }
    // Over the rows painted in memory and uploaded, the rasteriser paints only the runs from the first that memory
    // could not: a shake's first frame, painted whole so, leaves stale what the HUD's runs after the bar's new picture
    // reach, not all of it. A pixel more on each side allows for the rasteriser's rounding of their corners.
    const std::size_t runs = drawn.Runs().size();
    std::size_t from = runs;
    for (std::size_t i = 0; i < first->inMemory; ++i) from = std::min<std::size_t>(from, first->firstRuns[i]);
    std::vector<Scissor> runReaches;
    for (std::size_t r = from; r < runs; ++r) {
        const Scissor reach = drawn.ReachOf(drawn.Runs()[r]);
        runReaches.push_back({reach.left - 1, reach.bottom - 1, reach.right + 1, reach.top + 1});
    }
    for (std::size_t i = 0; i < first->regions.size(); ++i) {
        if (i >= first->inMemory) {
            _movedStale.push_back(first->regions[i]);
            continue;
        }
        std::vector<Scissor> reaches;
        for (std::size_t r = first->firstRuns[i]; r < runs; ++r) {
            const Scissor part = Intersection(runReaches[r - from], first->regions[i]);
            if (!IsEmpty(part)) reaches.push_back(part);
        }
        // Most of them overlap, as a text's runs over its panel's.
        const std::vector<Scissor> joined = TakenIn(std::move(reaches));
        _movedStale.insert(_movedStale.end(), joined.begin(), joined.end());
    }
}

void Renderer::Device::HoldMovedWhole() {
    const int width = _moved->targetWidth, height = _moved->targetHeight;
    if (!_moved->windowOrder) {
        _movedStale.clear();  // never read back on this road, so nothing to keep of what went stale
        return;
    }
    // The storage that the pass into it took already serves, at a shake's first frame.
    ComposedFrame& held = _movedPainted;
    if (held.width != width || held.height != height || held.bottom != 0) {
        held = {width, height, std::move(held.bytes)};
        held.bytes.resize(static_cast<std::size_t>(width) * height * 4);
        _movedHeld = false;
    }
    if (!std::exchange(_movedHeld, true)) _movedStale.assign(1, {0, 0, width, height});
}

// Only what the pass over it reads from memory is read back, once the rasteriser has had the time to paint it while
// that pass was sorted; the rest waits for a frame that reads it, and most of it is painted again before one does.
void Renderer::Device::ReadMovedBack(std::span<const Scissor> regions, const Base& base) {
    const int width = _moved->targetWidth, height = _moved->targetHeight;
    std::vector<Scissor> read;
    for (const Scissor& region : regions) {
        const Scissor within =
            Intersection({region.left - base.x, region.bottom - base.y, region.right - base.x, region.top - base.y},
                         {0, 0, width, height});
        if (!IsEmpty(within)) read.push_back(within);
    }
    read = Unbroken(Within(_movedStale, read));
    // Cut into many pieces, what stays stale is read back whole instead.
    constexpr std::size_t kMostStale = 256;
    std::vector<Scissor> left;
    for (const Scissor& hole : read) {
        left.clear();
        for (const Scissor& stale : _movedStale) AddOutside(stale, hole, left);
        std::swap(left, _movedStale);
    }
    if (_movedStale.size() > kMostStale) read.insert(read.end(), _movedStale.begin(), _movedStale.end());
    if (read.empty()) return;
    // Read as the texture holds its rows, from the top, as the frame holds them: the target's own framebuffer turns
    // them round.
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    GLuint reading = 0;
    glGenFramebuffers(1, &reading);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, reading);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _moved->name, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, width);
    for (const Scissor& region : read) {
        glReadPixels(region.left, height - region.top, region.right - region.left, region.top - region.bottom,
                     GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                     _movedPainted.Row(region.top - 1) + static_cast<std::ptrdiff_t>(region.left) * 4);
    }
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
    glDeleteFramebuffers(1, &reading);
    if (_movedStale.size() > kMostStale) _movedStale.clear();
}

// Tiles of about a hundredth of the screen: the skills' effects reach a few of them each.
std::vector<Renderer::Device::Scissor>& Renderer::Device::ShakenTiles() {
    constexpr int kAcross = 12, kUp = 8;
    const Scissor last = _shakenTiles.empty() ? Scissor{} : _shakenTiles.back();
    if (last.right == _screenWidth && last.top == _screenHeight) return _shakenTiles;
    _shakenTiles.clear();
    for (int row = 0; row < kUp; ++row) {
        for (int column = 0; column < kAcross; ++column) {
            _shakenTiles.push_back({_screenWidth * column / kAcross, _screenHeight * row / kUp,
                                    _screenWidth * (column + 1) / kAcross, _screenHeight * (row + 1) / kUp});
        }
    }
    return _shakenTiles;
}

bool Renderer::Device::ForgetMovedWhole() { return std::exchange(_movedShown, false) && !_movedFollowed; }

// Shakes follow each other closely in a fight, and a wave's first comes three to four seconds after the last one's,
// across the march and the pan between them, so the picture and the memory that it is painted in are kept for five
// seconds of frames that move nothing whole: a new one would take its storage anew, which the rasteriser zeroes on
// this thread, and its memory anew too, 6 to 9 ms each in fresh pages, and flush the old one's scenes.
void Renderer::Device::LetMovedWholeGo() {
    constexpr int kUnusedFramesKeeping = 300;
    if (_moved && !_movedShown && ++_movedUnused > kUnusedFramesKeeping) ForgetMovedWholePicture();
}

// Its lists hold the pictures that they were drawn from, which a screen gone would leave held.
void Renderer::Device::ForgetMovedWholePicture() {
    targetsDropped = targetsDropped || _moved;
    _moved.reset();
    _movedPainted = {};
    _movedHeld = false;
    _movedStale.clear();
    _movedBefore.Clear();
    _movedNow.Clear();
    _laidOver.Clear();
    shown.Clear();
}

}  // namespace qv
