#include "engine/render/draw_kinds.h"

#include <algorithm>

namespace qv {

// A mask, or a draw that a mask clips, needs a stencil; a part cleared is a target's (the window's clears are made in
// every frame that repaints a part of it).
bool DrawKinds::Fits(const DrawKind& kind, const SurfaceKind& surface) {
    if (kind.clear && surface.window) return false;
    return surface.stencil || (kind.stencil == DrawKind::Stencil::None && !(kind.clear && kind.keepsColour));
}

void DrawKinds::Ask(const DrawKind& kind, const SurfaceKind& surface) {
    if (Fits(kind, surface) && !_made.contains({kind, surface})) _asked.emplace_back(kind, surface);
}

void DrawKinds::Know(const DrawKind& kind) {
    if (!_kinds.insert(kind).second) return;
    for (const SurfaceKind& other : _surfaces) Ask(kind, other);
}

// A part cleared of its colour and stencil comes with a part of the stencil cleared alone, where masks were drawn
// over it (`DrawOne`).
void DrawKinds::Note(const DrawKind& kind, const SurfaceKind& surface) {
    if (!_made.emplace(kind, surface).second) return;
    if (std::ranges::find(_surfaces, surface) == _surfaces.end()) {
        _surfaces.push_back(surface);
        for (const DrawKind& other : _kinds) Ask(other, surface);
    }
    Know(kind);
    if (kind.clear) Know({.clear = true, .keepsColour = !kind.keepsColour});
}

std::optional<std::pair<DrawKind, SurfaceKind>> DrawKinds::Next() {
    for (auto* asked : {&_asked, &_putOff}) {
        while (!asked->empty()) {
            std::pair<DrawKind, SurfaceKind> next = asked->front();
            asked->pop_front();
            if (_made.insert(next).second) return next;
        }
    }
    return std::nullopt;
}

void DrawKinds::PutOff() {
    _putOff.insert(_putOff.end(), _asked.begin(), _asked.end());
    _asked.clear();
}

}  // namespace qv
