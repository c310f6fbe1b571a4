/*
 * Keeps the scene tree's links, activity flags and component lists in step. Creation and moves go
 * through Link and Unlink, which edit either a parent's children or the World's list of roots. A
 * change of activity first spreads down the subtree, and then World::SyncState runs the callbacks
 * that follow from it. Destruction marks and unlinks through World::Doom, while the memory is
 * freed later, in World::Flush.
 */
#include "engine/scene/node.h"

#include <algorithm>

#include "base/collections.h"
#include "engine/async/scheduler.h"
#include "engine/scene/world.h"

namespace qv {
namespace {

void (*changeListener)(Node&, NodeChange) = nullptr;

void AppendDescendants(const Node& node, std::vector<Node*>& nodes) {
    for (Node* child : node.ChildList()) {
        nodes.push_back(child);
        AppendDescendants(*child, nodes);
    }
}

}  // namespace

Node::Node(std::string name) : _name(std::move(name)) {}
Node::~Node() = default;

Node& Node::Create(std::string name) {
    Node& node = *new Node(std::move(name));
    node.Link(nullptr);
    return node;
}

Node& Node::AddChild(std::string name) {
    if (!IsAlive()) ThrowDeadReference();
    Node& child = *new Node(std::move(name));
    // The defaults say active and not doomed, so both flags are copied before Link announces the
    // child. Under a doomed parent the child is doomed too, and its components get no OnCreate.
    child._activeInHierarchy = _activeInHierarchy;
    child._doomed = _doomed;
    child.Link(this);
    return child;
}

std::string Node::Path() const { return _parent ? _parent->Path() + "/" + _name : _name; }

void Node::SetActive(bool active) {
    if (_active == active) return;
    _active = active;
    RefreshActive();
    Notify(NodeChange::Active);
}

// The whole subtree has its flags before any callback runs.
void Node::RefreshActive() {
    if (!SpreadActive()) return;
    std::vector<Node*> nodes{this};
    AppendDescendants(*this, nodes);
    for (const Node* node : nodes) {
        // A copy of the list, as callbacks may add or destroy components during the walk.
        for (Component* component : std::vector(node->_components)) World::Get().SyncState(*component);
    }
}

// Stops at a node whose result does not change, since everything below it already agrees. If a
// root is switched off, a child with its own flag set turns inactive, while a child that was off
// already is left alone with its subtree.
bool Node::SpreadActive() {
    const bool active = _active && (!_parent || _parent->_activeInHierarchy);
    if (active == _activeInHierarchy) return false;
    _activeInHierarchy = active;
    for (Node* child : _children) child->SpreadActive();
    return true;
}

void Node::Destroy() {
    if (!_doomed) World::Get().Doom(*this);
}

// Runs the callbacks now even if the node was doomed earlier. The node is still deleted only by
// World::Flush; the Finalize call there finds it done and returns.
void Node::DestroyNow() {
    Destroy();
    World::Get().Finalize(*this);
}

void Node::DestroyAfter(float gameSeconds) {
    Scheduler::After(Seconds(gameSeconds), this, [this] { Destroy(); });
}

void Node::DestroyChildren() {
    for (Node* child : Children()) child->Destroy();
}

void Node::KeepAcrossScenes() { Root()._kept = true; }
bool Node::IsKeptAcrossScenes() const { return _parent ? _parent->IsKeptAcrossScenes() : _kept; }

Node& Node::Root() { return _parent ? _parent->Root() : *this; }

void Node::SetParent(Node* parent, Keep keep) {
    if (parent == _parent || _doomed) return;
    if (parent && parent->IsWithin(*this)) throw std::logic_error("a node cannot become its own descendant");
    if (parent && parent->_doomed) return Destroy();
    // Read while the old parent is still linked, because these values are worked out through it.
    // The same holds for _kept: a child taken out of a kept root to become a root itself stays
    // kept.
    const Transform2D world = WorldTransform();
    const Vec2 size = Size();
    _kept = !parent && IsKeptAcrossScenes();
    Unlink();
    Link(parent);
    if (keep == Keep::World) {
        const Transform2D local = parent ? parent->WorldTransform().Inverse() * world : world;
        const Vec2 axis{local.a, local.b};
        // A mirrored node would otherwise come back as a half turn. With scale (-2, 1) and no
        // rotation the x axis is (-2, 0); flipped it has angle 0, and its length 2 times -1
        // restores the scale. The y scale needs the rotation set just before, and any skew is
        // dropped.
        const float flip = _scale.x < 0 ? -1.0f : 1.0f;
        SetRotation((axis * flip).Angle());
        SetScale({axis.Length() * flip, Vec2(local.c, local.d).Rotated(-_rotation).y});
        SetSize(size);
        SetLocalPosition({local.tx, local.ty});
    }
    RefreshActive();
}

std::vector<Node*>& Node::Siblings() const { return _parent ? _parent->_children : World::Get().roots; }

void Node::Link(Node* parent) {
    // Set first, because Siblings picks its list by _parent.
    _parent = parent;
    Siblings().push_back(this);
    InvalidateGeometry();
    (parent ? parent : this)->Notify(NodeChange::Children);
}

void Node::Unlink() {
    std::erase(Siblings(), this);
    (_parent ? _parent : this)->Notify(NodeChange::Children);
}

std::vector<Node*> Node::Descendants() const {
    std::vector<Node*> nodes;
    AppendDescendants(*this, nodes);
    return nodes;
}

bool Node::IsWithin(const Node& ancestor) const {
    return this == &ancestor || (_parent && _parent->IsWithin(ancestor));
}

int Node::SiblingIndex() const { return std::max(0, IndexOf(Siblings(), this)); }

void Node::SetSiblingIndex(int index) {
    std::vector<Node*>& siblings = Siblings();
    if (_doomed) return;
    // The index counts places after the node is taken out. With A, B, C, moving A to 2 leaves B, C
    // and then gives B, C, A; SetAsLastSibling passes 3, which is clamped to 2.
    index = std::clamp(index, 0, Count(siblings) - 1);
    if (siblings[index] == this) return;
    std::erase(siblings, this);
    siblings.insert(siblings.begin() + index, this);
    (_parent ? _parent : this)->Notify(NodeChange::Children);
}

void Node::SetAsLastSibling() { SetSiblingIndex(Count(Siblings())); }

Node* Node::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    for (Node* child : _children) {
        if (child->_name == path) return child;
        if (slash == std::string_view::npos || child->_name != path.substr(0, slash)) continue;
        // If the rest of the path is not found here the loop goes on, so a second child of the
        // same name gets its turn.
        if (Node* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

Node* Node::FindDeep(std::string_view name) const {
    for (Node* child : _children) {
        if (child->_name == name) return child;
        if (Node* found = child->FindDeep(name)) return found;
    }
    return nullptr;
}

Node& Node::At(std::string_view path) const {
    if (Node* found = Find(path)) return *found;
    throw std::out_of_range(fmt::format("'{}' has no '{}'", Path(), path));
}

Component& Node::Attach(Component* component) {
    // Owned from the first line, so the component is freed if the check below throws.
    std::shared_ptr<Component> owned(component);
    if (!IsAlive()) ThrowDeadReference();
    _owned.push_back(std::move(owned));
    _components.push_back(component);
    component->_node = this;
    component->_doomed = _doomed;
    Notify(NodeChange::Components);
    World::Get().SyncState(*component);
    return *component;
}

void* Node::FindComponent(Caster cast) const {
    for (Component* component : _components) {
        if (void* found = cast(component)) return found;
    }
    return nullptr;
}

void* Node::FindComponentAbove(Caster cast) const {
    void* found = FindComponent(cast);
    return found || !_parent ? found : _parent->FindComponentAbove(cast);
}

void* Node::FindComponentBelow(Caster cast, Inactive inactive) const {
    if (inactive == Inactive::Skip && !_activeInHierarchy) return nullptr;
    if (void* found = FindComponent(cast)) return found;
    for (const Node* child : _children) {
        if (void* found = child->FindComponentBelow(cast, inactive)) return found;
    }
    return nullptr;
}

void Node::CollectComponents(Caster cast, Inactive inactive, std::vector<void*>& found) const {
    if (inactive == Inactive::Skip && !_activeInHierarchy) return;
    for (Component* component : _components) {
        if (void* match = cast(component)) found.push_back(match);
    }
    for (const Node* child : _children) child->CollectComponents(cast, inactive, found);
}

void Node::SetChangeListener(void (*listener)(Node&, NodeChange)) { changeListener = listener; }

void Node::Notify(NodeChange change) {
    if (changeListener) changeListener(*this, change);
}

CreationHold::CreationHold() { World::Get().Hold(); }
CreationHold::~CreationHold() { World::Get().Release(); }

}  // namespace qv
