// A canvas shows the widgets below it. One with no canvas above it covers the screen and scales its units to it; a
// nested one only lifts its subtree to a sorting order of its own, out of the masks above it.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/ui/ui_types.h"

namespace qv {

class DrawList;

struct VisibleText {
    Node* node = nullptr;
    std::string text;  // without markup
    Rect screenRect;
};

class Canvas : public UiComponent {
public:
    Canvas();
    ~Canvas() override;

    // Higher orders are drawn later and tapped first; of equal ones, the younger canvas is on top.
    int SortingOrder() const { return _order; }
    void SetSortingOrder(int order) { _order = order; }
    // `match` weighs the screen's width (0) against its height (1). kExpand shows all of the reference at any shape.
    static constexpr float kExpand = -1;
    void SetScaling(float match, Vec2 reference = {1920, 1080});
    // Screen pixels to a canvas unit.
    float ScaleFactor() const;
    // Moves a root canvas off the middle of the screen, in its own units: for a shake.
    void SetOffset(Vec2 offset);
    Vec2 Offset() const { return _offset; }
    // Whether the canvas came back to the middle in this frame, as a shake ends: every list drawn in it moves the
    // children before the one named below whole too, by none, so that a renderer copies their picture once more
    // instead of painting the screen anew. For drawing.
    bool CameToRest() const;
    // While moved off the middle by whole pixels, its children drawn before the one named `child` move with it as one
    // picture, which a renderer may keep unmoved and copy moved instead of painting them again (see
    // DrawList::MoveAddedWhole); those from that child on are drawn moved. Empty moves none so.
    void SetMovedWholeBefore(std::string child) { _movedWholeBefore = std::move(child); }
    const std::string& MovedWholeBefore() const { return _movedWholeBefore; }
    // Places a root canvas that many pixels off the middle, until it is next fitted to the screen: for drawing.
    void PlaceMovedBy(Vec2 pixels);
    // False lets every tap through, to the canvases below.
    void SetReceivesTaps(bool receives) { _receivesTaps = receives; }
    bool ReceivesTaps() const { return _receivesTaps; }

    bool IsRoot() const;
    // The outermost canvas at or above a node, or null.
    static Canvas* RootOf(const Node& node);
    // The root canvas with the lowest order that goes with the scene: the screen's own. Null when there is none.
    static Canvas* OfScene();

    // The node of the topmost graphic that catches taps at a screen point, or null.
    static Node* HitTest(Vec2 screenPoint);
    // What a node's masks leave of it on screen.
    static Rect VisibleRect(const Node& node);
    // In drawing order.
    static std::vector<VisibleText> VisibleTexts();

    static void DrawAll(DrawList& list);
    // What a cache on `node` would keep of its subtree as it stands, the caches within it drawn as they are: the
    // picture from its corner on whole pixels, and its size. None where the node is turned or covers no pixel.
    struct CachedPicture {
        DrawList picture;
        Vec2 size;
    };
    static std::optional<CachedPicture> PictureOf(const Node& node);
    // A still picture, of the given size, of the canvases below an order: for a blurred backdrop.
    static Texture Capture(int width, int height, int belowOrder = INT_MAX);
    // For the layout pass.
    static void FitAllToScreen();

    QV_RECORD(_order, _match, _reference, _receivesTaps)

protected:
    void OnEnable() override;

private:
    void FitToScreen();

    int _order = 0;
    float _match = 0.5f;
    Vec2 _reference{1920, 1080};
    Vec2 _offset;
    std::string _movedWholeBefore;
    std::int64_t _restedAt = -1;  // the frame in which the offset last came back to none
    bool _receivesTaps = true;
};

// Fades a subtree as one, and can lock its controls or let taps through it.
class CanvasGroup : public UiComponent {
public:
    CanvasGroup() : UiComponent(Role::Group) {}

    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha);
    bool IsInteractable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    bool BlocksTaps() const { return _blocksTaps; }
    void SetBlocksTaps(bool blocks) { _blocksTaps = blocks; }

    // What all the groups at and above a node come to.
    struct Combined {
        float alpha = 1;
        bool interactable = true;
        bool blocksTaps = true;
    };
    static Combined Above(const Node* node);

    QV_RECORD(_alpha, _interactable, _blocksTaps)

private:
    float _alpha = 1;
    bool _interactable = true;
    bool _blocksTaps = true;
};

}  // namespace qv
