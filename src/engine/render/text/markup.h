// Reads rich text into characters with their styles. Private to the text layer.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/color.h"

namespace qv {

// A length that may depend on the font size, which auto-sizing settles later.
struct TextLength {
    float ems = 0;
    float units = 0;

    float At(float fontSize) const { return ems * fontSize + units; }
};

struct StyledCharacter {
    char32_t character = 0;
    std::size_t sourceOffset = 0;
    TextLength size = {.ems = 1};
    TextLength spacing = {};
    TextLength rise = {};
    std::optional<Color> color = {};
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Bytes that are not UTF-8 become the replacement character.
std::vector<StyledCharacter> ReadText(std::string_view text, bool richText);

}  // namespace qv
