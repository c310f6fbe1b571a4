#include "engine/render/texture_levels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <span>

#include "engine/render/gpu.h"
#include "engine/render/texel_scale.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

// Kept whole with its mipmaps, a picture has every level that a draw may read.
bool HoldsEveryLevel(const TextureState& texture) {
    const GpuTexture* kept = texture.gpu.get();
    return kept && !kept->context.expired() && kept->skippedLevels == 0 && kept->mipmapped;
}

bool HasArea(const DrawList::PackedVertex& a, const DrawList::PackedVertex& b, const DrawList::PackedVertex& c) {
    return (b.x - a.x) * (c.y - a.y) != (b.y - a.y) * (c.x - a.x);
}

// The fewest texels a pixel spans (squared) over a run's triangles, and whether any spans enough to need mipmaps.
// Triangles of no area draw nothing. One that stretches a single texel spans none, and reads the largest level. Not a
// number counts as shrunk, as the batcher has it.
void Measure(const DrawList& list, const DrawList::Run& run, float& fewest, bool& shrunk) {
    const TextureState& texture = *run.texture.State();
    const auto width = static_cast<float>(texture.width), height = static_cast<float>(texture.height);
    const auto indices = std::span(list.Indices()).subspan(run.firstIndex, run.indexCount);
    const auto& vertices = list.Vertices();
    for (std::size_t i = 0; i + 3 <= indices.size(); i += 3) {
        const auto& a = vertices[indices[i]];
        const auto& b = vertices[indices[i + 1]];
        const auto& c = vertices[indices[i + 2]];
        if (!HasArea(a, b, c)) continue;
        const float squared = SquaredTexelsPerPixel(a, b, c, width, height);
        if (!(squared < kShrinkWithoutMipmaps * kShrinkWithoutMipmaps)) shrunk = true;
        fewest = std::min(fewest, squared);
    }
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

std::vector<LevelNeed> FileLevelNeeds(const DrawList& list) {
    struct Reading {
        Texture texture;
        float fewest;
        bool shrunk;
    };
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
        if (texture->options.smooth && !HoldsEveryLevel(*texture)) Measure(list, run, reading->fewest, reading->shrunk);
    }
    std::vector<LevelNeed> needs;
    needs.reserve(readings.size());
    for (const Reading& reading : readings) {
        const bool smooth = reading.texture.State()->options.smooth;
        const bool exact = HalvesExactly(reading.texture.Width(), reading.texture.Height());
        needs.push_back(
            {reading.texture, smooth && exact ? SkippableLevels(reading.fewest) : 0, smooth && reading.shrunk});
    }
    return needs;
}

bool HalvesExactly(int width, int height) {
    constexpr int kStep = 1 << kLastMipmap;
    return width % kStep == 0 && height % kStep == 0;
}

int MipmapCount(int width, int height, int skipped) {
    const int possible = std::bit_width(static_cast<unsigned>(std::max(width, height)));
    return std::max(std::min(possible, kLastMipmap + 1 - skipped), 1);
}

std::vector<Bitmap> PictureLevels(Bitmap picture, int skipped, bool mipmaps) {
    for (int level = 0; level < skipped; ++level) picture = picture.Halved();
    const int count = mipmaps ? MipmapCount(picture.width, picture.height, skipped) : 1;
    std::vector<Bitmap> levels;
    levels.reserve(count);
    levels.push_back(std::move(picture));
    while (std::ssize(levels) < count) levels.push_back(levels.back().Halved());
    return levels;
}

}  // namespace qv
