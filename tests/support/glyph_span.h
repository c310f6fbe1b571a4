// Where a text's letters begin and end on screen, not its box.
#pragma once

#include <utility>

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

}  // namespace qv::test
