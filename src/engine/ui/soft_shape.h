// A graphic whose picture is a soft round shape of one colour, drawn as that shape in rings of plain colour
// (engine/render/soft_rings.h) instead of its picture.
#pragma once

#include "engine/render/soft_rings.h"
#include "engine/ui/graphic.h"

namespace qv {

// Draws the graphic over `rect` of its node as the soft shape that its picture is, and true; false, drawing nothing,
// where the shape would be drawn under `leastPixels` across, or the graphic is coloured in a way the rings are not.
bool DrawSoftRings(const Graphic& graphic, const DrawContext& context, Rect rect, const SoftRings& shape,
                   float leastPixels);

}  // namespace qv
