#include "engine/render/repeated_pictures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <tuple>
#include <utility>

#include "base/hash.h"
#include "engine/render/rectangles.h"
#include "engine/render/still_picture.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

using Run = DrawList::Run;
using Scissor = DrawList::Scissor;

// Of the hashes of areas seen once and not kept, at most this many are remembered.
constexpr std::size_t kMostSeen = 1024;

bool Masks(const Run& run) { return run.stencil != DrawList::Stencil::Test || run.maskDepth > 0; }

template <class T>
std::string_view BytesOf(const T& value) {
    return {reinterpret_cast<const char*>(&value), sizeof(T)};  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

// What of a run's state a triangle paints by; its place in the list is not. The texture by its number, since another
// may come to lie where one let go lay.
std::uint64_t HashOf(const Run& run, std::uint64_t hash) {
    const std::uint64_t texture = run.texture ? run.texture.State()->serial : 0;
    return Checksum64(
        {BytesOf(hash), BytesOf(texture), BytesOf(run.textureVersion), BytesOf(run.scissor), BytesOf(run.opaque)});
}

}  // namespace

void RepeatedPictures::Follow(const DrawList& moving, const DrawList& under, std::span<const Scissor> regions,
                              const Scissor& box, int width, int height, std::size_t triangles,
                              std::span<const std::uint8_t> still) {
    _areas.clear();
    _toKeep.clear();
    ++_frames;
    if (std::exchange(_wanting, false)) LetUnshownGo();
    if (!Measure(moving, triangles, width, height, still)) return;
    _mostPixels = std::min(static_cast<long long>(kKeptScreens) * width * height, kMostKeptPixels);
    std::vector<Area> areas = MoversAreas();
    long long taking = 0;  // at most, by the areas to keep
    // An area left out is no area on the grid.
    std::vector<std::uint16_t> renumbered(areas.size() + 1, 0);
    for (std::size_t a = 0; a < areas.size(); ++a) {
        Area& area = areas[a];
        if (!Contains(box, area.pixels) || !Reached(area, regions)) continue;
        Key key = KeyOf(moving, area);
        area.kept = Find(key);
        if (area.kept >= 0) _kept[static_cast<std::size_t>(area.kept)].shown = _frames;
        if (area.kept < 0) {
            long long pixels = 0;  // should no cell of it be held yet
            for (const Scissor& cells : area.cells) pixels += qv::Area(CellsOf(cells)) * kCell * kCell;
            if (!key.moversOnly && !SeenBefore(key.hash)) continue;
            if (HeldPixels() + taking + pixels > _mostPixels) {
                _wanting = true;
                continue;
            }
            area.keep = true;
            key.under = UnderOf(under, area.cells);
            key.shown = _frames;
            taking += pixels;
            _toKeep.push_back(std::move(key));
        }
        _areas.push_back(std::move(area));
        renumbered[a + 1] = static_cast<std::uint16_t>(_areas.size());
    }
    for (std::uint16_t& cell : _grid) cell = renumbered[cell];
}

bool RepeatedPictures::Touches(const Scissor& pixels, const Area& area) {
    return Overlap(pixels, area.pixels) &&
           std::ranges::any_of(area.cells, [&](const Scissor& cells) { return Overlap(pixels, cells); });
}

bool RepeatedPictures::Reached(const Area& area, std::span<const Scissor> regions) {
    return std::ranges::any_of(regions, [&](const Scissor& region) { return Touches(region, area); });
}

// The pixels of each triangle, and the mover it belongs to; false where anything masks.
bool RepeatedPictures::Measure(const DrawList& moving, std::size_t triangles, int width, int height,
                               std::span<const std::uint8_t> still) {
    _shapes.clear();
    _width = width;
    _height = height;
    _columns = (width + kCell - 1) / kCell;
    _rows = (height + kCell - 1) / kCell;
    _grid.assign(static_cast<std::size_t>(_columns) * _rows, 0);
    bool movers = false;
    const Scissor screen{0, 0, width, height};
    for (std::uint32_t r = 0; r < moving.Runs().size(); ++r) {
        const Run& run = moving.Runs()[r];
        if (Masks(run)) return false;
        movers = movers || run.repeating != 0;
        for (std::uint32_t i = 0; i + 3 <= run.indexCount && _shapes.size() < triangles; i += 3) {
            const bool stood = _shapes.size() < still.size() && still[_shapes.size()] != 0;
            _shapes.push_back({Intersection(TrianglePixels(moving, run, i), screen), r, i, run.repeating, stood});
        }
    }
    return movers;
}

Scissor RepeatedPictures::CellsOf(const Scissor& pixels) const {
    return {pixels.left / kCell, pixels.bottom / kCell, (pixels.right - 1) / kCell + 1, (pixels.top - 1) / kCell + 1};
}

// The cells that each mover's triangles reach last, which the grid then tells of each cell: its picture holds there the
// earlier movers' triangles under it too. A cell left to the first mover instead, with the later ones painted there
// over its copy, so that neither's picture held the other's poses, had a figure's part that stands over another figure,
// as a weapon over a neighbour's spear, painted anew at every frame that repainted the cells under it.
std::vector<RepeatedPictures::Area> RepeatedPictures::MoversAreas() {
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < _shapes.size(); ++i) {
        const auto [pixels, run, first, mover, still] = _shapes[i];
        if (mover == 0 || IsEmpty(pixels)) continue;
        if (ends.size() <= mover) ends.resize(mover + 1, 0);
        ends[mover] = i + 1;
        const Scissor cells = CellsOf(pixels);
        for (int row = cells.bottom; row < cells.top; ++row) {
            for (int column = cells.left; column < cells.right; ++column) {
                std::uint16_t& cell = _grid[static_cast<std::size_t>(row) * _columns + column];
                cell = mover;
            }
        }
    }
    // Each area's cells in rows, and its last triangle.
    std::vector<Area> areas;
    std::vector<std::uint16_t> areaOf(ends.size(), 0);
    for (int row = 0; row < _rows; ++row) {
        for (int column = 0; column < _columns; ++column) {
            std::uint16_t& cell = _grid[static_cast<std::size_t>(row) * _columns + column];
            if (cell == 0) continue;
            const std::uint16_t mover = cell;
            if (areaOf[mover] == 0) {
                areas.push_back({.pixels = {0, 0, 0, 0}});
                areaOf[mover] = static_cast<std::uint16_t>(areas.size());
            }
            cell = areaOf[mover];
            Area& area = areas[cell - 1];
            const Scissor pixels = Intersection({column * kCell, row * kCell, (column + 1) * kCell, (row + 1) * kCell},
                                                {0, 0, _width, _height});
            Scissor* last = area.cells.empty() ? nullptr : &area.cells.back();
            if (last && last->bottom == pixels.bottom && last->right == pixels.left) {
                last->right = pixels.right;
            } else {
                area.cells.push_back(pixels);
            }
            area.pixels = IsEmpty(area.pixels) ? pixels : Union(area.pixels, pixels);
        }
    }
    for (std::size_t mover = 1; mover < ends.size(); ++mover) {
        if (areaOf[mover] != 0) areas[areaOf[mover] - 1].end = ends[mover];
    }
    return areas;
}

bool RepeatedPictures::Reaches(std::size_t shape, const Area& area) const {
    return Touches(_shapes[shape].pixels, area);
}

RepeatedPictures::Key RepeatedPictures::KeyOf(const DrawList& moving, const Area& area) const {
    Key key{.cells = area.cells};
    std::uint64_t hash = Checksum64(
        {std::string_view(reinterpret_cast<const char*>(area.cells.data()), area.cells.size() * sizeof(Scissor))});
    std::uint32_t lastRun = UINT32_MAX;
    for (std::size_t i = 0; i < area.end; ++i) {
        if (!Reaches(i, area)) continue;
        const Run& run = moving.Runs()[_shapes[i].run];
        key.moversOnly = key.moversOnly && (run.repeating != 0 || _shapes[i].still);
        if (_shapes[i].run != lastRun) {
            Run state = run;
            state.firstIndex = 0;
            state.indexCount = 0;
            state.repeating = 0;
            key.runs.push_back(std::move(state));
            hash = HashOf(run, hash);
            lastRun = _shapes[i].run;
        }
        key.runs.back().indexCount += 3;
        const std::uint32_t first = _shapes[i].first;
        for (std::uint32_t corner = 0; corner < 3; ++corner)
            key.corners.push_back(moving.Vertices()[moving.Indices()[run.firstIndex + first + corner]]);
        hash = Checksum64({BytesOf(hash), std::string_view(reinterpret_cast<const char*>(&*(key.corners.end() - 3)),
                                                           3 * sizeof(DrawList::PackedVertex))});
    }
    key.hash = hash;
    return key;
}

bool RepeatedPictures::Key::operator==(const Key& other) const {
    static_assert(sizeof(DrawList::PackedVertex) == 28, "padding would spoil the comparison");
    return hash == other.hash && cells == other.cells && runs == other.runs && corners.size() == other.corners.size() &&
           (corners.empty() ||
            std::memcmp(corners.data(), other.corners.data(), corners.size() * sizeof(DrawList::PackedVertex)) == 0);
}

int RepeatedPictures::Find(const Key& key) const {
    for (std::size_t i = 0; i < _kept.size(); ++i) {
        if (_kept[i] == key) return static_cast<int>(i);
    }
    return -1;
}

// A picture with more in it than movers and what stands still is kept only once seen twice, since one that never comes
// back, as where a mote drifts under a figure, would cost its painting for nothing. One of movers alone, whose poses
// come back, is kept at once: its first sight would otherwise be painted twice, into the window and then into its
// picture at the next.
bool RepeatedPictures::SeenBefore(std::uint64_t hash) {
    if (std::ranges::find(_seen, hash) != _seen.end()) return true;
    if (_seen.size() >= kMostSeen) _seen.clear();
    _seen.push_back(hash);
    return false;
}

std::vector<std::uint8_t> RepeatedPictures::InPicture(const Area& area) const {
    std::vector<std::uint8_t> in(_shapes.size(), 0);
    for (std::size_t i = 0; i < area.end; ++i) in[i] = Reaches(i, area) ? 1 : 0;
    return in;
}

std::vector<std::uint8_t> RepeatedPictures::Following(const Area& area, std::size_t triangles) const {
    std::vector<std::uint8_t> following(triangles, 1);
    for (std::size_t i = 0; i < std::min(area.end, triangles); ++i) following[i] = 0;
    // What follows the list followed, as the picture over what moves, may reach anywhere.
    for (std::size_t i = area.end; i < std::min(_shapes.size(), triangles); ++i)
        following[i] = Reaches(i, area) ? 1 : 0;
    return following;
}

std::vector<std::uint8_t> RepeatedPictures::WithinAreas(std::size_t triangles) const {
    std::vector<std::uint8_t> within(triangles, 0);
    for (std::size_t i = 0; i < std::min(_shapes.size(), triangles); ++i) {
        const Scissor& pixels = _shapes[i].pixels;
        if (IsEmpty(pixels)) {
            within[i] = 1;
            continue;
        }
        const Scissor cells = CellsOf(pixels);
        bool all = true;
        for (int row = cells.bottom; row < cells.top && all; ++row) {
            for (int column = cells.left; column < cells.right && all; ++column)
                all = _grid[static_cast<std::size_t>(row) * _columns + column] != 0;
        }
        within[i] = all ? 1 : 0;
    }
    return within;
}

std::vector<RepeatedPictures::Fresh> RepeatedPictures::Kept(std::span<const std::vector<std::uint64_t>> cellPixels) {
    std::vector<Fresh> fresh;
    std::size_t painted = 0;
    for (Area& area : _areas) {
        if (!area.keep) continue;
        area.kept = static_cast<int>(_kept.size());
        area.keep = false;
        _kept.push_back(std::move(_toKeep.front()));
        _toKeep.erase(_toKeep.begin());
        if (painted < cellPixels.size()) _kept.back().cellPixels = cellPixels[painted];
        TakeCells(_kept.back(), painted++, fresh);
    }
    return fresh;
}

// A cell whose pixels are not known shares its slot with none.
void RepeatedPictures::TakeCells(Key& key, std::size_t picture, std::vector<Fresh>& fresh) {
    const Scissor range = CellsOf(BoundsOf(key.cells));
    const int across = range.right - range.left;
    key.slots.assign(static_cast<std::size_t>(across) * (range.top - range.bottom), KeptCells::kNone);
    const bool known = key.cellPixels.size() == key.slots.size();
    for (const Scissor& cells : key.cells) {
        const int row = cells.bottom / kCell;
        for (int column = cells.left / kCell; column * kCell < cells.right; ++column) {
            const std::size_t at = static_cast<std::size_t>(row - range.bottom) * across + (column - range.left);
            bool isFresh = true;
            key.slots[at] = known ? _cells.Take(key.cellPixels[at], isFresh) : _cells.TakeUnshared();
            if (isFresh) fresh.push_back({picture, CellPixelsAt(column, row), key.slots[at]});
        }
    }
}

void RepeatedPictures::GiveCells(const Key& key) {
    for (const std::uint32_t slot : key.slots) {
        if (slot != KeptCells::kNone) _cells.Give(slot);
    }
}

std::uint32_t RepeatedPictures::SlotAt(const Area& area, int column, int row) const {
    if (area.kept < 0) return KeptCells::kNone;
    const Key& key = _kept[static_cast<std::size_t>(area.kept)];
    const Scissor range = CellsOf(area.pixels);  // its cells' bounds, as the key's
    if (column < range.left || column >= range.right || row < range.bottom || row >= range.top) return KeptCells::kNone;
    const std::size_t at =
        static_cast<std::size_t>(row - range.bottom) * (range.right - range.left) + (column - range.left);
    return at < key.slots.size() ? key.slots[at] : KeptCells::kNone;
}

// Of the triangles that reach the cells, their runs' state and their corners.
std::uint64_t RepeatedPictures::UnderOf(const DrawList& under, std::span<const Scissor> cells) {
    std::uint64_t hash = 0;
    for (const Run& run : under.Runs()) {
        bool counted = false;
        for (std::uint32_t i = 0; i + 3 <= run.indexCount; i += 3) {
            const Scissor pixels = TrianglePixels(under, run, i);
            if (std::ranges::none_of(cells, [&](const Scissor& c) { return Overlap(pixels, c); })) continue;
            if (!std::exchange(counted, true)) {
                hash = HashOf(run, hash);
                hash = Checksum64({BytesOf(hash), BytesOf(run.stencil), BytesOf(run.maskDepth)});
            }
            for (std::uint32_t corner = 0; corner < 3; ++corner)
                hash = Checksum64(
                    {BytesOf(hash), BytesOf(under.Vertices()[under.Indices()[run.firstIndex + i + corner]])});
        }
    }
    return hash;
}

std::vector<std::size_t> RepeatedPictures::Renewed(const DrawList& under) {
    // The picture over what moves was painted anew too, and lies over every cell's followers.
    ForgetShown();
    std::vector<std::size_t> stay;
    std::vector<Key> kept;
    for (std::size_t i = 0; i < _kept.size(); ++i) {
        if (UnderOf(under, _kept[i].cells) != _kept[i].under) {
            GiveCells(_kept[i]);
            continue;
        }
        stay.push_back(i);
        kept.push_back(std::move(_kept[i]));
    }
    _kept = std::move(kept);
    return stay;
}

void RepeatedPictures::LetUnshownGo() {
    std::erase_if(_kept, [this](const Key& key) {
        if (_frames - key.shown <= kUnshownFrames) return false;
        GiveCells(key);
        return true;
    });
}

void RepeatedPictures::Forget() {
    ForgetShown();
    _kept.clear();
    _toKeep.clear();
    _seen.clear();
    _areas.clear();
    _cells.Clear();
}

namespace {

// Of one cell, its rows laid one after another and hashed at once, with its size: a hash for each row costs more than
// the row's bytes.
std::uint64_t CellHash(std::span<const std::uint8_t> bytes, int width, const Scissor& cell) {
    std::array<char, RepeatedPictures::kCell * RepeatedPictures::kCell * 4> rows{};
    const auto rowBytes = static_cast<std::size_t>(cell.right - cell.left) * 4;
    for (int y = cell.bottom; y < cell.top; ++y) {
        std::memcpy(rows.data() + static_cast<std::size_t>(y - cell.bottom) * rowBytes,
                    bytes.data() + (static_cast<std::size_t>(y) * width + cell.left) * 4, rowBytes);
    }
    const std::array<int, 2> size{cell.right - cell.left, cell.top - cell.bottom};
    return Checksum64({BytesOf(size), std::string_view(rows.data(), rowBytes * size[1])});
}

}  // namespace

std::vector<std::uint64_t> RepeatedPictures::CellPixels(std::span<const std::uint8_t> bytes, const Scissor& pixels) {
    const int width = pixels.right - pixels.left, height = pixels.top - pixels.bottom;
    const int across = (width + kCell - 1) / kCell, up = (height + kCell - 1) / kCell;
    if (bytes.size() < static_cast<std::size_t>(width) * height * 4) return {};
    std::vector<std::uint64_t> cells(static_cast<std::size_t>(across) * up, 0);
    for (int row = 0; row < up; ++row) {
        for (int column = 0; column < across; ++column) {
            const Scissor cell{column * kCell, row * kCell, std::min(width, (column + 1) * kCell),
                               std::min(height, (row + 1) * kCell)};
            cells[static_cast<std::size_t>(row) * across + column] = CellHash(bytes, width, cell);
        }
    }
    return cells;
}

// A triangle painted over a kept picture's pixels in a cell changes them as its state and corners do. Of the cells
// that the regions reach. A triangle is weighed only within the cells round each area that it follows, since every
// other cell belongs to no area that a kept picture shows.
void RepeatedPictures::HashFollowers(const DrawList& moving) {
    _followers.assign(_grid.size(), {});
    // Nothing before the first shown picture's mover ends follows any.
    std::size_t first = _shapes.size();
    _areaCells.assign(_areas.size(), Scissor{0, 0, 0, 0});
    for (std::size_t a = 0; a < _areas.size(); ++a) {
        if (_areas[a].kept < 0) continue;
        first = std::min(first, _areas[a].end);
        _areaCells[a] = CellsOf(_areas[a].pixels);
    }
    for (std::size_t i = first; i < _shapes.size(); ++i) {
        const Shape& shape = _shapes[i];
        if (IsEmpty(shape.pixels)) continue;
        std::uint64_t triangle = 0;
        const Scissor cells = CellsOf(shape.pixels);
        for (std::size_t a = 0; a < _areas.size(); ++a) {
            if (_areas[a].kept < 0 || i < _areas[a].end) continue;
            const Scissor within = Intersection(cells, _areaCells[a]);
            for (int row = within.bottom; row < within.top; ++row) {
                for (int column = within.left; column < within.right; ++column) {
                    const std::size_t at = CellAt(column, row);
                    if (_grid[at] != a + 1 || !_reached[at]) continue;
                    if (triangle == 0) triangle = TriangleHash(moving, shape);
                    Followers& cell = _followers[at];
                    cell.hash = (std::rotl(cell.hash, 23) ^ triangle) * 0x9E3779B97F4A7C15ULL;
                    const Scissor part = Intersection(shape.pixels, CellPixelsAt(column, row));
                    cell.reach = IsEmpty(cell.reach) ? part : Union(cell.reach, part);
                }
            }
        }
    }
}

std::uint64_t RepeatedPictures::TriangleHash(const DrawList& moving, const Shape& shape) {
    const Run& run = moving.Runs()[shape.run];
    std::array<DrawList::PackedVertex, 3> corners{};
    for (std::uint32_t c = 0; c < 3; ++c)
        corners[c] = moving.Vertices()[moving.Indices()[run.firstIndex + shape.first + c]];
    return Checksum64({BytesOf(HashOf(run, 0)), BytesOf(corners)}) | 1;
}

// A cell that the regions reach is painted this frame, as the kept picture of its area shows it or else anew.
void RepeatedPictures::ForgetReached(std::span<const Scissor> regions) {
    const Scissor screen{0, 0, _width, _height};
    _reached.assign(_grid.size(), 0);
    for (const Scissor& region : regions) {
        const Scissor pixels = Intersection(region, screen);
        if (IsEmpty(pixels)) continue;
        const Scissor cells = CellsOf(pixels);
        for (int row = cells.bottom; row < cells.top; ++row) {
            for (int column = cells.left; column < cells.right; ++column) {
                const std::size_t cell = CellAt(column, row);
                _reached[cell] = 1;
                const std::uint16_t area = _grid[cell];
                if (area == 0 || _areas[area - 1].kept < 0 || _kept[_areas[area - 1].kept].cellPixels.empty())
                    _shown[cell] = {};
            }
        }
    }
}

std::vector<RepeatedPictures::Scissor> RepeatedPictures::Unchanged(const DrawList& moving,
                                                                   std::span<const Scissor> regions) {
    const Scissor screen{0, 0, _width, _height};
    if (_shown.size() != _grid.size()) _shown.assign(_grid.size(), {});
    const bool whole = regions.empty() ||
                       std::ranges::any_of(regions, [&](const Scissor& region) { return Contains(region, screen); });
    ForgetReached(whole ? std::span(&screen, 1) : regions);
    HashFollowers(moving);
    std::vector<Scissor> unchanged;
    for (const Area& area : _areas) {
        if (area.kept < 0 || _kept[area.kept].cellPixels.empty()) continue;
        const std::vector<std::uint64_t>& pixels = _kept[area.kept].cellPixels;
        const Scissor range = CellsOf(area.pixels);
        for (const Scissor& cells : area.cells) {
            const int row = cells.bottom / kCell;
            for (int column = cells.left / kCell; column * kCell < cells.right; ++column) {
                const std::size_t cell = CellAt(column, row);
                if (!_reached[cell]) continue;
                const std::size_t at =
                    static_cast<std::size_t>(row - range.bottom) * (range.right - range.left) + (column - range.left);
                const Shown now{.pixels = pixels[at], .followers = _followers[cell], .known = true};
                if (!whole) LeaveOut(_shown[cell], now, CellPixelsAt(column, row), unchanged);
                _shown[cell] = now;
            }
        }
    }
    return JoinedUp(std::move(unchanged));
}

// Where the picture's pixels are as the window shows them, only what its followers reach, then or now, may change.
void RepeatedPictures::LeaveOut(const Shown& before, const Shown& now, const Scissor& cell,
                                std::vector<Scissor>& unchanged) {
    if (!before.known || before.pixels != now.pixels) return;
    if (before.followers.hash != now.followers.hash) {
        const Scissor& then = before.followers.reach;
        const Scissor& reach = now.followers.reach;
        const Scissor changed = IsEmpty(then) ? reach : IsEmpty(reach) ? then : Union(then, reach);
        // The largest band of the cell beside it: each rectangle left out cuts the regions into more.
        const Scissor bands[] = {{cell.left, cell.bottom, cell.right, changed.bottom},
                                 {cell.left, changed.top, cell.right, cell.top},
                                 {cell.left, cell.bottom, changed.left, cell.top},
                                 {changed.right, cell.bottom, cell.right, cell.top}};
        const Scissor* largest = &bands[0];
        for (const Scissor& band : bands) {
            if (qv::Area(Intersection(band, cell)) > qv::Area(Intersection(*largest, cell))) largest = &band;
        }
        if (const Scissor band = Intersection(*largest, cell); !IsEmpty(band)) unchanged.push_back(band);
        return;
    }
    // Whole cells in a row are left out as one.
    Scissor* last = unchanged.empty() ? nullptr : &unchanged.back();
    if (last && last->bottom == cell.bottom && last->top == cell.top && last->right == cell.left) {
        last->right = cell.right;
    } else {
        unchanged.push_back(cell);
    }
}

std::vector<Scissor> RepeatedPictures::Cut(std::span<const Scissor> regions, std::vector<Scissor> holes,
                                           std::size_t most) {
    std::ranges::sort(holes, std::ranges::greater(), [](const Scissor& hole) { return qv::Area(hole); });
    std::vector<Scissor> left(regions.begin(), regions.end()), cut;
    for (const Scissor& hole : holes) {
        if (std::ranges::none_of(left, [&](const Scissor& part) { return Overlap(part, hole); })) continue;
        cut.clear();
        for (const Scissor& part : left) AddOutside(part, hole, cut);
        if (cut.size() > most) break;
        left.swap(cut);
    }
    return left;
}

// Rectangles as wide and in the same columns, one on another, are one.
std::vector<Scissor> RepeatedPictures::JoinedUp(std::vector<Scissor> rectangles) {
    std::ranges::sort(rectangles, [](const Scissor& a, const Scissor& b) {
        return std::tie(a.left, a.right, a.bottom) < std::tie(b.left, b.right, b.bottom);
    });
    std::vector<Scissor> joined;
    for (const Scissor& r : rectangles) {
        Scissor* last = joined.empty() ? nullptr : &joined.back();
        if (last && last->left == r.left && last->right == r.right && last->top == r.bottom) {
            last->top = r.top;
        } else {
            joined.push_back(r);
        }
    }
    return joined;
}

Scissor RepeatedPictures::CellPixelsAt(int column, int row) const {
    return Intersection({column * kCell, row * kCell, (column + 1) * kCell, (row + 1) * kCell},
                        {0, 0, _width, _height});
}

void RepeatedPictures::ForgetShown() { _shown.clear(); }

}  // namespace qv
