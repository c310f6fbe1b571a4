// The cells of the movers' kept pictures, each of their pixels held once however many pictures show it: a breath's
// poses share most of their cells, since only the parts that moved differ. A cell is held in a slot of pages of cells
// laid in rows. Needs no graphics card. Private to the renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

namespace qv {

class KeptCells {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    // A page of cells, in cells: 2048 by 512 pixels of cells of 16.
    static constexpr int kAcross = 128;
    static constexpr int kUp = 32;
    static constexpr std::uint32_t kPerPage = kAcross * kUp;

    // The slot that holds a cell of these pixels, taken once more; `fresh` tells that its pixels are yet to be copied
    // into it. The lowest slots free are taken first, so that a picture's new cells lie side by side.
    std::uint32_t Take(std::uint64_t pixels, bool& fresh);
    // For a cell whose pixels are not known, which no other picture shares.
    std::uint32_t TakeUnshared();
    // Let go by one of the pictures that took it.
    void Give(std::uint32_t slot);
    void Clear();
    // The slots held.
    std::size_t Count() const { return _slots.size() - _free.size(); }
    // The pages that the slots held lie in.
    std::size_t Pages() const;

private:
    struct Slot {
        std::uint64_t pixels = 0;
        std::uint32_t takers = 0;
        bool shared = false;
    };
    std::uint32_t Free();

    std::vector<Slot> _slots;
    std::set<std::uint32_t> _free;
    std::unordered_map<std::uint64_t, std::uint32_t> _slotOf;
};

}  // namespace qv
