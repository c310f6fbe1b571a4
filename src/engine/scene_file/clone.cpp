/*
 * Copies a live subtree in two passes. The first makes the nodes and registered components and
 * notes which copy belongs to which original; the second copies the recorded fields and, through
 * CloneOf, turns references to noted originals into references to their copies. A CreationHold
 * spans both passes and the final attachment to the parent.
 */
#include <unordered_map>

#include "base/collections.h"
#include "engine/scene_file/component_type.h"
#include "engine/scene_file/templates.h"

namespace qv {
namespace {

// From each original to its copy, while a clone's fields are being copied.
const std::unordered_map<const Lifetime*, Lifetime*>* activeCopies = nullptr;

class Cloner {
public:
    Node& Run(const Node& original, Node* parent) {
        // Built aside, as the parent may lie inside the original.
        Node& copy = Node::Create(original.Name());
        CopyTree(original, copy);
        activeCopies = &_copies;
        // Waits for the whole tree, because a field may refer to a node or component that the walk
        // reaches later.
        for (const auto& [from, to] : _components) CopyFields(*from, *to);
        activeCopies = nullptr;
        copy.SetParent(parent);
        return copy;
    }

private:
    void CopyTree(const Node& original, Node& copy) {
        _copies[&original] = &copy;
        Widget(copy).PlaceLike(const_cast<Node&>(original)).Active(original.IsActive());
        for (Component* component : original.Components()) {
            const ComponentType* type = ComponentType::Of(*component);
            if (!type) continue;
            Component& twin = copy.Attach(type->create());
            twin.SetEnabled(component->IsEnabled());
            _copies[component] = &twin;
            _components.emplace_back(component, &twin);
        }
        for (const Node* child : original.ChildList()) CopyTree(*child, copy.AddChild(child->Name()));
    }

    static void CopyFields(Component& from, Component& to) {
        const auto listCopiers = ComponentType::Of(from)->listCopiers;
        if (!listCopiers) return;
        detail::FieldCopiers source, target;
        listCopiers(from, source);
        listCopiers(to, target);
        // Both lists come from one visitor over the same type, so index i is the same field on
        // either side.
        for (size_t i = 0; i < source.fields.size(); ++i) {
            source.fields[i].copy(source.fields[i].address, target.fields[i].address);
        }
    }

    std::unordered_map<const Lifetime*, Lifetime*> _copies;
    std::vector<std::pair<Component*, Component*>> _components;
};

}  // namespace

// Needs activeCopies, which is set only during the field pass. Null, a target outside the subtree
// and a component that was skipped have no entry, so such a reference stays as it was.
Lifetime* detail::CloneOf(Lifetime* original) {
    Lifetime* const* copy = Lookup(*activeCopies, original);
    return copy ? *copy : original;
}

Node& Templates::Clone(const Node& original, Node* parent) {
    const CreationHold hold;
    return Cloner().Run(original, parent);
}

}  // namespace qv
