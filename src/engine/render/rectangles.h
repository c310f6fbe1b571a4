// Rectangles of whole pixels. Private to the renderer.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/render/draw_list.h"

namespace qv {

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

// What is left of `area` outside `hole`, in at most four rectangles.
inline void AddOutside(const DrawList::Scissor& area, const DrawList::Scissor& hole,
                       std::vector<DrawList::Scissor>& out) {
    const int bottom = std::max(area.bottom, hole.bottom), top = std::min(area.top, hole.top);
    const int left = std::max(area.left, hole.left), right = std::min(area.right, hole.right);
    if (left >= right || bottom >= top) return out.push_back(area);
    if (area.bottom < bottom) out.push_back({area.left, area.bottom, area.right, bottom});
    if (top < area.top) out.push_back({area.left, top, area.right, area.top});
    if (area.left < left) out.push_back({area.left, bottom, left, top});
    if (right < area.right) out.push_back({right, bottom, area.right, top});
}

}  // namespace qv
