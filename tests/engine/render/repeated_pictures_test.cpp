#include "engine/render/repeated_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/render/rectangles.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;
using Area = RepeatedPictures::Area;

constexpr int kSide = 256;
constexpr Scissor kScreen{0, 0, kSide, kSide};

void Fill(DrawList& list, Rect rect, Color color) { list.AddSprite({}, {}, rect, color); }

// A mover breathing between two poses: a square a few pixels taller or not.
void Mover(DrawList& list, Rect rect, float pose) {
    list.BeginRepeating();
    Fill(list, {rect.x, rect.y, rect.width, rect.height + pose}, {0.8f, 0.4f, 0.2f, 1});
    list.EndRepeating();
}

// Follows the list as a frame that repaints the whole screen would, and marks the pictures to keep as kept.
std::vector<Area> Frame(RepeatedPictures& pictures, const DrawList& moving, const Scissor& box = kScreen) {
    pictures.Follow(moving, {}, std::span(&kScreen, 1), box, kSide, kSide);
    std::vector<Area> areas(pictures.Areas().begin(), pictures.Areas().end());
    pictures.Kept();
    return areas;
}

// Of a list of one area or none, whether it is kept now, shown from a kept picture, or neither.
std::optional<bool> KeptOrShown(const std::vector<Area>& areas) {
    if (areas.empty()) return std::nullopt;
    EXPECT_EQ(areas.size(), 1u);
    return areas.front().keep;
}

TEST(RepeatedPictures, AMoversPictureIsKeptTheFirstTimeItIsSeenAndShownAfter) {
    RepeatedPictures pictures;
    const auto pose = [](float grown) {
        DrawList list;
        Mover(list, {40, 40, 50, 50}, grown);
        return list;
    };
    EXPECT_EQ(KeptOrShown(Frame(pictures, pose(0))), true);
    EXPECT_EQ(KeptOrShown(Frame(pictures, pose(3))), true);
    for (int breath = 0; breath < 3; ++breath) {
        const std::vector<Area> low = Frame(pictures, pose(0)), high = Frame(pictures, pose(3));
        ASSERT_EQ(KeptOrShown(low), false);
        ASSERT_EQ(KeptOrShown(high), false);
        EXPECT_EQ(low.front().kept, 0);
        EXPECT_EQ(high.front().kept, 1);
    }
    EXPECT_EQ(pictures.KeptCount(), 2u);
    // The area is whole cells round what the mover may paint, a pixel more on each side for rounding.
    const Scissor cells = Frame(pictures, pose(0)).front().pixels;
    EXPECT_EQ(cells, (Scissor{32, 32, 96, 96}));
    // A picture painted a hair apart is another.
    EXPECT_EQ(KeptOrShown(Frame(pictures, pose(0.01f))), true);
    EXPECT_EQ(pictures.KeptCount(), 3u);
    pictures.Forget();
    EXPECT_EQ(pictures.KeptCount(), 0u);
    EXPECT_EQ(KeptOrShown(Frame(pictures, pose(0))), true);
}

// What reaches the mover's cells before it lies under it in its picture, and a change to it is another picture; what
// follows it is painted over the copy, and changes nothing.
TEST(RepeatedPictures, WhatLiesUnderAMoverIsInItsPictureAndWhatFollowsIsPaintedOverIt) {
    const auto frame = [](float under, float over) {
        DrawList list;
        Fill(list, {under, 50, 4, 4}, {1, 1, 1, 0.5f});  // a mote under the mover
        Fill(list, {0, 0, kSide, 20}, {0, 0, 0, 0.5f});  // a shade far from it
        Mover(list, {40, 40, 50, 50}, 0);
        Fill(list, {over, 60, 4, 4}, {1, 1, 1, 0.5f});  // a mote over it
        return list;
    };
    RepeatedPictures drifting;
    for (int step = 0; step < 6; ++step) EXPECT_TRUE(Frame(drifting, frame(44 + step, 50)).empty()) << step;
    RepeatedPictures still;
    for (int step = 0; step < 6; ++step) {
        const DrawList list = frame(50, 44 + step);
        const std::vector<Area> areas = Frame(still, list);
        if (step < 1) continue;
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_EQ(still.InPicture(areas.front()), (std::vector<std::uint8_t>{1, 1, 0, 0, 1, 1, 0, 0}));
        EXPECT_EQ(still.Following(areas.front(), 10), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1}));
        // Nothing outside the areas needs the motes nor the mover, but the shade reaches past them.
        EXPECT_EQ(still.WithinAreas(8), (std::vector<std::uint8_t>{1, 1, 0, 0, 1, 1, 1, 1}));
    }
    EXPECT_EQ(still.KeptCount(), 1u);
}

// Two movers that overlap: the cells that both reach are the second's, whose picture holds the first's triangles there
// under its own, and nothing of the second is painted over the first's copy.
TEST(RepeatedPictures, ACellIsTheLastMoversToReachIt) {
    RepeatedPictures pictures;
    std::vector<Area> areas;
    for (int frame = 0; frame < 3; ++frame) {
        DrawList list;
        Mover(list, {20, 20, 60, 60}, 0);
        Mover(list, {70, 20, 60, 60}, 0);
        areas = Frame(pictures, list);
    }
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].pixels, (Scissor{16, 16, 64, 96}));
    EXPECT_EQ(areas[1].pixels, (Scissor{64, 16, 144, 96}));
    EXPECT_EQ(pictures.InPicture(areas[0]), (std::vector<std::uint8_t>{1, 1, 0, 0}));
    EXPECT_EQ(pictures.InPicture(areas[1]), (std::vector<std::uint8_t>{1, 1, 1, 1}));
    EXPECT_EQ(pictures.Following(areas[0], 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(RepeatedPictures, AreasAreLeftOutWhereAKeptPictureCouldNotShowThem) {
    struct Case {
        const char* name;
        Scissor box;
        Scissor region;
        bool masked;
        bool marked;
    };
    const Case cases[] = {
        {"partly outside the picture under what moves", {40, 0, kSide, kSide}, kScreen, false, true},
        {"where no region reaches", kScreen, {150, 150, 200, 200}, false, true},
        {"with a mask drawn", kScreen, kScreen, true, true},
        {"not marked as a mover", kScreen, kScreen, false, false},
    };
    for (const Case& c : cases) {
        RepeatedPictures pictures;
        DrawList list;
        if (c.masked) {
            list.BeginMask();
            Fill(list, {0, 0, 10, 10}, kWhite);
            list.EndMask();
            list.PopMask();
        }
        if (c.marked) {
            Mover(list, {40, 40, 50, 50}, 0);
        } else {
            Fill(list, {40, 40, 50, 50}, kWhite);
        }
        for (int frame = 0; frame < 3; ++frame) pictures.Follow(list, {}, std::span(&c.region, 1), c.box, kSide, kSide);
        EXPECT_TRUE(pictures.Areas().empty()) << c.name;
    }
}

// A picture under what moves painted anew, as when more of the screen has settled into it, leaves the kept pictures
// whose cells it paints as before.
TEST(RepeatedPictures, ThePictureUnderWhatMovesPaintedAnewKeepsThoseWhoseCellsItPaintsAsBefore) {
    const auto under = [](Color left) {
        DrawList list;
        Fill(list, {10, 10, 60, 60}, left);
        Fill(list, {140, 140, 60, 60}, {0.1f, 0.2f, 0.3f, 1});
        return list;
    };
    DrawList moving;
    Mover(moving, {20, 20, 40, 40}, 0);
    Mover(moving, {150, 150, 40, 40}, 0);
    RepeatedPictures pictures;
    for (int frame = 0; frame < 3; ++frame) {
        pictures.Follow(moving, under(kWhite), std::span(&kScreen, 1), kScreen, kSide, kSide);
        pictures.Kept();
    }
    ASSERT_EQ(pictures.KeptCount(), 2u);
    EXPECT_EQ(pictures.Renewed(under(kWhite)), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(pictures.Renewed(under({0.5f, 0.5f, 0.5f, 1})), (std::vector<std::size_t>{1}));
    // The one let go is kept again.
    pictures.Follow(moving, under(kWhite), std::span(&kScreen, 1), kScreen, kSide, kSide);
    ASSERT_EQ(pictures.Areas().size(), 2u);
    EXPECT_TRUE(pictures.Areas()[0].keep);
    EXPECT_EQ(pictures.Areas()[1].kept, 0);
    EXPECT_EQ(pictures.Areas()[1].pixels.left, 144);
}

// A texture made where one let go lay, as an allocator hands the same memory out again, is still another picture.
TEST(RepeatedPictures, AKeptPictureGoesWhenATextureMadeWhereAnotherLayIsUnderIt) {
    alignas(TextureState) std::array<std::byte, sizeof(TextureState)> place{};
    const auto madeThere = [&place] {
        auto* state = new (place.data()) TextureState{.width = 1, .height = 1, .source = PixelSource{}};
        return Texture(std::shared_ptr<TextureState>(state, [](TextureState* made) { made->~TextureState(); }));
    };
    const auto under = [](const Texture& texture) {
        DrawList list;
        list.AddSprite(Sprite::Create(texture), {}, {10, 10, 60, 60}, kWhite);
        return list;
    };
    DrawList moving;
    Mover(moving, {20, 20, 40, 40}, 0);
    RepeatedPictures pictures;
    {
        const Texture first = madeThere();
        for (int frame = 0; frame < 3; ++frame) {
            pictures.Follow(moving, under(first), std::span(&kScreen, 1), kScreen, kSide, kSide);
            pictures.Kept();
        }
        ASSERT_EQ(pictures.KeptCount(), 1u);
        EXPECT_EQ(pictures.Renewed(under(first)), (std::vector<std::size_t>{0}));
    }
    const Texture second = madeThere();
    ASSERT_EQ(static_cast<void*>(second.State()), static_cast<void*>(place.data()));
    EXPECT_TRUE(pictures.Renewed(under(second)).empty());
}

TEST(RepeatedPictures, KeepsNoMorePixelsThanSomeScreens) {
    RepeatedPictures pictures;
    // Each pose's area is a quarter of the screen.
    const int poses = RepeatedPictures::kKeptScreens * 4 + 2;
    for (int round = 0; round < 3; ++round) {
        for (int pose = 0; pose < poses; ++pose) {
            DrawList list;
            Mover(list, {2, 2, 120, 120}, static_cast<float>(pose) * 0.25f);
            Frame(pictures, list);
        }
    }
    EXPECT_EQ(pictures.KeptCount(), static_cast<std::size_t>(RepeatedPictures::kKeptScreens * 4));
}

// On a large screen four screens would be more than the pixels kept may take together.
TEST(RepeatedPictures, KeepsNoMoreThanTheirBoundOnALargeScreen) {
    constexpr int kLarge = 2048;
    constexpr Scissor kWhole{0, 0, kLarge, kLarge};
    RepeatedPictures pictures;
    // Each pose's area is a quarter of the screen, a mebipixel.
    for (int round = 0; round < 3; ++round) {
        for (int pose = 0; pose < 8; ++pose) {
            DrawList list;
            Mover(list, {2, 2, 1000, 1000}, static_cast<float>(pose) * 0.25f);
            pictures.Follow(list, {}, std::span(&kWhole, 1), kWhole, kLarge, kLarge);
            pictures.Kept();
        }
    }
    EXPECT_EQ(pictures.KeptCount(), static_cast<std::size_t>(RepeatedPictures::kMostKeptPixels / (1024 * 1024)));
}

// A cell's hash follows its own pixels and its shape: a picture's edge cells, narrower or lower than the rest, hash
// apart from any other cell of the same bytes.
TEST(RepeatedPictures, ACellsHashFollowsItsPixelsAndItsShape) {
    constexpr Scissor kPicture{0, 0, 24, 24};
    std::vector<std::uint8_t> bytes(24 * 24 * 4, 7);
    const std::vector<std::uint64_t> plain = RepeatedPictures::CellPixels(bytes, kPicture);
    ASSERT_EQ(plain.size(), 4u);
    // On the right a cell 8 pixels wide and 16 high, above one 16 wide and 8 high: the same 512 bytes.
    EXPECT_NE(plain[1], plain[2]);
    EXPECT_NE(plain[0], plain[1]);
    bytes[(20 * 24 + 3) * 4] = 8;  // in the cell above on the left
    const std::vector<std::uint64_t> changed = RepeatedPictures::CellPixels(bytes, kPicture);
    EXPECT_EQ(changed[0], plain[0]);
    EXPECT_EQ(changed[1], plain[1]);
    EXPECT_NE(changed[2], plain[2]);
    EXPECT_EQ(changed[3], plain[3]);
    EXPECT_TRUE(RepeatedPictures::CellPixels(std::span(bytes).first(100), kPicture).empty());
}

// A cell's hash changes with any change to its own pixels, its bytes changed or the same bytes in another order, and
// with none to another cell's, in a picture of odd size whose edge cells are narrow and low.
TEST(RepeatedPictures, ACellsHashChangesWithItsOwnPixelsAlone) {
    constexpr int kWidth = 37, kHeight = 21;  // cells of 16 and 5 pixels across, 16 and 5 up
    constexpr Scissor kPicture{100, 40, 100 + kWidth, 40 + kHeight};
    std::vector<std::uint8_t> bytes(kWidth * kHeight * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 % 251);
    const std::vector<std::uint64_t> before = RepeatedPictures::CellPixels(bytes, kPicture);
    ASSERT_EQ(before.size(), 6u);
    const auto at = [&](std::vector<std::uint8_t>& picture, int x, int y) { return &picture[(y * kWidth + x) * 4]; };
    const struct {
        const char* change;
        std::function<void(std::vector<std::uint8_t>&)> apply;
        std::set<std::size_t> cells;
    } cases[] = {
        {"the last byte of the picture", [&](auto& p) { ++at(p, 36, 20)[3]; }, {5}},
        {"a byte of a narrow cell's first row", [&](auto& p) { ++at(p, 32, 0)[0]; }, {2}},
        {"two rows of a cell swapped",
         [&](auto& p) { std::swap_ranges(at(p, 16, 3), at(p, 32, 3), at(p, 16, 4)); },
         {1}},
        {"two pixels of a low cell swapped",
         [&](auto& p) { std::swap_ranges(at(p, 3, 17), at(p, 4, 17), at(p, 4, 17)); },
         {3}},
        {"a pixel's channels in another order", [&](auto& p) { std::swap(at(p, 20, 10)[0], at(p, 20, 10)[2]); }, {1}},
        {"a row's pixels across two cells moved by one",
         [&](auto& p) { std::rotate(at(p, 0, 7), at(p, 1, 7), at(p, 20, 7)); },
         {0, 1}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> changed = bytes;
        c.apply(changed);
        const std::vector<std::uint64_t> after = RepeatedPictures::CellPixels(changed, kPicture);
        ASSERT_EQ(after.size(), before.size()) << c.change;
        for (std::size_t cell = 0; cell < before.size(); ++cell)
            EXPECT_EQ(after[cell] != before[cell], c.cells.contains(cell)) << c.change << ", cell " << cell;
    }
}

// Poses alike but for a cell each hold that cell's pixels apart and share the rest, so that twice the pictures that
// would fit whole are kept: only the cells whose pixels no slot holds yet are to be copied into theirs.
TEST(RepeatedPictures, PicturesShareTheSlotsOfTheirCellsOfTheSamePixels) {
    constexpr int kLarge = 2048;
    constexpr Scissor kWhole{0, 0, kLarge, kLarge};
    constexpr int kPoses = 8;
    RepeatedPictures pictures;
    std::vector<std::size_t> freshCells;
    for (int round = 0; round < 3; ++round) {
        for (int pose = 0; pose < kPoses; ++pose) {
            DrawList list;
            Mover(list, {2, 2, 1000, 1000}, static_cast<float>(pose) * 0.25f);
            pictures.Follow(list, {}, std::span(&kWhole, 1), kWhole, kLarge, kLarge);
            std::vector<std::vector<std::uint64_t>> pixels;
            for (const Area& area : pictures.Areas()) {
                if (!area.keep) continue;
                const Scissor cells{area.pixels.left / 16, area.pixels.bottom / 16, area.pixels.right / 16,
                                    area.pixels.top / 16};
                std::vector<std::uint64_t>& cell = pixels.emplace_back(qv::Area(cells));
                for (std::size_t i = 0; i < cell.size(); ++i) cell[i] = i + 1;
                cell.back() = 1000000 + pose;
            }
            const std::vector<RepeatedPictures::Fresh> fresh = pictures.Kept(pixels);
            if (!pixels.empty()) freshCells.push_back(fresh.size());
        }
    }
    EXPECT_EQ(pictures.KeptCount(), static_cast<std::size_t>(kPoses));
    ASSERT_EQ(freshCells.size(), static_cast<std::size_t>(kPoses));
    EXPECT_EQ(freshCells.front(), 63u * 63u);
    for (std::size_t pose = 1; pose < freshCells.size(); ++pose) EXPECT_EQ(freshCells[pose], 1u) << pose;
    DrawList low, high;
    Mover(low, {2, 2, 1000, 1000}, 0);
    Mover(high, {2, 2, 1000, 1000}, 0.25f);
    pictures.Follow(low, {}, std::span(&kWhole, 1), kWhole, kLarge, kLarge);
    const Area first = pictures.Areas().front();
    pictures.Follow(high, {}, std::span(&kWhole, 1), kWhole, kLarge, kLarge);
    const Area second = pictures.Areas().front();
    EXPECT_EQ(pictures.SlotAt(first, 0, 0), pictures.SlotAt(second, 0, 0));
    EXPECT_NE(pictures.SlotAt(first, 62, 62), pictures.SlotAt(second, 62, 62));
    EXPECT_EQ(pictures.SlotAt(first, 63, 0), KeptCells::kNone);
    EXPECT_EQ(pictures.CellPages(), 1u);
    pictures.Forget();
    EXPECT_EQ(pictures.CellPages(), 0u);
}

// Cells of 16 pixels, as columns and rows of the screen's grid.
using Cells = std::set<std::pair<int, int>>;

// Of each cell that the rectangles reach, how many of its pixels they cover.
std::map<std::pair<int, int>, long long> CoverOfCells(std::span<const Scissor> rectangles) {
    constexpr int kCell = RepeatedPictures::kCell;
    std::map<std::pair<int, int>, long long> cover;
    for (const Scissor& r : rectangles) {
        for (int row = r.bottom / kCell; row * kCell < r.top; ++row) {
            for (int column = r.left / kCell; column * kCell < r.right; ++column) {
                const Scissor cell{column * kCell, row * kCell, (column + 1) * kCell, (row + 1) * kCell};
                cover[{column, row}] += qv::Area(Intersection(r, cell));
            }
        }
    }
    return cover;
}

// The cells that the rectangles cover whole.
Cells WholeCells(std::span<const Scissor> rectangles) {
    Cells cells;
    for (const auto& [cell, pixels] : CoverOfCells(rectangles)) {
        if (pixels == RepeatedPictures::kCell * RepeatedPictures::kCell) cells.insert(cell);
    }
    return cells;
}

// The area's cells (columns 2 to 5, rows 2 to 5) in those rows.
Cells Rows(int bottom, int top) {
    Cells cells;
    for (int row = bottom; row < top; ++row) {
        for (int column = 2; column < 6; ++column) cells.insert({column, row});
    }
    return cells;
}

constexpr Scissor kAroundTheMover{0, 0, 128, 128};

// Between its two poses, the mover's picture differs in its top row of cells alone (made up here, as the renderer
// would read them back). A frame leaves out the pixels that show what the window shows there: those of a cell whose
// kept picture is the same there, but for what the triangles over it, then or now, may reach where those changed.
TEST(RepeatedPictures, WhatShowsWhatTheWindowShowsIsLeftOut) {
    RepeatedPictures pictures;
    std::vector<Scissor> unchanged;
    const auto frame = [&](float pose, std::optional<Rect> mote = std::nullopt,
                           const Scissor& region = kAroundTheMover) {
        DrawList list;
        Mover(list, {40, 40, 50, 50}, pose);
        if (mote) Fill(list, *mote, {1, 1, 1, 0.5f});
        pictures.Follow(list, {}, std::span(&region, 1), kScreen, kSide, kSide);
        unchanged = pictures.Unchanged(list, std::span(&region, 1));
        std::vector<std::vector<std::uint64_t>> pixels;
        for (const Area& area : pictures.Areas()) {
            if (!area.keep) continue;
            std::vector<std::uint64_t> cells(16);
            for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = pose > 0 && i >= 12 ? 100 + i : i + 1;
            pixels.push_back(cells);
        }
        pictures.Kept(pixels);
        return WholeCells(unchanged);
    };
    // Kept when first seen: nothing is known of what the window shows until a kept picture has shown it.
    EXPECT_TRUE(frame(0).empty());
    EXPECT_TRUE(frame(3).empty());
    EXPECT_TRUE(frame(0).empty());
    EXPECT_EQ(frame(3), Rows(2, 5));
    EXPECT_EQ(frame(0), Rows(2, 5));
    // A mote over the mover, in one cell: repainted about where it may reach when it comes and when it goes, and left
    // out while it stays.
    const Rect mote{50, 50, 4, 4};
    const Scissor moteReach{49, 49, 56, 56};
    Cells lessMote = Rows(2, 5);
    lessMote.erase({3, 3});
    // Of the cell less what the mote reaches, the largest band beside it, since each rectangle left out cuts the
    // regions into more.
    const long long aroundTheMote = 16 * (64 - moteReach.top);
    EXPECT_EQ(frame(3, mote), lessMote);
    EXPECT_EQ((CoverOfCells(unchanged)[{3, 3}]), aroundTheMote);
    EXPECT_EQ(frame(0, mote), Rows(2, 5));
    EXPECT_EQ(frame(3), lessMote);
    EXPECT_EQ((CoverOfCells(unchanged)[{3, 3}]), aroundTheMote);
    // A frame that repaints the whole window leaves out nothing, and what it painted is known after.
    EXPECT_TRUE(frame(0, std::nullopt, kScreen).empty());
    EXPECT_TRUE(unchanged.empty());
    EXPECT_EQ(frame(3), Rows(2, 5));
    // A frame whose regions miss the mover changed nothing there, whatever its list says.
    EXPECT_TRUE(frame(0, std::nullopt, {150, 150, 200, 200}).empty());
    EXPECT_EQ(frame(3), Rows(2, 6));
    // What the window shows is forgotten with the pictures.
    pictures.Forget();
    EXPECT_TRUE(frame(0).empty());
}

// Cut by the cells left out, the regions become more rectangles, never more than their most and never past the
// regions themselves: only the regions are ready to paint, and a union of two pieces would paint between them.
TEST(RepeatedPictures, RegionsAreCutWithinThemselvesAndTheirMost) {
    const std::vector<Scissor> regions = {{0, 0, 100, 100}, {150, 0, 250, 100}};
    // A hole in each region, the larger first, and then a checkerboard of cells over both.
    std::vector<Scissor> holes = {{10, 10, 40, 40}, {160, 10, 230, 90}};
    for (int y = 0; y < 96; y += 32) {
        for (int x = 48; x < 240; x += 32) holes.push_back({x, y, x + 16, y + 16});
    }
    constexpr std::size_t kMost = 12;
    const std::vector<Scissor> cut = RepeatedPictures::Cut(regions, holes, kMost);
    EXPECT_LE(cut.size(), kMost);
    double area = 0;
    for (std::size_t i = 0; i < cut.size(); ++i) {
        area += qv::Area(cut[i]);
        EXPECT_TRUE(std::ranges::any_of(regions, [&](const Scissor& r) { return Contains(r, cut[i]); })) << i;
        EXPECT_FALSE(Overlap(cut[i], holes[0]) || Overlap(cut[i], holes[1])) << i;
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(cut[i], cut[j])) << i << " " << j;
    }
    EXPECT_LE(area, 2 * 100 * 100 - 30 * 30 - 70 * 80);
    // Holes that cut into few pieces are all cut.
    const std::vector<Scissor> few = RepeatedPictures::Cut(regions, {{0, 0, 50, 100}, {200, 0, 250, 100}}, kMost);
    EXPECT_EQ(few, (std::vector<Scissor>{{50, 0, 100, 100}, {150, 0, 200, 100}}));
}

}  // namespace
}  // namespace qv
