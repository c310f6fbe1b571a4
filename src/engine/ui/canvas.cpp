/*
 * Keeps a list of the living canvases, fits the root ones to the screen, and finds what lies under
 * a point and which texts can be seen. HitTest and VisibleTexts first bring the layout up to date
 * and then go through ShownCanvases, topmost first for taps and in drawing order for texts. Each
 * walk stays in its own layer: a nested canvas is passed over on the way down and gets its turn
 * from the list. CanvasGroup::Above supplies what the groups above a layer add.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "base/collections.h"
#include "base/math.h"
#include "base/time.h"
#include "engine/render/text/text_layout.h"
#include "engine/ui/layout.h"
#include "engine/ui/node_parts.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"

namespace qv {
namespace {

constexpr float kFaintestVisible = 0.01f;

// Oldest first.
std::vector<Canvas*>& AllCanvases() {
    static auto& canvases = *new std::vector<Canvas*>;
    return canvases;
}

bool IsInTree(const Canvas& canvas) { return canvas.IsAlive() && !canvas.IsBeingDestroyed(); }

bool Covers(const Node& node, Rect area, Vec2 screenPoint) {
    // Checked first because a node scaled to nothing has no inverse to take the point into its own
    // space.
    return node.WorldTransform().IsInvertible() && area.Contains(node.WorldToLocal(screenPoint));
}

// Goes against the drawing order, last child first and the node itself after its children, so the
// first hit is the topmost.
Node* HitBelow(Node& node, Vec2 point, const Canvas& layer) {
    if (!node.IsActive()) return nullptr;
    const NodeParts parts(node);
    if ((parts.canvas && parts.canvas != &layer) || (parts.group && !parts.group->BlocksTaps())) return nullptr;
    const std::optional<Rect> window = parts.Window(node);
    // The window limits only the children; the node's own graphics are tested below even when the
    // point is outside it.
    if (!window || Covers(node, *window, point)) {
        const std::vector<Node*>& children = node.ChildList();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (Node* hit = HitBelow(**child, point, layer)) return hit;
        }
    }
    for (const auto& painted : parts.Graphics()) {
        if (painted.graphic->CatchesTaps() && Covers(node, node.LocalRect(), point)) return &node;
    }
    return nullptr;
}

// Alpha and clip are passed by value, so what one branch multiplies or cuts does not reach its
// siblings.
void CollectTexts(Node& node, const Canvas& layer, float alpha, Rect clip, std::vector<VisibleText>& found) {
    if (!node.IsActive()) return;
    const NodeParts parts(node);
    if (parts.canvas && parts.canvas != &layer) return;
    if (parts.group) alpha *= parts.group->Alpha();
    for (const auto& painted : parts.Graphics()) {
        const auto* text = dynamic_cast<const Text*>(painted.graphic);
        if (!text || text->GetText().empty() || text->Alpha() * alpha < kFaintestVisible) continue;
        const Rect shown = node.WorldTransform().Bounds(text->Typeset().Bounds()).Intersection(clip);
        if (shown.IsEmpty()) continue;
        found.push_back({&node, text->Style().literal ? text->GetText() : StripMarkup(text->GetText()), shown});
    }
    // Comes after the node's own texts, as its window clips only what is below it.
    if (const auto window = parts.Window(node)) clip = clip.Intersection(node.WorldTransform().Bounds(*window));
    for (Node* child : node.ChildList()) CollectTexts(*child, layer, alpha, clip, found);
}

}  // namespace

std::vector<Canvas*> ShownCanvases() {
    std::vector<Canvas*> shown;
    for (Canvas* canvas : AllCanvases()) {
        if (IsInTree(*canvas) && canvas->IsEnabled() && canvas->GetNode().IsActiveInHierarchy()) {
            shown.push_back(canvas);
        }
    }
    // Stable, so that canvases of equal order stay oldest first.
    StableSort(shown, [](const Canvas* a, const Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    return shown;
}

Canvas::Canvas() : UiComponent(Role::Canvas) { AllCanvases().push_back(this); }
Canvas::~Canvas() { std::erase(AllCanvases(), this); }

void Canvas::OnEnable() { FitToScreen(); }

void Canvas::SetScaling(float match, Vec2 reference) {
    _match = match;
    _reference = reference;
    FitToScreen();
}

// Uses the settings of the outermost canvas, also when asked of a nested one. The mix is made on
// logarithms: a 3840 × 1080 screen with a 1920 × 1080 reference has the ratios 2 and 1, and a
// match of 0.5 gives about 1.41, where kExpand gives 1.
float Canvas::ScaleFactor() const {
    const Canvas& root = *RootOf(GetNode());
    const float byWidth = Screen::Width() / root._reference.x;
    const float byHeight = Screen::Height() / root._reference.y;
    if (root._match < 0) return std::min(byWidth, byHeight);
    return std::exp2(Lerp(std::log2(byWidth), std::log2(byHeight), root._match));
}

bool Canvas::IsRoot() const { return RootOf(GetNode()) == this; }

Canvas* Canvas::RootOf(const Node& node) {
    // Asks the parents first, so the outermost canvas wins over nearer ones.
    Canvas* above = node.Parent() ? RootOf(*node.Parent()) : nullptr;
    return above ? above : node.GetComponent<Canvas>();
}

Canvas* Canvas::OfScene() {
    // The list is sorted by order, so the first match has the lowest. Hidden canvases are not
    // considered.
    for (Canvas* canvas : ShownCanvases()) {
        if (canvas->IsRoot() && !canvas->GetNode().IsKeptAcrossScenes()) return canvas;
    }
    return nullptr;
}

void Canvas::FitToScreen() {
    // A nested canvas keeps its own place and size.
    if (!IsInTree(*this) || !IsRoot()) return;
    Node& node = GetNode();
    const float factor = ScaleFactor();
    node.SetAnchor({0.5f, 0.5f});
    node.SetPivot({0.5f, 0.5f});
    // Size times scale comes to the screen again: at a factor of 1.41, 3840 × 1080 pixels are
    // about 2715 × 764 units.
    node.SetSizeDelta(Screen::Size() / factor);
    node.SetScale(factor);
    PlaceMovedBy(_offset * factor);
}

void Canvas::SetOffset(Vec2 offset) {
    // Notes the frame only on the change from moved to unmoved; setting zero again does not renew
    // it. The offset itself takes effect when the canvas is next fitted.
    if (offset == Vec2{} && _offset != Vec2{}) _restedAt = Time::FrameCount();
    _offset = offset;
}

bool Canvas::CameToRest() const { return _offset == Vec2{} && _restedAt == Time::FrameCount(); }

void Canvas::PlaceMovedBy(Vec2 pixels) { GetNode().SetWorldPosition(Screen::Size() / 2 + pixels); }

void Canvas::FitAllToScreen() {
    for (Canvas* canvas : AllCanvases()) canvas->FitToScreen();
}

Node* Canvas::HitTest(Vec2 screenPoint) {
    Layout::Update();
    const std::vector<Canvas*> canvases = ShownCanvases();
    for (auto layer = canvases.rbegin(); layer != canvases.rend(); ++layer) {
        Node& node = (*layer)->GetNode();
        // Looks at the groups from the parent up; one on the canvas's own node is tested in
        // HitBelow.
        if (!(*layer)->_receivesTaps || !CanvasGroup::Above(node.Parent()).blocksTaps) continue;
        if (Node* hit = HitBelow(node, screenPoint, **layer)) return hit;
    }
    return nullptr;
}

Rect Canvas::VisibleRect(const Node& node) {
    Rect shown = node.WorldRect().Intersection(Screen::Bounds());
    for (const Node* above = &node; above; above = above->Parent()) {
        const NodeParts parts(*above);
        if (const auto window = parts.Window(*above)) {
            shown = shown.Intersection(above->WorldTransform().Bounds(*window));
        }
        // Comes after the window of the canvas's own node has been applied; masks further up do
        // not cut a nested canvas.
        if (parts.canvas) break;
    }
    return shown;
}

std::vector<VisibleText> Canvas::VisibleTexts() {
    Layout::Update();
    std::vector<VisibleText> found;
    for (const Canvas* layer : ShownCanvases()) {
        Node& node = layer->GetNode();
        CollectTexts(node, *layer, CanvasGroup::Above(node.Parent()).alpha, Screen::Bounds(), found);
    }
    return found;
}

void CanvasGroup::SetAlpha(float alpha) { _alpha = Clamp01(alpha); }

// Starts with the node itself, and null gives the neutral values. Alphas multiply, so 0.5 within
// 0.8 gives 0.4, while a single group that is locked or lets taps through decides for the whole
// chain. Disabled groups do not count.
CanvasGroup::Combined CanvasGroup::Above(const Node* node) {
    Combined all;
    for (; node; node = node->Parent()) {
        const CanvasGroup* group = node->GetComponent<CanvasGroup>();
        if (!group || !group->IsEnabled()) continue;
        all.alpha *= group->_alpha;
        all.interactable &= group->_interactable;
        all.blocksTaps &= group->_blocksTaps;
    }
    return all;
}

}  // namespace qv
