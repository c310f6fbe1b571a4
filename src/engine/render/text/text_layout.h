// A UTF-8 text set in a box: its lines broken, aligned and cut to fit. Make one when the text, format or box changes,
// and draw it every frame. Rich text knows the tags b, i, u, color, size (points, +-points or %), cspace, voffset and
// noparse; anything else between angle brackets is shown as it stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "engine/render/draw_list.h"
#include "engine/render/text/text_format.h"

namespace qv {

struct PlacedGlyph {
    FontFace* face = nullptr;
    unsigned glyph = 0;
    Vec2 origin = {};  // on the baseline
    float advance = 0;
    float size = 0;
    std::optional<Color> color = {};
    std::size_t sourceOffset = 0;  // of its character, in bytes
    bool visible = true;           // false for blanks
    bool thicken = false;
    bool italic = false;
    bool underline = false;
};

class TextLayout {
public:
    TextLayout() = default;
    // Positions come out in the units of `box`, y up.
    TextLayout(std::string_view text, const TextFormat& format, Rect box);

    // The room the text asks for, margins included: wrapped at `width` if the format wraps and `width` is above 0.
    // Auto-sized text is measured at its largest.
    static Vec2 PreferredSize(std::string_view text, const TextFormat& format, float width = 0);

    // The fields of a text's glyphs at that many pixels a unit, worked out on the workers now, so that the frame that
    // first draws it waits for none: for a screen that knows what it will show.
    static void AskForGlyphs(std::string_view text, const TextFormat& format, float pixelsPerUnit);
    // Lets go of the glyphs asked for that were never drawn: for a screen that is left.
    static void ForgetAskedGlyphs();

    // `transform` takes the box's units to the list's pixels.
    void Draw(DrawList& list, const Transform2D& transform, const TextPaint& paint) const;

    // The rectangle that the shown lines fill.
    Rect Bounds() const { return _bounds; }
    // The size in use, after auto-sizing.
    float FontSize() const { return _fontSize; }
    int LineCount() const { return _lineCount; }
    // Some of the text was left out.
    bool IsTruncated() const { return _truncated; }
    // The whole text needs more room than the box has.
    bool Overflows() const { return _overflows; }
    const std::vector<PlacedGlyph>& Glyphs() const { return _glyphs; }

    // For single-line input: the x of a caret before the character at a byte offset, and the offset nearest an x.
    float CaretX(std::size_t offset) const;
    std::size_t OffsetAt(float x) const;

private:
    // A pass of the glyphs as last drawn, added again while it is drawn the same way: most labels stand still.
    struct Drawn {
        Transform2D transform;
        TextPaint paint;
        DrawList::Piece piece;
    };
    // A text draws its shadows' passes and its own, each frame.
    static constexpr std::size_t kKeptPasses = 3;

    void DrawGlyphs(DrawList& list, const Transform2D& transform, const TextPaint& paint) const;

    std::vector<PlacedGlyph> _glyphs;
    mutable std::vector<Drawn> _drawn;  // the last first

    Rect _bounds = {};
    std::size_t _sourceLength = 0;
    float _fontSize = 0;
    int _lineCount = 0;
    bool _truncated = false;
    bool _overflows = false;
};

// The text as a reader sees it, without its tags.
std::string StripMarkup(std::string_view text);
// Text that stays literal when it is put into rich text.
std::string EscapeMarkup(std::string_view text);

}  // namespace qv
