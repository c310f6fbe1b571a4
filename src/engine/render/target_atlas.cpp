/*
 * Hands out rooms in one shared picture and takes them back when their textures go. Target asks
 * AtlasState::Take, which reuses a returned room or else places a new one on the skyline, the
 * heights up to which each stretch of the width is taken. The room then sits in an AtlasCell
 * inside the texture's state, whose destructor returns it through Give. The cells share the
 * AtlasState by pointer, so it outlives the TargetAtlas while a cell remains.
 */
#include "engine/render/target_atlas.h"

#include <algorithm>
#include <limits>

#include "engine/render/rectangles.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;

// The lowest top of the cells under a room of that width from `x` on.
int TopUnder(const std::vector<AtlasState::Edge>& skyline, int x, int width) {
    int top = 0;
    for (const AtlasState::Edge& edge : skyline) {
        // Both comparisons are strict, so an edge that only touches the room's side does not lift
        // it.
        if (edge.x < x + width && edge.x + edge.width > x) top = std::max(top, edge.top);
    }
    return top;
}

// The skyline with the stretch from `x` on raised to `top`, neighbours of the same height joined.
std::vector<AtlasState::Edge> Raised(const std::vector<AtlasState::Edge>& skyline, int x, int width, int top) {
    // The edges run from left to right without gaps, and the result must too, since Take relies on
    // it. With the one edge {0, 100, 0}, raising 30 from x = 0 to 20 gives {0, 30, 20} and {30,
    // 70, 0}. An edge that reaches past both ends leaves a piece on each side.
    const int end = x + width;
    std::vector<AtlasState::Edge> pieces;
    for (const AtlasState::Edge& edge : skyline) {
        if (edge.x < x) pieces.push_back({edge.x, std::min(edge.x + edge.width, x) - edge.x, edge.top});
    }
    pieces.push_back({x, width, top});
    for (const AtlasState::Edge& edge : skyline) {
        const int from = std::max(edge.x, end);
        if (edge.x + edge.width > end) pieces.push_back({from, edge.x + edge.width - from, edge.top});
    }
    std::vector<AtlasState::Edge> joined;
    for (const AtlasState::Edge& piece : pieces) {
        if (!joined.empty() && joined.back().top == piece.top) {
            joined.back().width += piece.width;
        } else {
            joined.push_back(piece);
        }
    }
    return joined;
}

}  // namespace

// A room given back is taken whole by a later target that it holds, the smallest such first.
std::optional<Scissor> AtlasState::Take(int roomWidth, int roomHeight) {
    auto kept = freed.end();
    for (auto room = freed.begin(); room != freed.end(); ++room) {
        const bool holds = room->right - room->left >= roomWidth && room->top - room->bottom >= roomHeight;
        if (holds && (kept == freed.end() || Area(*room) < Area(*kept))) kept = room;
    }
    if (kept != freed.end()) {
        // Copied before the erase, which invalidates the iterator. The room may be larger than
        // asked for, and later goes back at its full size.
        const Scissor room = *kept;
        freed.erase(kept);
        return room;
    }
    if (roomWidth > width || roomWidth <= 0 || roomHeight <= 0) return std::nullopt;
    if (skyline.empty()) skyline.push_back({0, width, 0});
    int bestX = 0, bestTop = std::numeric_limits<int>::max();
    for (const Edge& start : skyline) {
        // Starts are in rising order, so no later one fits either. The first is 0 and the width
        // was checked above, so a place is always found.
        if (start.x + roomWidth > width) break;
        const int top = TopUnder(skyline, start.x, roomWidth);
        if (top < bestTop) std::tie(bestX, bestTop) = std::pair(start.x, top);
    }
    skyline = Raised(skyline, bestX, roomWidth, bestTop + roomHeight);
    height = std::max(height, bestTop + roomHeight);
    return Scissor{bestX, bestTop, bestX + roomWidth, bestTop + roomHeight};
}

void AtlasState::Give(const Scissor& room) { freed.push_back(room); }

AtlasCell::AtlasCell(std::shared_ptr<AtlasState> atlas, DrawList::Scissor room, int width, int height)
    : _atlas(std::move(atlas)), _room(room), _width(width), _height(height) {}

// The moved pointer leaves the other cell without an atlas, so its destructor gives nothing back
// and the room is returned once.
AtlasCell::AtlasCell(AtlasCell&& other) noexcept
    : painted(other.painted),
      _atlas(std::move(other._atlas)),
      _room(other._room),
      _width(other._width),
      _height(other._height) {}

// The other cell ends up with this one's former room and returns it when destroyed.
AtlasCell& AtlasCell::operator=(AtlasCell&& other) noexcept {
    std::swap(painted, other.painted);
    std::swap(_atlas, other._atlas);
    std::swap(_room, other._room);
    std::swap(_width, other._width);
    std::swap(_height, other._height);
    return *this;
}

AtlasCell::~AtlasCell() {
    if (_atlas) _atlas->Give(_room);
}

TargetAtlas::TargetAtlas(int width, std::string name, bool smooth)
    : _state(std::make_shared<AtlasState>(AtlasState{.name = std::move(name), .width = width, .smooth = smooth})) {}

Texture TargetAtlas::Target(int width, int height, Texture::Painter painter, std::string name) const {
    width = std::max(width, 1);
    height = std::max(height, 1);
    TextureOptions options{.name = std::move(name), .smooth = _state->smooth};
    // One texel more on each side: a target of 30 by 10 takes a room of 32 by 12.
    const std::optional<Scissor> room = _state->Take(width + 2, height + 2);
    if (!room) return Texture::Target(width, height, std::move(painter), std::move(options));
    return Texture(std::make_shared<TextureState>(TextureState{
        .width = width,
        .height = height,
        .options = std::move(options),
        .source = TargetSource{.painter = std::move(painter), .cell = AtlasCell(_state, *room, width, height)}}));
}

int TargetAtlas::Width() const { return _state->width; }

int TargetAtlas::Height() const { return _state->height; }

}  // namespace qv
