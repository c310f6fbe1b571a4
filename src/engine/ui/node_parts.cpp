/*
 * Sorts a node's components in one pass, in the order the node holds them. That order matters: an
 * effect belongs to the graphic before it, and of two parts with the same single-slot role the
 * later one wins.
 */
#include "engine/ui/node_parts.h"

namespace qv {

NodeParts::NodeParts(const Node& node) {
    using Role = UiComponent::Role;
    Painted* last = nullptr;
    for (Component* component : node.Components()) {
        UiComponent* part = component->AsUi();
        if (!part) continue;
        const Role role = part->GetRole();
        // Done before the enabled check, so that the effects after a disabled graphic, or after
        // one beyond kMaxGraphics, are dropped and do not land on an earlier graphic.
        if (role == Role::Graphic) last = nullptr;
        if (!part->IsEnabled() && role != Role::Canvas) continue;
        switch (role) {
            case Role::Canvas: canvas = static_cast<Canvas*>(part); break;
            case Role::Group: group = static_cast<CanvasGroup*>(part); break;
            case Role::RectMask: rectMask = static_cast<RectMask*>(part); break;
            case Role::Mask: mask = static_cast<Mask*>(part); break;
            case Role::Cache: cache = static_cast<LayerCache*>(part); break;
            case Role::Selectable: control = static_cast<Selectable*>(part); break;
            case Role::Graphic:
                if (_graphicCount == kMaxGraphics) break;
                last = &(_graphics[_graphicCount++] = {static_cast<Graphic*>(part), {}, 0});
                break;
            case Role::Effect:
                if (!last || last->effectCount == kMaxEffects) break;
                last->effects[last->effectCount++] = static_cast<Shadow*>(part);
                break;
            default: break;
        }
    }
}

std::optional<Rect> NodeParts::Window(const Node& node) const {
    // A RectMask decides alone, even beside a Mask or a cache, as it alone has padding.
    if (rectMask) return rectMask->Padding().Shrink(node.LocalRect());
    if (mask || cache) return node.LocalRect();
    return std::nullopt;
}

}  // namespace qv
