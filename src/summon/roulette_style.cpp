/*
 * Builds the Orrery's text styles and fits text into widgets. Title and Body fill in a whole
 * style, while Readable and SpinLabel start from one of them and change a few fields.
 * BreakAtBullets works on strings alone and asks a callback whether a row fits; SetBrokenAtBullets
 * supplies that callback from a live widget. Nothing here keeps state between calls.
 */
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

TextStyle SpinLabel(std::string_view label) {
    const bool title = label == "SUMMON";
    TextStyle style = Title(40, true);
    style.spacing = title ? 2.5f : 1;
    if (!title) style.font = "font/heavy";
    style.minSize = 21.5f;  // ten pixels in the smallest window
    return style;
}

std::string BreakAtBullets(std::string_view text, const std::function<bool(std::string_view)>& fitsOneRow) {
    constexpr std::string_view kBullet = "\xE2\x80\xA2";
    std::vector<std::string> rows;
    for (const std::string& line : Split(text, '\n')) {
        // Lines are judged one by one: a line without bullets is kept even if it is too wide, and
        // one that fits keeps its bullets.
        if (line.find(kBullet) == std::string::npos || fitsOneRow(line)) {
            rows.push_back(line);
            continue;
        }
        // Blank parts are dropped, so a bullet at either end of the line leaves no empty row.
        for (const std::string& part : Split(Replace(line, kBullet, "\n"), '\n'))
            if (!IsBlank(part)) rows.push_back(Trim(part));
    }
    return Join(rows, "\n");
}

void SetBrokenAtBullets(const Widget& text, std::string_view line) {
    const Ref<Text> words = text;
    // Measured once, at this call: the breaks do not follow a later change of the box's width.
    const float width = text->LocalRect().width;
    text.SetText(BreakAtBullets(line, [&](std::string_view row) { return words->PreferredSize(row).x <= width; }));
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
