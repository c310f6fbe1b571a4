// The distance fields of the glyphs drawn so far, packed into shared textures. A field is 0.5 on the glyph's edge, and
// falls to 0 at kFieldReach outside it. Private to the text layer.
#pragma once

#include "base/geometry.h"
#include "engine/render/texture.h"

namespace qv {

class FontFace;

// As a fraction of the font size; it bounds how wide an outline can be.
inline constexpr float kFieldReach = 1.0f / 6;

struct GlyphField {
    Texture texture;  // none for a glyph with no ink
    Rect uv;
    Rect box;  // against the pen, as fractions of the font size; the reach is included
};

// Large text gets a finer field, so that its corners stay sharp.
const GlyphField& FieldOf(FontFace& face, unsigned glyph, float pixelSize);
// The field that FieldOf will give, worked out now on the workers so that its first drawing waits for nothing. It takes
// its place in a page only then, as it would have.
void AskForField(FontFace& face, unsigned glyph, float pixelSize);
// Lets go of the fields asked for that were never drawn.
void ForgetAskedFields();

}  // namespace qv
