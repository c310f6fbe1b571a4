/*
 * Keeps a short unbroken series of changes, one a version, and adds them up on request. `Add`
 * keeps the versions consecutive, which lets `Between` judge from the first and last alone whether
 * it holds every step asked for.
 */
#include "engine/render/picture_changes.h"

#include <utility>

#include "engine/render/changed_regions.h"
#include "engine/render/rectangles.h"

namespace qv {

void PictureChanges::Add(std::uint32_t version, std::vector<Scissor> pixels) {
    // After a gap the older changes no longer lead up to this one: with 7 last, adding 9 drops
    // them, as what 8 changed is unknown.
    if (!_last.empty() && _last.back().version + 1 != version) _last.clear();
    if (_last.size() == kKept) _last.erase(_last.begin());
    _last.push_back({version, std::move(pixels)});
}

// Each change's rectangles less what those before them hold already, joined back should they grow too many.
std::optional<std::vector<DrawList::Scissor>> PictureChanges::Between(std::uint32_t from, std::uint32_t to) const {
    if (from == to) return std::vector<Scissor>{};
    // With 4 to 7 kept, going from 3 needs just those, but going from 2 would need change 3 too.
    if (_last.empty() || to < from || from + 1 < _last.front().version || to > _last.back().version) {
        return std::nullopt;
    }
    std::vector<Scissor> pixels;
    std::vector<Scissor> parts, outside;
    for (const Change& change : _last) {
        if (change.version <= from || change.version > to) continue;
        for (const Scissor& changed : change.pixels) {
            parts.assign(1, changed);
            for (const Scissor& held : pixels) {
                if (!Overlap(held, changed)) continue;
                outside.clear();
                for (const Scissor& part : parts) AddOutside(part, held, outside);
                parts.swap(outside);
            }
            // Added only once `parts` has been cut by every rectangle held, which keeps `pixels`
            // free of overlaps.
            pixels.insert(pixels.end(), parts.begin(), parts.end());
        }
    }
    if (pixels.size() > kMostChangedRegions) pixels = JoinedRegions(pixels, kMostChangedRegions);
    return pixels;
}

}  // namespace qv
