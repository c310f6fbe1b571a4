// Pictures of the movers whose poses come back, as a breath's (see DrawList::BeginRepeating). A mover's area, the cells
// of a grid that its triangles reach, is kept as the frame paints it: the kept picture under everything that moves,
// then every moving triangle that reaches the area, in order, up to the mover's last. When the same triangles come
// back, the frame copies the area from the kept picture and paints there only what follows. A cell is the last
// mover's to reach it. The pictures hold their cells in shared slots (KeptCells), each cell's pixels once. Needs no
// graphics card.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/kept_cells.h"
#include "engine/render/texture.h"

namespace qv {

class RepeatedPictures {
public:
    using Scissor = DrawList::Scissor;

    // The cells that the pictures kept hold, each once, are at most this many screens of pixels, and never more than
    // 16 MiB of them; once they would be, no more pictures are kept, and at the next frame those not shown for this
    // many frames are let go, as a figure's poses while it came in, kept at once and never seen again.
    static constexpr int kKeptScreens = 4;
    static constexpr long long kMostKeptPixels = 16LL * 1024 * 1024 / 4;
    static constexpr std::uint64_t kUnshownFrames = 120;

    // Of the grid's cells, in pixels.
    static constexpr int kCell = 16;

    struct Area {
        Scissor pixels;              // round its cells
        std::vector<Scissor> cells;  // each row's neighbours joined
        std::size_t end = 0;         // the moving triangles before it that reach the pixels make its picture
        int kept = -1;               // the kept picture that shows it, or -1
        bool keep = false;           // its picture is new and is to be kept: painted, then shown as a kept one
    };

    // Finds this frame's areas among the first `triangles` of `moving`, those within `box`, where the kept picture
    // under what moves lies, that the regions reach and that a kept picture shows or that is to be kept: at once
    // where it is painted of movers alone, else once it came back since last seen.
    // None where masks are drawn, since a kept picture holds no stencil. What follows them, as the picture over what
    // moves laid over the regions, may reach any area. `still` tells, of the triangles in order, those that have stood
    // still, caught between moving ones.
    void Follow(const DrawList& moving, const DrawList& under, std::span<const Scissor> regions, const Scissor& box,
                int width, int height, std::size_t triangles = SIZE_MAX, std::span<const std::uint8_t> still = {});
    std::span<const Area> Areas() const { return _areas; }
    // For each triangle of the list followed, in order: whether it is in the area's picture.
    std::vector<std::uint8_t> InPicture(const Area& area) const;
    // Whether it is painted after the area's picture, over its copy.
    std::vector<std::uint8_t> Following(const Area& area, std::size_t triangles) const;
    // Whether it lies wholly within some area, so that nothing outside them needs it.
    std::vector<std::uint8_t> WithinAreas(std::size_t triangles) const;
    // A cell of a picture painted this frame whose pixels no slot held: they are to be copied from the picture, the
    // `picture`th painted, into the slot.
    struct Fresh {
        std::size_t picture;
        Scissor pixels;  // of the screen
        std::uint32_t slot;
    };
    // The areas to keep now have been painted, each into a picture in turn, and are kept under the next numbers,
    // which Follow names. With each, its pixels as the target holds them over the area's rectangle, from its lower
    // left (see CellPixels): cells of the same pixels share a slot. Returns the cells whose slots are new.
    std::vector<Fresh> Kept(std::span<const std::vector<std::uint64_t>> cellPixels = {});
    // The slot that holds a cell of an area shown from a kept picture, by the screen's column and row of cells.
    std::uint32_t SlotAt(const Area& area, int column, int row) const;
    // The pages of slots that the kept pictures' cells lie in (see KeptCells).
    std::size_t CellPages() const { return _cells.Pages(); }
    // Of a picture read back over the area's rectangle, four bytes a pixel in any one order, by rows from the bottom: a
    // hash of each cell's pixels, the rectangle's cells row by row.
    static std::vector<std::uint64_t> CellPixels(std::span<const std::uint8_t> bytes, const Scissor& pixels);
    // The pixels of this frame's areas that show what they showed when the window last painted them, as rectangles:
    // their cell's kept picture has the same pixels there, and nothing painted over them changed. The regions need not
    // reach them. None in a frame painted whole, since the window may have lost its picture. Of the frame's list
    // followed, `moving` again.
    std::vector<Scissor> Unchanged(const DrawList& moving, std::span<const Scissor> regions);
    // The regions less the holes, in at most `most` rectangles and never past the regions, since only the regions are
    // ready to paint (the picture over what moves is laid over them alone): the largest holes first, as many as fit.
    static std::vector<Scissor> Cut(std::span<const Scissor> regions, std::vector<Scissor> holes, std::size_t most);
    // The window's picture holds nothing known of any cell.
    void ForgetShown();
    // The picture under what moves was painted anew: only the kept pictures whose cells it paints as before stay, and
    // their numbers before, in order, are returned.
    std::vector<std::size_t> Renewed(const DrawList& under);
    // The pictures can no longer be shown: the screen is another, or nothing lies under what moves.
    void Forget();
    std::size_t KeptCount() const { return _kept.size(); }

private:
    struct Shape {
        Scissor pixels;
        std::uint32_t run;
        std::uint32_t first;  // of its corners within the run
        std::uint16_t mover;
        bool still;  // caught between moving ones
    };
    // What a kept picture's triangles paint: their runs' state and their corners, in order.
    struct Key {
        std::uint64_t hash = 0;
        std::vector<Scissor> cells;
        std::vector<DrawList::Run> runs;  // each with its triangles' count, from 0
        std::vector<DrawList::PackedVertex> corners;
        // Every triangle is a mover's, whose poses come back, or stands still: nothing else that moves lies under it.
        bool moversOnly = true;
        std::uint64_t under = 0;  // of what the picture under what moves paints in the cells, which a key found lacks
        std::vector<std::uint64_t> cellPixels;  // of its cells once it is painted (see CellPixels); none before
        std::vector<std::uint32_t> slots;       // of the rectangle's cells, as cellPixels; none outside its cells
        std::uint64_t shown = 0;                // the frame followed that last found it, or kept it
        // Compared byte for byte, as the corners are painted.
        bool operator==(const Key& other) const;
    };

    bool Measure(const DrawList& moving, std::size_t triangles, int width, int height,
                 std::span<const std::uint8_t> still);
    // The pixels of the slots held, whole cells.
    long long HeldPixels() const { return static_cast<long long>(_cells.Count()) * kCell * kCell; }
    void TakeCells(Key& key, std::size_t picture, std::vector<Fresh>& fresh);
    void GiveCells(const Key& key);
    std::vector<Area> MoversAreas();
    static bool Touches(const Scissor& pixels, const Area& area);
    static bool Reached(const Area& area, std::span<const Scissor> regions);
    // The cells that the pixels touch, as a range of columns and rows.
    Scissor CellsOf(const Scissor& pixels) const;
    Key KeyOf(const DrawList& moving, const Area& area) const;
    static std::uint64_t UnderOf(const DrawList& under, std::span<const Scissor> cells);
    bool Reaches(std::size_t shape, const Area& area) const;
    int Find(const Key& key) const;
    bool SeenBefore(std::uint64_t hash);
    void LetUnshownGo();
    // Of each cell within a shown picture's area, the triangles painted over the picture there, in order.
    void HashFollowers(const DrawList& moving);
    // Of the triangle's run's state and its corners, never 0.
    static std::uint64_t TriangleHash(const DrawList& moving, const Shape& shape);
    std::size_t CellAt(int column, int row) const { return static_cast<std::size_t>(row) * _columns + column; }
    // The cells that the regions reach and that no kept picture shows are no longer known.
    void ForgetReached(std::span<const Scissor> regions);

    // Of the triangles painted over a kept picture in a cell: their state and corners, and the pixels they may reach.
    struct Followers {
        std::uint64_t hash = 0;
        Scissor reach{0, 0, 0, 0};
    };
    // What the window shows in a cell: a kept picture's pixels and what lies over them.
    struct Shown {
        std::uint64_t pixels = 0;
        Followers followers;
        bool known = false;
    };
    static void LeaveOut(const Shown& before, const Shown& now, const Scissor& cell, std::vector<Scissor>& unchanged);
    static std::vector<Scissor> JoinedUp(std::vector<Scissor> rectangles);
    Scissor CellPixelsAt(int column, int row) const;

    std::vector<Shape> _shapes;  // of the list followed
    int _width = 0;
    int _height = 0;
    int _columns = 0;
    int _rows = 0;
    // Of each cell, the mover whose triangles reach it last, and then the area that it is in, from 1; 0 for none.
    std::vector<std::uint16_t> _grid;
    std::vector<Area> _areas;
    std::vector<Key> _kept;
    std::vector<Key> _toKeep;  // of the areas to keep, in order
    std::vector<std::uint64_t> _seen;
    std::uint64_t _frames = 0;  // followed
    bool _wanting = false;      // room for a picture to keep, at the frame before
    KeptCells _cells;
    long long _mostPixels = 0;
    std::vector<Shown> _shown;           // of each cell, as the window last painted it
    std::vector<Followers> _followers;   // of each cell, this frame
    std::vector<std::uint8_t> _reached;  // of each cell, by this frame's regions
    std::vector<Scissor> _areaCells;     // of each area, the cells round it, while its followers are hashed
};

}  // namespace qv
