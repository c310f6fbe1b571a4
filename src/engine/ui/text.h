// A label. Its text may hold the tags b, i, u, color, size, cspace and voffset, unless its style is literal.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/ui/graphic.h"

namespace qv {

class TextLayout;

// Name the fields in this order:  {.size = 40, .bold = true, .color = kGold, .align = Align::Left}
struct TextStyle {
    float size = 36;
    bool bold = false;
    Color color = kWhite;
    Align align = Align::Center;
    FontSource font = {};
    float minSize = 0;  // above 0, the text takes the largest size that fits, from here up to maxSize
    float maxSize = 0;  // 0 is `size`
    bool wrap = true;
    TextOverflow overflow = TextOverflow::Overflow;
    int maxLines = 0;
    bool italic = false;
    bool underline = false;
    bool upperCase = false;
    float spacing = 0;  // between characters; like the next two, in hundredths of the size
    float wordSpacing = 0;
    float lineSpacing = 0;
    Insets margins = {};
    float outlineWidth = 0;  // 0.2 is a usual one
    Color outlineColor = kBlack;
    bool literal = false;  // for whatever a player or a server wrote
    float markupUnit = 1;  // what a unit of a size in the markup (<size=14>) is worth in this text

    QV_RECORD(size, bold, color, align, font, minSize, maxSize, wrap, overflow, maxLines, italic, underline, upperCase,
              spacing, wordSpacing, lineSpacing, margins, outlineWidth, outlineColor, literal, markupUnit)
};

class Text : public Graphic {
public:
    Text();
    ~Text() override;

    const std::string& GetText() const { return _text; }
    // Costs nothing when the text is the same.
    void SetText(std::string_view text);
    const TextStyle& Style() const { return _style; }
    // For changing the style; do not keep the reference:  label->Edit().size = 28;
    TextStyle& Edit();
    // Takes the largest size in the range that fits.
    void SetAutoSize(float minSize, float maxSize);
    Color GetColor() const override { return _style.color; }
    void SetColor(Color color) override { _style.color = color; }

    // The room a text would take in this style, wrapped at `width` when that is above 0.
    Vec2 PreferredSize(std::string_view text, float width = 0) const;
    float PreferredWidth() const;
    // At the node's present width.
    float PreferredHeight() const;
    // Asks for the glyphs of a text that this label will show, in its style and at its scale on screen times `scale`,
    // to be made before it is first drawn.
    void AskForGlyphs(std::string_view text, float scale = 1) const;
    // The text as it is set now: its size in use, line count, bounds, whether it was cut.
    const TextLayout& Typeset() const;

    // For an input field: clips the line to the node, and scrolls it so that the caret, a byte offset, shows.
    void SetCaret(std::optional<size_t> offset, bool visible);
    // The caret takes the text's colour unless given one.
    void SetCaretColor(std::optional<Color> color) { _caretColor = color; }
    size_t OffsetAt(Vec2 screenPoint) const;

    LayoutSizes Measure(Axis axis) const override;
    void Draw(const DrawContext& context) const override;

    template <class Visitor>
    void VisitFields(Visitor&& visit) {
        visit("text, catchesTaps, gradient", _text, _catchesTaps, _gradient);
        _style.VisitFields(visit);
    }

private:
    struct Cache;
    Cache& FreshCache() const;
    float CaretScroll() const;
    void DrawGlyphs(const DrawContext& context, const Transform2D& transform) const;

    std::string _text;
    TextStyle _style;
    std::optional<size_t> _caret;
    bool _caretVisible = false;
    std::optional<Color> _caretColor;
    mutable std::unique_ptr<Cache> _cache;
};

}  // namespace qv
