/*
 * Paints a finished layout into a draw list as quads cut from distance fields, with underlines as
 * plain quads. Draw first looks for a kept pass with the same transform and paint and adds that
 * again; failing that, it records a new one through DrawGlyphs. There a GlyphPainter visits the
 * glyphs once or twice, working in fractions of each glyph's size until QuadOf turns them into
 * pixels. AskForGlyphs requests the same kind of fields ahead of time from a throwaway layout.
 */
#include <algorithm>
#include <cmath>

#include "engine/render/draw_list.h"
#include "engine/render/text/font_face.h"
#include "engine/render/text/glyph_atlas.h"
#include "engine/render/text/text_layout.h"
#include "engine/render/text/typesetter.h"

namespace qv {
namespace {

constexpr float kItalicSlant = 0.21f;
// An outlineWidth of 1 reaches this far from the letter's edge, so 0.2 gives 0.2 * 0.25 = 0.05 of
// the font size.
constexpr float kOutlineEms = 0.25f;
constexpr float kUnderlineDepth = 0.15f;
constexpr float kUnderlineThickness = 0.055f;
// Strokes thinner than a pixel would look faint without it.
constexpr float kDarkeningPixels = 0.08f;
// Up to this many pixels, upright text sits on a whole pixel; larger text is sharp anyway and may move smoothly.
constexpr float kLargestSnappedText = 44;

// One pass over the glyphs: their outline, or their faces.
class GlyphPainter {
public:
    // The root of the determinant is the mean scale: 2 across and 8 up count as 4 pixels a unit.
    // The list, transform and paint are held by reference and must outlive the painter.
    GlyphPainter(DrawList& list, const Transform2D& transform, const TextPaint& paint)
        : _list(list),
          _transform(transform),
          _paint(paint),
          _pixelsPerUnit(std::sqrt(std::abs(transform.a * transform.d - transform.b * transform.c))),
          _upright(std::abs(transform.b) < 1e-5f) {}

    void Paint(const PlacedGlyph& glyph, bool outline) const {
        // Written as a negation so that NaN is turned away too. A size of 0 also ends here, before
        // the division by glyph.size below.
        if (!(glyph.size * _pixelsPerUnit >= 1)) return;
        const bool outlined = outline || _paint.silhouette;
        // The swell is a fraction of the glyph's size, so spread, which is in units, is divided by
        // it. A silhouette takes in the outline's width, as it has no outline pass of its own.
        const float swell = (outlined ? _paint.outlineWidth * kOutlineEms : 0) + _paint.spread / glyph.size;
        if (glyph.visible) PaintInk(glyph, swell, outline);
        if (glyph.underline) PaintUnderline(glyph, swell, outline);
    }

private:
    // `height` is above the baseline, as a fraction of the font size.
    Color ColorAt(const PlacedGlyph& glyph, float height, bool outline) const {
        Color color = _paint.color;
        if (outline) {
            color = _paint.outlineColor.Faded(color.a);
        } else if (!_paint.silhouette) {
            if (glyph.color) color = glyph.color->Faded(color.a);
            // Letters without a face can still be underlined, so the face is checked before its
            // capitals are asked for. With capitals 0.7 high, a corner at 0.35 gets an even mix;
            // corners below the baseline get the bottom colour.
            if (_paint.gradient && glyph.face) {
                const float share = std::clamp(height / glyph.face->CapHeight(), 0.0f, 1.0f);
                color = color * Lerp(_paint.gradient->bottom, _paint.gradient->top, share);
            }
        }
        return color * _paint.tint;
    }

    // `box` is against the glyph's origin, in fractions of its size.
    Quad QuadOf(const PlacedGlyph& glyph, Rect box, Rect uv, float slant, bool outline) const {
        const float baseline = _transform.Apply(glyph.origin).y;
        const bool snaps = _upright && glyph.size * _pixelsPerUnit <= kLargestSnappedText;
        Quad quad = MakeQuad({}, box, uv, {});
        for (Vertex& vertex : quad) {
            const Vec2 at = vertex.position;
            // The slant turns about a point 0.3 above the baseline, so an italic letter leans both
            // ways and stays roughly over its advance: at 0.7 it moves 0.084 to the right, at the
            // baseline 0.063 to the left.
            vertex.position = _transform.Apply(glyph.origin + Vec2{at.x + slant * (at.y - 0.3f), at.y} * glyph.size);
            // All four corners move by the same amount, so the glyph is shifted and not stretched:
            // a baseline at 100.3 moves them all by -0.3.
            if (snaps) vertex.position.y += std::round(baseline) - baseline;
            vertex.color = ColorAt(glyph, at.y, outline);
        }
        return quad;
    }

    void PaintInk(const PlacedGlyph& glyph, float swell, bool outline) const {
        const float pixelSize = glyph.size * _pixelsPerUnit;
        const GlyphField& field = FieldOf(*glyph.face, glyph.glyph, pixelSize);
        if (!field.texture) return;
        const float thickening = glyph.thicken ? kThickening : 0;
        const float fade = 0.5f / pixelSize;
        // The field holds distances just up to kFieldReach, so the swell stops short of it, with
        // room left for the soft edge. Wider outlines and spreads are cut to this.
        swell = std::min(swell + thickening + kDarkeningPixels / pixelSize, kFieldReach * 0.95f - fade);

        // The part of the field's margin that stays empty is not worth filling.
        const float trim = std::clamp(kFieldReach - swell - 2 * fade, 0.01f, kFieldReach);
        // The trim is in fractions of the glyph's size; scaling it by uv over box takes the same
        // strip off the texture rectangle.
        const Vec2 uvTrim = {trim * field.uv.width / field.box.width, trim * field.uv.height / field.box.height};
        Rect box = field.box.Expanded(-trim);
        // MakeLetter widened a thickened letter's advance by kThickening on each side; this step
        // to the right centres the ink in it.
        box.x += thickening;
        const Rect uv = {field.uv.x + uvTrim.x, field.uv.y + uvTrim.y, field.uv.width - 2 * uvTrim.x,
                         field.uv.height - 2 * uvTrim.y};
        // The edge value is 0.5 for no swell and falls evenly towards 0 at the full reach, so half
        // the reach gives 0.25. The last argument is the field's whole range, twice the reach, in
        // pixels.
        _list.AddGlyph(field.texture, QuadOf(glyph, box, uv, glyph.italic ? kItalicSlant : 0, outline),
                       0.5f - swell / (2 * kFieldReach), 2 * kFieldReach * pixelSize);
    }

    void PaintUnderline(const PlacedGlyph& glyph, float swell, bool outline) const {
        // The advance includes the spacing after the letter, so the underlines of neighbours join
        // up, across blanks too.
        const Rect box = {0, -kUnderlineDepth - swell, glyph.advance / glyph.size, kUnderlineThickness + 2 * swell};
        _list.AddQuad({}, QuadOf(glyph, box, {}, 0, outline));
    }

    DrawList& _list;
    const Transform2D& _transform;
    const TextPaint& _paint;
    float _pixelsPerUnit;
    bool _upright;
};

}  // namespace

void TextLayout::AskForGlyphs(std::string_view text, const TextFormat& format, float pixelsPerUnit) {
    // Room enough that ordinary text neither wraps nor is cut for its height, and that auto-sizing
    // settles on its largest size at the first try.
    constexpr float kRoomy = 1e6f;
    const TextLayout layout(text, format, {0, 0, kRoomy, kRoomy});
    for (const PlacedGlyph& glyph : layout._glyphs) {
        const float pixelSize = glyph.size * pixelsPerUnit;
        if (glyph.visible && glyph.face && pixelSize >= 1) AskForField(*glyph.face, glyph.glyph, pixelSize);
    }
}

void TextLayout::ForgetAskedGlyphs() { ForgetAskedFields(); }

void TextLayout::Draw(DrawList& list, const Transform2D& transform, const TextPaint& paint) const {
    if (_glyphs.empty() || paint.color.a * paint.tint.a <= 0) return;
    // Slant, swell, underlines and raised letters can reach past the bounds, hence the margin of
    // one font size.
    if (list.IsClippedAway(transform.Bounds(_bounds.Expanded(_fontSize)))) return;

    const auto same = [&](const Drawn& drawn) { return drawn.transform == transform && drawn.paint == paint; };
    if (const auto found = std::ranges::find_if(_drawn, same); found != _drawn.end()) {
        // A piece that the list does not take back is dropped and recorded afresh below. One that
        // it takes moves to the front, which leaves the pass unused for longest at the back, where
        // pop_back removes it.
        if (list.AddPiece(found->piece)) {
            std::rotate(_drawn.begin(), found, found + 1);
            return;
        }
        _drawn.erase(found);
    }
    if (_drawn.size() == kKeptPasses) _drawn.pop_back();
    _drawn.insert(_drawn.begin(), {transform, paint, {}});
    // The piece lives inside _drawn, so nothing may add to or remove from that vector before
    // EndPiece.
    list.BeginPiece(_drawn.front().piece);
    DrawGlyphs(list, transform, paint);
    list.EndPiece();
}

void TextLayout::DrawGlyphs(DrawList& list, const Transform2D& transform, const TextPaint& paint) const {
    // Every outline goes under every face, or it would bite into the letter before.
    const GlyphPainter painter(list, transform, paint);
    if (paint.outlineWidth > 0 && !paint.silhouette) {
        for (const PlacedGlyph& glyph : _glyphs) painter.Paint(glyph, true);
    }
    for (const PlacedGlyph& glyph : _glyphs) painter.Paint(glyph, false);
}

}  // namespace qv
