#include "engine/render/changed_regions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <tuple>

#include "engine/render/rectangles.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;
using Run = DrawList::Run;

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
struct Scratch {
    std::vector<Triangle> old, now;
    std::vector<Scissor> parts, outside;
};

bool SameState(const Run& a, const Run& b) {
    return a.texture == b.texture && a.textureVersion == b.textureVersion && a.scissor == b.scissor &&
           a.stencil == b.stencil && a.maskDepth == b.maskDepth;
}

class Comparison {
public:
    Comparison(const DrawList& before, const DrawList& after, int width, int height, std::vector<std::int32_t>* pairs)
        : _before(before),
          _after(after),
          _screen{0, 0, width, height},
          _pairs(pairs),
          _old(_scratch.old),
          _new(_scratch.now) {}

    std::vector<Scissor> Regions();

private:
    bool Same(const Triangle& a, const Triangle& b) const;
    std::size_t SameRunAt(std::size_t i, std::size_t j, std::size_t oldEnd, std::size_t newEnd) const;
    std::size_t PairSame(std::size_t i, std::size_t j, std::size_t oldEnd, std::size_t newEnd);
    void Add(const DrawList& list, const Triangle& triangle);
    void Add(Scissor region);
    void Align(std::size_t i, std::size_t j, std::size_t oldEnd, std::size_t newEnd);
    void Pair(std::size_t oldIndex, std::size_t newIndex);

    const DrawList& _before;
    const DrawList& _after;
    Scissor _screen;
    std::vector<std::int32_t>* _pairs;
    static thread_local Scratch _scratch;
    std::vector<Triangle>& _old;
    std::vector<Triangle>& _new;
    std::vector<Scissor> _regions;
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
// regions rather than over every pair of them.
class Joiner {
public:
    explicit Joiner(std::span<const Scissor> regions) {
        _entries.reserve(regions.size() * 2);
        for (const Scissor& region : regions) _entries.push_back({.region = region});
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
        bool gone = false;
        std::size_t partner = kNone;  // the nearest of the living after it
        long long waste = 0;          // of its union with the partner
    };

    bool Lives(std::size_t i) const { return !_entries[i].gone; }

    void FindNearest(std::size_t i) {
        Entry& entry = _entries[i];
        entry.partner = kNone;
        for (std::size_t j = i + 1; j < _entries.size(); ++j) {
            if (!Lives(j)) continue;
            const long long waste = Waste(entry.region, _entries[j].region);
            if (entry.partner == kNone || waste < entry.waste)
                std::tie(entry.partner, entry.waste) = std::pair(j, waste);
        }
    }

    void Remove(std::size_t i) {
        _entries[i].gone = true;
        --_living;
    }

    // Those whose nearest went look again; the others need only weigh the new one, which comes after them all.
    void Append(const Scissor& region) {
        const std::size_t added = _entries.size();
        _entries.push_back({.region = region});
        ++_living;
        for (std::size_t i = 0; i < added; ++i) {
            if (!Lives(i)) continue;
            Entry& entry = _entries[i];
            if (entry.partner == kNone || !Lives(entry.partner)) {
                FindNearest(i);
            } else if (const long long waste = Waste(entry.region, region); waste < entry.waste) {
                std::tie(entry.partner, entry.waste) = std::pair(added, waste);
            }
        }
    }

    std::vector<Entry> _entries;  // in order, the joined ones after those they joined
    std::size_t _living = 0;
};

thread_local Scratch Comparison::_scratch;

// Rectangles that overlap become the one round them, until none does.
std::vector<Scissor> TakenIn(std::vector<Scissor> rectangles) {
    for (std::size_t i = 0; i < rectangles.size();) {
        const auto other = std::find_if(rectangles.begin() + static_cast<std::ptrdiff_t>(i) + 1, rectangles.end(),
                                        [&](const Scissor& r) { return Overlap(r, rectangles[i]); });
        if (other == rectangles.end()) {
            ++i;
            continue;
        }
        rectangles[i] = Union(rectangles[i], *other);
        rectangles.erase(other);
        i = 0;
    }
    return rectangles;
}

int PixelBelow(float position) {
    constexpr float kFar = 1 << 20;
    return static_cast<int>(std::floor(std::clamp(position, -kFar, kFar)));
}

// Most triangles that differ have moved, so their first corners are weighed first.
bool Comparison::Same(const Triangle& a, const Triangle& b) const {
    const auto sameCorner = [&](int corner) {
        const auto& x = _before.Vertices()[a.indices[corner]];
        const auto& y = _after.Vertices()[b.indices[corner]];
        return std::memcmp(&x, &y, sizeof(x)) == 0;
    };
    return sameCorner(0) && SameState(*a.run, *b.run) && sameCorner(1) && sameCorner(2);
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

// A pixel is painted when its centre lies inside; a pixel more on each side allows for rounding.
void Comparison::Add(const DrawList& list, const Triangle& triangle) {
    float low = std::numeric_limits<float>::max(), left = low;
    float high = std::numeric_limits<float>::lowest(), right = high;
    for (int corner = 0; corner < 3; ++corner) {
        const auto& vertex = list.Vertices()[triangle.indices[corner]];
        if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y)) return Add(_screen);
        left = std::min(left, vertex.x);
        right = std::max(right, vertex.x);
        low = std::min(low, vertex.y);
        high = std::max(high, vertex.y);
    }
    const Scissor bounds{PixelBelow(left) - 1, PixelBelow(low) - 1, PixelBelow(right) + 2, PixelBelow(high) + 2};
    Add(Intersection(bounds, triangle.run->scissor));
}

// A region takes in those that it touches where that wastes little, and then keeps only what the others lack.
void Comparison::Add(Scissor region) {
    region = Intersection(region, _screen);
    if (IsEmpty(region)) return;
    for (auto it = _regions.begin(); it != _regions.end();) {
        if (!Touch(*it, region) || !WorthJoining(*it, region)) {
            ++it;
            continue;
        }
        region = Union(region, *it);
        _regions.erase(it);
        it = _regions.begin();
    }
    std::vector<Scissor>& parts = _scratch.parts;
    parts.assign(1, region);
    for (const Scissor& other : _regions) {
        if (!Overlap(other, region)) continue;
        _scratch.outside.clear();
        for (const Scissor& part : parts) AddOutside(part, other, _scratch.outside);
        parts.swap(_scratch.outside);
    }
    _regions.insert(_regions.end(), parts.begin(), parts.end());
    // Joined in a batch now and then rather than one at a time: each batch begins by weighing every pair of regions.
    if (_regions.size() >= 2 * kMostChangedRegions) _regions = JoinedRegions(_regions, kMostChangedRegions);
}

// Walks both lists together. Where they part, the nearest triangle within a short look-ahead that they share again
// ends an insertion or a removal; failing that, the two triangles there count as replaced. Any pairing in order is
// sound, since only the triangles left unpaired are painted anew.
void Comparison::Align(std::size_t i, std::size_t j, std::size_t oldEnd, std::size_t newEnd) {
    constexpr std::size_t kLookAhead = 24;
    while (i < oldEnd && j < newEnd) {
        if (const std::size_t paired = PairSame(i, j, oldEnd, newEnd); paired > 0) {
            i += paired;
            j += paired;
            continue;
        }
        const bool replaced = i + 1 < oldEnd && j + 1 < newEnd && Same(_old[i + 1], _new[j + 1]);
        std::size_t skip = 0;
        bool removed = false, inserted = false;
        while (!replaced && !removed && !inserted && skip < kLookAhead) {
            ++skip;
            removed = i + skip < oldEnd && Same(_old[i + skip], _new[j]);
            inserted = !removed && j + skip < newEnd && Same(_old[i], _new[j + skip]);
        }
        if (removed) {
            for (const std::size_t end = i + skip; i < end; ++i) Add(_before, _old[i]);
        } else if (inserted) {
            for (const std::size_t end = j + skip; j < end; ++j) Add(_after, _new[j]);
        } else {
            Add(_before, _old[i++]);
            Add(_after, _new[j++]);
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
            std::size_t triangles = 0;
            for (const Run& run : _after.Runs()) triangles += run.indexCount / 3;
            _pairs->resize(triangles);
            std::iota(_pairs->begin(), _pairs->end(), 0);
        }
        return {};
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
    if (_regions.size() > kMostChangedRegions) _regions = JoinedRegions(_regions, kMostChangedRegions);
    // Past this, one pass over the whole target is cheaper than several over parts of it.
    long long area = 0;
    for (const Scissor& region : _regions) area += Area(region);
    if (area * 4 > Area(_screen) * 3) return {_screen};
    return std::move(_regions);
}

}  // namespace

std::vector<Scissor> JoinedRegions(std::span<const Scissor> regions, std::size_t most) {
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
                                    std::vector<std::int32_t>* pairs) {
    return Comparison(before, after, width, height, pairs).Regions();
}

}  // namespace qv
