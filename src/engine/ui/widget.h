// The builder: a handle on a node, whose calls chain so that one line makes one widget.
//
//     Widget frame = root.Add("Popup").Centered({1037, 524}).Sliced("frame/panel").CatchTaps();
//     _title = frame.Add("Title").Top({897, 70}, {0, -46}).Text(title, {.size = 40, .bold = true});
//     frame.Add("Ok").Bottom({340, 104}, {0, 52}).Button("button/green", this, &Popup::Close).Label("OK");
//
// A Widget is a Ref<Node> at heart: false once the node is gone, and it throws when used then. It is made from any node
// or component, and turns into a Ref to the node or to any component on it (a false one if there is no such).
// A call that adds a component changes the one that is there already, so restyling uses the same calls.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"

namespace qv {

struct InputOptions {
    std::string placeholder = {};
    int limit = 0;
    InputContent content = InputContent::Standard;
    TextStyle style = {.size = 28, .align = Align::Left};
    Color placeholderColor = {0.55f, 0.55f, 0.65f, 1};
    Insets padding = {20, 8};

    QV_RECORD(placeholder, limit, content, style, placeholderColor, padding)
};

class Widget {
public:
    Widget();
    Widget(std::nullptr_t);
    Widget(Node& node);
    Widget(Node* node);
    Widget(const Component& component);
    Widget(const Component* component);
    template <class T>
    Widget(const Ref<T>& ref) : Widget(ref.Get()) {}
    Widget(const Widget&);
    Widget& operator=(const Widget&);
    ~Widget();

    // A new root with a canvas over the whole screen. It goes with the scene unless told KeepAcrossScenes.
    static Widget Overlay(std::string name, int sortingOrder);

    // --- The node

    explicit operator bool() const;
    bool operator==(const Widget& other) const;
    Node* operator->() const;
    Node& operator*() const;
    Node* Get() const;  // null when it is gone
    Owner AsOwner() const;
    template <class T>
    operator Ref<T>() const {
        if constexpr (std::is_same_v<T, Node>) {
            return _node;
        } else {
            return _node ? _node->GetComponent<T>() : nullptr;
        }
    }
    // The node's component of that type, added if it has none.
    template <class T>
    T& With() const {
        return _node->GetOrAddComponent<T>();
    }

    // --- The tree

    // A new last child, 100 × 100 at the centre.
    Widget Add(std::string_view name) const;
    // The child of that name, added if there is none: for building that may run twice.
    Widget Ensure(std::string_view name) const;
    // A copy of a template file, or false when there is no such file.
    Widget AddTemplate(std::string_view key) const;
    // A copy of a live subtree; see Templates::Clone.
    Widget AddCopyOf(const Widget& original) const;
    // By path. Find gives a false widget when there is none (or this one is false); [] throws, naming the path.
    Widget Find(std::string_view path) const;
    Widget operator[](std::string_view path) const;
    Widget Parent() const;
    // The outermost canvas above, or the widget itself when there is none.
    Widget RootCanvas() const;
    Widget Named(std::string_view name) const;
    Widget ToFront() const;
    Widget ToBack() const;
    // These three do nothing for a false widget.
    Widget Active(bool active) const;
    Widget Hidden() const;
    void Destroy() const;

    // --- Placement. Y is up. The named places put anchor and pivot there, so {0, -46} from Top is 46 below the edge.

    Widget Centered(Vec2 size, Vec2 position = {}) const;
    Widget Top(Vec2 size, Vec2 position = {}) const;
    Widget Bottom(Vec2 size, Vec2 position = {}) const;
    Widget Left(Vec2 size, Vec2 position = {}) const;
    Widget Right(Vec2 size, Vec2 position = {}) const;
    Widget TopLeft(Vec2 size, Vec2 position = {}) const;
    Widget TopRight(Vec2 size, Vec2 position = {}) const;
    Widget BottomLeft(Vec2 size, Vec2 position = {}) const;
    Widget BottomRight(Vec2 size, Vec2 position = {}) const;
    // Any anchor, as a fraction of the parent; the pivot is the centre unless given.
    Widget Place(Vec2 anchor, Vec2 size, Vec2 position = {}, Vec2 pivot = {0.5f, 0.5f}) const;
    // As on a drawing: from the parent's top-left corner, y downwards.
    Widget Box(float x, float y, float width, float height) const;
    Widget Stretch(Insets insets = {}) const;
    // Between two fractions of the parent.
    Widget Anchors(Vec2 min, Vec2 max, Insets insets = {}) const;
    // Strips of the parent's full width or height, less `inset` at both ends.
    Widget AlongTop(float height, float y = 0, float inset = 0) const;
    Widget AlongMiddle(float height, float y = 0, float inset = 0) const;
    Widget AlongBottom(float height, float y = 0, float inset = 0) const;
    Widget AlongLeft(float width, float x = 0, float inset = 0) const;
    Widget AlongRight(float width, float x = 0, float inset = 0) const;
    // Each sets that one value of the node.
    Widget Pivot(Vec2 pivot) const;
    Widget Position(Vec2 position) const;
    Widget Size(Vec2 sizeDelta) const;
    Widget Offsets(Vec2 min, Vec2 max) const;
    Widget Rotation(float degrees) const;
    Widget Scale(float scale) const;
    Widget Scale(Vec2 scale) const;
    // Anchors, pivot, position, size, rotation and scale.
    Widget PlaceLike(const Widget& other) const;

    // --- Graphics. None catches taps unless told to. `fallback` is the colour when the sprite is absent.

    Widget Image(Color color) const;
    Widget Image(const SpriteSource& sprite, Color tint = kWhite) const;
    Widget Image(const SpriteSource& sprite, Color tint, Color fallback) const;
    Widget Sliced(const SpriteSource& sprite, Color tint = kWhite) const;
    Widget Sliced(const SpriteSource& sprite, Color tint, Color fallback) const;
    // Keeps the sprite's shape. While it has no sprite it shows nothing, rather than a block.
    Widget Icon(const SpriteSource& sprite, Color tint = kWhite) const;
    // Makes the image a filled one.
    Widget Filled(FillMethod method, float amount = 1) const;
    Widget SliceScale(float scale) const;
    Widget RawImage(Texture texture, Color tint = kWhite) const;
    Widget Text(std::string_view text, const TextStyle& style = {}) const;
    // A text on the stretched child "Label". Answers this widget, not the label: that is widget["Label"].
    Widget Label(std::string_view text, const TextStyle& style = {}, Insets insets = {}) const;
    // Changes the text on the node, or else the first one below it. Does nothing for a false widget.
    Widget SetText(std::string_view text) const;

    // These act on the graphic that was added last. Every Shadow call adds another shadow.
    Widget Tint(Color color) const;
    Widget Gradient(Color from, Color to, Axis axis = Axis::Vertical) const;
    Widget Outline(Color color, Vec2 distance = {2, -2}) const;
    Widget Shadow(Color color, Vec2 distance = {0, -2}) const;
    Widget Additive() const;
    // Stops taps from reaching what is behind. A node with no graphic gets an invisible one.
    Widget CatchTaps(bool catches = true) const;

    // --- Subtrees

    // A root canvas; or, below another canvas, a sorting order of its own. See Canvas::SetScaling for `match`.
    Widget Canvas(int sortingOrder, float match = 0.5f) const;
    Widget Group(float alpha = 1, bool blocksTaps = true) const;
    Widget Clip(Insets padding = {}) const;
    // To the shape of the node's image.
    Widget Mask(bool showGraphic = true) const;

    // --- Controls. The handler replaces earlier ones and ends with its owner.

    Widget Button() const;
    Widget Button(Owner owner, Action handler) const;
    template <class Self, class Result, class Class>
    Widget Button(Self* self, Result (Class::*method)()) const {
        return Button(self, [self, method] { (self->*method)(); });
    }
    // With a sliced sprite as its face.
    template <class Self, class Handler>
    Widget Button(const SpriteSource& face, Self self, Handler handler) const {
        return Sliced(face).Button(self, handler);
    }
    // A button that shows no tint: a backdrop, an invisible hot spot.
    template <class Self, class Handler>
    Widget TapArea(Self self, Handler handler) const {
        return Button(self, handler).NoFeedback();
    }
    // These four act on the node's control.
    Widget NoFeedback() const;
    Widget Tints(const ButtonTints& tints) const;
    Widget TintTarget(const Widget& graphic) const;
    Widget Interactable(bool interactable) const;

    // `fill` and `handle` are descendants, each moving within its parent.
    Widget Slider(const Widget& fill, const Widget& handle = {}) const;
    // A Slider that only shows a value from 0 to 1, with its own "Fill Area/Fill". The track is this node's image.
    Widget Bar(const SpriteSource& fill, Color tint = kWhite, Insets insets = {}) const;
    // With its own children "Text" and "Placeholder".
    Widget InputField(const InputOptions& options = {}) const;
    // Makes this node a ScrollView with a clipping child "Viewport", and answers that one's child "Content", which
    // starts at the top or left with no length:  list.ScrollContent().Column({.spacing = 8}).FitHeight()
    Widget ScrollContent(const ScrollOptions& options = {}) const;

    // --- Layout

    Widget Row(const LineOptions& options = {}) const;
    Widget Column(const LineOptions& options = {}) const;
    Widget Grid(const GridOptions& options) const;
    Widget FitWidth() const;
    Widget FitHeight() const;
    Widget Aspect(float ratio, AspectMode mode) const;
    // What this node asks of its parent's layout; -1 leaves an axis to its content. Preferred also sets the size.
    Widget Preferred(Vec2 size) const;
    Widget MinSize(Vec2 size) const;
    Widget Flexible(Vec2 weights) const;
    Widget IgnoreLayout() const;

private:
    Widget Pinned(Align place, Vec2 size, Vec2 position) const;
    Widget Strip(Axis length, Align place, float thickness, float offset, float inset) const;
    Graphic& LastGraphic() const;
    Selectable& Control() const;

    Ref<Node> _node;
};

}  // namespace qv
