// A soft round shape of one colour, as a glow's picture is, drawn as rings of triangles whose corners carry its
// strength and no picture at all. A software rasteriser paints plain colour, blended, at a fraction of what a picture
// read and blended costs it, but pays for every triangle's setup; so the rings are as few as keep each pixel within a
// level of the picture, and a shape too small to gain is better drawn as its picture.
#pragma once

#include <span>

#include "engine/render/draw_list.h"

namespace qv {

// The strength at a distance from the middle, in the shape's radii; straight between stops, and the nearest stop's
// strength before the first and past the last.
struct FalloffStop {
    float distance = 0;
    float strength = 0;
    bool operator==(const FalloffStop&) const = default;
};

// The kit's halo (the radial gradient that its drawing's glows are filled with, assets/art/shared/defs.svg), which the
// renderer's falloff program works out.
std::span<const FalloffStop> HaloFalloff();

struct SoftRings {
    std::span<const FalloffStop> stops;
    // In fractions of the picture from its bottom-left corner, and of its side: a circle in the picture, which may be
    // stretched into an oval.
    Vec2 middle{0.5f, 0.5f};
    float radius = 0.5f;
    // The texels across the picture that the shape stands for: within half a texel of the picture's edge, where a
    // clamped read gives the edge texel, the shape is as strong as there. None for a shape that lies within its
    // picture.
    int texels = 0;
    // Each ring with only the corners that its own strength needs, the weak ones far fewer than the strongest, for a
    // shape that stands for its stops alone; a picture read through its mipmaps is softer than straight between its
    // stops, and takes for every ring the corners of the one that needs most.
    bool ownCorners = false;
    // How far a ring's straight sides may lie from the round shape, in levels of its strongest pixel.
    float levels = 1;
};

// The strength of the shape at a point of its picture, in fractions from its bottom-left corner.
float StrengthAt(const SoftRings& shape, Vec2 fraction);

// How many corners the ring at a stop needs so that its straight sides keep every pixel within `levels` of the round
// shape, where its strongest pixel is `peak` of full strength: the weak or gentle rings need fewer than the strongest.
int RingCorners(std::span<const FalloffStop> stops, std::size_t stop, float peak, float levels = 1);

// A square picture of `texels` a side of the falloff, white, round within it as a shape of the middle and radius of
// SoftRings' own, that a renderer may paint by working the falloff out at each pixel instead of reading the picture,
// where it has a program for that falloff: a software rasteriser reads a picture and blends it for about twice what
// the sum costs it.
Texture FalloffPicture(std::span<const FalloffStop> stops, int texels);

// Adds the shape's triangles, in plain colour, over the parallelogram of an upright quad of its picture (corners as in
// `Quad`, each with the picture's colour and any position, as a turned or stretched quad has), cut to that quad.
void AddSoftRings(DrawList& list, const Quad& picture, const SoftRings& shape, Blend blend = Blend::Normal);

}  // namespace qv
