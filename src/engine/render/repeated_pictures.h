// Pictures of the movers whose poses come back, as a breath's (see DrawList::BeginRepeating). A mover's area, the cells
// of a grid that its triangles reach, is kept as the frame paints it: the kept picture under everything that moves,
// then every moving triangle that reaches the area, in order, up to the mover's last. When the same triangles come
// back, the frame copies the area from the kept picture and paints there only what follows. A cell is the first
// mover's to reach it. Needs no graphics card.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace qv {

class RepeatedPictures {
public:
    using Scissor = DrawList::Scissor;

    // The pictures kept together hold at most this many screens of pixels, and never more than 16 MiB of them; once
    // they do, no more are kept.
    static constexpr int kKeptScreens = 4;
    static constexpr long long kMostKeptPixels = 16LL * 1024 * 1024 / 4;

    // Of the grid's cells, in pixels.
    static constexpr int kCell = 16;

    struct Area {
        Scissor pixels;              // round its cells
        std::vector<Scissor> cells;  // each row's neighbours joined
        std::size_t end = 0;         // the moving triangles before it that reach the pixels make its picture
        int kept = -1;               // the kept picture that shows it, or -1
        bool keep = false;           // its picture is new and is to be kept: painted, then shown as a kept one
    };

    // Finds this frame's areas among `moving`, those within `box`, where the kept picture under what moves lies, that
    // the regions reach and that a kept picture shows or that came back since last seen. None where masks are drawn,
    // since a kept picture holds no stencil.
    void Follow(const DrawList& moving, const DrawList& under, std::span<const Scissor> regions, const Scissor& box,
                int width, int height);
    std::span<const Area> Areas() const { return _areas; }
    // For each triangle of the list followed, in order: whether it is in the area's picture.
    std::vector<std::uint8_t> InPicture(const Area& area) const;
    // Whether it is painted after the area's picture, over its copy.
    std::vector<std::uint8_t> Following(const Area& area, std::size_t triangles) const;
    // Whether it lies wholly within some area, so that nothing outside them needs it.
    std::vector<std::uint8_t> WithinAreas(std::size_t triangles) const;
    // The areas to keep now have been painted, each into the next picture in turn, which Follow names by number.
    void Kept();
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
    };
    // What a kept picture's triangles paint: their runs' state and their corners, in order.
    struct Key {
        std::uint64_t hash = 0;
        std::vector<Scissor> cells;
        std::vector<DrawList::Run> runs;  // each with its triangles' count, from 0
        std::vector<DrawList::PackedVertex> corners;
        std::uint64_t under = 0;  // of what the picture under what moves paints in the cells, which a key found lacks
        // Compared byte for byte, as the corners are painted.
        bool operator==(const Key& other) const;
    };

    bool Measure(const DrawList& moving, int width, int height);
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

    std::vector<Shape> _shapes;  // of the list followed
    int _width = 0;
    int _height = 0;
    int _columns = 0;
    int _rows = 0;
    // Of each cell, the mover whose triangles reach it first, and then the area that it is in, from 1; 0 for none.
    std::vector<std::uint16_t> _grid;
    std::vector<Area> _areas;
    std::vector<Key> _kept;
    std::vector<Key> _toKeep;  // of the areas to keep, in order
    std::vector<std::uint64_t> _seen;
    long long _keptPixels = 0;
    long long _mostPixels = 0;
};

}  // namespace qv
