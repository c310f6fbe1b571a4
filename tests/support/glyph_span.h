// Where a text's letters begin and end on screen, not its box, and how its lines were broken.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "engine/render/text/font_face.h"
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

// How unlike the face's "I" its "1" is drawn at a size in pixels: the ink the two do not share, as a share of the
// "I"'s ink, with their strokes set over each other. A "1" that reads as a number differs by a good part of the "I".
inline float OneUnlikeCapitalI(FontFace& face, float pixels) {
    const int size = std::max(1, static_cast<int>(std::lround(pixels)));
    const GlyphCoverage one = face.Rasterise(face.GlyphOf(U'1'), size),
                        capital = face.Rasterise(face.GlyphOf(U'I'), size);
    const auto inkAt = [](const GlyphCoverage& glyph, int x, int y) -> int {
        x -= glyph.left, y -= glyph.bottom;
        return x < 0 || y < 0 || x >= glyph.width || y >= glyph.height ? 0 : glyph.bytes[y * glyph.width + x];
    };
    const auto inkCentre = [&](const GlyphCoverage& glyph) {
        double weighted = 0, total = 0;
        for (int y = 0; y < glyph.height; ++y)
            for (int x = 0; x < glyph.width; ++x) {
                weighted += (glyph.left + x) * double(glyph.bytes[y * glyph.width + x]);
                total += glyph.bytes[y * glyph.width + x];
            }
        return total > 0 ? weighted / total : 0;
    };
    const int shift = static_cast<int>(std::lround(inkCentre(capital) - inkCentre(one)));
    double unshared = 0, capitalInk = 0;
    const int left = std::min(one.left, capital.left - shift) - 1, bottom = std::min(one.bottom, capital.bottom);
    const int right = std::max(one.left + one.width, capital.left - shift + capital.width) + 1;
    const int top = std::max(one.bottom + one.height, capital.bottom + capital.height);
    for (int y = bottom; y < top; ++y)
        for (int x = left; x < right; ++x) {
            const int ofCapital = inkAt(capital, x + shift, y);
            unshared += std::abs(inkAt(one, x, y) - ofCapital);
            capitalInk += ofCapital;
        }
    return capitalInk > 0 ? static_cast<float>(unshared / capitalInk) : 1;
}

}  // namespace qv::test
