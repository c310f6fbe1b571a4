#include "engine/render/hidden_parts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/render/polygon_cut.h"
#include "engine/render/rectangles.h"
#include "engine/render/texel_scale.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

using Run = DrawList::Run;
using Scissor = DrawList::Scissor;
using Vertex = DrawList::PackedVertex;

constexpr float kFar = std::numeric_limits<float>::infinity();
// Enough for a backdrop's layers, the opaque cells of their pictures and a few panels; past it the smallest are
// forgotten.
constexpr std::size_t kMostFrontRects = 40;
// A frame asks about its window's list and about a target's or two: a kept cut that the last few frames' questions
// did not use is given up.
constexpr std::uint64_t kKeptQuestions = 8;

// A quad of DrawList::AddQuad whose sides run along the target's axes, its picture unturned.
struct Upright {
    float left, bottom, right, top;
    float vBottom, vTop;          // the texture's v along its bottom and top sides
    bool shrunk;                  // read from its mipmaps
    float uLeft = 0, uRight = 0;  // and its u along its left and right sides

    // The same quad with x and y, and u and v, swapped, so that what is found of rows holds for columns.
    Upright Turned() const { return {bottom, left, top, right, uLeft, uRight, shrunk, vBottom, vTop}; }
};

Scissor Turned(const Scissor& pixels) { return {pixels.bottom, pixels.left, pixels.top, pixels.right}; }

// The quad whose six indices begin at `first`, when it is one: corners round the edge, the first side upright.
std::optional<Upright> UprightAt(const DrawList& list, const TextureState* texture, std::uint32_t first) {
    const auto corners = QuadAt(list, first);
    if (!corners) return std::nullopt;
    const auto& [p, q, r, s] = *corners;
    const bool upright =
        p.x == q.x && r.x == s.x && q.y == r.y && s.y == p.y && p.u == q.u && r.u == s.u && q.v == r.v && s.v == p.v;
    if (!upright || p.x == r.x || p.y == q.y) return std::nullopt;
    const bool up = q.y > p.y, rightwards = r.x > p.x;
    const float width = texture ? static_cast<float>(texture->width) : 1;
    const float height = texture ? static_cast<float>(texture->height) : 1;
    const bool shrunk =
        !(SquaredTexelsPerPixel(p, q, r, width, height) < kShrinkWithoutMipmaps * kShrinkWithoutMipmaps);
    return Upright{std::min(p.x, r.x),
                   std::min(p.y, q.y),
                   std::max(p.x, r.x),
                   std::max(p.y, q.y),
                   up ? p.v : q.v,
                   up ? q.v : p.v,
                   shrunk,
                   rightwards ? p.u : r.u,
                   rightwards ? r.u : p.u};
}

// The v between which a draw reads only the rows from `from` to before `to`. A clamped picture reads its edge rows
// beyond its edges.
std::pair<float, float> RowsToV(const RowCoverage& rows, int from, int to, bool repeat) {
    const auto height = static_cast<float>(rows.height);
    const float low = from == 0 && !repeat ? -kFar : (static_cast<float>(from) + 0.5f) / height;
    const float high = to == rows.height && !repeat ? kFar : (static_cast<float>(to) - 0.5f) / height;
    return {low, high};
}

// The whole pixels of the quad whose centres read v between `low` and `high`.
std::optional<Scissor> PixelsBetween(const Upright& quad, float low, float high, const Scissor& clip) {
    if (!(low < high)) return std::nullopt;
    float bottom = quad.bottom, top = quad.top;
    if (quad.vTop != quad.vBottom) {
        const auto y = [&](float v) {
            return quad.bottom + (v - quad.vBottom) / (quad.vTop - quad.vBottom) * (quad.top - quad.bottom);
        };
        // Infinite v, for a clamped picture's edge rows, gives an infinite y on the side where v runs.
        bottom = std::max(bottom, std::min(y(low), y(high)));
        top = std::min(top, std::max(y(low), y(high)));
    } else if (quad.vBottom < low || quad.vBottom > high) {
        return std::nullopt;
    }
    // A pixel is painted from its centre; one on the very edge may go either way, and counts as not painted.
    constexpr float kLimit = 1 << 15;
    const auto first = [&](float edge) { return static_cast<int>(std::floor(std::max(edge, -kLimit) - 0.5f)) + 1; };
    const auto end = [&](float edge) { return static_cast<int>(std::ceil(std::min(edge, kLimit) - 0.5f)); };
    const Scissor pixels{std::max(first(quad.left), clip.left), std::max(first(bottom), clip.bottom),
                         std::min(end(quad.right), clip.right), std::min(end(top), clip.top)};
    if (pixels.left >= pixels.right || pixels.bottom >= pixels.top) return std::nullopt;
    return pixels;
}

// A band of rows tells only for a draw that reads the largest picture, within its height.
bool ReadsBands(const Upright& quad, const TextureState& texture) {
    const bool within = std::min(quad.vBottom, quad.vTop) >= 0 && std::max(quad.vBottom, quad.vTop) <= 1;
    return !quad.shrunk && (within || !texture.options.repeat);
}

// The pixels of the quad that show only the clear rows at the ends of a picture of `rows` (measured up to `height`),
// `below` at its start and `above` at its end, in v.
void AddClearEnds(const Upright& quad, int height, int below, int above, bool repeat, const Scissor& clip,
                  std::vector<Scissor>& rects, bool turned) {
    const RowCoverage ends{.height = height};
    const auto add = [&](int from, int to) {
        const auto [low, high] = RowsToV(ends, from, to, repeat);
        if (const auto pixels = PixelsBetween(quad, low, high, clip))
            rects.push_back(turned ? Turned(*pixels) : *pixels);
    };
    if (below > 0) add(0, below);
    if (above > 0) add(height - above, height);
}

// A triangle that begins no quad is passed over.
template <class Each>
void ForEachUpright(const DrawList& list, const Run& run, Each each) {
    const std::uint32_t end = run.firstIndex + run.indexCount;
    for (std::uint32_t i = run.firstIndex; i + 6 <= end;) {
        const std::optional<Upright> quad = UprightAt(list, run.texture.State(), i);
        if (quad) each(*quad);
        i += quad ? 6 : 3;
    }
}

// The whole pixels of the quad whose centres read only the texels of `texels`, in a picture of `rows`. Only for a quad
// that reads its picture's bands both ways.
std::optional<Scissor> PixelsReading(const Upright& quad, const RowCoverage& rows, const Scissor& texels, bool repeat,
                                     const Scissor& clip) {
    const auto [vLow, vHigh] = RowsToV({.height = rows.height}, texels.bottom, texels.top, repeat);
    const auto [uLow, uHigh] = RowsToV({.height = rows.width}, texels.left, texels.right, repeat);
    const std::optional<Scissor> across = PixelsBetween(quad, vLow, vHigh, clip);
    const std::optional<Scissor> along = PixelsBetween(quad.Turned(), uLow, uHigh, Turned(clip));
    if (!across || !along) return std::nullopt;
    const Scissor pixels = Intersection(*across, Turned(*along));
    return IsEmpty(pixels) ? std::nullopt : std::optional(pixels);
}

// Whether the quad reads its picture's cells: within their bands both ways.
bool ReadsCells(const Upright& quad, const TextureState& texture) {
    return texture.rows.cells && texture.rows.width > 0 && ReadsBands(quad, texture) &&
           ReadsBands(quad.Turned(), texture);
}

void AddCells(const Upright& quad, const TextureState& texture, std::span<const Scissor> cells, const Scissor& clip,
              std::vector<Scissor>& rects) {
    for (const Scissor& texels : cells) {
        if (const auto pixels = PixelsReading(quad, texture.rows, texels, texture.options.repeat, clip))
            rects.push_back(*pixels);
    }
}

// What a quad of the run paints nothing on: the clear rows of its picture, its clear columns, and its clear cells.
void AddClearRects(const Run& run, const Upright& quad, std::vector<Scissor>& rects) {
    const TextureState* texture = run.texture.State();
    if (!texture || run.stencil != DrawList::Stencil::Test) return;
    const RowCoverage& rows = texture->rows;
    const bool clearEnds = rows.clearBelow + rows.clearAbove + rows.clearLeft + rows.clearRight > 0;
    if (rows.height == 0 || (!clearEnds && !rows.cells)) return;
    if (rows.clearBelow == rows.height) {
        if (const auto all = PixelsBetween(quad, -kFar, kFar, run.scissor)) rects.push_back(*all);
        return;
    }
    const bool repeat = texture->options.repeat;
    if (ReadsBands(quad, *texture)) {
        AddClearEnds(quad, rows.height, rows.clearBelow, rows.clearAbove, repeat, run.scissor, rects, false);
    }
    const Upright turned = quad.Turned();
    if (rows.width > 0 && ReadsBands(turned, *texture)) {
        AddClearEnds(turned, rows.width, rows.clearLeft, rows.clearRight, repeat, Turned(run.scissor), rects, true);
    }
    if (ReadsCells(quad, *texture)) AddCells(quad, *texture, rows.cells->clear, run.scissor, rects);
}

// Whether some quad of the run shows clear rows of its picture.
bool HasClearRows(const DrawList& list, const Run& run) {
    std::vector<Scissor> rects;
    ForEachUpright(list, run, [&](const Upright& quad) { AddClearRects(run, quad, rects); });
    return !rects.empty();
}

bool Meets(const Scissor& a, float left, float bottom, float right, float top) {
    return static_cast<float>(a.left) < right && left < static_cast<float>(a.right) &&
           static_cast<float>(a.bottom) < top && bottom < static_cast<float>(a.top);
}

// Whether a quad paints as one shape: a parallelogram whose picture and colours run evenly across it, as MakeQuad's do
// whatever its turn, so that no diagonal of it shows, with the same field settings at every corner. Cut whole, it
// paints the same pixels.
bool IsFlat(const std::array<Vertex, 4>& corners) {
    const auto& [p, q, r, s] = corners;
    // Corners worked out by turning differ in their last bits.
    const auto even = [&](float Vertex::* field, float within) {
        return std::abs(p.*field + r.*field - q.*field - s.*field) <= within;
    };
    if (!even(&Vertex::x, 1e-3f) || !even(&Vertex::y, 1e-3f) || !even(&Vertex::u, 1e-6f) || !even(&Vertex::v, 1e-6f))
        return false;
    for (std::size_t i = 0; i < p.color.size(); ++i) {
        if (p.color[i] + r.color[i] != q.color[i] + s.color[i]) return false;
    }
    const auto sameField = [&](const Vertex& c) { return c.edge == p.edge && c.sharpness == p.sharpness; };
    return sameField(q) && sameField(r) && sameField(s);
}

// Of what a run's cut is worked out from: its triangles' places and colours, their indices from its first, and what
// lies in front. Two runs of the same key are told apart by all that the cut reads.
std::uint64_t CutKey(const DrawList& list, const Run& run, std::span<const Scissor> front) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    const auto mix = [&hash](std::uint32_t word) { hash = (hash ^ word) * 0x100000001B3ull; };
    const std::uint32_t* indices = list.Indices().data() + run.firstIndex;
    for (std::uint32_t k = 0; k < run.indexCount; ++k) {
        const Vertex& corner = list.Vertices()[indices[k]];
        mix(indices[k] - indices[0]);
        mix(std::bit_cast<std::uint32_t>(corner.x) ^ (std::bit_cast<std::uint32_t>(corner.y) * 0x9E3779B1u) ^
            std::bit_cast<std::uint32_t>(corner.color));
    }
    for (const Scissor& rect : front) {
        for (const int side : {rect.left, rect.bottom, rect.right, rect.top}) mix(static_cast<std::uint32_t>(side));
    }
    return hash;
}

}  // namespace

std::optional<std::array<DrawList::PackedVertex, 4>> QuadAt(const DrawList& list, std::uint32_t first) {
    const std::uint32_t* corner = &list.Indices()[first];
    if (corner[3] != corner[2] || corner[5] != corner[0]) return std::nullopt;
    const auto& v = list.Vertices();
    return std::array{v[corner[0]], v[corner[1]], v[corner[2]], v[corner[4]]};
}

bool SameTriangles(const DrawList& a, const DrawList& b) {
    const auto& vertices = a.Vertices();
    if (a.Runs() != b.Runs() || a.Indices() != b.Indices() || vertices.size() != b.Vertices().size()) return false;
    return vertices.empty() ||
           std::memcmp(vertices.data(), b.Vertices().data(), vertices.size() * sizeof(DrawList::PackedVertex)) == 0;
}

bool HidesWhatLiesUnder(const Run& run) {
    return run.opaque && run.stencil == DrawList::Stencil::Test && run.maskDepth == 0;
}

void AddOpaqueRects(const DrawList& list, const Run& run, std::vector<Scissor>& rects) {
    if (!HidesWhatLiesUnder(run)) return;
    const TextureState* texture = run.texture.State();
    static const RowCoverage kPlain = RowCoverage::Opaque(1);
    const RowCoverage& rows = texture ? texture->rows : kPlain;
    const bool opaqueCells = rows.cells && !rows.cells->opaque.empty();
    if (rows.opaqueTo <= rows.opaqueFrom && !opaqueCells) return;
    ForEachUpright(list, run, [&](const Upright& quad) {
        std::optional<Scissor> opaque;
        if (rows.IsOpaque()) {
            opaque = PixelsBetween(quad, -kFar, kFar, run.scissor);
        } else if (ReadsBands(quad, *texture) && rows.opaqueTo > rows.opaqueFrom) {
            const auto [low, high] = RowsToV(rows, rows.opaqueFrom, rows.opaqueTo, texture->options.repeat);
            opaque = PixelsBetween(quad, low, high, run.scissor);
        }
        if (opaque) rects.push_back(*opaque);
        if (opaqueCells && ReadsCells(quad, *texture)) AddCells(quad, *texture, rows.cells->opaque, run.scissor, rects);
    });
}

bool CoverAll(std::span<const Scissor> rects, Scissor area) {
    std::vector<Scissor> left{area}, next;
    for (const Scissor& rect : rects) {
        next.clear();
        for (const Scissor& part : left) AddOutside(part, rect, next);
        std::swap(left, next);
        if (left.empty()) return true;
    }
    return false;
}

// A picture of one run of upright quads, as a layer's own picture of its backdrop: no quad of it lies over another, so
// what one shows clear no other paints.
bool IsOneRunOfQuads(const DrawList& list) {
    if (list.Runs().size() != 1) return false;
    const Run& run = list.Runs().front();
    std::uint32_t quads = 0;
    ForEachUpright(list, run, [&](const Upright&) { ++quads; });
    return quads * 6 == run.indexCount;
}

std::vector<Scissor> ClearRectsOf(const DrawList& list, const Run& run) {
    std::vector<Scissor> rects;
    ForEachUpright(list, run, [&](const Upright& quad) { AddClearRects(run, quad, rects); });
    return rects;
}

RowCoverage PaintedRows(const DrawList& list, int width, int height) {
    std::vector<Scissor> rects;
    for (const Run& run : list.Runs()) AddOpaqueRects(list, run, rects);
    if (CoverAll(rects, {0, 0, width, height})) return RowCoverage::Opaque(height);
    float left = kFar, bottom = kFar, right = -kFar, top = -kFar;
    for (const Run& run : list.Runs()) {
        if (run.stencil != DrawList::Stencil::Test) continue;
        float lowX = kFar, lowY = kFar, highX = -kFar, highY = -kFar;
        for (std::uint32_t i = run.firstIndex; i < run.firstIndex + run.indexCount; ++i) {
            const DrawList::PackedVertex& corner = list.Vertices()[list.Indices()[i]];
            lowX = std::min(lowX, corner.x), highX = std::max(highX, corner.x);
            lowY = std::min(lowY, corner.y), highY = std::max(highY, corner.y);
        }
        left = std::min(left, std::max(lowX, static_cast<float>(run.scissor.left)));
        right = std::max(right, std::min(highX, static_cast<float>(run.scissor.right)));
        bottom = std::min(bottom, std::max(lowY, static_cast<float>(run.scissor.bottom)));
        top = std::max(top, std::min(highY, static_cast<float>(run.scissor.top)));
    }
    // Not-a-number, or nothing painted at all, tells nothing.
    if (!(bottom <= top) || !(left <= right)) return {};
    // A row and a column more on each side allow for rounding.
    const auto ends = [](float low, float high, int size) {
        const int start = std::clamp(static_cast<int>(std::floor(low)) - 1, 0, size);
        return std::pair(start, std::clamp(size - static_cast<int>(std::ceil(high)) - 1, 0, size - start));
    };
    const auto [below, above] = ends(bottom, top, height);
    const auto [clearLeft, clearRight] = ends(left, right, width);
    return {.height = height,
            .clearBelow = below,
            .clearAbove = above,
            .width = width,
            .clearLeft = clearLeft,
            .clearRight = clearRight,
            .cells = IsOneRunOfQuads(list)
                         ? PaintedCells(list, width, height, ClearRectsOf(list, list.Runs().front()), rects)
                         : PaintedCells(list, width, height, {}, rects)};
}

// What is known of the pictures' coverage may grow between two questions, as a picture is decoded, or change, as a
// render target is painted anew.
bool HiddenParts::KnowsAsAsked(const DrawList& list) const {
    auto asked = _askedKnown.begin();
    for (const Run& run : list.Runs()) {
        const TextureState* texture = run.texture.State();
        if (!texture) continue;
        if (asked == _askedKnown.end() || *asked != texture->rows) return false;
        ++asked;
    }
    return asked == _askedKnown.end();
}

void HiddenParts::KeepKnown(const DrawList& list) {
    _askedKnown.clear();
    for (const Run& run : list.Runs()) {
        if (const TextureState* texture = run.texture.State()) _askedKnown.push_back(texture->rows);
    }
}

bool HiddenParts::LeaveOut(const DrawList& list, std::size_t firstRun) {
    if (firstRun == _askedFirstRun && SameTriangles(list, _asked) && KnowsAsAsked(list)) return _answer;
    _asked = list;
    _askedFirstRun = firstRun;
    KeepKnown(list);
    _answer = Cut(list, firstRun);
    return _answer;
}

bool HiddenParts::Cut(const DrawList& list, std::size_t firstRun) {
    ++_questions;
    std::erase_if(_kept, [&](const auto& kept) { return kept.second.askedAt + kKeptQuestions < _questions; });
    const auto& runs = list.Runs();
    _frontOf.resize(runs.size());
    _front.clear();
    bool any = firstRun > 0;
    for (std::size_t i = runs.size(); i-- > firstRun;) {
        _frontOf[i].clear();
        if (runs[i].stencil == DrawList::Stencil::Test) {
            _frontOf[i] = _front;
            any = any || !_front.empty() || HasClearRows(list, runs[i]);
        }
        AddOpaqueRects(list, runs[i], _front);
        if (_front.size() > kMostFrontRects) {
            std::ranges::sort(_front, [](const Scissor& a, const Scissor& b) { return Area(a) > Area(b); });
            _front.resize(kMostFrontRects);
        }
    }
    if (!any) return false;
    _visible.Clear();
    for (std::size_t i = firstRun; i < runs.size(); ++i) CutRun(list, runs[i], _frontOf[i]);
    return true;
}

// As it was cut before, where it comes as it came.
void HiddenParts::CutRun(const DrawList& list, const Run& run, std::span<const Scissor> front) {
    const std::uint64_t key = CutKey(list, run, front);
    if (ShowAsBefore(list, run, front, key)) return;
    // Most runs that change, as a figure's that moves, change at every frame: a run's cut is kept only once the run
    // has come as before, and until then only its key.
    const auto [found, added] = _kept.try_emplace(key);
    KeptCut& kept = found->second;
    kept.askedAt = _questions;
    if (added) return CutRunAnew(list, run, front);
    Keep(list, run, front, kept);
    _keeping = &kept;
    CutRunAnew(list, run, front);
    _keeping = nullptr;
}

bool HiddenParts::ShowAsBefore(const DrawList& list, const Run& run, std::span<const Scissor> front,
                               std::uint64_t key) {
    const auto found = _kept.find(key);
    if (found == _kept.end()) return false;
    KeptCut& kept = found->second;
    const TextureState* texture = run.texture.State();
    if (!kept.whole || kept.scissor != run.scissor || kept.stencil != run.stencil ||
        kept.textured != (texture != nullptr) || kept.indices.size() != run.indexCount ||
        !std::ranges::equal(kept.front, front))
        return false;
    if (texture && (kept.rows != texture->rows || kept.width != texture->width || kept.height != texture->height ||
                    kept.repeat != texture->options.repeat))
        return false;
    const std::uint32_t* indices = list.Indices().data() + run.firstIndex;
    for (std::uint32_t k = 0; k < run.indexCount; ++k) {
        if (indices[k] - indices[0] != kept.indices[k] ||
            std::memcmp(&list.Vertices()[indices[k]], &kept.corners[k], sizeof(Vertex)) != 0)
            return false;
    }
    kept.askedAt = _questions;
    std::size_t at = 0;
    for (const std::uint32_t size : kept.sizes) {
        _visible.AddPolygon(run, std::span(kept.left).subspan(at, size));
        at += size;
    }
    return true;
}

void HiddenParts::Keep(const DrawList& list, const Run& run, std::span<const Scissor> front, KeptCut& kept) const {
    const TextureState* texture = run.texture.State();
    kept.scissor = run.scissor;
    kept.stencil = run.stencil;
    kept.textured = texture != nullptr;
    kept.rows = texture ? texture->rows : RowCoverage{};
    kept.width = texture ? texture->width : 0;
    kept.height = texture ? texture->height : 0;
    kept.repeat = texture && texture->options.repeat;
    kept.indices.clear();
    kept.corners.clear();
    const std::uint32_t* indices = list.Indices().data() + run.firstIndex;
    for (std::uint32_t k = 0; k < run.indexCount; ++k) {
        kept.indices.push_back(indices[k] - indices[0]);
        kept.corners.push_back(list.Vertices()[indices[k]]);
    }
    kept.front.assign(front.begin(), front.end());
    kept.left.clear();
    kept.sizes.clear();
    kept.askedAt = _questions;
    kept.whole = true;
}

void HiddenParts::Show(const Run& run, std::span<const Vertex> polygon) {
    _visible.AddPolygon(run, polygon);
    if (!_keeping) return;
    _keeping->left.insert(_keeping->left.end(), polygon.begin(), polygon.end());
    _keeping->sizes.push_back(static_cast<std::uint32_t>(polygon.size()));
}

// Each triangle loses what the runs in front hide, and each upright quad what its picture's clear rows paint nothing
// on. A quad is cut whole where it can be, so that its diagonal is no edge between pieces: pieces of its two triangles
// cut apart would meet there at corners worked out apart, and a pixel on it could be painted twice or not at all.
void HiddenParts::CutRunAnew(const DrawList& list, const Run& run, std::span<const Scissor> front) {
    const auto& indices = list.Indices();
    const auto& vertices = list.Vertices();
    const std::uint32_t end = run.firstIndex + run.indexCount;
    for (std::uint32_t i = run.firstIndex; i + 3 <= end;) {
        const std::optional<Upright> quad = i + 6 <= end ? UprightAt(list, run.texture.State(), i) : std::nullopt;
        _clear.clear();
        if (quad) AddClearRects(run, *quad, _clear);
        if (const auto corners = i + 6 <= end ? QuadAt(list, i) : std::nullopt; corners && IsFlat(*corners)) {
            CutPolygon(run, *corners, front, _clear);
            i += 6;
            continue;
        }
        const std::uint32_t triangles = quad ? 2 : 1;
        for (std::uint32_t t = 0; t < triangles; ++t, i += 3) {
            const Vertex corners[3] = {vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]};
            CutPolygon(run, corners, front, _clear);
        }
    }
}

std::vector<HiddenParts::Vertex> HiddenParts::Spare() {
    if (_spare.empty()) return {};
    std::vector<Vertex> spare = std::move(_spare.back());
    _spare.pop_back();
    spare.clear();
    return spare;
}

// What is left outside a rectangle is cut into the parts below, above, left and right of it.
void HiddenParts::CutPolygon(const Run& run, std::span<const Vertex> polygon, std::span<const Scissor> front,
                             std::span<const Scissor> clear) {
    const auto bounds = [](std::span<const Vertex> piece) {
        std::array<float, 4> box = {kFar, kFar, -kFar, -kFar};  // left, bottom, right, top
        for (const Vertex& corner : piece) {
            box = {std::min(box[0], corner.x), std::min(box[1], corner.y), std::max(box[2], corner.x),
                   std::max(box[3], corner.y)};
        }
        return box;
    };
    // Most shapes meet none of the rectangles, and are added whole without a copy.
    const std::array<float, 4> whole = bounds(polygon);
    _meeting.clear();
    for (const std::span<const Scissor> hidden : {front, clear}) {
        for (const Scissor& rect : hidden) {
            if (Meets(rect, whole[0], whole[1], whole[2], whole[3])) _meeting.push_back(rect);
        }
    }
    if (_meeting.empty()) return Show(run, polygon);
    // The pieces' storage serves one cut after another: a shape cut round many rectangles would otherwise allocate
    // for each of its pieces, and each of their sides.
    for (std::vector<Vertex>& piece : _pieces) _spare.push_back(std::move(piece));
    _pieces.clear();
    _pieces.push_back(Spare());
    _pieces.back().assign(polygon.begin(), polygon.end());
    for (const Scissor& rect : _meeting) {
        _cut.clear();
        for (std::vector<Vertex>& piece : _pieces) {
            const auto [left, bottom, right, top] = bounds(piece);
            if (!Meets(rect, left, bottom, right, top)) {
                _cut.push_back(std::move(piece));
                continue;
            }
            const auto side = [&](std::span<const Vertex> from, bool alongX, int line, float sign) {
                std::vector<Vertex> part = Spare();
                part.resize(from.size() + 1);
                part.resize(CutAlong(from, part.data(), alongX, static_cast<float>(line), sign));
                return part;
            };
            _cut.push_back(side(piece, false, rect.bottom, -1));
            _cut.push_back(side(piece, false, rect.top, 1));
            std::vector<Vertex> above = side(piece, false, rect.bottom, 1);
            std::vector<Vertex> band = side(above, false, rect.top, -1);
            _cut.push_back(side(band, true, rect.left, -1));
            _cut.push_back(side(band, true, rect.right, 1));
            for (std::vector<Vertex>* used : {&above, &band, &piece}) _spare.push_back(std::move(*used));
        }
        for (std::vector<Vertex>& piece : _cut) {
            if (piece.size() < 3) _spare.push_back(std::move(piece));
        }
        std::erase_if(_cut, [](const std::vector<Vertex>& piece) { return piece.size() < 3; });
        std::swap(_pieces, _cut);
    }
    for (const std::vector<Vertex>& piece : _pieces) Show(run, piece);
}

}  // namespace qv
