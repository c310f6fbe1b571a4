#include "engine/render/changed_regions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <tuple>
#include <variant>

#include "engine/render/rectangles.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;
using Run = DrawList::Run;
using Stencil = DrawList::Stencil;

// A pixel's colour depends only on the triangles over it, in their order, so two lists paint it the same when the
// triangles over it match one for one.
struct Triangle {
    const Run* run;
    const std::uint32_t* indices;
};

void Flatten(const DrawList& list, std::vector<Triangle>& out) {
    out.clear();
    out.reserve(list.Indices().size() / 3);
    for (const Run& run : list.Runs()) {
        const std::uint32_t* indices = list.Indices().data() + run.firstIndex;
        for (std::uint32_t i = 0; i + 3 <= run.indexCount; i += 3) out.push_back({&run, indices + i});
    }
}

// Kept from one comparison to the next, since the loop compares a frame's list at every step: so that a comparison
// allocates nothing once the lists have had their size for a frame.
// What a triangle changes in one band of rows, or in none where the comparison has no bands.
struct BandPiece {
    static constexpr std::size_t kNoBand = std::numeric_limits<std::size_t>::max();
    std::size_t band = kNoBand;
    Scissor piece;
};

// Where each triangle of a list, in order, changes what it reaches, its pieces from `first` to `end`; a triangle with
// a corner beyond any place changes the whole target.
struct Reaches {
    struct Of {
        std::uint32_t first = 0, end = 0;
        bool anywhere = false;
    };
    std::vector<Of> of;
    std::vector<BandPiece> pieces;
};

struct Scratch {
    std::vector<BandPiece> reached;
    std::vector<Triangle> old, now;
    std::vector<std::uint32_t> oldKeys, newKeys;
    std::vector<Scissor> parts, outside;
    std::vector<Scissor> apart;
    std::vector<std::vector<Scissor>> bands;
};

// Far below the rasteriser's finest step (a 256th of a pixel), and above the few roundings of the largest places.
constexpr float kNearPixels = 1.0f / 1024;
constexpr float kNearTexels = 1.0f / (1 << 20);

bool NearCorners(const DrawList::PackedVertex& a, const DrawList::PackedVertex& b) {
    return std::abs(a.x - b.x) <= kNearPixels && std::abs(a.y - b.y) <= kNearPixels &&
           std::abs(a.u - b.u) <= kNearTexels && std::abs(a.v - b.v) <= kNearTexels && a.color == b.color &&
           a.edge == b.edge && a.sharpness == b.sharpness;
}

std::size_t TriangleCount(const DrawList& list) {
    std::size_t triangles = 0;
    for (const Run& run : list.Runs()) triangles += run.indexCount / 3;
    return triangles;
}

bool SameState(const Run& a, const Run& b) {
    return a.texture == b.texture && a.textureVersion == b.textureVersion && a.scissor == b.scissor &&
           a.stencil == b.stencil && a.maskDepth == b.maskDepth;
}

class Comparison {
public:
    // How far past a triangle that moved the walk looks for one that both lists share again.
    static constexpr std::size_t kLookAhead = 24;

    // `near`: corners that lie within a rounding of each other's are the same, as those of a list drawn moved and
    // moved back.
    Comparison(const DrawList& before, const DrawList& after, int width, int height, std::vector<std::int32_t>* pairs,
               int bandRows, bool near = false)
        : _before(before),
          _after(after),
          _screen{0, 0, width, height},
          _pairs(pairs),
          _bandRows(bandRows),
          _near(near),
          _old(_scratch.old),
          _new(_scratch.now),
          _oldKeys(_scratch.oldKeys),
          _newKeys(_scratch.newKeys),
          _apart(_scratch.apart),
          _bands(_scratch.bands) {
        _apart.clear();
        // Each band keeps its storage from one comparison to the next.
        const std::size_t bands = bandRows > 0 ? static_cast<std::size_t>(height / bandRows + 1) : 0;
        if (_bands.size() < bands) _bands.resize(bands);
        for (std::vector<Scissor>& band : _bands) band.clear();
        _bandCount = bands;
    }

    std::vector<Scissor> Regions();
    // As Regions, for lists that differ only in colours, no two of whose triangles stand at the same places: the walk
    // then pairs each unchanged triangle with itself and counts every other one as replaced, in order.
    // Each triangle's reaches known.
    std::vector<Scissor> RegionsOfColours(std::span<const std::uint8_t> unchanged, const Reaches& reaches);

private:
    std::vector<Scissor> Gathered();
    bool Same(const Triangle& a, const Triangle& b) const;
    bool SameAt(std::size_t i, std::size_t j) const;
    void KeyFirstCorners(std::size_t i, std::size_t j, std::size_t oldEnd, std::size_t newEnd);
    std::size_t SameRunAt(std::size_t i, std::size_t j, std::size_t oldEnd, std::size_t newEnd) const;
    std::size_t PairSame(std::size_t i, std::size_t j, std::size_t oldEnd, std::size_t newEnd);
    bool MayMeetAhead(std::size_t i, std::size_t j, std::size_t oldEnd, std::size_t newEnd) const;
    void Add(const DrawList& list, const Triangle& triangle);
    void AddPieces(std::span<const BandPiece> pieces);
    void Add(Scissor region);
    void AddApart(Scissor region);
    void AddToBands(Scissor region);
    void AddToBand(std::size_t band, Scissor piece);
    void StackBands();
    // Whether what changed in the bands already covers so much of the target that the comparison's answer is the
    // whole of it: a band's parts lie apart, and neither stacking nor joining them shrinks what they cover, so what is
    // added after changes nothing.
    bool CoversMost() const { return _bandArea * 4 > Area(_screen) * 3; }
    void KeepOutside(const Scissor& region);
    void JoinPastTheMost();
    void AddReplaced(const Triangle& a, const Triangle& b);
    std::optional<std::vector<Scissor>> RepaintedOnly(const Triangle& a, const Triangle& b) const;
    void Align(std::size_t i, std::size_t j, std::size_t oldEnd, std::size_t newEnd);
    void Pair(std::size_t oldIndex, std::size_t newIndex);

    const DrawList& _before;
    const DrawList& _after;
    Scissor _screen;
    std::vector<std::int32_t>* _pairs;
    int _bandRows;
    bool _near;
    static thread_local Scratch _scratch;
    std::vector<Triangle>& _old;
    std::vector<Triangle>& _new;
    // Of each triangle from where the walk first parts, its first corner in a word: two that differ there differ.
    std::vector<std::uint32_t>& _oldKeys;
    std::vector<std::uint32_t>& _newKeys;
    std::vector<Scissor> _regions;
    // Joined with no other where they touch, as the bands of a long turned shape, which would join into the rectangle
    // round it: only in a batch, past the most.
    std::vector<Scissor>& _apart;
    // With bands of rows, what changed in each of the first so many, from the bottom, left to right and apart from
    // each other.
    std::vector<std::vector<Scissor>>& _bands;
    std::size_t _bandCount = 0;
    long long _bandArea = 0;  // of all the bands' parts
};

// Sharing an edge counts.
bool Touch(const Scissor& a, const Scissor& b) {
    return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

// The pixels that a union of the two would paint and neither needs.
long long Waste(const Scissor& a, const Scissor& b) {
    return Area(Union(a, b)) - Area(a) - Area(b) + Area(Intersection(a, b));
}

// Joined, two rectangles save the cutting of every shape at the edges between them; apart, they save the pixels that
// neither needs. Shapes that move a little at a time change in overlapping rectangles of nearly the same size, and a
// figure's parts or shapes far apart in rectangles whose union is mostly neither's.
bool WorthJoining(const Scissor& a, const Scissor& b) {
    constexpr long long kFewPixels = 1024;
    return Waste(a, b) * 8 <= std::max(kFewPixels * 8, Area(a) + Area(b));
}

// Joins the two regions whose union paints the fewest pixels that neither needed, the first such pair in order on a
// tie, again and again. Each region remembers the nearest of those after it, so that a join costs a pass over the
// regions rather than over every pair of them; and its own pixels, so that weighing a pair works out only the two
// rectangles that they make together, as Waste would.
class Joiner {
public:
    explicit Joiner(std::span<const Scissor> regions) {
        _entries.reserve(regions.size() * 2);
        for (const Scissor& region : regions) _entries.push_back({.region = region, .area = Area(region)});
        _living = _entries.size();
        for (std::size_t i = 0; i < _entries.size(); ++i) FindNearest(i);
    }

    std::size_t Count() const { return _living; }

    // The union may come to overlap others, which it then takes in, so that the count falls.
    void JoinNearest() {
        std::size_t first = kNone;
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (Lives(i) && _entries[i].partner != kNone &&
                (first == kNone || _entries[i].waste < _entries[first].waste))
                first = i;
        }
        Scissor grown = Union(_entries[first].region, _entries[_entries[first].partner].region);
        Remove(_entries[first].partner);
        Remove(first);
        for (bool took = true; took;) {
            took = false;
            for (std::size_t i = 0; i < _entries.size(); ++i) {
                if (!Lives(i) || !Overlap(_entries[i].region, grown)) continue;
                grown = Union(grown, _entries[i].region);
                Remove(i);
                took = true;
            }
        }
        Append(grown);
    }

    std::vector<Scissor> Regions() const {
        std::vector<Scissor> regions;
        regions.reserve(_living);
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (Lives(i)) regions.push_back(_entries[i].region);
        }
        return regions;
    }

private:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    struct Entry {
        Scissor region;
        long long area = 0;  // of the region
        bool gone = false;
        std::size_t partner = kNone;  // the nearest of the living after it
        long long waste = 0;          // of its union with the partner
    };

    // None for a side that does not span.
    static long long Span(int low, int high) { return std::max(high - low, 0); }

    // Waste(a.region, b.region), each rectangle's pixels known.
    static long long Between(const Entry& a, const Entry& b) {
        const Scissor& x = a.region;
        const Scissor& y = b.region;
        const long long joined = Span(std::min(x.left, y.left), std::max(x.right, y.right)) *
                                 Span(std::min(x.bottom, y.bottom), std::max(x.top, y.top));
        const long long shared = Span(std::max(x.left, y.left), std::min(x.right, y.right)) *
                                 Span(std::max(x.bottom, y.bottom), std::min(x.top, y.top));
        return joined - a.area - b.area + shared;
    }

    bool Lives(std::size_t i) const { return !_entries[i].gone; }

    void FindNearest(std::size_t i) {
        Entry& entry = _entries[i];
        std::size_t partner = kNone;
        long long least = 0;
        for (std::size_t j = i + 1; j < _entries.size(); ++j) {
            if (!Lives(j)) continue;
            const long long waste = Between(entry, _entries[j]);
            if (partner == kNone || waste < least) std::tie(partner, least) = std::pair(j, waste);
        }
        std::tie(entry.partner, entry.waste) = std::pair(partner, least);
    }

    void Remove(std::size_t i) {
        _entries[i].gone = true;
        --_living;
    }

    // Those whose nearest went look again; the others need only weigh the new one, which comes after them all.
    void Append(const Scissor& region) {
        const std::size_t added = _entries.size();
        _entries.push_back({.region = region, .area = Area(region)});
        ++_living;
        for (std::size_t i = 0; i < added; ++i) {
            if (!Lives(i)) continue;
            Entry& entry = _entries[i];
            if (entry.partner == kNone || !Lives(entry.partner)) {
                FindNearest(i);
            } else if (const long long waste = Between(entry, _entries[added]); waste < entry.waste) {
                std::tie(entry.partner, entry.waste) = std::pair(added, waste);
            }
        }
    }

    std::vector<Entry> _entries;  // in order, the joined ones after those they joined
    std::size_t _living = 0;
};

thread_local Scratch Comparison::_scratch;

// A pixel is painted when its centre lies inside; a pixel more on each side allows for rounding. Within the clip.
Scissor PixelsRound(std::span<const Vec2> corners, const Scissor& clip) {
    float low = std::numeric_limits<float>::max(), left = low;
    float high = std::numeric_limits<float>::lowest(), right = high;
    for (const Vec2 corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        low = std::min(low, corner.y);
        high = std::max(high, corner.y);
    }
    const Scissor bounds{PixelBelow(left) - 1, PixelBelow(low) - 1, PixelBelow(right) + 2, PixelBelow(high) + 2};
    return Intersection(bounds, clip);
}

// How far left and right a triangle reaches between two heights, if at all there.
std::optional<std::pair<float, float>> ReachAcross(const std::array<Vec2, 3>& corners, float low, float high) {
    float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
    const auto take = [&](float x) { std::tie(left, right) = std::pair(std::min(left, x), std::max(right, x)); };
    for (int i = 0; i < 3; ++i) {
        const Vec2 a = corners[i], b = corners[(i + 1) % 3];
        if (low <= a.y && a.y <= high) take(a.x);
        for (const float y : {low, high}) {
            if ((a.y < y) != (b.y < y)) take(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
        }
    }
    if (left > right) return std::nullopt;
    return std::pair(left, right);
}

// Where a triangle that shows a picture shows its texels within `texels`, and those a texel round them that its
// filtering may read, as pixels of the list's target; nothing where its texture coordinates leave the picture, which
// clamps them, or do not span a plane.
std::optional<Scissor> ShownPixels(const DrawList& list, const Triangle& triangle, const Scissor& texels) {
    const TextureState& texture = *triangle.run->texture.State();
    std::array<DrawList::PackedVertex, 3> c;
    for (int corner = 0; corner < 3; ++corner) {
        c[corner] = list.Vertices()[triangle.indices[corner]];
        if (!std::isfinite(c[corner].x) || !std::isfinite(c[corner].y) || c[corner].u < 0 || c[corner].u > 1 ||
            c[corner].v < 0 || c[corner].v > 1)
            return std::nullopt;
    }
    const float du1 = c[1].u - c[0].u, dv1 = c[1].v - c[0].v, du2 = c[2].u - c[0].u, dv2 = c[2].v - c[0].v;
    const float det = du1 * dv2 - du2 * dv1;
    if (!(std::abs(det) > 1e-12f)) return std::nullopt;
    const auto at = [&](float texelX, float texelY) {
        const float u = texelX / static_cast<float>(texture.width) - c[0].u;
        const float v = texelY / static_cast<float>(texture.height) - c[0].v;
        const float s = (u * dv2 - v * du2) / det, t = (v * du1 - u * dv1) / det;
        return Vec2{c[0].x + s * (c[1].x - c[0].x) + t * (c[2].x - c[0].x),
                    c[0].y + s * (c[1].y - c[0].y) + t * (c[2].y - c[0].y)};
    };
    const auto left = static_cast<float>(texels.left - 1), right = static_cast<float>(texels.right + 1);
    const auto bottom = static_cast<float>(texels.bottom - 1), top = static_cast<float>(texels.top + 1);
    const std::array<Vec2, 4> shown{at(left, bottom), at(left, top), at(right, top), at(right, bottom)};
    const std::array<Vec2, 3> whole{Vec2{c[0].x, c[0].y}, Vec2{c[1].x, c[1].y}, Vec2{c[2].x, c[2].y}};
    const Scissor& clip = triangle.run->scissor;
    return Intersection(PixelsRound(shown, clip), PixelsRound(whole, clip));
}

// Most triangles that differ have moved, so their first corners are weighed first.
bool Comparison::Same(const Triangle& a, const Triangle& b) const {
    const auto sameCorner = [&](int corner) {
        const auto& x = _before.Vertices()[a.indices[corner]];
        const auto& y = _after.Vertices()[b.indices[corner]];
        return std::memcmp(&x, &y, sizeof(x)) == 0 || (_near && NearCorners(x, y));
    };
    return sameCorner(0) && SameState(*a.run, *b.run) && sameCorner(1) && sameCorner(2);
}

// As Same for the triangles at those places, which most often differ in their first corners' keys, and then need not
// be weighed further. Corners that may lie a rounding apart have no keys.
bool Comparison::SameAt(std::size_t i, std::size_t j) const {
    return (_near || _oldKeys[i] == _newKeys[j]) && Same(_old[i], _new[j]);
}

std::uint32_t FirstCornerKey(const DrawList& list, const Triangle& triangle) {
    const DrawList::PackedVertex& corner = list.Vertices()[triangle.indices[0]];
    const auto word = [](auto value) { return std::bit_cast<std::uint32_t>(value); };
    return (word(corner.x) * 0x9E3779B1u) ^ (word(corner.y) * 0x85EBCA77u) ^ word(corner.color);
}

void Comparison::KeyFirstCorners(std::size_t i, std::size_t j, std::size_t oldEnd, std::size_t newEnd) {
    if (_near) return;
    _oldKeys.resize(_old.size());
    _newKeys.resize(_new.size());
    for (; i < oldEnd; ++i) _oldKeys[i] = FirstCornerKey(_before, _old[i]);
    for (; j < newEnd; ++j) _newKeys[j] = FirstCornerKey(_after, _new[j]);
}

// Where both triangles begin runs that paint the same, the triangles of the runs, which then pair one for one; else 0.
// Most of a frame's runs are as before, their indices moved by what changed ahead of them, and their corners compared
// whole in one piece cost a fraction of each triangle's.
std::size_t Comparison::SameRunAt(std::size_t i, std::size_t j, std::size_t oldEnd, std::size_t newEnd) const {
    const Run& a = *_old[i].run;
    const Run& b = *_new[j].run;
    const std::uint32_t* first = _before.Indices().data() + a.firstIndex;
    const std::uint32_t* second = _after.Indices().data() + b.firstIndex;
    const std::size_t count = a.indexCount / 3;
    if (_old[i].indices != first || _new[j].indices != second || a.indexCount != b.indexCount || count < 2 ||
        i + count > oldEnd || j + count > newEnd || !SameState(a, b))
        return 0;
    // The same triangles with their corners moved along the vertices, by as many as were added or taken ahead of them.
    const std::int64_t offset = std::int64_t{second[0]} - first[0];
    std::uint32_t low = first[0], high = first[0];
    bool moved = true;
    for (std::size_t k = 0; k < count * 3; ++k) {
        moved &= std::int64_t{second[k]} - first[k] == offset;
        low = std::min(low, first[k]);
        high = std::max(high, first[k]);
    }
    if (!moved || high + offset >= static_cast<std::int64_t>(_after.Vertices().size())) return 0;
    const std::size_t corners = std::size_t{high} - low + 1;
    const bool same = std::memcmp(_before.Vertices().data() + low, _after.Vertices().data() + (low + offset),
                                  corners * sizeof(DrawList::PackedVertex)) == 0;
    return same ? count : 0;
}

// Pairs what the two lists share from there on, a run at a time where they can and a triangle at a time elsewhere: the
// pairs that comparing triangle by triangle makes. How many, none where they differ.
std::size_t Comparison::PairSame(std::size_t i, std::size_t j, std::size_t oldEnd, std::size_t newEnd) {
    const std::size_t start = i;
    while (i < oldEnd && j < newEnd) {
        if (!Same(_old[i], _new[j])) break;
        const std::size_t count = std::max<std::size_t>(SameRunAt(i, j, oldEnd, newEnd), 1);
        for (const std::size_t end = i + count; i < end;) Pair(i++, j++);
    }
    return i - start;
}

// The rectangle round a triangle within the target; with bands of rows, in each band what it reaches across there, a
// row round it. False for a corner beyond any place.
bool Reach(const DrawList& list, const Triangle& triangle, const Scissor& screen, int bandRows,
           std::vector<BandPiece>& pieces) {
    std::array<Vec2, 3> corners;
    for (int corner = 0; corner < 3; ++corner) {
        const auto& vertex = list.Vertices()[triangle.indices[corner]];
        if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y)) return false;
        corners[corner] = {vertex.x, vertex.y};
    }
    const Scissor bounds = Intersection(PixelsRound(corners, triangle.run->scissor), screen);
    if (bandRows <= 0) {
        pieces.push_back({.piece = bounds});
        return true;
    }
    if (IsEmpty(bounds)) return true;
    // The bounds lie within the target, so its bands from the one that holds their bottom are counted up.
    auto band = static_cast<std::size_t>(bounds.bottom / bandRows);
    for (int bottom = bounds.bottom; bottom < bounds.top; ++band) {
        const int top = std::min(bounds.top, static_cast<int>(band + 1) * bandRows);
        if (const auto across = ReachAcross(corners, static_cast<float>(bottom - 1), static_cast<float>(top + 1))) {
            const Scissor piece =
                Intersection(bounds, {PixelBelow(across->first) - 1, bottom, PixelBelow(across->second) + 2, top});
            if (!IsEmpty(piece)) pieces.push_back({band, piece});
        }
        bottom = top;
    }
    return true;
}

void Comparison::Add(const DrawList& list, const Triangle& triangle) {
    if (CoversMost()) return;
    _scratch.reached.clear();
    if (!Reach(list, triangle, _screen, _bandRows, _scratch.reached)) return Add(_screen);
    AddPieces(_scratch.reached);
}

void Comparison::AddPieces(std::span<const BandPiece> pieces) {
    for (const BandPiece& piece : pieces) {
        if (piece.band == BandPiece::kNoBand) {
            Add(piece.piece);
        } else {
            AddToBand(piece.band, piece.piece);
        }
    }
}

// The same triangle showing a later picture of the same render target, as a kept layer painted anew: where the target
// knows what changed between the two, that is all it repaints of the triangle.
std::optional<std::vector<Scissor>> Comparison::RepaintedOnly(const Triangle& a, const Triangle& b) const {
    const Run& before = *a.run;
    const Run& after = *b.run;
    const TextureState* texture = after.texture.State();
    const auto* target = texture ? std::get_if<TargetSource>(&texture->source) : nullptr;
    if (!target || texture->options.repeat || before.texture != after.texture || after.stencil != Stencil::Test ||
        before.scissor != after.scissor || before.stencil != after.stencil || before.maskDepth != after.maskDepth) {
        return std::nullopt;
    }
    for (int corner = 0; corner < 3; ++corner) {
        const auto& x = _before.Vertices()[a.indices[corner]];
        const auto& y = _after.Vertices()[b.indices[corner]];
        if (std::memcmp(&x, &y, sizeof(x)) != 0) return std::nullopt;
    }
    return target->changes.Between(before.textureVersion, after.textureVersion);
}

// Whether the two triangles cover the very same pixels, as a light's shaded mesh does when only its colours step.
bool SamePlaces(const DrawList& before, const Triangle& a, const DrawList& after, const Triangle& b) {
    if (a.run->scissor != b.run->scissor) return false;
    for (int corner = 0; corner < 3; ++corner) {
        const auto& x = before.Vertices()[a.indices[corner]];
        const auto& y = after.Vertices()[b.indices[corner]];
        if (x.x != y.x || x.y != y.y) return false;
    }
    return true;
}

void Comparison::AddReplaced(const Triangle& a, const Triangle& b) {
    if (const auto changed = RepaintedOnly(a, b)) {
        std::vector<Scissor> shown;
        for (const Scissor& texels : *changed) {
            const std::optional<Scissor> pixels = ShownPixels(_after, b, texels);
            if (!pixels) return Add(_after, b);
            shown.push_back(*pixels);
        }
        for (const Scissor& pixels : shown) AddApart(pixels);
        return;
    }
    // In bands, a piece added again joins only the part that took it in, which stays last in its band: once is enough.
    if (_bandRows > 0 && SamePlaces(_before, a, _after, b)) return Add(_after, b);
    Add(_before, a);
    Add(_after, b);
}

// A region takes in those that it touches where that wastes little, and then keeps only what the others lack.
void Comparison::Add(Scissor region) {
    region = Intersection(region, _screen);
    if (IsEmpty(region)) return;
    if (_bandRows > 0) return AddToBands(region);
    for (auto it = _regions.begin(); it != _regions.end();) {
        if (!Touch(*it, region) || !WorthJoining(*it, region)) {
            ++it;
            continue;
        }
        region = Union(region, *it);
        _regions.erase(it);
        it = _regions.begin();
    }
    KeepOutside(region);
    _regions.insert(_regions.end(), _scratch.parts.begin(), _scratch.parts.end());
    JoinPastTheMost();
}

// Joined in a batch now and then rather than one at a time: each batch begins by weighing every pair of regions.
void Comparison::JoinPastTheMost() {
    if (_regions.size() + _apart.size() < 2 * kMostChangedRegions) return;
    _regions.insert(_regions.end(), _apart.begin(), _apart.end());
    _apart.clear();
    _regions = JoinedRegions(_regions, kMostChangedRegions);
}

// What of the region the others lack, into the scratch's parts.
void Comparison::KeepOutside(const Scissor& region) {
    std::vector<Scissor>& parts = _scratch.parts;
    parts.assign(1, region);
    for (const std::vector<Scissor>* held : {&_regions, &_apart}) {
        for (const Scissor& other : *held) {
            if (!Overlap(other, region)) continue;
            _scratch.outside.clear();
            for (const Scissor& part : parts) AddOutside(part, other, _scratch.outside);
            parts.swap(_scratch.outside);
        }
    }
}

// Cut only where it overlaps others, and joined only in a batch.
void Comparison::AddApart(Scissor region) {
    region = Intersection(region, _screen);
    if (IsEmpty(region)) return;
    if (_bandRows > 0) return AddToBands(region);
    KeepOutside(region);
    _apart.insert(_apart.end(), _scratch.parts.begin(), _scratch.parts.end());
    JoinPastTheMost();
}

void Comparison::AddToBands(Scissor region) {
    if (CoversMost()) return;
    auto band = static_cast<std::size_t>(region.bottom / _bandRows);
    for (int bottom = region.bottom; bottom < region.top; ++band) {
        const int top = std::min(region.top, static_cast<int>(band + 1) * _bandRows);
        AddToBand(band, {region.left, bottom, region.right, top});
        bottom = top;
    }
}

// Parts of a band nearer than a few pixels join, since each region cuts every shape drawn across it. So no two parts of
// a band lie near each other, and a part that takes in a piece within its columns comes near no other: only one that
// grew wider is weighed against the others again.
void Comparison::AddToBand(std::size_t band, Scissor piece) {
    constexpr int kNear = 16;
    if (IsEmpty(piece)) return;
    std::vector<Scissor>& parts = _bands[band];
    for (auto it = parts.begin(); it != parts.end();) {
        if (it->left > piece.right + kNear || piece.left > it->right + kNear) {
            ++it;
            continue;
        }
        const bool wider = piece.left < it->left || piece.right > it->right;
        piece = Union(piece, *it);
        _bandArea -= Area(*it);
        parts.erase(it);
        it = wider ? parts.begin() : parts.end();
    }
    parts.push_back(piece);
    _bandArea += Area(piece);
}

// A part that spans the very columns of one in the band below it grows over it: an upright shape changes the rectangle
// round it, not one cut at every band, whose edges would cut every shape drawn across it.
void Comparison::StackBands() {
    for (std::size_t band = 1; band < _bandCount; ++band) {
        std::vector<Scissor>& below = _bands[band - 1];
        for (Scissor& part : _bands[band]) {
            const auto under = std::ranges::find_if(below, [&](const Scissor& other) {
                return other.top == part.bottom && other.left == part.left && other.right == part.right;
            });
            if (under == below.end()) continue;
            part.bottom = under->bottom;
            below.erase(under);
        }
    }
}

// Whether the look-ahead from there could find a triangle of either list that the other shares: only where the first
// corners' keys of one of the next so many of each meet the other's. Where many triangles changed one after another,
// as a light's shaded mesh whose colours all step, each place's look-ahead finds none, and its keys are weighed in one
// pass rather than a call at a time.
bool Comparison::MayMeetAhead(std::size_t i, std::size_t j, std::size_t oldEnd, std::size_t newEnd) const {
    if (_near) return true;
    const auto among = [](const std::vector<std::uint32_t>& keys, std::size_t from, std::size_t end,
                          std::uint32_t key) {
        bool met = false;
        for (std::size_t k = from; k < end; ++k) met |= keys[k] == key;
        return met;
    };
    return among(_oldKeys, i + 1, std::min(i + 1 + kLookAhead, oldEnd), _newKeys[j]) ||
           among(_newKeys, j + 1, std::min(j + 1 + kLookAhead, newEnd), _oldKeys[i]);
}

// Walks both lists together. Where they part, the nearest triangle within a short look-ahead that they share again
// ends an insertion or a removal; failing that, the two triangles there count as replaced. Any pairing in order is
// sound, since only the triangles left unpaired are painted anew.
void Comparison::Align(std::size_t i, std::size_t j, std::size_t oldEnd, std::size_t newEnd) {
    KeyFirstCorners(i, j, oldEnd, newEnd);
    while (i < oldEnd && j < newEnd) {
        if (const std::size_t paired = PairSame(i, j, oldEnd, newEnd); paired > 0) {
            i += paired;
            j += paired;
            continue;
        }
        const bool replaced = i + 1 < oldEnd && j + 1 < newEnd && SameAt(i + 1, j + 1);
        std::size_t skip = replaced || MayMeetAhead(i, j, oldEnd, newEnd) ? 0 : kLookAhead;
        bool removed = false, inserted = false;
        while (!replaced && !removed && !inserted && skip < kLookAhead) {
            ++skip;
            removed = i + skip < oldEnd && SameAt(i + skip, j);
            inserted = !removed && j + skip < newEnd && SameAt(i, j + skip);
        }
        if (removed) {
            for (const std::size_t end = i + skip; i < end; ++i) Add(_before, _old[i]);
        } else if (inserted) {
            for (const std::size_t end = j + skip; j < end; ++j) Add(_after, _new[j]);
        } else {
            AddReplaced(_old[i++], _new[j++]);
        }
    }
    for (; i < oldEnd; ++i) Add(_before, _old[i]);
    for (; j < newEnd; ++j) Add(_after, _new[j]);
}

void Comparison::Pair(std::size_t oldIndex, std::size_t newIndex) {
    if (_pairs) (*_pairs)[newIndex] = static_cast<std::int32_t>(oldIndex);
}

// What both lists begin and end with is left out at once.
std::vector<Scissor> Comparison::Regions() {
    // Many of the loop's steps fall between the steps of slow motions, and a list alike byte for byte pairs whole at
    // once.
    if (_before.PaintsSameAs(_after)) {
        if (_pairs) {
            _pairs->resize(TriangleCount(_after));
            std::iota(_pairs->begin(), _pairs->end(), 0);
        }
        return {};
    }
    // A list that moves some whole is painted whole, so all that counts of it is that it paints otherwise.
    if (_after.AddedMovedWhole()) {
        if (_pairs) _pairs->assign(TriangleCount(_after), -1);
        return {_screen};
    }
    Flatten(_before, _old);
    Flatten(_after, _new);
    if (_pairs) _pairs->assign(_new.size(), -1);
    const std::size_t shorter = std::min(_old.size(), _new.size());
    const std::size_t start = PairSame(0, 0, shorter, shorter);
    std::size_t end = 0;
    for (; start + end < shorter && Same(_old[_old.size() - 1 - end], _new[_new.size() - 1 - end]); ++end) {
        Pair(_old.size() - 1 - end, _new.size() - 1 - end);
    }

    Align(start, start, _old.size() - end, _new.size() - end);
    return Gathered();
}

// A triangle replaced at the same places adds what it reaches once in bands, and twice without, as AddReplaced does.
std::vector<Scissor> Comparison::RegionsOfColours(std::span<const std::uint8_t> unchanged, const Reaches& reaches) {
    if (_pairs) _pairs->assign(unchanged.size(), -1);
    const int times = _bandRows > 0 ? 1 : 2;
    for (std::size_t i = 0; i < unchanged.size(); ++i) {
        if (unchanged[i] != 0) {
            Pair(i, i);
            continue;
        }
        const Reaches::Of& of = reaches.of[i];
        for (int time = 0; time < times && !CoversMost(); ++time) {
            if (of.anywhere) {
                Add(_screen);
            } else {
                AddPieces(std::span(reaches.pieces).subspan(of.first, of.end - of.first));
            }
        }
    }
    return Gathered();
}

// What changed, joined past the most, or the whole target where that covers most of it.
std::vector<Scissor> Comparison::Gathered() {
    if (CoversMost()) return {_screen};
    _regions.insert(_regions.end(), _apart.begin(), _apart.end());
    StackBands();
    for (std::size_t band = 0; band < _bandCount; ++band)
        _regions.insert(_regions.end(), _bands[band].begin(), _bands[band].end());
    if (_regions.size() > kMostChangedRegions) _regions = JoinedRegions(_regions, kMostChangedRegions);
    // Past this, one pass over the whole target is cheaper than several over parts of it.
    long long area = 0;
    for (const Scissor& region : _regions) area += Area(region);
    if (area * 4 > Area(_screen) * 3) return {_screen};
    return std::move(_regions);
}

// Whether the two corners stand at the same place and show the same texels, whatever their colours.
bool SamePlace(const DrawList::PackedVertex& a, const DrawList::PackedVertex& b) {
    using Vertex = DrawList::PackedVertex;
    static_assert(offsetof(Vertex, color) == 4 * sizeof(float) &&
                  offsetof(Vertex, sharpness) + sizeof(float) == sizeof(Vertex));
    return std::memcmp(&a, &b, offsetof(Vertex, color)) == 0 &&
           std::memcmp(&a.edge, &b.edge, sizeof(Vertex) - offsetof(Vertex, edge)) == 0;
}

bool SamePlaces(std::span<const DrawList::PackedVertex> a, std::span<const DrawList::PackedVertex> b) {
    return std::ranges::equal(a, b, SamePlace);
}

// The runs' states and triangles, whichever textures they show.
bool SameRunsButTextures(std::span<const Run> a, std::span<const Run> b) {
    return std::ranges::equal(a, b, [](const Run& x, const Run& y) {
        return x.textureVersion == y.textureVersion && x.scissor == y.scissor && x.stencil == y.stencil &&
               x.maskDepth == y.maskDepth && x.firstIndex == y.firstIndex && x.indexCount == y.indexCount;
    });
}

// The same runs in the same states, and every corner where it was: only colours may differ.
bool SameShape(const DrawList& a, const DrawList& b) {
    return a.Indices() == b.Indices() && SamePlaces(a.Vertices(), b.Vertices()) &&
           std::ranges::equal(a.Runs(), b.Runs(), [](const Run& x, const Run& y) {
               return SameState(x, y) && x.firstIndex == y.firstIndex && x.indexCount == y.indexCount;
           });
}

// Of each triangle in order, 1 where `before` has it as it is.
void FindUnchanged(const DrawList& before, const DrawList& after, std::vector<std::uint8_t>& unchanged) {
    unchanged.clear();
    for (const Run& run : after.Runs()) {
        const std::uint32_t* indices = after.Indices().data() + run.firstIndex;
        for (std::uint32_t i = 0; i + 3 <= run.indexCount; i += 3) {
            bool same = true;
            for (std::uint32_t corner = i; corner < i + 3; ++corner) {
                same &= std::memcmp(&before.Vertices()[indices[corner]], &after.Vertices()[indices[corner]],
                                    sizeof(DrawList::PackedVertex)) == 0;
            }
            unchanged.push_back(same ? 1 : 0);
        }
    }
}

// Whether no two triangles stand at the very same places: one of them may not then pair with the other in the walk.
// Where two would hash alike, as if they did.
bool StandApart(const DrawList& list) {
    std::vector<std::uint64_t> keys;
    keys.reserve(list.Indices().size() / 3);
    for (const Run& run : list.Runs()) {
        const std::uint32_t* indices = list.Indices().data() + run.firstIndex;
        for (std::uint32_t i = 0; i + 3 <= run.indexCount; i += 3) {
            std::uint64_t key = 0xCBF29CE484222325ull;
            for (std::uint32_t corner = i; corner < i + 3; ++corner) {
                DrawList::PackedVertex place = list.Vertices()[indices[corner]];
                place.color = {};
                std::array<std::uint32_t, sizeof(place) / 4> words;
                std::memcpy(words.data(), &place, sizeof(place));
                for (const std::uint32_t word : words) key = (key ^ word) * 0x100000001B3ull;
            }
            keys.push_back(key);
        }
    }
    std::ranges::sort(keys);
    return std::ranges::adjacent_find(keys) == keys.end();
}

void FindReaches(const DrawList& list, const Scissor& screen, int bandRows, Reaches& reaches) {
    reaches.of.clear();
    reaches.pieces.clear();
    for (const Run& run : list.Runs()) {
        const std::uint32_t* indices = list.Indices().data() + run.firstIndex;
        for (std::uint32_t i = 0; i + 3 <= run.indexCount; i += 3) {
            const auto first = static_cast<std::uint32_t>(reaches.pieces.size());
            const bool anywhere = !Reach(list, {&run, indices + i}, screen, bandRows, reaches.pieces);
            reaches.of.push_back({first, static_cast<std::uint32_t>(reaches.pieces.size()), anywhere});
        }
    }
}

// Where two lists differ only in colours, the walk pairs each triangle with itself or with none, as it is unchanged or
// not, and which are unchanged is all that decides its regions: as the light's shaded mesh at each of its steps, whose
// corners stand still while all its colours step. So the last such comparisons of a few lists are kept, and one whose
// lists stand as a kept one's did, with the same triangles unchanged, takes its regions and pairs.
class ColourSteps {
public:
    std::vector<Scissor> Regions(const DrawList& before, const DrawList& after, int width, int height,
                                 std::vector<std::int32_t>* pairs, int bandRows) {
        FindUnchanged(before, after, _unchanged);
        Kept* kept = Find(after, width, height, bandRows);
        if (kept && kept->apart && kept->unchanged == _unchanged) {
            kept->used = ++_clock;
            if (pairs) *pairs = kept->pairs;
            return kept->regions;
        }
        const bool apart = kept && kept->apart;
        if (!kept) kept = &Take(after, width, height, bandRows);
        Comparison comparison(before, after, width, height, &kept->pairs, bandRows);
        kept->regions = apart ? comparison.RegionsOfColours(_unchanged, kept->reaches) : comparison.Regions();
        kept->unchanged.swap(_unchanged);
        kept->used = ++_clock;
        if (pairs) *pairs = kept->pairs;
        return kept->regions;
    }

private:
    static constexpr std::size_t kKept = 4;

    struct Kept {
        // As the list stood, its runs' textures left out so as not to keep them.
        std::vector<DrawList::PackedVertex> vertices;
        std::vector<std::uint32_t> indices;
        std::vector<Run> runs;
        int width = 0, height = 0, bandRows = 0;
        bool apart = false;
        Reaches reaches;
        std::vector<std::uint8_t> unchanged;
        std::vector<Scissor> regions;
        std::vector<std::int32_t> pairs;
        std::uint64_t used = 0;  // 0 for none kept
    };

    Kept* Find(const DrawList& list, int width, int height, int bandRows) {
        for (Kept& kept : _kept) {
            if (kept.used != 0 && kept.width == width && kept.height == height && kept.bandRows == bandRows &&
                kept.indices == list.Indices() && SameRunsButTextures(kept.runs, list.Runs()) &&
                SamePlaces(kept.vertices, list.Vertices()))
                return &kept;
        }
        return nullptr;
    }

    // The one used longest ago, taken for the list.
    Kept& Take(const DrawList& list, int width, int height, int bandRows) {
        Kept& kept = *std::ranges::min_element(_kept, {}, &Kept::used);
        kept.vertices.assign(list.Vertices().begin(), list.Vertices().end());
        kept.indices.assign(list.Indices().begin(), list.Indices().end());
        kept.runs.assign(list.Runs().begin(), list.Runs().end());
        for (Run& run : kept.runs) run.texture = {};
        std::tie(kept.width, kept.height, kept.bandRows) = std::tuple(width, height, bandRows);
        kept.apart = StandApart(list);
        FindReaches(list, {0, 0, width, height}, bandRows, kept.reaches);
        return kept;
    }

    std::array<Kept, kKept> _kept;
    std::vector<std::uint8_t> _unchanged;
    std::uint64_t _clock = 0;
};

}  // namespace

std::vector<Scissor> JoinedRegions(std::span<const Scissor> regions, std::size_t most) {
    if (regions.size() <= std::max<std::size_t>(most, 1)) return {regions.begin(), regions.end()};
    Joiner joiner(regions);
    while (joiner.Count() > std::max<std::size_t>(most, 1)) joiner.JoinNearest();
    return joiner.Regions();
}

std::vector<Scissor> RoughlyJoinedRegions(std::span<const Scissor> regions, std::size_t most, int width, int height) {
    constexpr int kColumns = 4, kRows = 4;
    if (regions.size() <= most) return JoinedRegions(regions, most);
    std::array<Scissor, kColumns * kRows> cells;
    cells.fill({0, 0, 0, 0});
    const auto cellOf = [](int middle, int side, int count) {
        return std::clamp(static_cast<int>(static_cast<long long>(middle) * count / std::max(side, 1)), 0, count - 1);
    };
    for (const Scissor& region : regions) {
        const int column = cellOf((region.left + region.right) / 2, width, kColumns);
        const int row = cellOf((region.bottom + region.top) / 2, height, kRows);
        Scissor& cell = cells[static_cast<std::size_t>(row * kColumns + column)];
        cell = IsEmpty(cell) ? region : Union(cell, region);
    }
    std::vector<Scissor> filled;
    for (const Scissor& cell : cells) {
        if (!IsEmpty(cell)) filled.push_back(cell);
    }
    // The cells' rectangles may reach into each other, which the joins take in; past the most, the last join does.
    return JoinedRegions(TakenIn(std::move(filled)), most);
}

std::vector<Scissor> ChangedRegions(const DrawList& before, const DrawList& after, int width, int height,
                                    std::vector<std::int32_t>* pairs, int bandRows) {
    if (!before.AddedMovedWhole() || after.AddedMovedWhole()) {
        if (after.AddedMovedWhole() || !SameShape(before, after) || before.PaintsSameAs(after))
            return Comparison(before, after, width, height, pairs, bandRows).Regions();
        thread_local ColourSteps steps;
        return steps.Regions(before, after, width, height, pairs, bandRows);
    }
    // After a list that moved some whole, what shows is that list as it showed, which holds its triangles in order.
    // Its pictures go as the list does.
    thread_local DrawList shown;
    shown.AssignShown(before);
    std::vector<Scissor> regions = Comparison(shown, after, width, height, pairs, bandRows, true).Regions();
    shown.Clear();
    return regions;
}

}  // namespace qv
