/*
 * Turns a text into letters with glyphs and advances, then breaks, measures, shortens and places
 * them. The constructor does the font lookups once and keeps advances as fractions of the letter
 * size, so Break can be called again for another size without repeating them. EndOfLine, WidthOf,
 * Shorten and Place each walk a pen over the letters and must add kerning, advance and spacing
 * alike, or measured lines would not match the placed ones. Lines are index ranges into _letters,
 * so they mean something just to the Typesetter that made them.
 */
#include "engine/render/text/typesetter.h"

#include <utf8proc.h>

#include <algorithm>

#include "engine/render/text/font_face.h"

namespace qv {
namespace {

// Every font gets the same line, with its capitals in the middle: a layout then fits whichever font it is given.
constexpr float kLineHeight = 1.14f;
constexpr float kLineGap = 0.06f;
// A tab is a fixed four spaces wide, wherever it stands in the line.
constexpr float kTabSpaces = 4;

// Markup can take points off a size, so the result is held at 0 or above.
float SizeOf(const Typesetter::Letter& letter, float size) { return std::max(letter.style.size.At(size), 0.0f); }

// These allow a line break after them. The no-break space is left out on purpose; MakeLetter makes
// it blank by itself.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u200B'; }

// Line ends, joiners, variation selectors and the like take no room.
bool IsUnprinted(char32_t c) {
    const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_CF || (c >= 0xFE00 && c <= 0xFE0F);
}

}  // namespace

Typesetter::Typesetter(std::string_view text, const TextFormat& format) : _format(format) {
    // Without a face for H, the default cap height in the header stays.
    if (const FontFace* face = format.font.Find(U'H', format.bold).face) _capHeight = face->CapHeight();
    _letters.reserve(text.size());
    for (const StyledCharacter& style : ReadText(text, format.richText)) {
        Letter letter = MakeLetter(style);
        // Kerning needs two inked letters of one face, so a blank or a fallback font between them
        // ends the pair. The blank test also ensures a face, as MakeLetter marks letters without
        // one as blank. The characters compared are those after upper-casing.
        if (!_letters.empty() && !letter.blank && !_letters.back().blank &&
            _letters.back().source.face == letter.source.face) {
            letter.kerning = letter.source.face->Kerning(_letters.back().style.character, letter.style.character);
        }
        _letters.push_back(letter);
    }
}

Typesetter::Letter Typesetter::MakeLetter(StyledCharacter style) const {
    // Sizes in ems already follow the font size, so just the fixed part is scaled: with a
    // markupUnit of 2, <size=14> becomes 28 units.
    style.size.units *= _format.markupUnit;
    if (_format.upperCase) {
        style.character = static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(style.character)));
    }
    const char32_t c = style.character;
    // A tab is a control character as well, but it needs its width. The others stay in the list
    // without face or advance, so that EndOfLine still sees line ends and zero-width spaces.
    if (c != U'\t' && IsUnprinted(c)) return {.style = style, .source = {}, .blank = true};

    const bool blank = IsSpace(c) || c == U'\u00A0';
    // Every blank borrows the glyph of the plain space, so a font need not have one for tabs or
    // no-break spaces.
    const Font::Match source = _format.font.Find(blank ? U' ' : c, style.bold || _format.bold);
    if (!source.face) return {.style = style, .source = {}, .blank = true};
    float advance = source.face->Advance(source.glyph) * (c == U'\t' ? kTabSpaces : 1);
    if (blank) advance += _format.wordSpacing / 100;
    // Room for the swelling on both sides, or thickened letters would crowd each other.
    if (source.thicken) advance += 2 * kThickening;
    return {.style = style, .source = source, .advance = advance, .blank = blank};
}

float Typesetter::SpacingAfter(const Letter& letter, float size) const {
    // Character spacing follows the size of the whole text, not of the letter: 5 at size 40 adds 2
    // units even after a small word.
    return letter.source.face ? _format.characterSpacing / 100 * size + letter.style.spacing.At(size) : 0;
}

float Typesetter::LineGap(float size) const { return (kLineGap + _format.lineSpacing / 100) * size; }

bool Typesetter::MayBreakBefore(std::size_t index) const {
    // The index must be at least 1; EndOfLine asks just for letters after the first of a line.
    const char32_t before = _letters[index - 1].style.character;
    // A dash allows a break if ink stands before it: well-known may break before the k, while the
    // minus in "a -5" stays with its number.
    const bool afterDash =
        (before == U'-' || before == U'—' || before == U'–') && index >= 2 && !_letters[index - 2].blank;
    return IsSpace(before) || afterDash;
}

std::size_t Typesetter::EndOfLine(std::size_t begin, float size, float width, bool& splitsWord) const {
    // A value equal to begin means that no break has been found yet.
    std::size_t lastBreak = begin;
    float pen = 0;
    for (std::size_t i = begin; i < _letters.size(); ++i) {
        const Letter& letter = _letters[i];
        // The newline belongs to the line it ends. As a result, a newline at the very end of the
        // text opens no further line.
        if (letter.style.character == U'\n') return i + 1;
        pen += (letter.advance + (i > begin ? letter.kerning : 0)) * SizeOf(letter, size);
        // Blanks are not tested, so they may hang over the edge at the end of a line. Leaving out
        // the first letter gives every line at least one, without which Break would loop forever
        // in a narrow box.
        if (_format.wrap && !letter.blank && i > begin) {
            // Must come before the test of the width, since the letter that does not fit may
            // itself begin the next line. With letters 10 wide, a space of 5 and a width of 30,
            // "ab cd" reaches 35 at the c and breaks there.
            if (MayBreakBefore(i)) lastBreak = i;
            if (!Fits(pen, width)) {
                splitsWord |= lastBreak == begin;
                return lastBreak == begin ? i : lastBreak;
            }
        }
        pen += SpacingAfter(letter, size);
    }
    return _letters.size();
}

Typesetter::Line Typesetter::MakeLine(std::size_t begin, std::size_t end, float size) const {
    const auto letters = std::span(_letters).subspan(begin, end - begin);
    // A line is as high as its largest letter; one with only blanks takes its height from them.
    const bool hasInk = !std::ranges::all_of(letters, &Letter::blank);
    // Empty text has a line without letters, which takes the height of the font size.
    float largest = letters.empty() ? size : 0;
    for (const Letter& letter : letters) {
        if (!letter.blank || !hasInk) largest = std::max(largest, SizeOf(letter, size));
    }
    // Leaves as much room above the capitals as below the baseline. With capitals of 0.7 at size
    // 100, the ascent is 92 and the descent 22, so 22 remain on either side.
    return {begin, end, WidthOf(letters, size), largest * (kLineHeight + _capHeight) / 2,
            largest * (kLineHeight - _capHeight) / 2};
}

Typesetter::Block Typesetter::Break(float size, float width) const {
    Block block = {.size = size, .lines = {}};
    std::size_t begin = 0;
    // Runs once even for empty text, which is what gives every block its first line.
    do {
        const std::size_t end = EndOfLine(begin, size, width, block.splitsWord);
        block.lines.push_back(MakeLine(begin, end, size));
        begin = end;
    } while (begin < _letters.size());
    return block;
}

Vec2 Typesetter::Measure(std::span<const Line> lines, float size) const {
    // Starts one gap short because the loop adds one for each line: two lines of 114 with a gap of
    // 6 measure 234. The callers pass at least one line.
    Vec2 extent = {0, -LineGap(size)};
    for (const Line& line : lines) {
        extent.x = std::max(extent.x, line.width);
        extent.y += line.ascent + line.descent + LineGap(size);
    }
    return extent;
}

float Typesetter::WidthOf(std::span<const Letter> letters, float size) const {
    float pen = 0;
    float width = 0;
    for (const Letter& letter : letters) {
        pen += (letter.advance + (&letter != letters.data() ? letter.kerning : 0)) * SizeOf(letter, size);
        // The width moves up to the pen at inked letters alone, so blanks between words count
        // while trailing blanks and the last letter's spacing do not.
        if (!letter.blank) width = pen;
        pen += SpacingAfter(letter, size);
    }
    return width;
}

std::vector<Typesetter::Letter> Typesetter::LettersOf(const Line& line) const {
    // A copy, so that Shorten can cut it while the typesetter's own letters stay whole.
    const auto letters = std::span(_letters).subspan(line.begin, line.end - line.begin);
    return {letters.begin(), letters.end()};
}

void Typesetter::Shorten(std::vector<Letter>& letters, float size, float width, bool ellipsis) const {
    const auto markAfter = [&](const Letter& last) {
        StyledCharacter style = last.style;
        style.character = U'…';
        return MakeLetter(style);
    };
    std::size_t kept = 0;
    float pen = 0;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const Letter& letter = letters[i];
        pen += (letter.advance + (i > 0 ? letter.kerning : 0)) * SizeOf(letter, size);
        const float mark = ellipsis ? SpacingAfter(letter, size) + markAfter(letter).advance * SizeOf(letter, size) : 0;
        // The first inked letter is kept even if it is too wide, so a narrow box still shows
        // something.
        if (kept > 0 && !Fits(pen + mark, width)) break;
        // Blanks count once ink follows them, so no space is left before the cut. With letters and
        // mark 10 wide, a space of 5 and a width of 36, "ab cd" ends as "ab…".
        if (!letter.blank) kept = i + 1;
        pen += SpacingAfter(letter, size);
    }
    letters.resize(kept);
    // A line of blanks alone is emptied and gets no ellipsis.
    if (ellipsis && kept > 0) letters.push_back(markAfter(letters.back()));
}

void Typesetter::Place(std::span<const Letter> letters, float size, Vec2 pen, std::vector<PlacedGlyph>& glyphs) const {
    for (const Letter& letter : letters) {
        const StyledCharacter& style = letter.style;
        const float letterSize = SizeOf(letter, size);
        // Kerning moves the origin and is not part of the stored advance. The first letter has
        // none, since its neighbour is on another line.
        if (&letter != letters.data()) pen.x += letter.kerning * letterSize;
        const float advance = letter.advance * letterSize + SpacingAfter(letter, size);
        glyphs.push_back({.face = letter.source.face,
                          .glyph = letter.source.glyph,
                          .origin = {pen.x, pen.y + style.rise.At(size)},
                          .advance = advance,
                          .size = letterSize,
                          .color = style.color,
                          .sourceOffset = style.sourceOffset,
                          .visible = !letter.blank,
                          .thicken = letter.source.thicken,
                          .italic = style.italic || _format.italic,
                          .underline = style.underline || _format.underline});
        pen.x += advance;
    }
}

}  // namespace qv
