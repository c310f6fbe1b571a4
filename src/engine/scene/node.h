// An object of the scene tree: a name, a rectangle anchored in its parent's, children and components.
// The tree owns its nodes. Keep a Ref<Node>; a pointer or reference from a look-up is good until the frame ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "engine/scene/component.h"

namespace qv {

// Whether a search also looks at nodes that are not active in the hierarchy.
enum class Inactive { Skip, Include };
// What stays the same when a node moves to another parent: its own values, or its place on screen.
enum class Keep { Local, World };
// Placement may change the size; Transform (position, rotation, scale) does not.
enum class NodeChange { Placement, Transform, Active, Children, Components };

class Node final : public Lifetime {
public:
    // A new root of the current scene.
    static Node& Create(std::string name);
    Node& AddChild(std::string name);

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    // From the root, joined by slashes.
    std::string Path() const;

    bool IsActive() const { return _active; }
    bool IsActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // The node leaves the tree at once: no look-up, count, layout, drawing or tap sees it again, and it gets no more
    // updates. OnDisable and OnDestroy run, and Refs turn false, at the end of the frame.
    void Destroy();
    // The same with the callbacks run, and Refs false, before it returns.
    void DestroyNow();
    void DestroyAfter(float gameSeconds);
    void DestroyChildren();
    bool IsBeingDestroyed() const { return _doomed; }
    // Spares this node's root when another scene loads.
    void KeepAcrossScenes();
    bool IsKeptAcrossScenes() const;

    // --- Tree

    Node* Parent() const { return _parent; }
    Node& Root();
    // Null makes it a root. It becomes the last child.
    void SetParent(Node* parent, Keep keep = Keep::Local);
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Node& Child(int index) const { return *_children.at(static_cast<size_t>(index)); }
    // A copy, so the loop may destroy or move them.
    std::vector<Node*> Children() const { return _children; }
    // The live list, for walks that change nothing.
    const std::vector<Node*>& ChildList() const { return _children; }
    // All below this node, depth first, inactive ones included.
    std::vector<Node*> Descendants() const;
    // Also true for the node itself.
    bool IsWithin(const Node& ancestor) const;

    // Later siblings are drawn on top.
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // These see inactive nodes too. Find takes a child's name or a path such as "Top/Title".
    Node* Find(std::string_view path) const;
    Node* FindDeep(std::string_view name) const;
    // Find that throws, naming the path, when there is no such node.
    Node& At(std::string_view path) const;

    // --- Components

    template <class T, class... Args>
    T& AddComponent(Args&&... arguments) {
        return static_cast<T&>(Attach(new T(std::forward<Args>(arguments)...)));
    }
    // Takes ownership.
    Component& Attach(Component* component);
    const std::vector<Component*>& Components() const { return _components; }

    // T may be a base class or an interface.
    template <class T>
    T* GetComponent() const {
        return static_cast<T*>(FindComponent(&CastTo<T>));
    }
    template <class T>
    T& GetOrAddComponent() {
        T* existing = GetComponent<T>();
        return existing ? *existing : AddComponent<T>();
    }
    // The searches below start with this node itself.
    template <class T>
    T* GetComponentInChildren(Inactive inactive = Inactive::Skip) const {
        return static_cast<T*>(FindComponentBelow(&CastTo<T>, inactive));
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(Inactive inactive = Inactive::Skip) const {
        std::vector<void*> found;
        CollectComponents(&CastTo<T>, inactive, found);
        return CastAll<T>(found);
    }
    template <class T>
    T* GetComponentInParent() const {
        return static_cast<T*>(FindComponentAbove(&CastTo<T>));
    }

    // --- Placement, in the parent's units with y up. A new node is 100 × 100 at its parent's centre.

    // Fractions of the parent's rectangle.
    Vec2 AnchorMin() const { return _anchorMin; }
    Vec2 AnchorMax() const { return _anchorMax; }
    void SetAnchors(Vec2 min, Vec2 max);
    void SetAnchor(Vec2 point) { SetAnchors(point, point); }
    // The fraction of the own rectangle that Position places and that rotation and scale turn about.
    Vec2 Pivot() const { return _pivot; }
    void SetPivot(Vec2 pivot);
    // The pivot's offset from the anchors.
    Vec2 Position() const { return _position; }
    void SetPosition(Vec2 position);
    // The size beyond the span of the anchors: the size itself when they coincide.
    Vec2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vec2 sizeDelta);
    // The corners' offsets from their anchors.
    Vec2 OffsetMin() const { return _position - _sizeDelta * _pivot; }
    Vec2 OffsetMax() const { return OffsetMin() + _sizeDelta; }
    void SetOffsets(Vec2 min, Vec2 max);
    float Rotation() const { return _rotation; }
    void SetRotation(float degrees);
    Vec2 Scale() const { return _scale; }
    void SetScale(Vec2 scale);
    void SetScale(float scale) { SetScale({scale, scale}); }

    // The resulting size, whatever the anchors.
    Vec2 Size() const;
    void SetSize(Vec2 size);
    // The own rectangle, with the pivot at the origin.
    Rect LocalRect() const;
    // The pivot, from the parent's pivot.
    Vec2 LocalPosition() const;
    void SetLocalPosition(Vec2 position);

    // World space is the roots' space; a canvas makes that screen pixels.
    const Transform2D& WorldTransform() const;
    Vec2 WorldPosition() const { return LocalToWorld({}); }
    void SetWorldPosition(Vec2 position);
    Rect WorldRect() const { return WorldTransform().Bounds(LocalRect()); }
    Vec2 LocalToWorld(Vec2 point) const { return WorldTransform().Apply(point); }
    Vec2 WorldToLocal(Vec2 point) const { return WorldTransform().Inverse().Apply(point); }

    // Tells the interface layer of every real change, so that it lays out and draws only when it must.
    static void SetChangeListener(void (*listener)(Node&, NodeChange));

    using Caster = void* (*)(Component*);
    template <class T>
    static void* CastTo(Component* component) {
        return dynamic_cast<T*>(component);
    }
    template <class T>
    static std::vector<T*> CastAll(const std::vector<void*>& found) {
        std::vector<T*> typed;
        typed.reserve(found.size());
        for (void* item : found) typed.push_back(static_cast<T*>(item));
        return typed;
    }
    void* FindComponentBelow(Caster cast, Inactive inactive) const;
    void CollectComponents(Caster cast, Inactive inactive, std::vector<void*>& found) const;

private:
    friend class Component;
    friend class World;

    explicit Node(std::string name);
    ~Node();

    void* FindComponent(Caster cast) const;
    void* FindComponentAbove(Caster cast) const;
    std::vector<Node*>& Siblings() const;
    void Link(Node* parent);
    void Unlink();
    void RefreshActive();
    bool SpreadActive();
    void Notify(NodeChange change);
    void Moved(NodeChange change);
    void InvalidateGeometry();
    void ResolveGeometry() const;

    std::string _name;
    Node* _parent = nullptr;
    std::vector<Node*> _children;
    std::vector<Component*> _components;
    std::vector<std::shared_ptr<Component>> _owned;  // also those that are being destroyed
    bool _active = true;
    bool _activeInHierarchy = true;
    bool _doomed = false;
    bool _finalized = false;
    bool _kept = false;

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _position;
    Vec2 _sizeDelta{100, 100};
    Vec2 _scale{1, 1};
    float _rotation = 0;

    // A stale node's descendants are all stale too.
    mutable bool _geometryStale = true;
    mutable Vec2 _size;
    mutable Vec2 _localPosition;
    mutable Transform2D _world;
};

// While one exists, new and re-activated components wait for their OnCreate and OnEnable; they then get them in the
// order they were added. For building a tree whose fields must be filled in before anything runs.
class CreationHold {
public:
    CreationHold();
    ~CreationHold();
    CreationHold(const CreationHold&) = delete;
};

}  // namespace qv
