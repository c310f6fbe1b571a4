// What has stood still on the screen for a while, kept in pictures of its own under and over what moves, so that a
// frame repaints only what moves and copies the rest.
#include <span>
#include <vector>

#include "base/scope_exit.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;

Rect RectOf(const Scissor& pixels) {
    return {static_cast<float>(pixels.left), static_cast<float>(pixels.bottom),
            static_cast<float>(pixels.right - pixels.left), static_cast<float>(pixels.top - pixels.bottom)};
}

// Lays the same pixels of a picture, whose corner stands at `corner` of the target, over each rectangle.
void AddPicture(DrawList& list, const Texture& picture, std::span<const Scissor> rectangles, Vec2 corner) {
    const Vec2 size = picture.Size();
    for (const Scissor& pixels : rectangles) {
        const Rect rect = RectOf(pixels);
        const Rect texels{(rect.x - corner.x) / size.x, (rect.y - corner.y) / size.y, rect.width / size.x,
                          rect.height / size.y};
        list.AddQuad(picture, MakeQuad({}, rect, texels, {1, 1, 1, 1}));
    }
}

}  // namespace

void Renderer::Device::DrawScreen(const DrawList& list, std::span<const Scissor> changed,
                                  std::span<const std::int32_t> pairs) {
    // What shows as before within them needs no painting. No regions at all would paint the frame whole, without the
    // picture over what moves: where the cut leaves none, one of them is painted as before, and none asked for is the
    // whole screen.
    // Both sorts below weigh every triangle by its pixels, worked out once, and as before for what stands as it stood.
    _lastPixels.swap(_trianglePixels);
    TrianglesPixels(list, pairs, _lastPixels, _trianglePixels);
    std::vector<Scissor> cut = _unchanged.Cut(list, pairs, changed, _trianglePixels);
    if (cut.empty()) cut.push_back(changed.empty() ? Scissor{0, 0, _screenWidth, _screenHeight} : changed.front());
    const std::span<const Scissor> regions = cut;
    const Surface screen{
        .target = _screen.get(), .width = _screenWidth, .height = _screenHeight, .clearAlpha = 1, .regions = regions};
    const bool whole = AreaOf(regions) >= static_cast<double>(_screenWidth) * _screenHeight;
    const StillPicture::Use use = _still.Follow(list, pairs, _screenWidth, _screenHeight, whole, _trianglePixels);
    if (use == StillPicture::Use::None) {
        ForgetStillPictures();
        if (painted) painted = MovingPixels(list, regions, {});
        return DrawCounted(list, screen);
    }
    KeepStillPictures(use, regions);
    LoadFiles(list, _screenWidth, _screenHeight);  // which the budget counts as drawn
    DrawList& moving = _still.Moving();
    std::vector<Scissor> over;
    std::vector<Vec2> corners;
    for (const OverPart& part : _overParts) {
        for (const Scissor& shown : Within(std::span(&part.pixels, 1), regions)) {
            over.push_back(shown);
            corners.push_back(part.corner);
        }
    }
    if (painted) {
        painted = MovingPixels(moving, regions, _still.MovingStill());
        painted->copied = AreaOf(regions);
        painted->over = AreaOf(over);
    }
    const std::size_t movingTriangles = _still.MovingStill().size();
    for (std::size_t i = 0; i < over.size(); ++i) AddPicture(moving, _over, std::span(&over[i], 1), corners[i]);
    Surface between = screen;
    between.base = {_under.get(), _stillBox.left, _stillBox.bottom};
    DrawMovers(moving, between, movingTriangles);
}

void Renderer::Device::ForgetStillPictures() {
    targetsDropped = targetsDropped || _under || _over;
    ForgetMoversPictures();
    _under.reset();
    _over = {};
    _overParts.clear();
}

// As a frame painted whole learns it, with nothing known before it.
void Renderer::Device::FollowShownWhole(const DrawList& list) {
    _trianglePixels.clear();
    const Scissor whole{0, 0, _screenWidth, _screenHeight};
    _unchanged.Cut(list, {}, std::span(&whole, 1));
    _still.Follow(list, {}, _screenWidth, _screenHeight);
    ForgetStillPictures();
}

void Renderer::Device::DrawCounted(const DrawList& list, const Surface& screen) {
    _countsHidden = true;
    const ScopeExit drawn([this] { _countsHidden = false; });
    Draw(list, screen);
}

// What changes from frame to frame keeps near what moves, so the kept pictures hold only what lies there: they are
// painted anew when what stands still is sorted anew, and made larger once something changes outside them.
void Renderer::Device::KeepStillPictures(StillPicture::Use use, std::span<const Scissor> regions) {
    const Scissor shown = BoundsOf(regions);
    const Scissor& moves = _still.MovingReach();
    Scissor changed = IsEmpty(moves) ? shown : IsEmpty(shown) ? moves : Union(shown, moves);
    if (IsEmpty(changed)) changed = {0, 0, _screenWidth, _screenHeight};
    if (use == StillPicture::Use::Repaint || !_under) {
        PaintStillPictures(changed);
    } else if (!IsEmpty(shown) && !Contains(_stillBox, shown)) {
        PaintStillPictures(Union(_stillBox, changed));
    }
}

void Renderer::Device::PaintStillPictures(const Scissor& box) {
    _stillBox = box;
    _stillRepainted = true;
    const int boxWidth = box.right - box.left, boxHeight = box.top - box.bottom;
    if (!_under || _under->targetWidth != boxWidth || _under->targetHeight != boxHeight) {
        targetsDropped = targetsDropped || _under;
        _under = NewTexture({.smooth = false});
        _under->windowOrder = _windowOrder;
        // Made in storage made ahead for it (`KeepStorageAhead`), as a fight's is, it is kept once dropped for a frame
        // that moves whole or paints whole, for the next repaint of that size: made anew, its pages were faulted in
        // on this thread, 2 to 4 ms at 1920x1080.
        _under->keptOnceGivenUp = _context->Holds(boxWidth, boxHeight, _windowOrder);
        _under->MakeTarget(boxWidth, boxHeight);
    }
    Draw(_still.Under(), {.target = _under.get(),
                          .width = _screenWidth,
                          .height = _screenHeight,
                          .clearAlpha = 1,
                          .x = box.left,
                          .y = box.bottom});
    Painted(*_under);
    // The picture over what moves holds only what it has there, which lies in rows of cells often far apart: they are
    // laid side by side, each painted where it lies.
    const std::vector<Scissor> reach = Within(_still.OverReach(), std::span(&box, 1));
    _overParts.clear();
    if (_still.Over().IsEmpty() || reach.empty()) {
        targetsDropped = targetsDropped || _over;
        _over = {};
        return;
    }
    const SideBySide laid = LaidSideBySide(reach);
    if (!_over || _over.Width() < laid.width || _over.Height() < laid.height) {
        targetsDropped = targetsDropped || _over;
        _over = Texture::Target(laid.width, laid.height, {}, {.name = "still over", .smooth = false});
    }
    Prepare(*_over.State());
    for (std::size_t i = 0; i < reach.size(); ++i) {
        const int x = reach[i].left - laid.corners[i].first, y = reach[i].bottom - laid.corners[i].second;
        _overParts.push_back({reach[i], {static_cast<float>(x), static_cast<float>(y)}});
        Draw(_still.Over(), {.target = _over.State()->gpu.get(),
                             .width = _screenWidth,
                             .height = _screenHeight,
                             .regions = std::span(&reach[i], 1),
                             .x = x,
                             .y = y});
    }
    Painted(*_over.State()->gpu);
}

// Its pixels held in memory are read again once the frame that painted it is over.
void Renderer::Device::Painted(GpuTexture& picture) const {
    picture.pixelsCurrent = false;
    picture.paintedFrame = _windowFrame;
}

}  // namespace qv
