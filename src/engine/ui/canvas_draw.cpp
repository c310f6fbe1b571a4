#include <cmath>
#include <utility>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/node_parts.h"
#include "engine/ui/screen.h"

namespace qv {
namespace {

// Texts and shadows may reach a little beyond their node.
constexpr float kCullingMargin = 80;
// How far from a whole pixel a canvas moved off the middle may lie and still move whole.
constexpr float kWholePixel = 1e-3f;
// What moves whole is drawn with room round the screen, as far as it may move: what lies beyond the screen's edges
// shows as it moves in.
constexpr int kMovedRoom = 64;

class CanvasPainter {
public:
    // `movesWhole`: a canvas moved off the middle may mark what moves with it as moving whole.
    CanvasPainter(DrawList& list, const Transform2D& view, bool movesWhole = false)
        : _list(list), _view(view), _movesWhole(movesWhole), _ahead(&_ownAhead), _restAhead(&_ownRestAhead) {}

    // For a cache on `node`, its subtree as it stands, with the caches within it drawn as they are, placed as the
    // frame's painter places it: within the pictures of the caches round it, the outermost first.
    static std::optional<Canvas::CachedPicture> PictureOf(const Node& node) {
        std::vector<const Node*> round;
        for (const Node* above = node.Parent(); above; above = above->Parent()) {
            if (NodeParts(*above).cache) round.insert(round.begin(), above);
        }
        Transform2D view;
        for (const Node* outer : round) {
            if (const auto pixels = PixelsOf(view * outer->WorldTransform(), outer->LocalRect()))
                view = Transform2D::From(-pixels->origin) * view;
        }
        const auto pixels = PixelsOf(view * node.WorldTransform(), node.LocalRect());
        if (!pixels) return std::nullopt;
        Canvas::CachedPicture kept{.picture = {}, .size = pixels->size};
        CanvasPainter inner(kept.picture, Transform2D::From(-pixels->origin) * view);
        inner._layer = Canvas::RootOf(node);
        inner._cached = &node;
        inner._cachesAsTheyAre = true;
        inner.DrawTree(node, CanvasGroup::Above(node.Parent()).alpha);
        return kept;
    }

    void DrawBelow(int order) {
        Layout::Update();
        for (Canvas* layer : ShownCanvases()) {
            if (layer->SortingOrder() >= order) break;
            _layer = layer;
            const float alpha = CanvasGroup::Above(layer->GetNode().Parent()).alpha;
            if (!DrawMovedWhole(*layer, alpha)) DrawTree(layer->GetNode(), alpha);
        }
        // Last, so that what the frame begins with stays first.
        for (const auto& [cache, origin] : _ownRestAhead) cache->PaintRestAhead(_list, origin);
        _ownRestAhead.clear();
    }

private:
    // The first canvas of a list, moved off the middle by whole pixels: its children before the one that it names are
    // drawn as though it stood in the middle, moved by the room round the screen, and marked as moving whole; the rest
    // are drawn moved. So are those of a canvas that came back to the middle in this frame, by none.
    bool DrawMovedWhole(Canvas& layer, float alpha) {
        const Node& node = layer.GetNode();
        const Vec2 pixels = layer.Offset() * layer.ScaleFactor();
        const Vec2 whole{std::round(pixels.x), std::round(pixels.y)};
        if (!_movesWhole || !_list.IsEmpty() || alpha <= 0 || !MovesWhole(layer, pixels, layer.CameToRest()))
            return false;
        const auto& children = node.ChildList();
        auto child = children.begin();
        constexpr auto kRoom = static_cast<float>(kMovedRoom);
        layer.PlaceMovedBy({kRoom, kRoom});
        for (; child != children.end() && (*child)->Name() != layer.MovedWholeBefore(); ++child)
            DrawTree(**child, alpha);
        const Vec2 screen = Screen::Size();
        _list.MoveAddedWhole(static_cast<int>(whole.x) - kMovedRoom, static_cast<int>(whole.y) - kMovedRoom,
                             static_cast<int>(screen.x) + 2 * kMovedRoom, static_cast<int>(screen.y) + 2 * kMovedRoom);
        layer.PlaceMovedBy(pixels);
        for (; child != children.end(); ++child) DrawTree(**child, alpha);
        return true;
    }

    // A root canvas whose node draws nothing of its own, moved by whole pixels within the room round the screen, or
    // `settling` at rest.
    static bool MovesWhole(const Canvas& layer, Vec2 pixels, bool settling) {
        const Node& node = layer.GetNode();
        const NodeParts parts(node);
        const bool bare = !parts.group && !parts.rectMask && !parts.mask && !parts.cache && parts.Graphics().empty();
        const Vec2 whole{std::round(pixels.x), std::round(pixels.y)};
        return bare && (whole != Vec2{} || settling) && !layer.MovedWholeBefore().empty() && node.IsActive() &&
               layer.IsRoot() && std::abs(pixels.x - whole.x) <= kWholePixel &&
               std::abs(pixels.y - whole.y) <= kWholePixel &&
               std::max(std::abs(whole.x), std::abs(whole.y)) <= kMovedRoom;
    }

    void DrawTree(const Node& node, float alpha) {
        if (!node.IsActive()) return;
        NodeParts parts(node);
        if (_cachesAsTheyAre && &node != _cached) parts.cache = nullptr;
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
            const bool cut = !parts.cache && !parts.mask && parts.rectMask->CutsTriangles();
            _list.PushClip(transform.Bounds(*parts.Window(node)), cut);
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
    struct Pixels {
        Vec2 origin;
        Vec2 size;
    };
    // What a cache's picture covers, on whole pixels: none for one turned or that covers no pixel.
    static std::optional<Pixels> PixelsOf(const Transform2D& transform, Rect rect) {
        if (transform.b != 0 || transform.c != 0) return std::nullopt;
        const Rect bounds = transform.Bounds(rect);
        const Vec2 origin{std::round(bounds.x), std::round(bounds.y)};
        const Vec2 size{std::round(bounds.x + bounds.width) - origin.x,
                        std::round(bounds.y + bounds.height) - origin.y};
        if (size.x < 1 || size.y < 1) return std::nullopt;
        return Pixels{origin, size};
    }

    bool DrawCached(const Node& node, LayerCache& cache, const Transform2D& transform, Rect rect, float alpha) {
        const std::optional<Pixels> pixels = PixelsOf(transform, rect);
        if (!pixels) return false;
        const auto [origin, size] = *pixels;
        DrawList picture;
        const std::size_t aheadBefore = _ahead->size();
        const std::size_t restAheadBefore = _restAhead->size();
        CanvasPainter inner(picture, Transform2D::From(-origin) * _view);
        inner._layer = _layer;
        inner._cached = &node;
        inner._ahead = _ahead;
        inner._restAhead = _restAhead;
        inner._offset = _offset + origin;
        inner.DrawTree(node, alpha);
        if (!cache.Keep(std::move(picture), size)) {
            // Drawn as it is, the caches within it are met again.
            _ahead->resize(aheadBefore);
            _restAhead->resize(restAheadBefore);
            if (cache.PaintsRestAhead()) _restAhead->push_back({&cache, _offset + origin});
            return false;
        }
        cache.Show(_list, origin);
        _ahead->push_back({&cache, _offset + origin});
        if (_ahead == &_ownAhead) PaintAhead();
        return true;
    }

    // Into the frame itself, after the outermost cache's picture, so that a frame that starts with it still does and
    // the pictures of the caches round a held one stay as they were.
    void PaintAhead() {
        for (const auto& [cache, origin] : _ownAhead) cache->PaintAhead(_list, origin);
        _ownAhead.clear();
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
    bool _movesWhole;
    // The caches shown, with their corners in the frame, whose targets to paint ahead once the outermost is shown: the
    // frame's painter's own, which the painters of caches within caches add to.
    std::vector<std::pair<const LayerCache*, Vec2>> _ownAhead;
    std::vector<std::pair<const LayerCache*, Vec2>>* _ahead;
    // The caches drawn as they are that paint a picture of their rest ahead, added at the frame's end.
    std::vector<std::pair<const LayerCache*, Vec2>> _ownRestAhead;
    std::vector<std::pair<const LayerCache*, Vec2>>* _restAhead;
    bool _cachesAsTheyAre = false;
    Vec2 _offset = {};  // of this painter's list in the frame
};

}  // namespace

void Canvas::DrawAll(DrawList& list) { CanvasPainter(list, {}, true).DrawBelow(INT_MAX); }

std::optional<Canvas::CachedPicture> Canvas::PictureOf(const Node& node) { return CanvasPainter::PictureOf(node); }

Texture Canvas::Capture(int width, int height, int belowOrder) {
    const auto picture = std::make_shared<DrawList>();
    const Vec2 shrink{width / Screen::Width(), height / Screen::Height()};
    picture->AddSprite({}, {}, Rect::FromMinMax({}, {width, height}), kBlack);
    CanvasPainter(*picture, Transform2D::From({}, 0, shrink)).DrawBelow(belowOrder);
    return Texture::Target(width, height, [picture](DrawList& list) { list = *picture; });
}

}  // namespace qv
