// Where a text's letters begin and end on screen, not its box, and how its lines were broken.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "engine/render/text/text_layout.h"
#include "engine/scene/node.h"
#include "engine/ui/text.h"

namespace qv::test {

inline std::pair<float, float> GlyphSpan(const Node& node) {
    const float scale = node.WorldRect().width / node.LocalRect().width;
    const Rect glyphs = node.GetComponent<Text>()->Typeset().Bounds();
    const float left = node.WorldRect().x + (glyphs.x - node.LocalRect().x) * scale;
    return {left, left + glyphs.width * scale};
}

// The rectangle on screen that the text's shown lines fill, as the screen's reader measures it.
inline Rect ShownLines(const Node& node) {
    return node.WorldTransform().Bounds(node.GetComponent<Text>()->Typeset().Bounds());
}

// Each line as it was set, top first, with the characters that were laid out on it: blanks at a break are left out.
inline std::vector<std::string> TypesetLines(const Text& text) {
    const std::string& source = text.GetText();
    const auto character = [&](std::size_t at) {
        const auto lead = static_cast<unsigned char>(source[at]);
        return source.substr(at, lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1);
    };
    std::map<float, std::string, std::greater<>> byBaseline;
    for (const PlacedGlyph& glyph : text.Typeset().Glyphs()) {
        std::string& line = byBaseline[glyph.origin.y];
        if (glyph.visible || !line.empty()) line += character(glyph.sourceOffset);
    }
    std::vector<std::string> lines;
    for (auto& [baseline, line] : byBaseline) lines.push_back(Trim(line));
    return lines;
}

}  // namespace qv::test
