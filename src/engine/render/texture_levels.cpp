#include "engine/render/texture_levels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <tuple>

#include "engine/render/gpu.h"
#include "engine/render/polygon_cut.h"
#include "engine/render/rectangles.h"
#include "engine/render/texel_scale.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

// Kept whole with its mipmaps, a picture has every level that a draw may read.
bool HoldsEveryLevel(const TextureState& texture) {
    const GpuTexture* kept = texture.gpu.get();
    return kept && !kept->context.expired() && kept->skippedLevels == 0 && kept->mipmapped;
}

// Kept whole, a picture has every texel that a draw may read.
bool KeptWhole(const TextureState& texture) {
    const GpuTexture* kept = texture.gpu.get();
    return kept && !kept->context.expired() && !kept->part;
}

bool HasArea(const DrawList::PackedVertex& a, const DrawList::PackedVertex& b, const DrawList::PackedVertex& c) {
    return (b.x - a.x) * (c.y - a.y) != (b.y - a.y) * (c.x - a.x);
}

// Calls `each` with the corners of every triangle of the run that has an area: the others draw nothing.
template <class Each>
void ForEachTriangle(const DrawList& list, const DrawList::Run& run, Each each) {
    const auto indices = std::span(list.Indices()).subspan(run.firstIndex, run.indexCount);
    const auto& vertices = list.Vertices();
    for (std::size_t i = 0; i + 3 <= indices.size(); i += 3) {
        const auto& a = vertices[indices[i]];
        const auto& b = vertices[indices[i + 1]];
        const auto& c = vertices[indices[i + 2]];
        if (HasArea(a, b, c)) each(a, b, c);
    }
}

// The texture coordinates that a list's draws of a picture read, 0 to 1 across it.
struct Reach {
    float left = std::numeric_limits<float>::max(), bottom = left;
    float right = -left, top = -left;
    bool known = true;  // false once a corner is not a number

    void Add(const DrawList::PackedVertex& corner) {
        if (!(corner.u == corner.u) || !(corner.v == corner.v)) known = false;
        left = std::min(left, corner.u), right = std::max(right, corner.u);
        bottom = std::min(bottom, corner.v), top = std::max(top, corner.v);
    }
};

bool Within(const DrawList::PackedVertex& corner, const DrawList::Scissor& clip) {
    return static_cast<float>(clip.left) <= corner.x && corner.x <= static_cast<float>(clip.right) &&
           static_cast<float>(clip.bottom) <= corner.y && corner.y <= static_cast<float>(clip.top);
}

// Of the part of a triangle within `clip`.
void AddCut(std::array<DrawList::PackedVertex, 8> corners, const DrawList::Scissor& clip, Reach& reach) {
    std::array<DrawList::PackedVertex, 8> cut{};
    std::size_t count = 3;
    for (const auto& [alongX, line, sign] : {std::tuple{true, clip.left, 1.0f},
                                             {true, clip.right, -1.0f},
                                             {false, clip.bottom, 1.0f},
                                             {false, clip.top, -1.0f}}) {
        count = CutAlong(std::span(corners.data(), count), cut.data(), alongX, static_cast<float>(line), sign);
        std::swap(corners, cut);
    }
    for (std::size_t i = 0; i < count; ++i) reach.Add(corners[i]);
}

// What the run's triangles read within the target and their scissor.
void AddReach(const DrawList& list, const DrawList::Run& run, const DrawList::Scissor& target, Reach& reach) {
    const DrawList::Scissor clip = Intersection(target, run.scissor);
    ForEachTriangle(list, run, [&](const auto& a, const auto& b, const auto& c) {
        if (Within(a, clip) && Within(b, clip) && Within(c, clip)) {
            for (const auto* corner : {&a, &b, &c}) reach.Add(*corner);
        } else {
            AddCut({a, b, c}, clip, reach);
        }
    });
}

// On whole cells of the smallest mipmap, with one to spare on each side: a draw that reads its level k from a point
// reads texels of the two cells nearest it at most. None where it would keep most of the picture.
std::optional<Texels> PartToKeep(const TextureState& texture, const Reach& reach) {
    constexpr int kCell = 1 << kLastMipmap;
    const int width = texture.width, height = texture.height;
    if (texture.options.repeat || !HalvesExactly(width, height) || !reach.known || reach.right < reach.left)
        return std::nullopt;
    const auto cell = [](float at, int side, bool up) {
        const float cells = std::clamp(at * static_cast<float>(side / kCell), 0.0f, static_cast<float>(side / kCell));
        const int edge = static_cast<int>(up ? std::ceil(cells) : std::floor(cells)) + (up ? 1 : -1);
        return std::clamp(edge, 0, side / kCell) * kCell;
    };
    const Texels part{cell(reach.left, width, false), cell(reach.bottom, height, false), cell(reach.right, width, true),
                      cell(reach.top, height, true)};
    const auto area = [](const Texels& texels) {
        return static_cast<long long>(texels.right - texels.left) * (texels.top - texels.bottom);
    };
    // A smaller saving is not worth reading the picture again when a draw reaches further.
    if (area(part) * 8 > area({0, 0, width, height}) * 7) return std::nullopt;
    return part;
}

// The fewest texels a pixel spans (squared) over a run's triangles, and whether any spans enough to need mipmaps.
// Triangles of no area draw nothing. One that stretches a single texel spans none, and reads the largest level. Not a
// number counts as shrunk, as the batcher has it.
void Measure(const DrawList& list, const DrawList::Run& run, float& fewest, bool& shrunk) {
    const TextureState& texture = *run.texture.State();
    const auto width = static_cast<float>(texture.width), height = static_cast<float>(texture.height);
    ForEachTriangle(list, run, [&](const auto& a, const auto& b, const auto& c) {
        const float squared = SquaredTexelsPerPixel(a, b, c, width, height);
        if (!(squared < kShrinkWithoutMipmaps * kShrinkWithoutMipmaps)) shrunk = true;
        fewest = std::min(fewest, squared);
    });
}

// A draw that spans at least 2^k texels a pixel reads level k or smaller (the shader's bias of -0.4 turns to the
// next level only past 2^(k - 0.1)).
int SkippableLevels(float fewestSquared) {
    if (!(fewestSquared < std::numeric_limits<float>::max())) return 0;
    int levels = 0;
    while (levels < kLastMipmap && fewestSquared >= static_cast<float>(1 << (2 * (levels + 1)))) ++levels;
    return levels;
}

}  // namespace

std::vector<LevelNeed> FileLevelNeeds(const DrawList& list, int width, int height, bool everything) {
    struct Reading {
        Texture texture;
        float fewest;
        bool shrunk;
        Reach reach = {};
    };
    const Texels target{0, 0, width, height};
    std::vector<Reading> readings;
    for (const DrawList::Run& run : list.Runs()) {
        const TextureState* texture = run.texture.State();
        if (!texture || !std::holds_alternative<FileSource>(texture->source)) continue;
        // Runs of one texture tend to follow each other.
        auto reading = !readings.empty() && readings.back().texture == run.texture
                           ? std::prev(readings.end())
                           : std::ranges::find(readings, run.texture, &Reading::texture);
        if (reading == readings.end())
            reading = readings.insert(reading, {run.texture, std::numeric_limits<float>::max(), false});
        if (texture->options.smooth && (everything || !HoldsEveryLevel(*texture)))
            Measure(list, run, reading->fewest, reading->shrunk);
        if (everything || !KeptWhole(*texture)) AddReach(list, run, target, reading->reach);
    }
    std::vector<LevelNeed> needs;
    needs.reserve(readings.size());
    for (const Reading& reading : readings) {
        const bool smooth = reading.texture.State()->options.smooth;
        const bool exact = HalvesExactly(reading.texture.Width(), reading.texture.Height());
        const TextureState& texture = *reading.texture.State();
        needs.push_back({reading.texture, smooth && exact ? SkippableLevels(reading.fewest) : 0,
                         smooth && reading.shrunk,
                         KeptWhole(texture) && !everything ? std::nullopt : PartToKeep(texture, reading.reach)});
    }
    return needs;
}

bool Holds(const std::optional<Texels>& kept, const std::optional<Texels>& needed) {
    if (!kept) return true;
    return needed && kept->left <= needed->left && needed->right <= kept->right && kept->bottom <= needed->bottom &&
           needed->top <= kept->top;
}

Bitmap PartOf(Bitmap picture, const Texels& part, int level) {
    const int left = part.left >> level, bottom = part.bottom >> level;
    const int width = (part.right >> level) - left, height = (part.top >> level) - bottom;
    const auto row = static_cast<std::size_t>(width) * 4;
    // Each row moves down and to the left, never onto a row that is still to move.
    for (int y = 0; y < height; ++y) {
        const auto from = (static_cast<std::size_t>(bottom + y) * picture.width + left) * 4;
        std::memmove(picture.bytes.data() + row * y, picture.bytes.data() + from, row);
    }
    picture.bytes.resize(row * height);
    picture.width = width;
    picture.height = height;
    return picture;
}

bool HalvesExactly(int width, int height) {
    constexpr int kStep = 1 << kLastMipmap;
    return width % kStep == 0 && height % kStep == 0;
}

int MipmapCount(int width, int height, int skipped) {
    const int possible = std::bit_width(static_cast<unsigned>(std::max(width, height)));
    return std::max(std::min(possible, kLastMipmap + 1 - skipped), 1);
}

Bitmap WithoutLevels(Bitmap picture, int skipped) {
    for (int level = 0; level < skipped; ++level) picture = picture.Halved();
    return picture;
}

std::vector<Bitmap> MipmapsFrom(Bitmap largest, int skipped, bool mipmaps) {
    const int count = mipmaps ? MipmapCount(largest.width, largest.height, skipped) : 1;
    std::vector<Bitmap> levels;
    levels.reserve(count);
    levels.push_back(std::move(largest));
    while (std::ssize(levels) < count) levels.push_back(levels.back().Halved());
    return levels;
}

std::uint32_t SoftLevels(const std::vector<Bitmap>& levels) {
    constexpr int kSoftSpread = 64;
    // Most pictures part from the next level within their first rows that hold anything.
    const auto soft = [](const Bitmap& larger, const Bitmap& half) {
        const int across = std::min(larger.width, half.width * 2) * 4;
        for (int y = 0; y < std::min(larger.height, half.height * 2); ++y) {
            const std::uint8_t* row = larger.bytes.data() + static_cast<std::size_t>(y) * larger.width * 4;
            const std::uint8_t* over = half.bytes.data() + static_cast<std::size_t>(y / 2) * half.width * 4;
            for (int i = 0; i < across; ++i) {
                if (std::abs(row[i] - over[(i >> 3) * 4 + (i & 3)]) > kSoftSpread) return false;
            }
        }
        return true;
    };
    std::uint32_t bits = 0;
    for (std::size_t level = 0; level + 1 < levels.size(); ++level) {
        if (soft(levels[level], levels[level + 1])) bits |= 1U << level;
    }
    return bits;
}

std::vector<Bitmap> PictureLevels(Bitmap picture, int skipped, bool mipmaps) {
    return MipmapsFrom(WithoutLevels(std::move(picture), skipped), skipped, mipmaps);
}

}  // namespace qv
