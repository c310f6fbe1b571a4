/*
 * Fits strengths to the corners of a grid so that straight runs between them follow a picture's
 * alpha. The picture is read at each corner, each reading is shifted by the average miss at the
 * middles of its sides, and the result is then sampled against the picture and refused if it
 * strays too far. Fitting and checking both read through `PictureStrength`, so they measure
 * against the same surface.
 */
#include "engine/render/soft_grid.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/math.h"
#include "engine/render/bitmap.h"

namespace qv {
namespace {

// Colour bytes must match exactly. Pixels of zero alpha are passed over whatever their colour, so
// a wholly clear picture passes.
bool OfOneColour(const Bitmap& picture) {
    std::optional<std::array<std::uint8_t, 3>> colour;
    for (std::size_t i = 0; i + 3 < picture.bytes.size(); i += 4) {
        if (picture.bytes[i + 3] == 0) continue;
        const std::array<std::uint8_t, 3> here{picture.bytes[i], picture.bytes[i + 1], picture.bytes[i + 2]};
        if (!colour) colour = here;
        if (here != *colour) return false;
    }
    return true;
}

// The neighbours whose sides a corner shares: along its row and lane, and the cells' diagonals.
constexpr std::array<std::array<int, 2>, 6> kNeighbours{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}}};

// How far the straight runs of a cell's triangle lie from the picture at most, sampled every tenth of the way.
float LargestMiss(const Bitmap& picture, const SoftGrid& grid, std::array<std::size_t, 3> corners) {
    constexpr int kSteps = 10;
    float largest = 0;
    for (int u = 0; u <= kSteps; ++u) {
        // The weights sum to 1, which gives 66 points with the triangle's corners and sides among
        // them.
        for (int v = 0; u + v <= kSteps; ++v) {
            const float a = static_cast<float>(u) / kSteps, b = static_cast<float>(v) / kSteps, c = 1 - a - b;
            const Vec2 at = grid.corners[corners[0]] * c + grid.corners[corners[1]] * a + grid.corners[corners[2]] * b;
            const float run =
                grid.strengths[corners[0]] * c + grid.strengths[corners[1]] * a + grid.strengths[corners[2]] * b;
            largest = std::max(largest, std::abs(run - PictureStrength(picture, at)));
        }
    }
    return largest;
}

bool Holds(const Bitmap& picture, const SoftGrid& grid, float mostMissed) {
    for (int row = 0; row + 1 < grid.Rows(); ++row) {
        for (int lane = 0; lane + 1 < grid.lanes; ++lane) {
            const std::size_t a = grid.At(lane, row), b = grid.At(lane + 1, row);
            const std::size_t c = grid.At(lane + 1, row + 1), d = grid.At(lane, row + 1);
            // Both triangles share the side from `a` to `c`, the same diagonal that `kNeighbours`
            // follows; a change to one needs the other changed too.
            if (LargestMiss(picture, grid, {a, b, c}) > mostMissed ||
                LargestMiss(picture, grid, {a, c, d}) > mostMissed)
                return false;
        }
    }
    return true;
}

}  // namespace

float PictureStrength(const Bitmap& picture, Vec2 fraction) {
    if (picture.width <= 0 || picture.height <= 0) return 0;
    // Texel centres lie at halves: in a width of 4, fraction 0.5 gives 1.5, midway between texels
    // 1 and 2, and fraction 0 is clamped to texel 0.
    const float x = std::clamp(fraction.x * picture.width - 0.5f, 0.0f, picture.width - 1.0f);
    const float y = std::clamp(fraction.y * picture.height - 0.5f, 0.0f, picture.height - 1.0f);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, picture.width - 1), y1 = std::min(y0 + 1, picture.height - 1);
    const auto alpha = [&](int px, int py) {
        return picture.bytes[4 * (static_cast<std::size_t>(py) * picture.width + px) + 3] / 255.0f;
    };
    const float tx = x - x0, ty = y - y0;
    return Lerp(Lerp(alpha(x0, y0), alpha(x1, y0), tx), Lerp(alpha(x0, y1), alpha(x1, y1), tx), ty);
}

std::optional<SoftGrid> MeasureSoftGrid(const Bitmap& picture, std::vector<Vec2> corners, int lanes, float mostMissed) {
    // The lane count is tested first because the remainder divides by it, and the colours last
    // because that reads the whole picture.
    if (lanes < 2 || corners.size() % lanes != 0 || corners.size() < 2 * static_cast<std::size_t>(lanes) ||
        !OfOneColour(picture))
        return std::nullopt;
    SoftGrid grid{.lanes = lanes, .corners = std::move(corners), .strengths = {}};
    std::vector<float> read;
    // All corners are read before any is shifted, so that each correction rests on plain readings
    // and not on the order of the walk.
    for (const Vec2 corner : grid.corners) read.push_back(PictureStrength(picture, corner));
    const int rows = grid.Rows();
    for (int row = 0; row < rows; ++row) {
        for (int lane = 0; lane < lanes; ++lane) {
            const std::size_t here = grid.At(lane, row);
            float missed = 0;
            int sides = 0;
            for (const auto& [across, up] : kNeighbours) {
                const int l = lane + across, r = row + up;
                // A lane out of range would otherwise index a corner of the next or previous row.
                // With at least two lanes and two rows, every corner keeps two neighbours or more,
                // so `sides` is never zero.
                if (l < 0 || l >= lanes || r < 0 || r >= rows) continue;
                const std::size_t there = grid.At(l, r);
                const Vec2 middle = (grid.corners[here] + grid.corners[there]) * 0.5f;
                // Readings of 0.8 and 0.4 run through 0.6 at the middle; where the picture holds
                // 0.7 there, this side adds 0.1.
                missed += PictureStrength(picture, middle) - (read[here] + read[there]) / 2;
                ++sides;
            }
            grid.strengths.push_back(Clamp01(read[here] + missed / static_cast<float>(sides)));
        }
    }
    if (!Holds(picture, grid, mostMissed)) return std::nullopt;
    return grid;
}

}  // namespace qv
