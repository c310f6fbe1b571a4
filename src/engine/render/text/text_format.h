// How a text is set in its box, and how it is painted.
#pragma once

#include <optional>

#include "base/color.h"
#include "base/enum.h"
#include "base/geometry.h"
#include "engine/render/text/font.h"

namespace qv {

// The middle row centres the capitals in the box, whatever the font.
QV_ENUM(TextAlign, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight);

// What becomes of text that does not fit its box. The first line is always shown, however low the box.
QV_ENUM(TextOverflow, Overflow, Ellipsis, Truncate);

struct TextMargins {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    bool operator==(const TextMargins&) const = default;
};

// Everything that decides where the glyphs go.
struct TextFormat {
    Font font = {};
    float size = 36;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool upperCase = false;
    TextAlign align = TextAlign::TopLeft;
    bool wrap = true;
    TextOverflow overflow = TextOverflow::Overflow;
    bool autoSize = false;  // the largest size from minSize to maxSize that fits, in place of `size`
    float minSize = 18;
    float maxSize = 72;
    int maxLines = 0;  // 0 for any number
    // Spacings are hundredths of the font size.
    float characterSpacing = 0;
    float wordSpacing = 0;
    float lineSpacing = 0;
    TextMargins margins = {};
    bool richText = true;  // false draws tags as they stand: for whatever a player or a server wrote
    // What one unit of a size written in the markup (<size=14>) is worth, so that a text keeps the sizes of its
    // words in proportion when it is drawn larger than the markup was written for.
    float markupUnit = 1;

    bool operator==(const TextFormat&) const = default;
};

struct TextGradient {
    Color top = {1, 1, 1, 1};
    Color bottom = {1, 1, 1, 1};
    bool operator==(const TextGradient&) const = default;
};

// Everything that may change without a new layout.
struct TextPaint {
    Color color = {1, 1, 1, 1};                 // colour tags replace its hue and keep its alpha
    Color tint = {1, 1, 1, 1};                  // multiplies everything, tags and outline too: fades, button tints
    std::optional<TextGradient> gradient = {};  // multiplies each line, from the top of its capitals to its baseline
    float outlineWidth = 0;                     // 0 to 1; 0.2 is a twentieth of the font size
    Color outlineColor = {0, 0, 0, 1};
    // For shadow and outline effects: all of the text in `color` alone, swollen by `spread` units.
    bool silhouette = false;
    float spread = 0;
    bool operator==(const TextPaint&) const = default;
};

}  // namespace qv
