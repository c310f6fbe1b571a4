// Which levels of a file's picture the graphics card keeps, and which part of them. A level that no draw reads is left
// out: a picture only ever drawn at a quarter of its size or less is kept at a quarter of its size, and the draws read
// the same texels as from the whole picture's own mipmaps. Smaller levels are made only once some draw needs them. A
// picture whose draws reach only a part of it, as a backdrop wider than the screen, is kept only as far as they reach.
// Private to the renderer.
#pragma once

#include <optional>
#include <vector>

#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"

namespace qv {

// Smaller mipmaps would mix neighbours in an atlas.
constexpr int kLastMipmap = 3;

// A part of a picture, in the texels of its largest level.
using Texels = DrawList::Scissor;

// What one draw list asks of a file's picture.
struct LevelNeed {
    Texture texture;
    int skippable = 0;    // the levels that none of its draws reads
    bool shrunk = false;  // some draw reads its mipmaps
    // The part that its draws read within the target, on whole cells of the smallest mipmap and with a cell to spare
    // round it for filtering; none where keeping only that part would save little.
    std::optional<Texels> part;
};

// One for each file's picture that the list, for a target of that size, draws, in the order of their first draws. A
// picture already kept whole, or with every level, is measured only when `everything` is asked for.
std::vector<LevelNeed> FileLevelNeeds(const DrawList& list, int width, int height, bool everything = false);

// Whether a picture kept as `kept` (none for the whole) holds all of `needed` (none for the whole).
bool Holds(const std::optional<Texels>& kept, const std::optional<Texels>& needed);

// That part of a picture's level `level`, moved within the picture's own bytes: a copy would take new memory, which
// the kernel hands over a page at a time, 9 ms for the main menu's backdrop.
Bitmap PartOf(Bitmap picture, const Texels& part, int level);

// Whether each level down to the last mipmap is exactly half the one before. Only then are levels left out, and made
// here rather than by the driver: their pixels are the driver's own, where a side of odd length would shift them.
bool HalvesExactly(int width, int height);

// The levels that a picture kept from level `skipped` on has with its mipmaps.
int MipmapCount(int width, int height, int skipped);

// `picture` without its first `skipped` levels, followed by its mipmaps down to the last one when asked for. Each level
// is the mean of the two by two pixels of the one before.
std::vector<Bitmap> PictureLevels(Bitmap picture, int skipped, bool mipmaps);
// A bit for each level but the last whose every texel lies within a quarter of a channel's range of the texel of the
// next level over it: a soft falloff, as a glow's, which the level read at up to twice its texels a pixel paints within
// a few levels of the next one read at its size. The kit's glows and rays lie 18 to 56 levels from theirs, but for the
// glows' smallest level; the pictures of figures, icons and frames 118 or more.
std::uint32_t SoftLevels(const std::vector<Bitmap>& levels);
// Level `skipped` of `picture`.
Bitmap WithoutLevels(Bitmap picture, int skipped);
// Level `skipped` of a picture, `largest`, followed by its mipmaps down to the last one when asked for.
std::vector<Bitmap> MipmapsFrom(Bitmap largest, int skipped, bool mipmaps);

}  // namespace qv
