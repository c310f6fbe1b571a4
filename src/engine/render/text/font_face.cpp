/*
 * Opens each font file once and answers for its glyphs. FreeType finds and draws them, while
 * HarfBuzz measures advances and kerning in the font's own units, which _unit turns into fractions
 * of the font size. Open keeps the faces in one static library. Only Rasterise sets a pixel size,
 * and the other measures do not depend on it.
 */
#include "engine/render/text/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

#include "base/log.h"

namespace qv {
namespace {

struct Library {
    Library() { FT_Init_FreeType(&handle); }
    ~Library() {
        // Each face calls FT_Done_Face as it goes, which needs the library still alive; the map's
        // own destruction would come too late.
        faces.clear();
        FT_Done_FreeType(handle);
    }

    FT_Library handle = nullptr;
    std::map<std::filesystem::path, std::unique_ptr<FontFace>> faces;
};

}  // namespace

FontFace* FontFace::Open(const std::filesystem::path& file) {
    static Library library;
    const auto [entry, isNew] = library.faces.try_emplace(file);
    // A file that fails leaves its null entry in the map, so later calls return null without
    // another try or message.
    if (isNew) {
        FT_Face face = nullptr;
        if (FT_New_Face(library.handle, file.c_str(), 0, &face) == 0 && FT_IS_SCALABLE(face)) {
            entry->second = std::make_unique<FontFace>(face);
        } else {
            Log::Error("[Font] Cannot read the font {}", file.string());
        }
    }
    return entry->second.get();
}

FontFace::FontFace(FT_Face face) : _face(face), _unit(1.0f / static_cast<float>(face->units_per_EM)) {
    hb_face_t* tables = hb_ft_face_create_referenced(face);
    _shaper = hb_font_create(tables);
    // The font holds its own reference to the tables, so only the local one is dropped.
    hb_face_destroy(tables);
    // With 1000 units to the em, an H that rises 700 units gives 0.7; without an H the default
    // stays.
    if (const unsigned capital = GlyphOf(U'H'); capital != 0 && FT_Load_Glyph(face, capital, FT_LOAD_NO_SCALE) == 0) {
        _capHeight = static_cast<float>(face->glyph->metrics.horiBearingY) * _unit;
    }
}

FontFace::~FontFace() {
    hb_font_destroy(_shaper);
    FT_Done_Face(_face);
}

unsigned FontFace::GlyphOf(char32_t character) const { return FT_Get_Char_Index(_face, character); }

float FontFace::Advance(unsigned glyph) const {
    return static_cast<float>(hb_font_get_glyph_h_advance(_shaper, glyph)) * _unit;
}

// Modern fonts keep their kerning in tables that FreeType does not read, so the pair is shaped and measured.
float FontFace::Kerning(char32_t left, char32_t right) {
    const auto [entry, isNew] = _kerning.try_emplace(std::uint64_t{left} << 32 | right, 0.0f);
    if (!isNew) return entry->second;

    const std::array<std::uint32_t, 2> pair = {left, right};
    const hb_feature_t noLigatures = {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf32(buffer, pair.data(), pair.size(), 0, pair.size());
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
    hb_shape(_shaper, buffer, &noLigatures, 1);
    // Unless two glyphs come back and the first is still the left one, the pair keeps the 0 stored
    // above. With 1000 units to the em, a shaped advance of 620 where the glyph alone has 700
    // gives -0.08.
    if (hb_buffer_get_length(buffer) == 2 && hb_buffer_get_glyph_infos(buffer, nullptr)->codepoint == GlyphOf(left)) {
        const hb_position_t advance = hb_buffer_get_glyph_positions(buffer, nullptr)->x_advance;
        entry->second = static_cast<float>(advance) * _unit - Advance(GlyphOf(left));
    }
    hb_buffer_destroy(buffer);
    return entry->second;
}

GlyphCoverage FontFace::Rasterise(unsigned glyph, int pixelsPerEm) {
    if (FT_Set_Pixel_Sizes(_face, 0, static_cast<FT_UInt>(pixelsPerEm)) != 0 ||
        FT_Load_Glyph(_face, glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        return {};
    }
    const FT_Bitmap& bitmap = _face->glyph->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    // The bitmap's top is measured up from the baseline: 10 with 14 rows puts the bottom at -4.
    GlyphCoverage coverage = {_face->glyph->bitmap_left, _face->glyph->bitmap_top - height, width, height, {}};
    // FreeType's rows run from the top down, hence the walk backwards. A row may be padded to its
    // pitch, so only the width is copied.
    for (std::ptrdiff_t row = height - 1; row >= 0 && width > 0; --row) {
        const std::uint8_t* start = bitmap.buffer + row * bitmap.pitch;
        coverage.bytes.insert(coverage.bytes.end(), start, start + width);
    }
    return coverage;
}

}  // namespace qv
