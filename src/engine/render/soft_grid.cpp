#include "engine/render/soft_grid.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/math.h"
#include "engine/render/bitmap.h"

namespace qv {
namespace {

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

}  // namespace

float PictureStrength(const Bitmap& picture, Vec2 fraction) {
    if (picture.width <= 0 || picture.height <= 0) return 0;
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

std::optional<SoftGrid> MeasureSoftGrid(const Bitmap& picture, std::vector<Vec2> corners, int lanes) {
    if (lanes < 2 || corners.size() % lanes != 0 || corners.size() < 2 * static_cast<std::size_t>(lanes) ||
        !OfOneColour(picture))
        return std::nullopt;
    SoftGrid grid{.lanes = lanes, .corners = std::move(corners), .strengths = {}};
    std::vector<float> read;
    for (const Vec2 corner : grid.corners) read.push_back(PictureStrength(picture, corner));
    const int rows = grid.Rows();
    for (int row = 0; row < rows; ++row) {
        for (int lane = 0; lane < lanes; ++lane) {
            const std::size_t here = grid.At(lane, row);
            float missed = 0;
            int sides = 0;
            for (const auto& [across, up] : kNeighbours) {
                const int l = lane + across, r = row + up;
                if (l < 0 || l >= lanes || r < 0 || r >= rows) continue;
                const std::size_t there = grid.At(l, r);
                const Vec2 middle = (grid.corners[here] + grid.corners[there]) * 0.5f;
                missed += PictureStrength(picture, middle) - (read[here] + read[there]) / 2;
                ++sides;
            }
            grid.strengths.push_back(Clamp01(read[here] + missed / static_cast<float>(sides)));
        }
    }
    return grid;
}

}  // namespace qv
