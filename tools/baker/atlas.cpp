#include "atlas.h"

#include "bitmap.h"
#include "engine/render/sprite_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace qv::baker {
namespace {

constexpr int kMaxPackedArea = 400 * 400;
// Cells start on multiples of 8 and keep 4 repeated pixels on every side, which holds down to an eighth of the size.
constexpr int kBleed = 4;
constexpr int kGrid = 8;

int CellSide(int pixels) { return (pixels + 2 * kBleed + kGrid - 1) / kGrid * kGrid; }

struct Cell {
    const Picture* picture;
    int x;
    int y;
};

// Keeps the filled height of every grid column and puts each picture where it lies highest.
class Page {
public:
    bool TryAdd(const Picture& picture) {
        const int columns = CellSide(picture.width) / kGrid;
        const int height = CellSide(picture.height);
        int bestColumn = -1;
        int bestTop = kSpritePageSide - height + 1;
        for (int column = 0; column + columns <= kSpritePageSide / kGrid; ++column) {
            const int top = *std::max_element(_filled.begin() + column, _filled.begin() + column + columns);
            if (top >= bestTop) continue;
            bestTop = top;
            bestColumn = column;
        }
        if (bestColumn < 0) return false;
        std::fill_n(_filled.begin() + bestColumn, columns, bestTop + height);
        _cells.push_back({&picture, bestColumn * kGrid + kBleed, bestTop + kBleed});
        return true;
    }

    const std::vector<Cell>& Cells() const { return _cells; }
    int Height() const { return *std::max_element(_filled.begin(), _filled.end()); }
    // As wide as its cells reach: a page of one or two sprites loads no empty columns.
    int Width() const {
        const auto used = std::find_if(_filled.rbegin(), _filled.rend(), [](int filled) { return filled > 0; });
        return static_cast<int>(_filled.rend() - used) * kGrid;
    }

    std::string Name() const {
        std::string content = fmt::format("{} wide\n", Width());
        for (const Cell& cell : _cells) content += fmt::format("{} {} {}\n", cell.picture->name, cell.x, cell.y);
        return ContentHash(content) + ".png";
    }

    void Save(const fs::path& cache) const {
        const fs::path file = cache / Name();
        if (fs::exists(file)) return;
        Bitmap page(Width(), Height());
        for (const Cell& cell : _cells) page.Paste(Bitmap::Load(cache / cell.picture->name), cell.x, cell.y, kBleed);
        page.Save(file);
    }

private:
    std::array<int, kSpritePageSide / kGrid> _filled{};
    std::vector<Cell> _cells;
};

int WholeCells(int pixels) { return (pixels + kGrid - 1) / kGrid * kGrid; }

// A large part has a texture of its own, which a battle draws small. Its own edges are clear, so clear pixels above and
// to the right grow it to sides on which its mipmaps halve exactly, and are made with its decoding.
Placement AloneOnWholeCells(const Picture& picture, const fs::path& cache) {
    const int width = WholeCells(picture.width), height = WholeCells(picture.height);
    if (picture.part.empty() || (width == picture.width && height == picture.height)) return Placement::Alone(picture);
    const std::string name = ContentHash(picture.name + " on whole cells") + ".png";
    if (!fs::exists(cache / name))
        Bitmap::Load(cache / picture.name).Crop({0, picture.height - height, width, height}).Save(cache / name);
    return {name, width, height, 0, height - picture.height};
}

bool IsLarge(const Picture& picture) {
    return picture.width * picture.height > kMaxPackedArea ||
           CellSide(std::max(picture.width, picture.height)) > kSpritePageSide;
}

}  // namespace

std::map<std::string, Placement> PackPictures(const std::vector<Picture>& pictures, const fs::path& cache) {
    std::map<std::string, Placement> placements;
    std::set<std::string> seen;
    std::vector<Page> pages;
    for (const Picture& picture : pictures) {
        if (!seen.insert(picture.name).second) continue;
        if (IsLarge(picture))
            placements[picture.name] = AloneOnWholeCells(picture, cache);
        else if (pages.empty() || !pages.back().TryAdd(picture))
            pages.emplace_back().TryAdd(picture);
    }
    ParallelFor(pages.size(), [&](std::size_t index) { pages[index].Save(cache); });
    for (const Page& page : pages) {
        const std::string name = page.Name();
        for (const Cell& cell : page.Cells())
            placements[cell.picture->name] = {name, page.Width(), page.Height(), cell.x, cell.y};
    }
    return placements;
}

}  // namespace qv::baker
