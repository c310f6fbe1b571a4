// Triangles of a picture, as a figure's rig parts, painted by the processor into a picture in memory as the rasteriser
// paints them: each pixel whose centre a triangle covers, as the plain triangles give it, read bilinear from one level
// of the picture at the pixel's centre, its coordinates run between the corners, times the corners' premultiplied
// colour run between them too (an added one has no alpha), and premultiplied over what lies under it. A pixel of a
// triangle alone comes out within a level of the rasteriser's. Private to the renderer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/composed_layers.h"
#include "engine/render/draw_list.h"
#include "engine/render/soft_rings.h"

namespace qv {

// A level of a picture, premultiplied, in the order of its channels and rows as the texture holds them: RGBA, from the
// row that its coordinates start at.
struct PictureTexels {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;
    // A glyph's distance field instead, a byte a texel from the lowest row, clear past its end: ink where the field
    // exceeds the corners' edge, fading over one part in their sharpness, times their colour. Its texels are read as
    // the rasteriser reads a picture of one byte a texel, between them by weights of 8 bits, each step rounded.
    bool field = false;
    // BGRA instead, as a target's picture painted in memory holds them.
    bool bgra = false;
    // Of a white picture, whose four channels are the same at every texel once premultiplied, that one channel too,
    // from the lowest row, with a border of its edges' texels round it; light added is read from it.
    std::span<const std::uint8_t> light = {};
};

// How a triangle's pixels take their colour, as the rasteriser's programs give it, each times the colour run between
// its corners: a picture read bilinear, a round falloff worked out from where the pixel's texture coordinates lie in
// the picture that it fills, or plain colour. Or, untinted, a picture laid at its own size on whole pixels, each
// pixel's texel as it stands blended over what lies under it as the rasteriser blends it.
struct Shading {
    enum class Fill : std::uint8_t { Picture, Falloff, Plain, Laid };
    Fill fill = Fill::Plain;
    PictureTexels texels = {};
    std::span<const FalloffStop> stops = {};
};

// The one channel of a white picture's texels (see PictureTexels::light); empty for any other.
std::vector<std::uint8_t> LightOf(const PictureTexels& texels);

// Whether the triangle's corners, placed in 256ths of a pixel as the painters place them, enclose nothing, as a strip's
// joins of two equal corners do: every painter here leaves such a triangle out, and paints nothing of it anywhere.
bool EnclosesNothing(const std::array<DrawList::PackedVertex, 3>& corners);

// Paints the triangle, its corners within a million pixels of the origin, into
// `frame` within `within`, the texels clamped to the picture's edges; returns the pixels painted. Pixels of its rows
// beyond `within` may be read and written again as they were, so no other thread may paint those rows meanwhile.
double PaintPictureTriangle(const std::array<DrawList::PackedVertex, 3>& corners, const PictureTexels& texels,
                            ComposedFrame& frame, const DrawList::Scissor& within);

// The same in the processor's narrower registers, whatever it has: the road that the wider ones replace, to which
// they come out byte for byte.
double PaintPictureTriangleNarrowly(const std::array<DrawList::PackedVertex, 3>& corners, const PictureTexels& texels,
                                    ComposedFrame& frame, const DrawList::Scissor& within);

// Each region of `frame` cleared, then every triangle of the list's runs painted within it and the run's scissor, each
// triangle from its own texels (one for each, in the list's order, as runs of a picture drawn at several sizes read
// several of its levels), in the list's order; returns the pixels painted. In `bands` of rows about as large, each on
// a thread of the shared workers, its pixels come out as on one.
double PaintPictureRuns(const DrawList& list, std::span<const PictureTexels> texels, ComposedFrame& frame,
                        std::span<const DrawList::Scissor> regions, int bands = 1);

// The rows at which so many bands of the regions meet, each holding about as many of their pixels, with the pixels
// of the shapes' reaches within them counted as some times dearer: one more than the bands, from the lowest region's
// bottom to the highest's top.
std::vector<int> BandEdges(std::span<const DrawList::Scissor> regions, int bands,
                           std::span<const DrawList::Scissor> shapes = {}, std::span<const int> weights = {});

// What painting a pixel of a shape so shaded costs against copying one, for the bands' shares.
int PaintingWeight(const Shading& shading);

// The same for any shading, each pixel's colour worked out in floating point and rounded once; a falloff's and plain
// colour within a level of the rasteriser's too.
double PaintShadedTriangle(const std::array<DrawList::PackedVertex, 3>& corners, const Shading& shading,
                           ComposedFrame& frame, const DrawList::Scissor& within);

}  // namespace qv
