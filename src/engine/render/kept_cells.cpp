/*
 * Counts the takers of each slot, finding shared cells by their pixels' key, so that equal keys
 * meet in one slot until its last taker gives it back.
 */
#include "engine/render/kept_cells.h"

#include <iterator>

namespace qv {

std::uint32_t KeptCells::Take(std::uint64_t pixels, bool& fresh) {
    if (const auto found = _slotOf.find(pixels); found != _slotOf.end()) {
        ++_slots[found->second].takers;
        fresh = false;
        return found->second;
    }
    const std::uint32_t slot = Free();
    _slots[slot] = {.pixels = pixels, .takers = 1, .shared = true};
    _slotOf.emplace(pixels, slot);
    fresh = true;
    return slot;
}

std::uint32_t KeptCells::TakeUnshared() {
    const std::uint32_t slot = Free();
    _slots[slot] = {.takers = 1};
    return slot;
}

void KeptCells::Give(std::uint32_t slot) {
    if (slot >= _slots.size() || _slots[slot].takers == 0 || --_slots[slot].takers > 0) return;
    // An unshared slot leaves its key at 0, which a shared cell may also have, so erasing without
    // this test could drop another slot's entry.
    if (_slots[slot].shared) _slotOf.erase(_slots[slot].pixels);
    _slots[slot] = {};
    _free.insert(slot);
    // The free slots at the end are no longer needed, and nor are their pages.
    while (!_free.empty() && *_free.rbegin() + 1 == _slots.size()) {
        // With five slots, 2 and 3 free, giving 4 drops 4, 3 and 2, leaving two.
        _free.erase(std::prev(_free.end()));
        _slots.pop_back();
    }
}

void KeptCells::Clear() { *this = {}; }

// Rounded up: 4096 slots fill one page, 4097 need two.
std::size_t KeptCells::Pages() const { return (_slots.size() + kPerPage - 1) / kPerPage; }

std::uint32_t KeptCells::Free() {
    if (_free.empty()) {
        _slots.emplace_back();
        return static_cast<std::uint32_t>(_slots.size() - 1);
    }
    const std::uint32_t slot = *_free.begin();
    _free.erase(_free.begin());
    return slot;
}

}  // namespace qv
