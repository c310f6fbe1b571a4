// A node's enabled interface components, sorted by role: what drawing and hit-testing look at. Only engine/ui uses it.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layer_cache.h"
#include "engine/ui/mask.h"

namespace qv {

struct NodeParts {
    static constexpr size_t kMaxGraphics = 4;
    static constexpr size_t kMaxEffects = 4;

    struct Painted {
        Graphic* graphic;
        std::array<const Shadow*, kMaxEffects> effects;
        size_t effectCount;
    };

    explicit NodeParts(const Node& node);

    std::span<const Painted> Graphics() const { return {_graphics.data(), _graphicCount}; }
    // In the node's units: what its masks, if it has any, leave of its descendants.
    std::optional<Rect> Window(const Node& node) const;

    // Also a disabled one, which hides its subtree.
    Canvas* canvas = nullptr;
    CanvasGroup* group = nullptr;
    RectMask* rectMask = nullptr;
    Mask* mask = nullptr;
    LayerCache* cache = nullptr;
    Selectable* control = nullptr;

private:
    std::array<Painted, kMaxGraphics> _graphics;
    size_t _graphicCount = 0;
};

// The enabled canvases on active nodes, bottom first.
std::vector<Canvas*> ShownCanvases();

}  // namespace qv
