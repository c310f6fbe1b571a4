/*
 * Finds which face and glyph draw a character. Find asks the font's own files through FindOwn, or
 * the default font's when there is no state, then the fallbacks in turn until one has it. FaceFile
 * opens a file the first time a search reaches it.
 */
#include "engine/render/text/font.h"

#include <array>
#include <optional>

#include "engine/assets/assets.h"
#include "engine/render/text/font_face.h"

namespace qv {
namespace {

struct FaceFile {
    std::filesystem::path path;
    // Empty until the first try, then null if there is no file or it cannot be opened, so a
    // failure is not tried again.
    mutable std::optional<FontFace*> opened = {};

    FontFace* Face() const {
        if (!opened) opened = path.empty() ? nullptr : FontFace::Open(path);
        return *opened;
    }
};

const std::array<Font, 2>& Fallbacks() {
    static const std::array<Font, 2> fonts = {Assets::LoadFont("font/fallback"), Assets::LoadFont("font/symbols")};
    return fonts;
}

}  // namespace

struct Font::State {
    std::string name;
    FaceFile regular;
    FaceFile bold;
    FaceFile digits;
};

Font Font::FromFiles(std::string name, const std::filesystem::path& regular, const std::filesystem::path& bold,
                     const std::filesystem::path& digits) {
    Font font;
    // Fonts compare by this pointer, so two made from the same files are not equal.
    font._state = std::make_shared<const State>(State{std::move(name), {regular}, {bold}, {digits}});
    return font;
}

Font Font::Default() {
    static const Font font = Assets::LoadFont("font/body");
    return font;
}

const std::string& Font::Name() const {
    static const std::string none;
    return _state ? _state->name : none;
}

bool Font::HasGlyph(char32_t character, bool searchFallbacks) const {
    // Without fallbacks, a font with no state has no glyphs; with them, the default font answers
    // for it.
    return (searchFallbacks ? Find(character, false) : FindOwn(character, false)).glyph != 0;
}

Font::Match Font::FindOwn(char32_t character, bool bold) const {
    if (!_state) return {};
    // The digits file comes before the bold one, so a bold 7 found here is thickened even if a
    // bold file exists.
    if (FontFace* face = character >= U'0' && character <= U'9' ? _state->digits.Face() : nullptr) {
        if (const unsigned glyph = face->GlyphOf(character)) return {face, glyph, bold};
    }
    if (FontFace* face = bold ? _state->bold.Face() : nullptr) {
        if (const unsigned glyph = face->GlyphOf(character)) return {face, glyph, false};
    }
    FontFace* face = _state->regular.Face();
    return {face, face ? face->GlyphOf(character) : 0, bold};
}

Font::Match Font::Find(char32_t character, bool bold) const {
    Match best = _state ? FindOwn(character, bold) : Default().FindOwn(character, bold);
    if (best.glyph != 0) return best;
    for (const Font& fallback : Fallbacks()) {
        const Match match = fallback.FindOwn(character, bold);
        if (match.glyph != 0) return match;
        // Keeps the first face that opened, so that its missing box can stand in when no font has
        // the character.
        if (!best.face) best = match;
    }
    return best;
}

}  // namespace qv
