/*
 * Collects changes to nodes and lays out what they affect in one pass at the frame's layout point.
 * A node's change goes through Layout::MarkDirty to the pass, which marks the drivers that read
 * it; Layout::Update then fits the canvases and runs the pass. The pass climbs from each stale
 * driver to the root of its chain and applies the chain downwards, all widths before all heights.
 * Layout::SizesOf tells what a node asks for, and the fitters at the end turn such sizes and
 * ratios into rectangles.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <set>

#include "base/collections.h"
#include "engine/scene/application.h"
#include "engine/ui/canvas.h"

namespace qv {

// A driver is stale when something it reads has marked it, or when its rectangle has changed under it. A stale driver
// is laid out together with the unbroken chain of layout groups around it, and nothing else is touched.
class LayoutPass {
public:
    using Role = UiComponent::Role;

    // Allocated once and not destroyed, so drivers destroyed late in the program's exit can still
    // take themselves off the list.
    static LayoutPass& Get() {
        static LayoutPass& pass = *new LayoutPass;
        return pass;
    }

    // Every living driver, switched off or not, as a plain pointer: the constructor adds it and
    // the destructor removes it.
    std::vector<LayoutDriver*> drivers;

    // A node's change concerns its own drivers and the group that places it. Changes made during a
    // pass are its own doing and are ignored, or each layout would call for another; sizes that
    // move meanwhile are found by IsStale instead.
    void NoteChange(const Node& node) {
        if (_running) return;
        _changed = true;
        MarkDrivers(node);
        if (LayoutDriver* group = node.Parent() ? DriverOn(*node.Parent(), Role::LayoutGroup) : nullptr) {
            group->_dirty = true;
        }
    }

    void Run() {
        // Without a change since the last pass this returns at once, with no look at the drivers.
        if (_running || !std::exchange(_changed, false)) return;
        _running = true;
        // One round is enough unless a chain resizes another that it is not linked to.
        for (int round = 0; round < kMaxRounds; ++round) {
            // Sought anew each round, as the one before may have resized nodes that other drivers
            // read. The cap ends the pass even if two chains keep resizing each other.
            const std::vector<Node*> roots = StaleRoots();
            if (roots.empty()) break;
            for (Node* root : roots) {
                // Widths are settled throughout the chain before any height, since a height may
                // depend on a width, as that of wrapped text does.
                Apply(*root, Axis::Horizontal);
                Apply(*root, Axis::Vertical);
            }
        }
        _running = false;
    }

private:
    static constexpr int kMaxRounds = 8;

    static LayoutDriver* AsDriver(Component* component, Role role) {
        UiComponent* part = UiComponent::Enabled(component);
        // The cast relies on the roles: Fitter and LayoutGroup belong to classes derived from
        // LayoutDriver, and callers ask for no other role.
        return part && part->GetRole() == role ? static_cast<LayoutDriver*>(part) : nullptr;
    }

    static LayoutDriver* DriverOn(const Node& node, Role role) {
        for (Component* component : node.Components()) {
            if (LayoutDriver* driver = AsDriver(component, role)) return driver;
        }
        return nullptr;
    }

    static void MarkDrivers(const Node& node) {
        for (Component* component : node.Components()) {
            // Marks drivers that are switched off too, so they are still stale once enabled.
            if (auto* driver = dynamic_cast<LayoutDriver*>(component)) driver->_dirty = true;
        }
    }

    static Vec2 ParentSize(const Node& node) { return node.Parent() ? node.Parent()->Size() : Vec2{}; }
    static int Depth(const Node& node) { return node.Parent() ? Depth(*node.Parent()) + 1 : 0; }

    static bool IsStale(const LayoutDriver& driver) {
        if (!driver.IsAlive() || driver.IsBeingDestroyed() || !driver.IsEnabled()) return false;
        const Node& node = driver.GetNode();
        if (!node.IsActiveInHierarchy()) return false;
        // Only a fitter may read its parent's size, so only for that role does a resized parent
        // count.
        return driver._dirty || driver._appliedSize != node.Size() ||
               (driver.GetRole() == Role::Fitter && driver._appliedParentSize != ParentSize(node));
    }

    // Outermost first.
    std::vector<Node*> StaleRoots() const {
        std::vector<Node*> roots;
        std::set<Node*> seen;
        for (const LayoutDriver* driver : drivers) {
            if (!IsStale(*driver)) continue;
            Node* root = &driver->GetNode();
            while (root->Parent() && DriverOn(*root->Parent(), Role::LayoutGroup)) root = root->Parent();
            if (seen.insert(root).second) roots.push_back(root);
        }
        // An outer chain may resize nodes that an inner one starts from, so it goes first.
        StableSort(roots, [](Node* a, Node* b) { return Depth(*a) < Depth(*b); });
        return roots;
    }

    static void Apply(const Node& node, Axis axis) {
        // Fitters come before the group, which then places the children within the fitted size.
        for (const Role role : {Role::Fitter, Role::LayoutGroup}) {
            for (Component* component : node.Components()) {
                LayoutDriver* driver = AsDriver(component, role);
                if (!driver) continue;
                driver->Apply(axis);
                driver->_dirty = false;
                // Noted after the driver has run, so its own resizing of the node does not make it
                // stale again.
                driver->_appliedSize = node.Size();
                driver->_appliedParentSize = ParentSize(node);
            }
        }
        // The chain ends at a node without a group; drivers further below are roots of their own
        // when stale.
        if (!DriverOn(node, Role::LayoutGroup)) return;
        for (const Node* child : node.ChildList()) {
            if (child->IsActive()) Apply(*child, axis);
        }
    }

    bool _changed = false;
    bool _running = false;
};

namespace {

void OnNodeChanged(Node& node, NodeChange change) {
    if (change != NodeChange::Transform) Layout::MarkDirty(node);
}

// Initialised for its side effects: before main it connects node changes and the frame's layout
// point to this code.
[[maybe_unused]] const bool kHooked = [] {
    Node::SetChangeListener(&OnNodeChanged);
    Application::At(FramePoint::Layout).Subscribe(kForever, &Layout::Update);
    return true;
}();

// Replaces only what is not negative: {0, 120, 0} overridden with {-1, 200, -1} gives {0, 200, 0}.
void Override(LayoutSizes& sizes, const LayoutSizes& with) {
    if (with.min >= 0) sizes.min = with.min;
    if (with.preferred >= 0) sizes.preferred = with.preferred;
    if (with.flexible >= 0) sizes.flexible = with.flexible;
}

}  // namespace

void Layout::Update() {
    // Canvases first, as the layouts below them start from their sizes.
    Canvas::FitAllToScreen();
    LayoutPass::Get().Run();
}

void Layout::Rebuild(Node& node) {
    MarkDirty(node);
    for (const Node* below : node.Descendants()) MarkDirty(*below);
    // Runs all that is pending, not just this node. Within a running pass, neither the marks nor
    // the run have any effect.
    Update();
}

void Layout::MarkDirty(const Node& node) { LayoutPass::Get().NoteChange(node); }

// Group and element are set aside and applied after the loop, so the order of components does not
// matter. Graphics preferring 80 and 120 give 120; a group preferring 200 makes it 200; an element
// with a minimum of 250 and no preference raises it to 250.
LayoutSizes Layout::SizesOf(const Node& node, Axis axis) {
    LayoutSizes content{0, 0, 0};
    std::optional<LayoutSizes> group;
    LayoutSizes element;
    for (Component* component : node.Components()) {
        const UiComponent* part = UiComponent::Enabled(component);
        if (!part) continue;
        switch (part->GetRole()) {
            case UiComponent::Role::LayoutElement: element = part->Measure(axis); break;
            case UiComponent::Role::LayoutGroup: group = part->Measure(axis); break;
            default: content.preferred = std::max(content.preferred, part->Measure(axis).preferred);
        }
    }
    if (group) Override(content, *group);
    Override(content, element);
    content.preferred = std::max(content.preferred, content.min);
    return content;
}

LayoutDriver::LayoutDriver(Role role) : UiComponent(role) { LayoutPass::Get().drivers.push_back(this); }
LayoutDriver::~LayoutDriver() { std::erase(LayoutPass::Get().drivers, this); }

void LayoutElement::SetMin(Vec2 size) {
    // Marks only on a real change, so setting the same value every frame costs no layout.
    if (std::exchange(_min, size) != size) MarkLayoutDirty();
}

void LayoutElement::SetPreferred(Vec2 size) {
    if (std::exchange(_preferred, size) != size) MarkLayoutDirty();
}

void LayoutElement::SetFlexible(Vec2 weights) {
    if (std::exchange(_flexible, weights) != weights) MarkLayoutDirty();
}

void LayoutElement::SetIgnored(bool ignore) {
    if (std::exchange(_ignore, ignore) != ignore) MarkLayoutDirty();
}

LayoutSizes LayoutElement::Measure(Axis axis) const {
    return {Along(_min, axis), Along(_preferred, axis), Along(_flexible, axis)};
}

void ContentFitter::SetFits(Axis axis, bool fits) {
    (axis == Axis::Horizontal ? _width : _height) = fits;
    MarkLayoutDirty();
}

void ContentFitter::Apply(Axis axis) {
    if (!Fits(axis)) return;
    Node& node = GetNode();
    // The part of the size that does not come from the size delta. With a size of 300 and a delta
    // of 100 it is 200; to reach a preferred 260 the delta becomes 60.
    const float span = Along(node.Size() - node.SizeDelta(), axis);
    node.SetSizeDelta(WithAlong(node.SizeDelta(), axis, Layout::SizesOf(node, axis).preferred - span));
}

void AspectFitter::SetRatio(float ratio) {
    if (std::exchange(_ratio, ratio) != ratio) MarkLayoutDirty();
}

void AspectFitter::SetMode(AspectMode mode) {
    if (std::exchange(_mode, mode) != mode) MarkLayoutDirty();
}

// Sets both dimensions whichever axis is asked for, so it runs in both halves of the pass.
void AspectFitter::Apply(Axis) {
    Node& node = GetNode();
    // Keeps the divisions below from a zero or negative ratio.
    const float ratio = std::max(_ratio, 0.001f);
    if (_mode == AspectMode::WidthControlsHeight) return node.SetSize({node.Size().x, node.Size().x / ratio});
    if (_mode == AspectMode::HeightControlsWidth) return node.SetSize({node.Size().y * ratio, node.Size().y});
    if (!node.Parent()) return;
    const Vec2 room = node.Parent()->Size();
    // In a parent of 800 by 600 with a ratio of 2, fitting takes the height 400, so 800 by 400;
    // covering takes 600, so 1200 by 600.
    const float height =
        _mode == AspectMode::FitInParent ? std::min(room.y, room.x / ratio) : std::max(room.y, room.x / ratio);
    node.SetAnchors({0, 0}, {1, 1});
    node.SetPosition({});
    node.SetSize({height * ratio, height});
}

}  // namespace qv
