// A typeface. A Font is a cheap handle, false when absent; text with no font uses the default one. Its files are opened
// when text is first measured. What it cannot draw comes from the fallback fonts.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace qv {

class FontFace;

class Font {
public:
    Font() = default;

    // Any file FreeType reads (woff, ttf, otf). With no bold file, bold text is the regular face thickened; a face that
    // is bold already should be given as both. With a digits file, the digits come from it (thickened for bold): for a
    // face whose "1" is a bare stroke that reads as "I".
    static Font FromFiles(std::string name, const std::filesystem::path& regular,
                          const std::filesystem::path& bold = {}, const std::filesystem::path& digits = {});
    // The catalogue's "font/body". The fallbacks are its "font/fallback" and "font/symbols".
    static Font Default();

    explicit operator bool() const { return _state != nullptr; }
    bool operator==(const Font&) const = default;

    const std::string& Name() const;
    bool HasGlyph(char32_t character, bool searchFallbacks = true) const;

    // For the text layout: where a character comes from. `face` is null only when no font can be opened.
    struct Match {
        FontFace* face = nullptr;
        unsigned glyph = 0;    // 0 is the face's "missing" box
        bool thicken = false;  // bold was asked for and the face is not
    };
    Match Find(char32_t character, bool bold) const;

private:
    struct State;
    Match FindOwn(char32_t character, bool bold) const;

    std::shared_ptr<const State> _state;
};

}  // namespace qv
