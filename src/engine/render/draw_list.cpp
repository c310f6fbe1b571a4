/*
 * Turns quads, sprites, glyphs and triangle lists into one vertex array, one index array and a row
 * of runs, painted in the order added. Shapes pass through `Append`, which drops what cannot show,
 * packs the corners and lets `RunFor` join the last run or open a new one from the current clip,
 * mask and mover. The clip stack, mask stack and mover number are therefore state that must be set
 * before a shape is added, and a frame starts with `Clear`. A `Piece` records what `Append`
 * produced so that `AddPiece` can replay it. The later methods build lists out of other lists, or
 * compare two of them, without going back to the shapes.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/render/corner_map.h"
#include "engine/render/polygon_cut.h"
#include "engine/render/rectangles.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

// Two triangles that share the diagonal from corner 0 to corner 2. `AppendWithin` knows a quad by
// exactly these six indices, so both uses must keep the same order.
constexpr std::array<std::uint16_t, 6> kQuadIndices = {0, 1, 2, 2, 3, 0};
// An inner quad (0-3) and the four strips between it and an outer one (4-7).
constexpr std::array<std::uint16_t, 30> kFringedQuadIndices = {0, 1, 2, 2, 3, 0, 0, 4, 5, 5, 1, 0, 1, 5, 6,
                                                               6, 2, 1, 2, 6, 7, 7, 3, 2, 3, 7, 4, 4, 0, 3};

std::array<std::uint8_t, 4> Premultiply(Color color, Blend blend) {
    const float alpha = std::clamp(color.a, 0.0f, 1.0f);
    return {ChannelByte(std::min(color.r, 1.0f) * alpha), ChannelByte(std::min(color.g, 1.0f) * alpha),
            ChannelByte(std::min(color.b, 1.0f) * alpha), ChannelByte(blend == Blend::Additive ? 0 : alpha)};
}

// Needs at least one vertex, since it starts from the first. Quads have four, and `AddTriangles`
// lets a shape through only when its highest index names a vertex.
Rect BoundsOf(std::span<const Vertex> vertices) {
    Vec2 low = vertices.front().position;
    Vec2 high = low;
    for (const Vertex& vertex : vertices) {
        low = {std::min(low.x, vertex.position.x), std::min(low.y, vertex.position.y)};
        high = {std::max(high.x, vertex.position.x), std::max(high.y, vertex.position.y)};
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

int NearestPixel(float position, int low, int high) {
    // The negated test sends a position that is not a number to `low`, and limits are applied
    // before rounding, so `lround` only sees values between them. With limits 0 and 100, 10.4
    // gives 10, 10.5 gives 11 and 250 gives 100.
    if (!(position > static_cast<float>(low))) return low;
    return position < static_cast<float>(high) ? static_cast<int>(std::lround(position)) : high;
}

// Corners exactly on an edge count as inside: the edge lies between pixels, so such a shape needs
// no cutting.
bool Encloses(const DrawList::Scissor& scissor, const DrawList::PackedVertex& corner) {
    return corner.x >= static_cast<float>(scissor.left) && corner.x <= static_cast<float>(scissor.right) &&
           corner.y >= static_cast<float>(scissor.bottom) && corner.y <= static_cast<float>(scissor.top);
}

// The part within the scissor of a convex polygon of three or four corners, at most eight, and their count.
std::size_t CutTo(const DrawList::Scissor& scissor, std::array<DrawList::PackedVertex, 8>& corners, std::size_t count) {
    // Each cut reads one array and writes the other, and the fourth brings the result back into
    // `corners`. Cutting a convex polygon along a line adds at most one corner, so four cuts take
    // a quad from 4 to no more than 8, the size of both arrays.
    std::array<DrawList::PackedVertex, 8> other;
    const auto line = [](int pixel) { return static_cast<float>(pixel); };
    count = CutAlong(std::span(corners.data(), count), other.data(), true, line(scissor.left), 1);
    count = CutAlong(std::span(other.data(), count), corners.data(), true, line(scissor.right), -1);
    count = CutAlong(std::span(corners.data(), count), other.data(), false, line(scissor.bottom), 1);
    return CutAlong(std::span(other.data(), count), corners.data(), false, line(scissor.top), -1);
}

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    // The empty case is settled before `memcmp`, because an empty vector's data pointer may be
    // null. Bytes are compared, not values, so 0.0 and -0.0 count as different.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

template <class T>
bool BeginsWith(const std::vector<T>& whole, const std::vector<T>& part) {
    return part.size() <= whole.size() &&
           (part.empty() || std::memcmp(whole.data(), part.data(), part.size() * sizeof(T)) == 0);
}

// Which triangles of a list a part of it keeps, kept for the thread's next part.
std::vector<std::uint8_t>& KeptTriangles() {
    // One vector serves the whole thread and comes back with its last contents, so a caller clears
    // it first and must be done with it before the next call.
    thread_local std::vector<std::uint8_t> keep;
    return keep;
}

}  // namespace

// The lambda takes fractions of both rectangles: for a rect at (10, 20) of size 30 by 40,
// `corner(1, 0)` is (40, 20) before the transform. The order of the four corners is what
// `AddPlainQuad` relies on to find the upward and sideways edges.
Quad MakeQuad(const Transform2D& transform, Rect rect, Rect uv, Color color) {
    const auto corner = [&](float x, float y) {
        return Vertex{transform.Apply({rect.x + x * rect.width, rect.y + y * rect.height}),
                      {uv.x + x * uv.width, uv.y + y * uv.height},
                      color};
    };
    return {corner(0, 0), corner(0, 1), corner(1, 1), corner(1, 0)};
}

void DrawList::AddQuad(const Texture& texture, const Quad& quad, Blend blend) {
    // A plain quad that shapes a mask skips the soft fringe, which fades by vertex alpha: in a
    // mask only the texture's alpha counts.
    if (texture || _shapingMask) {
        Append(texture, quad, kQuadIndices, blend);
    } else {
        AddPlainQuad(quad, blend);
    }
}

// A plain quad has no texture to soften its edge. Upright ones stay sharp; a turned one would be jagged and a hairline
// could fall between two pixels, so those fade out over one pixel.
void DrawList::AddPlainQuad(const Quad& quad, Blend blend) {
    const Vec2 up = quad[1].position - quad[0].position;
    const Vec2 across = quad[3].position - quad[0].position;
    const float height = std::hypot(up.x, up.y);
    const float width = std::hypot(across.x, across.y);
    // The product of an edge's two components is near zero when either one is, so quarter turns
    // count as upright too. An edge of (0.005, 100) gives 0.5, under the limit of 1; one of (1,
    // 100) gives 100 and counts as turned.
    const bool upright = std::abs(up.x * up.y) < 0.01f * height && std::abs(across.x * across.y) < 0.01f * width;
    // Holds while the edges meet at between 60 and 120 degrees. A side of no length gives 0 < 0,
    // which is false, so such a quad leaves by the early return and the divisions by `width` and
    // `height` below never meet zero.
    const bool rectangular = std::abs(up.x * across.x + up.y * across.y) < 0.5f * width * height;
    if (!rectangular || (upright && std::min(width, height) >= 1)) {
        Append({}, quad, kQuadIndices, blend);
        return;
    }

    std::array<Vertex, 8> vertices;
    for (std::size_t i = 0; i < quad.size(); ++i) {
        // Half a pixel along each edge direction, pointing outwards from the quad at this corner.
        // Corners 0 and 1 are on the left, 1 and 2 at the top.
        const Vec2 sideways = across * ((i < 2 ? -0.5f : 0.5f) / width);
        const Vec2 upwards = up * ((i == 1 || i == 2 ? 0.5f : -0.5f) / height);
        Vertex& inner = vertices[i] = quad[i];
        // At 10 pixels wide, the inner edge moves in by half a pixel and the outer one ends half a
        // pixel outside, a fade of one pixel. At 0.4 wide, the inner edges meet in the middle at
        // 0.4 of the alpha and fade over a pixel on each side, so the line keeps its total weight
        // wherever it falls between pixels.
        inner.position = inner.position - sideways * std::min(width, 1.0f) - upwards * std::min(height, 1.0f);
        inner.color.a *= std::min(width, 1.0f) * std::min(height, 1.0f);
        // Copied after the inner corner has moved, so the outer one lies a full pixel from it in
        // each direction.
        Vertex& outer = vertices[i + 4] = inner;
        outer.position = inner.position + (sideways + upwards) * 2.0f;
        outer.color.a = 0;
    }
    Append({}, vertices, kFringedQuadIndices, blend);
}

void DrawList::AddTriangles(const Texture& texture, std::span<const Vertex> vertices,
                            std::span<const std::uint16_t> indices, Blend blend) {
    // The empty test must come first, as `max` of an empty range is undefined. One index out of
    // range drops the whole shape.
    if (!indices.empty() && std::ranges::max(indices) < vertices.size()) Append(texture, vertices, indices, blend);
}

void DrawList::AddSprite(const Sprite& sprite, const Transform2D& transform, Rect rect, Color color, Blend blend) {
    AddQuad(sprite.GetTexture(), MakeQuad(transform, rect, sprite.Uv(), color), blend);
}

void DrawList::AddSprite(const Sprite& sprite, const Transform2D& transform, Color color, Blend blend) {
    const Vec2 size = sprite.Size();
    const Vec2 pivot = sprite.Pivot();
    // The pivot is a fraction of the size: a 100 by 40 sprite with pivot (0.5, 0.5) gets the rect
    // (-50, -20, 100, 40), which puts its middle on the origin.
    AddSprite(sprite, transform, {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}, color, blend);
}

void DrawList::AddGlyph(const Texture& field, const Quad& quad, float edge, float sharpness) {
    // Any sharpness other than 0 keeps the run from being marked opaque in `Append`, since a
    // glyph's edges have to blend.
    Append(field, quad, kQuadIndices, Blend::Normal, edge, sharpness);
}

void DrawList::Append(const Texture& texture, std::span<const Vertex> vertices, std::span<const std::uint16_t> indices,
                      Blend blend, float edge, float sharpness) {
    const auto transparent = [](const Vertex& vertex) { return ChannelByte(vertex.color.a) == 0; };
    // Alpha is judged as the byte it will be stored as. Mask shapes stay even when transparent,
    // because their vertex alpha does not count.
    if (!_shapingMask && std::ranges::all_of(vertices, transparent)) return;
    // What is dropped here does not reach the piece being recorded either, which is one reason
    // `AddPiece` insists on the same clip.
    if (IsClippedAway(BoundsOf(vertices))) return;

    const auto solid = [](const Vertex& vertex) { return ChannelByte(vertex.color.a) == 255; };
    const bool opaque =
        !_shapingMask && blend == Blend::Normal && sharpness == 0 && std::ranges::all_of(vertices, solid);
    // Must come before any index is added, since a new run takes the current end of `_indices` as
    // its start. The reference holds only until `_runs` grows, and nothing below adds a run.
    Run& run = RunFor(texture, opaque);
    const auto base = static_cast<std::uint32_t>(_vertices.size());
    const std::size_t firstIndex = _indices.size();
    for (const Vertex& vertex : vertices) {
        _vertices.push_back({vertex.position.x, vertex.position.y, vertex.uv.x, vertex.uv.y,
                             Premultiply(vertex.color, blend), edge, sharpness});
    }
    // Looking at the innermost clip is enough: `PushClip` has already held it within those around
    // it.
    if (_clips.empty() || !_clips.back().cut) {
        for (const std::uint16_t index : indices) _indices.push_back(base + index);
    } else {
        AppendWithin(_clips.back().pixels, base, indices);
    }
    // Counted from what was really added, because a cut may leave more indices than the shape had,
    // fewer, or none.
    run.indexCount += static_cast<std::uint32_t>(_indices.size() - firstIndex);
    if (_piece) {
        _piece->_added.push_back({texture, opaque, static_cast<std::uint32_t>(_vertices.size() - base),
                                  static_cast<std::uint32_t>(_indices.size() - firstIndex)});
        _piece->_vertices.insert(_piece->_vertices.end(), _vertices.begin() + base, _vertices.end());
        // Indices are stored from the shape's own first corner so that they fit wherever the shape
        // is added again: with `base` 100, index 102 is kept as 2.
        for (std::size_t i = firstIndex; i < _indices.size(); ++i) _piece->_indices.push_back(_indices[i] - base);
    }
}

// A clip cut into the triangles, at its edges, which lie between pixels: each pixel is painted as a scissor would
// leave it. A quad is cut whole, so that an upright one stays a quad, whose parts that paint nothing are found as
// before; a shape wholly within keeps its corners.
void DrawList::AppendWithin(const Scissor& scissor, std::uint32_t base, std::span<const std::uint16_t> indices) {
    const bool quad = std::ranges::equal(indices, kQuadIndices);
    const std::size_t sides = quad ? 4 : 3, step = quad ? 6 : 3;
    for (std::size_t i = 0; i + step <= indices.size(); i += step) {
        std::array<PackedVertex, 8> corners{};
        // Corners are copied out because cutting changes them, and the originals may still be used
        // by other triangles of the shape.
        for (std::size_t k = 0; k < sides; ++k) corners[k] = _vertices[base + (quad ? k : indices[i + k])];
        const auto within = [&](const PackedVertex& corner) { return Encloses(scissor, corner); };
        if (std::all_of(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(sides), within)) {
            for (std::size_t k = i; k < i + step; ++k) _indices.push_back(base + indices[k]);
            continue;
        }
        const std::size_t count = CutTo(scissor, corners, sides);
        // Fewer than three corners enclose no area, so this triangle or quad lies outside the
        // clip.
        if (count < 3) continue;
        const auto first = static_cast<std::uint32_t>(_vertices.size());
        _vertices.insert(_vertices.end(), corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(count));
        if (quad && count == 4) {
            for (const std::uint16_t index : kQuadIndices) _indices.push_back(first + index);
            continue;
        }
        // A turned quad can come out with five to eight corners, and a triangle with three to
        // seven; n corners make n - 2 triangles.
        FanInto(_indices, first, count);
    }
}

void DrawList::Piece::Clear() {
    // The noted clip and mask state stay. An emptied piece still matches them in `AddPiece`, which
    // then adds nothing and returns true.
    _added.clear();
    _vertices.clear();
    _indices.clear();
}

void DrawList::BeginPiece(Piece& piece) {
    piece.Clear();
    // Clip and mask state are taken once, here, and stand for the whole piece. Cut clips are
    // included, since their edges are already worked into the recorded triangles.
    piece._scissor = CurrentScissor();
    piece._shapingMask = _shapingMask;
    // Only a pointer is held, so the piece must outlive the recording, which ends with `EndPiece`
    // or `Clear`.
    _piece = &piece;
}

void DrawList::EndPiece() { _piece = nullptr; }

// Each shape goes into a run as Append would put it, so the runs come out as they would have.
bool DrawList::AddPiece(const Piece& piece) {
    // On false nothing has been added, and the caller has to draw the shapes afresh.
    if (piece._scissor != CurrentScissor() || piece._shapingMask != _shapingMask) return false;
    std::size_t vertex = 0, index = 0;
    for (const Piece::Added& added : piece._added) {
        RunFor(added.texture, added.opaque).indexCount += added.indexCount;
        const auto base = static_cast<std::uint32_t>(_vertices.size());
        const auto corners = piece._vertices.begin() + static_cast<std::ptrdiff_t>(vertex);
        _vertices.insert(_vertices.end(), corners, corners + added.vertexCount);
        for (std::size_t i = index; i < index + added.indexCount; ++i) _indices.push_back(base + piece._indices[i]);
        // A piece replayed while another is recorded becomes part of that one, its indices copied
        // unchanged as they already count from each shape. The two must be different pieces, since
        // this loop walks one while the other grows.
        if (_piece) {
            _piece->_added.push_back(added);
            _piece->_vertices.insert(_piece->_vertices.end(), corners, corners + added.vertexCount);
            _piece->_indices.insert(_piece->_indices.end(), piece._indices.begin() + static_cast<std::ptrdiff_t>(index),
                                    piece._indices.begin() + static_cast<std::ptrdiff_t>(index + added.indexCount));
        }
        vertex += added.vertexCount;
        index += added.indexCount;
    }
    return true;
}

DrawList::Run& DrawList::RunFor(const Texture& texture, bool opaque) {
    const Scissor scissor = ScissorOfRuns();
    const Stencil stencil = _shapingMask ? Stencil::Raise : Stencil::Test;
    // The depth a shape is drawn at leaves out the mask still being shaped. The first mask's
    // shapes are raised at depth 0, what it masks is tested at 1, and a second mask inside it is
    // raised at 1.
    const int maskDepth = static_cast<int>(_masks.size()) - (_shapingMask ? 1 : 0);
    // A run moved whole is never joined by what follows it.
    if (_runs.size() > (_movedWhole ? _movedWhole->runs : 0)) {
        Run& last = _runs.back();
        if (last.texture == texture && last.scissor == scissor && last.stencil == stencil &&
            last.maskDepth == maskDepth && last.opaque == opaque && last.repeating == _repeating) {
            return last;
        }
    }
    // Comes before the version is read below, so that the run notes the version the texture has
    // after this call.
    if (texture) texture.State()->Repaint();
    return _runs.emplace_back(Run{.texture = texture,
                                  .textureVersion = texture ? texture.State()->version : 0,
                                  .scissor = scissor,
                                  .stencil = stencil,
                                  .maskDepth = maskDepth,
                                  .opaque = opaque,
                                  .repeating = _repeating,
                                  .firstIndex = static_cast<std::uint32_t>(_indices.size())});
}

void DrawList::AddPolygon(const Run& like, std::span<const PackedVertex> polygon) {
    if (polygon.size() < 3) return;
    // Versions are compared here, unlike in `RunFor`, because `like` brings its own from when it
    // was made. Only the last run may be joined, as a run's indices must be consecutive.
    if (_runs.empty() || _runs.back().texture != like.texture || _runs.back().textureVersion != like.textureVersion ||
        _runs.back().scissor != like.scissor || _runs.back().stencil != like.stencil ||
        _runs.back().maskDepth != like.maskDepth || _runs.back().opaque != like.opaque) {
        Run& run = _runs.emplace_back(like);
        run.firstIndex = static_cast<std::uint32_t>(_indices.size());
        run.indexCount = 0;
    }
    const auto base = static_cast<std::uint32_t>(_vertices.size());
    _vertices.insert(_vertices.end(), polygon.begin(), polygon.end());
    FanInto(_indices, base, polygon.size());
    _runs.back().indexCount += static_cast<std::uint32_t>(polygon.size() - 2) * 3;
}

// `source` must be another list, since its arrays are walked while this list's own grow. Its runs
// are appended as they are and never joined to the last one here.
void DrawList::AddMoved(const DrawList& source, int dx, int dy, const std::optional<Scissor>& clip) {
    const auto base = static_cast<std::uint32_t>(_vertices.size());
    const auto firstIndex = static_cast<std::uint32_t>(_indices.size());
    const auto [x, y] = std::pair(static_cast<float>(dx), static_cast<float>(dy));
    for (PackedVertex vertex : source._vertices) {
        vertex.x += x;
        vertex.y += y;
        _vertices.push_back(vertex);
    }
    for (const std::uint32_t index : source._indices) _indices.push_back(base + index);
    for (Run run : source._runs) {
        Scissor& scissor = run.scissor;
        // The default scissor means no clip and is left alone. Moved by 5, it would begin at 5 and
        // hide the first five columns of the target.
        if (scissor != Scissor{})
            scissor = {scissor.left + dx, scissor.bottom + dy, scissor.right + dx, scissor.top + dy};
        if (clip) {
            scissor = {std::max(scissor.left, clip->left), std::max(scissor.bottom, clip->bottom),
                       std::min(scissor.right, clip->right), std::min(scissor.top, clip->top)};
        }
        run.firstIndex += firstIndex;
        _runs.push_back(std::move(run));
    }
}

bool DrawList::LiesWithin(int width, int height) const {
    const auto [right, top] = std::pair(static_cast<float>(width), static_cast<float>(height));
    // Corners that a cut left unused are tested as well, so the answer may be false though every
    // triangle lies inside. An empty list lies within any size.
    return std::ranges::all_of(_vertices, [&](const PackedVertex& corner) {
        return corner.x >= 0 && corner.x <= right && corner.y >= 0 && corner.y <= top;
    });
}

DrawList::Scissor DrawList::ReachOf(const Run& run) const {
    const auto indices = std::span(_indices).subspan(run.firstIndex, run.indexCount);
    if (indices.empty()) return {0, 0, 0, 0};
    float left = _vertices[indices[0]].x, right = left, bottom = _vertices[indices[0]].y, top = bottom;
    for (const std::uint32_t index : indices) {
        const PackedVertex& corner = _vertices[index];
        left = std::min(left, corner.x), right = std::max(right, corner.x);
        bottom = std::min(bottom, corner.y), top = std::max(top, corner.y);
    }
    // The right and top of a scissor lie just past its last pixel, hence the added 1.
    const Scissor reach{PixelBelow(left), PixelBelow(bottom), PixelBelow(right) + 1, PixelBelow(top) + 1};
    return Intersection(reach, run.scissor);
}

DrawList::Scissor DrawList::CurrentScissor() const { return _clips.empty() ? Scissor{} : _clips.back().pixels; }

// The innermost clip that is not cut into the triangles.
DrawList::Scissor DrawList::ScissorOfRuns() const {
    // With a kept clip A and a cut clip B inside it, the run gets A's scissor while its triangles
    // are cut to B.
    const auto kept = std::ranges::find_if(_clips.rbegin(), _clips.rend(), [](const Clip& clip) { return !clip.cut; });
    return kept == _clips.rend() ? Scissor{} : kept->pixels;
}

void DrawList::PushClip(Rect rect, bool cut) {
    const Scissor outer = CurrentScissor();
    // Every edge is held within the outer clip, and the far edges no lower than the near ones, so
    // a clip is never inside out. Under an outer clip of 0 to 100, a rect from 120 to 130 becomes
    // 100 to 100, which is empty.
    const int left = NearestPixel(rect.x, outer.left, outer.right);
    const int bottom = NearestPixel(rect.y, outer.bottom, outer.top);
    _clips.push_back({{left, bottom, NearestPixel(rect.x + rect.width, left, outer.right),
                       NearestPixel(rect.y + rect.height, bottom, outer.top)},
                      cut});
}

void DrawList::PopClip() {
    if (!_clips.empty()) _clips.pop_back();
}

bool DrawList::IsClippedAway(Rect bounds) const {
    const Scissor clip = CurrentScissor();
    // Written so that bounds which are not numbers count as unseen.
    const bool overlaps = bounds.x < static_cast<float>(clip.right) && bounds.y < static_cast<float>(clip.top) &&
                          bounds.x + bounds.width > static_cast<float>(clip.left) &&
                          bounds.y + bounds.height > static_cast<float>(clip.bottom);
    // An empty clip needs its own test: bounds from 90 to 110 do overlap a clip from 100 to 100.
    return !overlaps || clip.left == clip.right || clip.bottom == clip.top;
}

void DrawList::BeginMask() {
    _masks.push_back({_runs.size(), _runs.size()});
    _shapingMask = true;
}

void DrawList::EndMask() {
    // The flag guards the end already noted: when `PopMask` calls this again, the masked runs must
    // not be counted among the mask's shapes.
    if (_shapingMask) _masks.back().end = _runs.size();
    _shapingMask = false;
}

// The mask's shapes are drawn once more, to take back what they added to the stencil.
void DrawList::PopMask() {
    EndMask();
    if (_masks.empty()) return;
    // Works by index because `_runs` grows in the loop. The copies point at the same indices, so
    // no triangles are added.
    for (std::size_t i = _masks.back().first; i < _masks.back().end; ++i) {
        Run run = _runs[i];
        run.stencil = Stencil::Lower;
        // Shapes raised at depth 0 left the stencil at 1 where they were drawn, so taking them
        // back has to match 1.
        ++run.maskDepth;
        _runs.push_back(std::move(run));
    }
    _masks.pop_back();
}

// Each mover gets a number of its own, so `RunFor` never joins the runs of two. `Clear` restarts
// the count, and movers added in the same order get the same numbers in the next frame.
void DrawList::BeginRepeating() { _repeating = ++_movers; }

void DrawList::EndRepeating() { _repeating = 0; }

void DrawList::Clear() {
    _vertices.clear();
    _indices.clear();
    _runs.clear();
    _clips.clear();
    _masks.clear();
    _shapingMask = false;
    _repeating = 0;
    _movers = 0;
    _movedWhole.reset();
    _piece = nullptr;
}

void DrawList::MoveAddedWhole(int dx, int dy, int width, int height) {
    // Only the count of runs is noted. From here on `RunFor` will not add to them, even when the
    // state is the same.
    _movedWhole = MovedWhole{_runs.size(), dx, dy, width, height};
}

void DrawList::AssignRuns(const DrawList& source, std::size_t first, std::size_t end) {
    // One flag for each triangle of the whole source, not just of the chosen runs: for runs of 2,
    // 1 and 3 triangles, `first` 1 and `end` 2 give 0 0 1 0 0 0.
    std::vector<std::uint8_t>& keep = KeptTriangles();
    keep.clear();
    for (std::size_t run = 0; run < source._runs.size(); ++run)
        keep.insert(keep.end(), source._runs[run].indexCount / 3, run >= first && run < end ? 1 : 0);
    AssignTriangles(source, keep);
}

void DrawList::AssignShown(const DrawList& source) {
    Clear();
    if (!source._movedWhole) return AddMoved(source, 0, 0);
    const MovedWhole& moved = *source._movedWhole;
    // Its storage is kept for the thread's next list, since a shaken screen's list is shown so at every frame; its
    // pictures are let go at once.
    thread_local DrawList part;
    // The moved runs go in first and the rest after them, which keeps the order of painting. Each
    // `AssignRuns` empties `part` before filling it.
    part.AssignRuns(source, 0, moved.runs);
    AddMoved(part, moved.dx, moved.dy);
    part.AssignRuns(source, moved.runs, source._runs.size());
    AddMoved(part, 0, 0);
    part.Clear();
}

// Only the corners of the kept triangles are copied, in the order the triangles first use them: the still shapes of a
// frame are most of its list, and the moving part of it a few hundred triangles.
void DrawList::AssignTriangles(const DrawList& source, std::span<const std::uint8_t> keep) {
    Clear();
    CornerMap& corners = CornerMap::OfThread();
    // Must precede the first `Place`: it opens a new pass, so places from an earlier list are
    // forgotten, and makes room for every index of this source.
    corners.Start(source._vertices.size());
    std::size_t triangle = 0;
    for (const Run& run : source._runs) {
        Run kept = run;
        kept.firstIndex = static_cast<std::uint32_t>(_indices.size());
        for (std::uint32_t i = 0; i + 3 <= run.indexCount; i += 3, ++triangle) {
            // The count runs on across runs, and triangles beyond the end of `keep` are dropped.
            if (triangle >= keep.size() || !keep[triangle]) continue;
            for (std::uint32_t corner = 0; corner < 3; ++corner) {
                const std::uint32_t index = source._indices[run.firstIndex + i + corner];
                _indices.push_back(corners.Place(index, source._vertices, _vertices));
            }
        }
        kept.indexCount = static_cast<std::uint32_t>(_indices.size()) - kept.firstIndex;
        // Runs left without triangles disappear, so run numbers here need not match those of
        // `source`.
        if (kept.indexCount > 0) _runs.push_back(std::move(kept));
    }
}

bool DrawList::Extends(const DrawList& before) const {
    const std::size_t kept = before._runs.size();
    if (kept == 0 || kept >= _runs.size() || _movedWhole || before._movedWhole) return false;
    const auto added = std::span(_runs).subspan(kept);
    // Whole runs are compared, index counts included, so a list whose new triangles joined the
    // last run of `before` does not extend it.
    return std::equal(before._runs.begin(), before._runs.end(), _runs.begin()) &&
           std::ranges::all_of(added,
                               [](const Run& run) { return run.stencil == Stencil::Test && run.maskDepth == 0; }) &&
           BeginsWith(_vertices, before._vertices) && BeginsWith(_indices, before._indices);
}

bool DrawList::PaintsSameAs(const DrawList& other) const {
    static_assert(sizeof(PackedVertex) == 28, "padding would spoil the comparison");
    // Runs carry their texture's version, so a texture that has changed makes the lists differ
    // though every triangle is the same.
    return _runs == other._runs && _movedWhole == other._movedWhole && SameBytes(_vertices, other._vertices) &&
           SameBytes(_indices, other._indices);
}

}  // namespace qv
