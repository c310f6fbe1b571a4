#include "engine/render/text/glyph_atlas.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <tuple>

#include "engine/async/worker_pool.h"
#include "engine/render/text/font_face.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

// Half as high as wide: a round of every screen in one language fills three quarters of a page.
constexpr int kPageWidth = 2048;
constexpr int kPageHeight = 1024;
constexpr int kCoarseEm = 54;
constexpr int kFineEm = 132;
constexpr float kLargestCoarseText = 52;
// Distances are measured on a raster of twice the field's size, then averaged.
constexpr int kOversampling = 2;
constexpr float kFar = 1e9f;

// Squared distances to the nearest seed, by Felzenszwalb and Huttenlocher's lower envelope of parabolas.
class DistanceGrid {
public:
    DistanceGrid(int width, int height, float initial)
        : _width(width), _height(height), _cells(static_cast<std::size_t>(width) * height, initial) {}

    float& At(int x, int y) { return _cells[static_cast<std::size_t>(y) * _width + x]; }

    void Spread() {
        const auto longest = static_cast<std::size_t>(std::max(_width, _height));
        std::vector<Parabola> envelope(longest);
        for (int x = 0; x < _width; ++x) SpreadLine(&At(x, 0), _height, _width, envelope.data());
        for (int y = 0; y < _height; ++y) SpreadLine(&At(0, y), _width, 1, envelope.data());
    }

private:
    struct Parabola {
        float centre, lowest, from;
    };

    // A cell at zero is its own nearest seed, so the cells between two zeros depend on nothing outside them: only the
    // runs of other cells are worked out, each with the zeros that bound it. Positions stay those of the whole line, so
    // the sums round as they would over all of it.
    static void SpreadLine(float* cells, int count, std::ptrdiff_t stride, Parabola* envelope) {
        for (int start = 0; start < count;) {
            if (cells[start * stride] == 0) {
                ++start;
                continue;
            }
            int end = start + 1;
            while (end < count && cells[end * stride] != 0) ++end;
            SpreadRun(cells, std::max(start - 1, 0), std::min(end + 1, count), stride, envelope);
            start = end;
        }
    }

    static void SpreadRun(float* cells, int first, int end, std::ptrdiff_t stride, Parabola* envelope) {
        int last = -1;
        for (int i = first; i < end; ++i) {
            Parabola next = {static_cast<float>(i), cells[i * stride], -kFar};
            if (next.lowest >= kFar) continue;
            for (; last >= 0; --last) {
                const Parabola& top = envelope[last];
                next.from = ((next.lowest - top.lowest) / (next.centre - top.centre) + next.centre + top.centre) / 2;
                if (next.from > top.from) break;
            }
            envelope[++last] = next;
        }
        for (int i = first, current = 0; i < end && last >= 0; ++i) {
            while (current < last && envelope[current + 1].from < static_cast<float>(i)) ++current;
            const float offset = static_cast<float>(i) - envelope[current].centre;
            cells[i * stride] = envelope[current].lowest + offset * offset;
        }
    }

    int _width;
    int _height;
    std::vector<float> _cells;
};

struct FieldSize {
    int width;
    int height;
};

FieldSize SizeOfField(const GlyphCoverage& coverage, int reach) {
    return {(coverage.width + 1) / kOversampling + 2 * reach, (coverage.height + 1) / kOversampling + 2 * reach};
}

// The field's bytes, row by row. Runs on any thread.
std::vector<std::uint8_t> MakeField(const GlyphCoverage& coverage, int reach) {
    const int margin = reach * kOversampling;
    const FieldSize size = SizeOfField(coverage, reach);
    DistanceGrid toInk(size.width * kOversampling, size.height * kOversampling, kFar);
    DistanceGrid toPaper(size.width * kOversampling, size.height * kOversampling, 0);
    const std::uint8_t* covered = coverage.bytes.data();
    for (int y = 0; y < coverage.height; ++y) {
        for (int x = 0; x < coverage.width; ++x, ++covered) {
            if (*covered == 0) continue;
            // A partly covered pixel tells how far its centre is from the edge.
            const float depth = static_cast<float>(*covered) / 255 - 0.5f;
            toInk.At(x + margin, y + margin) = depth < 0 ? depth * depth : 0;
            toPaper.At(x + margin, y + margin) = *covered == 255 ? kFar : depth > 0 ? depth * depth : 0;
        }
    }
    toInk.Spread();
    toPaper.Spread();

    const auto depthAt = [&](int x, int y) { return std::sqrt(toPaper.At(x, y)) - std::sqrt(toInk.At(x, y)); };
    std::vector<std::uint8_t> field(static_cast<std::size_t>(size.width) * size.height);
    std::uint8_t* place = field.data();
    for (int row = 0; row < size.height; ++row, place += size.width) {
        const int y = row * kOversampling;
        for (int column = 0; column < size.width; ++column) {
            const int x = column * kOversampling;
            const float depth = (depthAt(x, y) + depthAt(x + 1, y) + depthAt(x, y + 1) + depthAt(x + 1, y + 1)) / 4;
            place[column] = ChannelByte(0.5f + depth / static_cast<float>(2 * margin));
        }
    }
    return field;
}

int ReachOf(int em) { return static_cast<int>(std::lround(static_cast<float>(em) * kFieldReach)); }

// A field being worked out, which takes its place in a page only when it is first drawn, so that the pages are filled
// in the order that the glyphs are first drawn in, whenever their fields are made.
struct FieldMade {
    GlyphCoverage shape;                                  // its bytes given to the work
    std::future<std::vector<std::uint8_t>> writing = {};  // none for a glyph with no ink, or too large
};

// Worked out beside the game's thread; the page waits for it before its upload.
FieldMade MakeAside(FontFace& face, unsigned glyph, int em) {
    GlyphCoverage coverage = face.Rasterise(glyph, em * kOversampling);
    FieldMade made = {.shape = {coverage.left, coverage.bottom, coverage.width, coverage.height, {}}};
    const int reach = ReachOf(em);
    const FieldSize size = SizeOfField(coverage, reach);
    if (coverage.bytes.empty() || size.width > kPageWidth || size.height > kPageHeight) return made;
    made.writing =
        WorkerPool::Shared().Run([coverage = std::move(coverage), reach] { return MakeField(coverage, reach); });
    return made;
}

// Fills pages shelf by shelf. A full page lives on in the glyphs that use it.
class Atlas {
public:
    GlyphField Add(FieldMade made, int em) {
        if (!made.writing.valid()) return {};
        const GlyphCoverage& coverage = made.shape;
        const int reach = ReachOf(em);
        const FieldSize size = SizeOfField(coverage, reach);

        const Shelf& shelf = ShelfFor(size);
        const int x = shelf.used - size.width;
        const auto scaled = [&](float left, float bottom, int across, int up) {
            const float x = 1.0f / static_cast<float>(across), y = 1.0f / static_cast<float>(up);
            return Rect{left * x, bottom * y, static_cast<float>(size.width) * x, static_cast<float>(size.height) * y};
        };
        const auto corner = [&](int ink) {
            return static_cast<float>(ink) / kOversampling - static_cast<float>(reach);
        };
        GlyphField field = {_page, scaled(static_cast<float>(x), static_cast<float>(shelf.y), kPageWidth, kPageHeight),
                            scaled(corner(coverage.left), corner(coverage.bottom), em, em)};
        auto& page = std::get<FieldSource>(_page.State()->source);
        page.pieces.push_back(
            {.x = x, .y = shelf.y, .width = size.width, .height = size.height, .writing = std::move(made.writing)});
        return field;
    }

private:
    struct Shelf {
        int y, height, used;
    };

    const Shelf& ShelfFor(FieldSize size) {
        const int height = (size.height + 15) / 16 * 16;
        for (Shelf& shelf : _shelves) {
            if (shelf.height != height || shelf.used + size.width > kPageWidth) continue;
            shelf.used += size.width;
            return shelf;
        }
        int y = _shelves.empty() ? 0 : _shelves.back().y + _shelves.back().height;
        if (!_page || y + height > kPageHeight) {
            _page = Texture(std::make_shared<TextureState>(
                TextureState{kPageWidth, kPageHeight, {.name = "Glyphs"}, FieldSource{}}));
            _shelves.clear();
            y = 0;
        }
        return _shelves.emplace_back(Shelf{y, height, size.width});
    }

    Texture _page;
    std::vector<Shelf> _shelves;
};

using GlyphKey = std::tuple<const FontFace*, unsigned, int>;

struct Glyphs {
    Atlas atlas;
    std::map<GlyphKey, GlyphField> fields;
    std::map<GlyphKey, FieldMade> asked;  // made ahead, not drawn yet

    static GlyphKey KeyOf(FontFace& face, unsigned glyph, float pixelSize) {
        return {&face, glyph, pixelSize > kLargestCoarseText ? kFineEm : kCoarseEm};
    }
};

Glyphs& TheGlyphs() {
    static Glyphs glyphs;
    return glyphs;
}

}  // namespace

const GlyphField& FieldOf(FontFace& face, unsigned glyph, float pixelSize) {
    Glyphs& glyphs = TheGlyphs();
    const GlyphKey key = Glyphs::KeyOf(face, glyph, pixelSize);
    const auto [entry, isNew] = glyphs.fields.try_emplace(key);
    if (!isNew) return entry->second;
    const int em = std::get<int>(key);
    auto asked = glyphs.asked.extract(key);
    entry->second = glyphs.atlas.Add(asked ? std::move(asked.mapped()) : MakeAside(face, glyph, em), em);
    return entry->second;
}

void AskForField(FontFace& face, unsigned glyph, float pixelSize) {
    Glyphs& glyphs = TheGlyphs();
    const GlyphKey key = Glyphs::KeyOf(face, glyph, pixelSize);
    if (glyphs.fields.contains(key) || glyphs.asked.contains(key)) return;
    glyphs.asked.emplace(key, MakeAside(face, glyph, std::get<int>(key)));
}

void ForgetAskedFields() { TheGlyphs().asked.clear(); }

}  // namespace qv
