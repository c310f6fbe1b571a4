// Which levels of a file's picture the graphics card keeps. A level that no draw reads is left out: a picture only
// ever drawn at a quarter of its size or less is kept at a quarter of its size, and the draws read the same texels as
// from the whole picture's own mipmaps. Smaller levels are made only once some draw needs them. Private to the
// renderer.
#pragma once

#include <vector>

#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"

namespace qv {

// Smaller mipmaps would mix neighbours in an atlas.
constexpr int kLastMipmap = 3;

// What one draw list asks of a file's picture.
struct LevelNeed {
    Texture texture;
    int skippable = 0;    // the levels that none of its draws reads
    bool shrunk = false;  // some draw reads its mipmaps
};

// One for each file's picture that the list draws, in the order of their first draws.
std::vector<LevelNeed> FileLevelNeeds(const DrawList& list);

// Whether each level down to the last mipmap is exactly half the one before. Only then are levels left out, and made
// here rather than by the driver: their pixels are the driver's own, where a side of odd length would shift them.
bool HalvesExactly(int width, int height);

// The levels that a picture kept from level `skipped` on has with its mipmaps.
int MipmapCount(int width, int height, int skipped);

// `picture` without its first `skipped` levels, followed by its mipmaps down to the last one when asked for. Each level
// is the mean of the two by two pixels of the one before.
std::vector<Bitmap> PictureLevels(Bitmap picture, int skipped, bool mipmaps);

}  // namespace qv
