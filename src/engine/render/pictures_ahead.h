// Pictures from files that a coming frame will draw, asked for ahead of it, as the figures of a wave that comes in once
// a pan ends: the renderer reads them on the workers' threads meanwhile, as a draw of the list would read them, so that
// the frame that first draws them waits for none.
#pragma once

#include <vector>

#include "engine/render/draw_list.h"

namespace qv {

// Whether the picture is drawn as the coming frames will draw it, at its place and size: the levels that their passes
// read in memory are then held ahead too. Not so for an effect's pictures, asked for at two sizes of their own.
enum class AsDrawn : bool { No, Yes };

struct PicturesAhead {
    DrawList picture;
    int width = 0;  // of the surface that it will be drawn into
    int height = 0;
    AsDrawn asDrawn = AsDrawn::No;
};

// For the frame that asks: one that draws nothing lets them go. A reading that no draw takes within a second of frames
// goes.
void ReadPicturesAhead(DrawList picture, int width, int height, AsDrawn asDrawn = AsDrawn::No);
// The renderer's, once a frame: those asked for in it.
std::vector<PicturesAhead> TakePicturesAhead();

}  // namespace qv
