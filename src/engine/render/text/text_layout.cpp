/*
 * Breaks a text into lines, picks its size, cuts what is not shown and places the glyphs, all in
 * the constructor, so that drawing reads finished positions. A Typesetter turns the text into
 * letters and then breaks them at one size or, when auto-sizing, at several. The shown lines are
 * walked from the top down, shortened where needed and appended to _glyphs, which the caret
 * functions search later. PreferredSize breaks and measures in the same way but places nothing.
 */
#include "engine/render/text/text_layout.h"

#include <algorithm>
#include <limits>

#include "engine/render/text/typesetter.h"

namespace qv {
namespace {

using Block = Typesetter::Block;

// The search stops once the size that fits and the size that does not are this close. From 18 to
// 72 that takes 8 halvings, as 54 / 256 is about 0.21.
constexpr float kAutoSizePrecision = 0.25f;

std::size_t LineLimit(const TextFormat& format) {
    return format.maxLines > 0 ? static_cast<std::size_t>(format.maxLines) : std::numeric_limits<std::size_t>::max();
}

float LargestSize(const TextFormat& format) {
    // If minSize is above maxSize, minSize wins and BreakToFit has no range left to halve.
    return format.autoSize ? std::max(format.minSize, format.maxSize) : format.size;
}

bool FitsBox(const Typesetter& setter, const Block& block, const TextFormat& format, Rect box) {
    const Vec2 extent = setter.Measure(block.lines, block.size);
    return block.lines.size() <= LineLimit(format) && Fits(extent.x, box.width) && Fits(extent.y, box.height);
}

Block BreakToFit(const Typesetter& setter, const TextFormat& format, Rect box) {
    // A block that splits a word is refused even if it fits the box, so auto-sizing shrinks the
    // text until its words stay whole.
    const auto suits = [&](const Block& block) { return !block.splitsWord && FitsBox(setter, block, format, box); };
    float tooLarge = LargestSize(format);
    Block best = setter.Break(tooLarge, box.width);
    if (!format.autoSize || suits(best)) return best;

    // The smallest size is taken untested, so the result may still not fit; the constructor calls
    // FitsBox again to find out. From here on, best.size is the lower end of the range and
    // tooLarge the upper.
    best = setter.Break(format.minSize, box.width);
    for (int step = 0; step < 12 && tooLarge - best.size > kAutoSizePrecision; ++step) {
        Block trial = setter.Break((best.size + tooLarge) / 2, box.width);
        if (suits(trial)) {
            best = std::move(trial);
        } else {
            tooLarge = trial.size;
        }
    }
    return best;
}

std::size_t CountShownLines(const Typesetter& setter, const Block& block, const TextFormat& format, float height) {
    const std::size_t allowed = std::min(block.lines.size(), LineLimit(format));
    // Overflow ignores the height but still keeps to maxLines.
    if (format.overflow == TextOverflow::Overflow) return allowed;
    std::size_t count = 1;
    while (count < allowed && Fits(setter.Measure(std::span(block.lines).first(count + 1), block.size).y, height)) {
        ++count;
    }
    return count;
}

// The share of the spare room that goes to the left of the text, and above it.
Vec2 SpareShares(TextAlign align) {
    // Relies on the enumerators standing row by row, three to a row: Right is 5, so column 2 and
    // row 1, which gives shares of 1 and 0.5.
    const int column = static_cast<int>(align) % 3;
    const int row = static_cast<int>(align) / 3;
    return {static_cast<float>(column) / 2, static_cast<float>(row) / 2};
}

}  // namespace

TextLayout::TextLayout(std::string_view text, const TextFormat& format, Rect box) : _sourceLength(text.size()) {
    const TextMargins& margins = format.margins;
    box = {box.x + margins.left, box.y + margins.bottom, box.width - margins.left - margins.right,
           box.height - margins.top - margins.bottom};
    const Typesetter setter(text, format);
    const Block block = BreakToFit(setter, format, box);
    const auto lines = std::span(block.lines).first(CountShownLines(setter, block, format, box.height));
    _fontSize = block.size;
    _lineCount = setter.IsEmpty() ? 0 : static_cast<int>(lines.size());
    // Takes the whole block rather than the shown lines, so text that was cut to fit still counts
    // as overflowing.
    _overflows = !setter.IsEmpty() && !FitsBox(setter, block, format, box);
    _truncated = lines.size() < block.lines.size();

    const Vec2 share = SpareShares(format.align);
    const float height = setter.Measure(lines, _fontSize).y;
    // With y up, the first line hangs from here: 40 units of centred text in a box 100 high start
    // 30 below its top. Text higher than the box makes the spare room negative and, when centred,
    // sticks out equally at both ends.
    const float top = box.y + box.height - (box.height - height) * share.y;
    float y = top;
    float widest = 0;
    for (const Typesetter::Line& line : lines) {
        std::vector<Typesetter::Letter> letters = setter.LettersOf(line);
        // The last line before a cut is shortened even if it fits, because its ellipsis stands for
        // the lines left out below.
        const bool lastBeforeCut = &line == &lines.back() && lines.size() < block.lines.size();
        if (format.overflow != TextOverflow::Overflow && (lastBeforeCut || !Fits(line.width, box.width))) {
            setter.Shorten(letters, _fontSize, box.width, format.overflow == TextOverflow::Ellipsis);
            _truncated = true;
        }
        // Shorten may have changed the letters, so line.width no longer serves for the alignment.
        const float width = setter.WidthOf(letters, _fontSize);
        setter.Place(letters, _fontSize, {box.x + (box.width - width) * share.x, y - line.ascent}, _glyphs);
        y -= line.ascent + line.descent + setter.LineGap(_fontSize);
        widest = std::max(widest, width);
    }
    _bounds = {box.x + (box.width - widest) * share.x, top - height, widest, height};
}

Vec2 TextLayout::PreferredSize(std::string_view text, const TextFormat& format, float width) {
    const Vec2 margins = {format.margins.left + format.margins.right, format.margins.top + format.margins.bottom};
    const Typesetter setter(text, format);
    if (setter.IsEmpty()) return margins;
    const Block block =
        setter.Break(LargestSize(format), width > 0 ? width - margins.x : std::numeric_limits<float>::max());
    return setter.Measure(std::span(block.lines).first(std::min(block.lines.size(), LineLimit(format))), block.size) +
           margins;
}

float TextLayout::CaretX(std::size_t offset) const {
    // An offset inside a tag has no glyph of its own and gets the next one: in <b>a</b>, offset 0
    // finds the a at offset 3.
    for (const PlacedGlyph& glyph : _glyphs) {
        if (glyph.sourceOffset >= offset) return glyph.origin.x;
    }
    return _glyphs.empty() ? _bounds.x : _glyphs.back().origin.x + _glyphs.back().advance;
}

std::size_t TextLayout::OffsetAt(float x) const {
    for (const PlacedGlyph& glyph : _glyphs) {
        // The middle of a glyph divides its two sides: with origin 10 and advance 8, an x of 13
        // gives this glyph's offset and 15 goes on to the next.
        if (x < glyph.origin.x + glyph.advance / 2) return glyph.sourceOffset;
    }
    return _sourceLength;
}

}  // namespace qv
