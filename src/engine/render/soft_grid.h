// A soft shape of one colour that is no round falloff, as a light shaft's blurred beam, drawn from its picture's
// strength at the corners of a grid laid over it. Plain colour runs straight between the corners of a triangle, so the
// grid is dense where the picture bends and sparse where it runs evenly; a software rasteriser paints it blended at a
// fraction of what reading the picture costs.
#pragma once

#include <optional>
#include <vector>

#include "base/geometry.h"

namespace qv {

struct Bitmap;

struct SoftGrid {
    int lanes = 0;  // corners in each row
    // In fractions of the picture from its bottom-left corner, row by row from the bottom, each from left to right.
    std::vector<Vec2> corners;
    std::vector<float> strengths;

    int Rows() const { return lanes > 0 ? static_cast<int>(corners.size()) / lanes : 0; }
    std::size_t At(int lane, int row) const { return static_cast<std::size_t>(row) * lanes + lane; }
};

// The strength of a picture at a point in fractions of it, as a smooth sampler reads its alpha: between the four
// nearest texel centres, clamped at the edges.
float PictureStrength(const Bitmap& picture, Vec2 fraction);

// The grid's strengths from a picture of one colour. A cell is drawn as the two triangles that share its diagonal from
// the lower-left corner, and each corner is raised by how far the picture lies above the straight runs to its
// neighbours along those sides at their middles, on average: so a run over a crest or through a hollow lies on both
// sides of the picture, within half of what it would miss. Nothing where the picture's painted pixels are not all of
// one colour, or where the runs miss its strength somewhere by more than `mostMissed`, as over a picture with more
// detail than the grid can follow.
std::optional<SoftGrid> MeasureSoftGrid(const Bitmap& picture, std::vector<Vec2> corners, int lanes,
                                        float mostMissed = 1);

}  // namespace qv
