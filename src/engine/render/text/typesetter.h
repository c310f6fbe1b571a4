// Finds the glyphs of a text once, then breaks them into lines at any size and width. Private to the text layer.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/render/text/markup.h"
#include "engine/render/text/text_layout.h"

namespace qv {

// How far a face with no bold form is swollen on each side, as a fraction of the font size.
inline constexpr float kThickening = 0.016f;

class Typesetter {
public:
    struct Letter {
        StyledCharacter style;
        Font::Match source;
        float advance = 0;  // a fraction of the letter's size, as is the kerning
        float kerning = 0;  // against the letter before
        bool blank = false;
    };
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;
        float width = 0;  // without its trailing blanks
        float ascent = 0;
        float descent = 0;
    };
    struct Block {
        float size = 0;
        std::vector<Line> lines;
        bool splitsWord = false;
    };

    // Keeps a reference to `format`.
    Typesetter(std::string_view text, const TextFormat& format);

    bool IsEmpty() const { return _letters.empty(); }
    // There is always at least one line.
    Block Break(float size, float width) const;
    Vec2 Measure(std::span<const Line> lines, float size) const;
    float LineGap(float size) const;

    std::vector<Letter> LettersOf(const Line& line) const;
    // Drops letters from the end until the rest, and an ellipsis if one is wanted, fit the width.
    void Shorten(std::vector<Letter>& letters, float size, float width, bool ellipsis) const;
    float WidthOf(std::span<const Letter> letters, float size) const;
    void Place(std::span<const Letter> letters, float size, Vec2 pen, std::vector<PlacedGlyph>& glyphs) const;

private:
    Letter MakeLetter(StyledCharacter style) const;
    float SpacingAfter(const Letter& letter, float size) const;
    bool MayBreakBefore(std::size_t index) const;
    std::size_t EndOfLine(std::size_t begin, float size, float width, bool& splitsWord) const;
    Line MakeLine(std::size_t begin, std::size_t end, float size) const;

    const TextFormat& _format;
    std::vector<Letter> _letters;
    float _capHeight = 0.7f;
};

// Text that is measured and then given exactly that room must fit it despite rounding.
inline bool Fits(float length, float room) { return length <= room + 0.05f; }

}  // namespace qv
