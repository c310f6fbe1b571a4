// Rectangles of whole pixels. Private to the renderer.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/render/draw_list.h"

namespace qv {

// The pixel whose lower edge lies at or below the position, held within a million pixels of the origin. Worked out
// without a call to the library's floor, since every triangle of a frame is measured so, several times.
inline int PixelBelow(float position) {
    constexpr float kFar = 1 << 20;
    const float held = std::clamp(position, -kFar, kFar);
    const int toward = static_cast<int>(held);
    return static_cast<float>(toward) > held ? toward - 1 : toward;
}

inline bool IsEmpty(const DrawList::Scissor& pixels) {
    return pixels.right <= pixels.left || pixels.top <= pixels.bottom;
}

inline DrawList::Scissor Intersection(const DrawList::Scissor& a, const DrawList::Scissor& b) {
    return {std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right), std::min(a.top, b.top)};
}

// The rectangle round both.
inline DrawList::Scissor Union(const DrawList::Scissor& a, const DrawList::Scissor& b) {
    return {std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right), std::max(a.top, b.top)};
}

// Its pixels; none for an empty one.
inline long long Area(const DrawList::Scissor& pixels) {
    return IsEmpty(pixels) ? 0 : static_cast<long long>(pixels.right - pixels.left) * (pixels.top - pixels.bottom);
}

// Whether they share a pixel.
inline bool Overlap(const DrawList::Scissor& a, const DrawList::Scissor& b) { return !IsEmpty(Intersection(a, b)); }

// Whether `inner` lies within `outer`.
inline bool Contains(const DrawList::Scissor& outer, const DrawList::Scissor& inner) {
    return outer.left <= inner.left && inner.right <= outer.right && outer.bottom <= inner.bottom &&
           inner.top <= outer.top;
}

// The rectangle round them all.
inline DrawList::Scissor BoundsOf(std::span<const DrawList::Scissor> rectangles) {
    DrawList::Scissor bounds{0, 0, 0, 0};
    for (const DrawList::Scissor& rectangle : rectangles) {
        bounds = IsEmpty(bounds) ? rectangle : Union(bounds, rectangle);
    }
    return bounds;
}

// Rectangles that overlap become the one round them, until none does.
inline std::vector<DrawList::Scissor> TakenIn(std::vector<DrawList::Scissor> rectangles) {
    for (std::size_t i = 0; i < rectangles.size();) {
        const auto other = std::find_if(rectangles.begin() + static_cast<std::ptrdiff_t>(i) + 1, rectangles.end(),
                                        [&](const DrawList::Scissor& r) { return Overlap(r, rectangles[i]); });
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

// What is left of `area` outside `hole`, which it overlaps, in at most four rectangles.
[[gnu::noinline]] inline void AddCutOutside(const DrawList::Scissor& area, const DrawList::Scissor& hole,
                                            std::vector<DrawList::Scissor>& out) {
    const int bottom = std::max(area.bottom, hole.bottom), top = std::min(area.top, hole.top);
    const int left = std::max(area.left, hole.left), right = std::min(area.right, hole.right);
    if (area.bottom < bottom) out.push_back({area.left, area.bottom, area.right, bottom});
    if (top < area.top) out.push_back({area.left, top, area.right, area.top});
    if (area.left < left) out.push_back({area.left, bottom, left, top});
    if (right < area.right) out.push_back({right, bottom, area.right, top});
}

// What is left of `area` outside `hole`, in at most four rectangles. Most holes miss most areas, which then stand
// whole.
inline void AddOutside(const DrawList::Scissor& area, const DrawList::Scissor& hole,
                       std::vector<DrawList::Scissor>& out) {
    if (!Overlap(area, hole)) return out.push_back(area);
    AddCutOutside(area, hole, out);
}

// Rectangles laid side by side in rows of one picture about as wide as it is high, in their order: where each one's
// corner lies in it, and its size.
struct SideBySide {
    std::vector<std::pair<int, int>> corners;
    int width = 0;
    int height = 0;
};

inline SideBySide LaidSideBySide(std::span<const DrawList::Scissor> rectangles) {
    double area = 0;
    int widest = 0;
    for (const DrawList::Scissor& rectangle : rectangles) {
        area += static_cast<double>(rectangle.right - rectangle.left) * (rectangle.top - rectangle.bottom);
        widest = std::max(widest, rectangle.right - rectangle.left);
    }
    SideBySide laid{.width = std::max(widest, static_cast<int>(std::ceil(std::sqrt(area))))};
    int x = 0, y = 0, rowHeight = 0;
    for (const DrawList::Scissor& rectangle : rectangles) {
        const int width = rectangle.right - rectangle.left;
        if (x + width > laid.width) std::tie(x, y, rowHeight) = std::tuple(0, y + rowHeight, 0);
        laid.corners.emplace_back(x, y);
        x += width;
        rowHeight = std::max(rowHeight, rectangle.top - rectangle.bottom);
    }
    laid.height = y + rowHeight;
    return laid;
}

// The parts of `reach` within the regions.
inline std::vector<DrawList::Scissor> Within(std::span<const DrawList::Scissor> reach,
                                             std::span<const DrawList::Scissor> regions) {
    std::vector<DrawList::Scissor> parts;
    for (const DrawList::Scissor& a : reach) {
        for (const DrawList::Scissor& b : regions) {
            if (const DrawList::Scissor part = Intersection(a, b); !IsEmpty(part)) parts.push_back(part);
        }
    }
    return parts;
}

// The rectangles with those that together make one rectangle, sharing a whole side, joined: the same pixels in fewer
// rectangles, for a copy that costs a call for each.
inline std::vector<DrawList::Scissor> Unbroken(std::span<const DrawList::Scissor> rectangles) {
    using Scissor = DrawList::Scissor;
    std::vector<Scissor> joined(rectangles.begin(), rectangles.end());
    // Columns first, those of the same sides in order upwards, then rows, those of the same height from the left.
    const auto join = [&](auto order, auto follows) {
        std::ranges::sort(joined, order);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < joined.size(); ++i) {
            if (kept > 0 && follows(joined[kept - 1], joined[i])) {
                joined[kept - 1] = Union(joined[kept - 1], joined[i]);
            } else {
                joined[kept++] = joined[i];
            }
        }
        joined.resize(kept);
    };
    join(
        [](const Scissor& a, const Scissor& b) {
            return std::tie(a.left, a.right, a.bottom) < std::tie(b.left, b.right, b.bottom);
        },
        [](const Scissor& a, const Scissor& b) { return a.left == b.left && a.right == b.right && a.top == b.bottom; });
    join(
        [](const Scissor& a, const Scissor& b) {
            return std::tie(a.bottom, a.top, a.left) < std::tie(b.bottom, b.top, b.left);
        },
        [](const Scissor& a, const Scissor& b) { return a.bottom == b.bottom && a.top == b.top && a.right == b.left; });
    return joined;
}

}  // namespace qv
