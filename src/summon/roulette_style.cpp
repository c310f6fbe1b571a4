#include "summon/roulette_style.h"

#include "base/strings.h"
#include "engine/ui/ui.h"

namespace qv::RouletteStyle {
namespace {

constexpr Color kPaleWhite{0.98f, 0.95f, 1, 1};

}  // namespace

TextStyle Title(float size, bool bold, Align align) {
    return {.size = size, .bold = bold, .color = kPaleWhite, .align = align, .font = "font/display", .wrap = false};
}

TextStyle Body(float size, bool bold, Align align) {
    return {.size = size, .bold = bold, .color = kPaleWhite, .align = align, .font = "font/body", .wrap = false};
}

TextStyle Readable(float size, bool bold, Align align) {
    TextStyle style = Body(size, bold, align);
    style.font = kReadableFont;
    return style;
}

std::string BreakAtBullets(std::string_view text) {
    constexpr std::string_view kBullet = "\xE2\x80\xA2", kNoBreak = "\xC2\xA0";
    std::vector<std::string> lines = Split(text, '\n');
    for (std::string& line : lines) {
        if (line.find(kBullet) == std::string::npos) continue;
        std::string joined;
        bool afterBullet = false;
        for (const std::string& word : Split(line, ' ')) {
            if (!joined.empty() || afterBullet) joined += afterBullet ? " " : kNoBreak;
            joined += word;
            if (word == kBullet)
                afterBullet = true;
            else if (!word.empty())
                afterBullet = false;
        }
        line = joined;
    }
    return Join(lines, "\n");
}

Widget Words(const Widget& parent, const std::string& name, const std::string& text, const TextStyle& style) {
    return parent.Add(name).Text(text, style);
}

Widget GoldGradient(const Widget& text) {
    text.Tint(kWhite);
    return text.Gradient(Color::Hex(0xFFF5C7), Color::Hex(0xD19433));
}

Widget Effects(const Widget& text, Color shadow, bool outline) {
    text.Shadow(shadow, {0, -2});
    if (outline) text.Outline(Color::Hex(0x0D0512, 0.85f), {1.4f, -1.4f});
    return text;
}

}  // namespace qv::RouletteStyle
