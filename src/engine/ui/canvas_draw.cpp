#include <cmath>

#include "engine/render/draw_list.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/node_parts.h"
#include "engine/ui/screen.h"

namespace qv {
namespace {

// Texts and shadows may reach a little beyond their node.
constexpr float kCullingMargin = 80;

class CanvasPainter {
public:
    CanvasPainter(DrawList& list, const Transform2D& view) : _list(list), _view(view) {}

    void DrawBelow(int order) {
        Layout::Update();
        for (const Canvas* layer : ShownCanvases()) {
            if (layer->SortingOrder() >= order) break;
            _layer = layer;
            DrawTree(layer->GetNode(), CanvasGroup::Above(layer->GetNode().Parent()).alpha);
        }
    }

private:
    void DrawTree(const Node& node, float alpha) {
        if (!node.IsActive()) return;
        const NodeParts parts(node);
        if (parts.canvas && parts.canvas != _layer) return;
        if (parts.group) alpha *= parts.group->Alpha();
        if (alpha <= 0) return;
        if (parts.control) parts.control->ShowTint();

        const Transform2D transform = _view * node.WorldTransform();
        const Rect rect = node.LocalRect();
        if (parts.cache && &node != _cached && DrawCached(node, *parts.cache, transform, rect, alpha)) return;
        const bool culled = _clipDepth > 0 && _list.IsClippedAway(transform.Bounds(rect.Expanded(kCullingMargin)));
        if (!culled && (!parts.mask || parts.mask->ShowsGraphic())) DrawGraphics(parts, transform, rect, alpha);
        if (node.ChildList().empty() || (culled && (parts.mask || parts.rectMask))) return;

        const bool stencilled = parts.mask && !parts.Graphics().empty();
        const bool clipped = parts.rectMask || parts.cache || (parts.mask && !stencilled);
        if (clipped) {
            // NOLINTNEXTLINE(bugprone-unchecked-optional-access): a node with a mask has a window
            _list.PushClip(transform.Bounds(*parts.Window(node)));
            ++_clipDepth;
        }
        if (stencilled) {
            _list.BeginMask();
            parts.Graphics().front().graphic->Draw({_list, transform, rect, kWhite, {}});
            _list.EndMask();
        }
        for (const Node* child : node.ChildList()) DrawTree(*child, alpha);
        if (stencilled) _list.PopMask();
        if (clipped) {
            _list.PopClip();
            --_clipDepth;
        }
    }

    // The subtree is drawn into a picture of its own, from a corner on whole pixels, which is shown instead while it
    // stays the same. Its node cuts it at the nearest pixel edges, and the picture is as large as what is left, so that
    // an opaque subtree keeps an opaque picture wherever its node's edges fall.
    bool DrawCached(const Node& node, LayerCache& cache, const Transform2D& transform, Rect rect, float alpha) {
        if (transform.b != 0 || transform.c != 0) return false;
        const Rect bounds = transform.Bounds(rect);
        const Vec2 origin{std::round(bounds.x), std::round(bounds.y)};
        const Vec2 size{std::round(bounds.x + bounds.width) - origin.x,
                        std::round(bounds.y + bounds.height) - origin.y};
        if (size.x < 1 || size.y < 1) return false;
        DrawList picture;
        CanvasPainter inner(picture, Transform2D::From(-origin) * _view);
        inner._layer = _layer;
        inner._cached = &node;
        inner.DrawTree(node, alpha);
        if (!cache.Keep(std::move(picture), size)) return false;
        cache.Show(_list, origin);
        return true;
    }

    void DrawGraphics(const NodeParts& parts, const Transform2D& transform, Rect rect, float alpha) {
        for (const auto& [graphic, effects, effectCount] : parts.Graphics()) {
            if (graphic->Alpha() <= 0) continue;
            graphic->Draw({_list, transform, rect, graphic->StateTint().Faded(alpha), {effects.data(), effectCount}});
        }
    }

    DrawList& _list;
    Transform2D _view;
    const Canvas* _layer = nullptr;
    int _clipDepth = 0;
    const Node* _cached = nullptr;  // whose picture this paints for its cache
};

}  // namespace

void Canvas::DrawAll(DrawList& list) { CanvasPainter(list, {}).DrawBelow(INT_MAX); }

Texture Canvas::Capture(int width, int height, int belowOrder) {
    const auto picture = std::make_shared<DrawList>();
    const Vec2 shrink{width / Screen::Width(), height / Screen::Height()};
    picture->AddSprite({}, {}, Rect::FromMinMax({}, {width, height}), kBlack);
    CanvasPainter(*picture, Transform2D::From({}, 0, shrink)).DrawBelow(belowOrder);
    return Texture::Target(width, height, [picture](DrawList& list) { list = *picture; });
}

}  // namespace qv
