/*
 * Finds near-full-surface tints in a draw list and rebuilds the list so that, where nothing lies
 * between them, they are blended in one go. `MergeSheets` collects the runs that `SheetOf`
 * accepts, bounds what the other runs between them reach, then copies those others across in order
 * with `AddRuns` while `AddRectangle` lays the pieces that stand in for each sheet. The caller's
 * list is not touched before the final swap, so an early return leaves it whole. The lists held
 * per thread are scratch, emptied after use.
 */
#include "engine/render/merged_sheets.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/render/rectangles.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;
using Corner = DrawList::PackedVertex;
using Run = DrawList::Run;

std::span<const std::uint32_t> IndicesOf(const DrawList& list, const Run& run) {
    return std::span(list.Indices()).subspan(run.firstIndex, run.indexCount);
}

double TwiceArea(const Corner& a, const Corner& b, const Corner& c) {
    return std::abs(static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(c.x - a.x) * (b.y - a.y));
}

struct Sheet {
    std::size_t run = 0;
    std::array<std::uint8_t, 4> colour{};
    Scissor rect;  // within the surface
};

bool OnWholePixels(float position) { return std::round(position) == position; }

// The run as a sheet, where it is one upright quad on whole pixels, of one plain colour blended over, that covers
// most of the surface.
std::optional<Sheet> SheetOf(const DrawList& list, std::size_t index, const Scissor& surface) {
    const Run& run = list.Runs()[index];
    if (run.texture || run.stencil != DrawList::Stencil::Test || run.maskDepth != 0 || run.indexCount != 6)
        return std::nullopt;
    const auto indices = IndicesOf(list, run);
    const Corner& first = list.Vertices()[indices[0]];
    float left = first.x, right = first.x, bottom = first.y, top = first.y;
    for (const std::uint32_t i : indices) {
        const Corner& corner = list.Vertices()[i];
        if (corner.color != first.color || corner.edge != 0 || corner.sharpness != 0 || !OnWholePixels(corner.x) ||
            !OnWholePixels(corner.y))
            return std::nullopt;
        left = std::min(left, corner.x), right = std::max(right, corner.x);
        bottom = std::min(bottom, corner.y), top = std::max(top, corner.y);
    }
    // Premultiplied over: a colour with no alpha adds its light, and an opaque one hides what lies under it.
    if (first.color[3] == 0 || first.color[3] == 255) return std::nullopt;
    const auto at = [&](int i) { return list.Vertices()[indices[static_cast<std::size_t>(i)]]; };
    // Two triangles that halve an upright box add up to it: 100 by 50 gives 5000 + 5000 against a
    // box of 10000. A diamond in the same box gives 5000 in all and is turned down.
    const double covered = TwiceArea(at(0), at(1), at(2)) + TwiceArea(at(3), at(4), at(5));
    const double box = 2.0 * (static_cast<double>(right) - left) * (static_cast<double>(top) - bottom);
    if (box <= 0 || std::abs(covered - box) > 1e-4 * box) return std::nullopt;
    // The corners were found to lie on whole pixels, so these conversions to int lose nothing.
    const Scissor rect = Intersection(
        Intersection({static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right), static_cast<int>(top)},
                     run.scissor),
        surface);
    // At least three quarters of the surface, in whole numbers: on 1920 by 1080, a sheet of full
    // height must be 1440 wide or more.
    if (IsEmpty(rect) || 4 * Area(rect) < 3 * Area(surface)) return std::nullopt;
    return Sheet{index, first.color, rect};
}

// Sheets laid over one another, each premultiplied over what lies under it.
std::array<std::uint8_t, 4> LaidOver(const std::vector<std::array<std::uint8_t, 4>>& colours) {
    // Kept in floating point until the end, so that rounding happens once however many sheets
    // there are. Premultiplied {64, 0, 0, 128} with {0, 0, 64, 128} over it leaves 127/255 of the
    // first, giving {32, 0, 64, 192}.
    std::array<float, 4> sum{};
    for (const auto& colour : colours) {
        const float under = 1 - static_cast<float>(colour[3]) / 255;
        for (int channel = 0; channel < 4; ++channel)
            sum[channel] = static_cast<float>(colour[channel]) + sum[channel] * under;
    }
    std::array<std::uint8_t, 4> bytes{};
    for (int channel = 0; channel < 4; ++channel)
        bytes[channel] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[channel]), 0L, 255L));
    return bytes;
}

// `corner` is a copy that lends its remaining fields to all four corners; only colour and position
// are replaced. An empty `rect` adds nothing, so callers need not test for one.
void AddRectangle(DrawList& list, const Run& like, Corner corner, const Scissor& rect,
                  std::array<std::uint8_t, 4> colour) {
    if (IsEmpty(rect)) return;
    corner.color = colour;
    std::array<Corner, 4> polygon{corner, corner, corner, corner};
    const auto [left, bottom] = std::pair(static_cast<float>(rect.left), static_cast<float>(rect.bottom));
    const auto [right, top] = std::pair(static_cast<float>(rect.right), static_cast<float>(rect.top));
    polygon[0].x = left, polygon[0].y = bottom;
    polygon[1].x = left, polygon[1].y = top;
    polygon[2].x = right, polygon[2].y = top;
    polygon[3].x = right, polygon[3].y = bottom;
    list.AddPolygon(like, polygon);
}

// Copies the runs from `first` to before `end`, unmoved. The range is empty where two sheets
// follow directly on one another.
void AddRuns(DrawList& to, const DrawList& from, std::size_t first, std::size_t end) {
    if (first >= end) return;
    static thread_local DrawList part;
    part.AssignRuns(from, first, end);
    to.AddMoved(part, 0, 0);
    part.Clear();  // and with it the pictures that it holds
}

}  // namespace

bool MergeSheets(DrawList& list, const Scissor& surface) {
    // Refers into `list`, so the list must stay unchanged until the swap, after which `runs` is
    // not used.
    const std::vector<Run>& runs = list.Runs();
    std::vector<Sheet> sheets;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (const auto sheet = SheetOf(list, i, surface)) sheets.push_back(*sheet);
    }
    if (sheets.size() < 2) return false;
    // What every sheet covers, and what the shapes between the first and the last reach.
    Scissor common = surface;
    for (const Sheet& sheet : sheets) common = Intersection(common, sheet.rect);
    if (IsEmpty(common)) return false;
    Scissor between{0, 0, 0, 0};
    // `next` stays within `sheets`, as the loop ends before the last sheet's run. The sheets
    // between are passed over, since counting their reach would fill all of `common`.
    for (std::size_t i = sheets.front().run + 1, next = 1; i < sheets.back().run; ++i) {
        if (i == sheets[next].run) {
            ++next;
            continue;
        }
        // The rectangle that such a run reaches does not tell all that it does to the stencil or
        // takes from it, so the list is left alone.
        if (runs[i].stencil != DrawList::Stencil::Test || runs[i].maskDepth != 0) return false;
        const Scissor reach = Intersection(list.ReachOf(runs[i]), common);
        // One box round all the reaches, gaps included: shapes at columns 0 to 10 and 90 to 100 of
        // the same rows make it 0 to 100. The first reach replaces the empty box rather than
        // joining it, which could stretch it to the origin.
        if (!IsEmpty(reach)) between = IsEmpty(between) ? reach : Union(between, reach);
    }
    // Painted once, by all the sheets together.
    std::vector<Scissor> once;
    AddOutside(common, between, once);
    if (Contains(between, common)) return false;

    std::vector<std::array<std::uint8_t, 4>> colours;
    for (const Sheet& sheet : sheets) colours.push_back(sheet.colour);
    static thread_local DrawList merged;
    merged.Clear();
    std::vector<Scissor> apart;
    // `from` is the first run not yet copied. Runs before, between and after the sheets keep their
    // order, so shapes still lie over and under the same sheets as before.
    for (std::size_t s = 0, from = 0; s < sheets.size(); ++s) {
        const Sheet& sheet = sheets[s];
        AddRuns(merged, list, from, sheet.run);
        const Run& run = runs[sheet.run];
        const Corner& corner = list.Vertices()[list.Indices()[run.firstIndex]];
        if (s == 0) {
            // The blended colour can go in at the first sheet's place because no run between the
            // sheets reaches these rectangles.
            for (const Scissor& rect : once) AddRectangle(merged, run, corner, rect, LaidOver(colours));
        }
        apart.clear();
        // With `once`, these split the sheet's rectangle without overlap: what lies beyond
        // `common`, and `between`. Both are painted in the sheet's own colour at its own place in
        // the order.
        AddOutside(sheet.rect, common, apart);
        apart.push_back(between);
        for (const Scissor& rect : apart) AddRectangle(merged, run, corner, rect, sheet.colour);
        from = sheet.run + 1;
        if (s + 1 == sheets.size()) AddRuns(merged, list, from, runs.size());
    }
    std::swap(list, merged);
    merged.Clear();  // what the list was, and with it the pictures that it holds
    return true;
}

}  // namespace qv
