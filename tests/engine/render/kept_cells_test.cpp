#include "engine/render/kept_cells.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

std::uint32_t Take(KeptCells& cells, std::uint64_t pixels, bool expectFresh) {
    bool fresh = !expectFresh;
    const std::uint32_t slot = cells.Take(pixels, fresh);
    EXPECT_EQ(fresh, expectFresh) << pixels;
    return slot;
}

TEST(KeptCells, CellsOfTheSamePixelsShareASlotUntilTheLastTakerGivesItBack) {
    KeptCells cells;
    const std::uint32_t a = Take(cells, 11, true);
    const std::uint32_t b = Take(cells, 22, true);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(Take(cells, 11, false), a);
    EXPECT_EQ(cells.Count(), 2u);
    cells.Give(a);
    EXPECT_EQ(Take(cells, 11, false), a);
    cells.Give(a);
    cells.Give(a);
    EXPECT_EQ(cells.Count(), 1u);
    // Gone, its pixels are another's to hold, in the lowest slot free.
    EXPECT_EQ(Take(cells, 33, true), a);
    EXPECT_EQ(Take(cells, 11, true), b + 1);
    // Given back more often than taken, a slot stays another's.
    cells.Give(b);
    cells.Give(b);
    EXPECT_EQ(Take(cells, 33, false), a);
}

TEST(KeptCells, AnUnknownCellSharesWithNoneAndPagesFollowTheHighestSlotHeld) {
    KeptCells cells;
    const std::uint32_t unknown = cells.TakeUnshared();
    EXPECT_NE(cells.TakeUnshared(), unknown);
    EXPECT_EQ(cells.Pages(), 1u);
    std::vector<std::uint32_t> slots;
    for (std::uint64_t pixels = 1; pixels <= KeptCells::kPerPage; ++pixels) slots.push_back(Take(cells, pixels, true));
    EXPECT_EQ(cells.Pages(), 2u);
    // Only the slots at the end go with their pages; one between holds its place.
    cells.Give(slots.back());
    cells.Give(slots.front());
    EXPECT_EQ(cells.Pages(), 2u);
    cells.Give(slots[slots.size() - 2]);
    EXPECT_EQ(cells.Pages(), 1u);
    EXPECT_EQ(cells.Count(), KeptCells::kPerPage - 1);
    cells.Clear();
    EXPECT_EQ(cells.Count(), 0u);
    EXPECT_EQ(cells.Pages(), 0u);
}

}  // namespace
}  // namespace qv
