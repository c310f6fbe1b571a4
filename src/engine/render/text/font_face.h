// One font file, opened with FreeType: its glyphs, their measures and their shapes. Measures are fractions of the font
// size. Private to the text layer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;  // NOLINT(readability-identifier-naming): the library's name
struct hb_font_t;

namespace qv {

// How much of each pixel a glyph covers; rows from the bottom. `left` and `bottom` place it against the pen.
struct GlyphCoverage {
    int left = 0;
    int bottom = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

class FontFace {
public:
    // Faces are shared and stay open for the run. Null, with an error logged once, when the file is no font.
    static FontFace* Open(const std::filesystem::path& file);

    explicit FontFace(FT_FaceRec_* face);
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    // 0 when the face lacks the character.
    unsigned GlyphOf(char32_t character) const;
    float Advance(unsigned glyph) const;
    float Kerning(char32_t left, char32_t right);
    float CapHeight() const { return _capHeight; }
    GlyphCoverage Rasterise(unsigned glyph, int pixelsPerEm);

private:
    FT_FaceRec_* _face;
    hb_font_t* _shaper = nullptr;
    float _unit = 0;
    float _capHeight = 0.7f;
    std::unordered_map<std::uint64_t, float> _kerning;
};

}  // namespace qv
