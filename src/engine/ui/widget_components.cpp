/*
 * Turns chained calls on a widget into component settings on its node: a method obtains a
 * component, writes its properties and returns a widget, so that a whole element can be described
 * in one expression. Styling calls such as Tint and Gradient act on the last graphic already on
 * the node, and control calls such as Tints and Interactable on its selectable. Both kinds must
 * therefore follow the call that creates such a component, and throw std::logic_error otherwise.
 * ScrollContent departs from the pattern by returning its content child, so calls chained after it
 * lay out the content.
 */
#include "engine/ui/canvas.h"
#include "engine/ui/mask.h"
#include "engine/ui/slider.h"
#include "engine/ui/widget.h"

namespace qv {
namespace {

// All four properties are written on every call, so a widget that changes from one kind of picture
// to another keeps nothing of the earlier look.
Widget ShowSprite(const Widget& widget, const Sprite& sprite, Color tint, ImageType type, bool preserveAspect) {
    Image& image = widget.With<Image>();
    image.SetSprite(sprite);
    image.SetColor(tint);
    image.SetType(type);
    image.SetPreserveAspect(preserveAspect);
    return widget;
}

// Matches by dynamic_cast, so components derived from T count too, and scans to the end to keep
// the last match in component order. Null when nothing matches.
template <class T>
T* LastComponent(const Node& node) {
    T* last = nullptr;
    for (Component* component : node.Components()) {
        if (auto* match = dynamic_cast<T*>(component)) last = match;
    }
    return last;
}

// Being noreturn lets the callers that return a reference end on this call without a return
// statement.
[[noreturn]] void ThrowLacks(const Node& node, std::string_view what) {
    throw std::logic_error(fmt::format("'{}' has no {}", node.Path(), what));
}

}  // namespace

Graphic& Widget::LastGraphic() const {
    if (Graphic* graphic = LastComponent<Graphic>(*_node)) return *graphic;
    ThrowLacks(*_node, "graphic");
}

Selectable& Widget::Control() const {
    if (Selectable* control = _node->GetComponent<Selectable>()) return *control;
    ThrowLacks(*_node, "control");
}

Widget Widget::Image(Color color) const { return Image(Sprite(), color); }

Widget Widget::Image(const SpriteSource& sprite, Color tint) const {
    return ShowSprite(*this, sprite, tint, ImageType::Simple, false);
}

Widget Widget::Image(const SpriteSource& sprite, Color tint, Color fallback) const {
    // The test picks the colour only. The image is set up either way, so an absent sprite leaves
    // an image in the fallback colour rather than no image.
    return Image(sprite, sprite ? tint : fallback);
}

Widget Widget::Sliced(const SpriteSource& sprite, Color tint) const {
    return ShowSprite(*this, sprite, tint, ImageType::Sliced, false);
}

Widget Widget::Sliced(const SpriteSource& sprite, Color tint, Color fallback) const {
    return Sliced(sprite, sprite ? tint : fallback);
}

Widget Widget::Icon(const SpriteSource& sprite, Color tint) const {
    return ShowSprite(*this, sprite, tint, ImageType::Simple, true);
}

Widget Widget::Filled(FillMethod method, float amount) const {
    // The qualified name is needed: inside a member function plain Image finds the method
    // Widget::Image, not the component type.
    qv::Image& image = With<qv::Image>();
    image.SetFillMethod(method);
    image.SetFillAmount(amount);
    return *this;
}

Widget Widget::SliceScale(float scale) const {
    With<qv::Image>().SetSliceScale(scale);
    return *this;
}

Widget Widget::RawImage(Texture texture, Color tint) const {
    qv::RawImage& image = With<qv::RawImage>();
    image.SetTexture(std::move(texture));
    image.SetColor(tint);
    return *this;
}

Widget Widget::Text(std::string_view text, const TextStyle& style) const {
    qv::Text& label = With<qv::Text>();
    label.Edit() = style;
    label.SetText(text);
    return *this;
}

// The text goes to a child named "Label" but the widget itself is returned, so a Tint chained
// after this reaches the widget's graphic and not the text.
Widget Widget::Label(std::string_view text, const TextStyle& style, Insets insets) const {
    Ensure("Label").Stretch(insets).Text(text, style);
    return *this;
}

// Tolerates an empty widget and a node without text, doing nothing in both cases. The search
// includes inactive nodes, so a hidden label can be updated before it is shown.
Widget Widget::SetText(std::string_view text) const {
    if (!_node) return *this;
    if (auto* label = _node->GetComponentInChildren<qv::Text>(Inactive::Include)) label->SetText(text);
    return *this;
}

Widget Widget::Tint(Color color) const {
    LastGraphic().SetColor(color);
    return *this;
}

Widget Widget::Gradient(Color from, Color to, Axis axis) const {
    LastGraphic().SetGradient(ColorGradient{from, to, axis});
    return *this;
}

Widget Widget::Outline(Color color, Vec2 distance) const {
    qv::Outline& outline = With<qv::Outline>();
    outline.SetColor(color);
    outline.SetDistance(distance);
    return *this;
}

Widget Widget::Shadow(Color color, Vec2 distance) const {
    // Goes through AddComponent and not With, so a second call adds another shadow instead of
    // changing the first.
    qv::Shadow& shadow = _node->AddComponent<qv::Shadow>();
    shadow.SetColor(color);
    shadow.SetDistance(distance);
    return *this;
}

Widget Widget::Additive() const {
    LastGraphic().SetAdditive(true);
    return *this;
}

// The flag belongs to graphics, so a node without one first gets an image in kClear; with false
// nothing is added. It is then set on all graphics of this node, while children keep their own
// setting.
Widget Widget::CatchTaps(bool catches) const {
    if (catches && !_node->GetComponent<Graphic>()) Image(kClear);
    for (Component* component : _node->Components()) {
        if (auto* graphic = dynamic_cast<Graphic*>(component)) graphic->SetCatchesTaps(catches);
    }
    return *this;
}

Widget Widget::Canvas(int sortingOrder, float match) const {
    qv::Canvas& canvas = With<qv::Canvas>();
    canvas.SetSortingOrder(sortingOrder);
    canvas.SetScaling(match);
    return *this;
}

Widget Widget::Group(float alpha, bool blocksTaps) const {
    CanvasGroup& group = With<CanvasGroup>();
    group.SetAlpha(alpha);
    group.SetBlocksTaps(blocksTaps);
    return *this;
}

Widget Widget::Clip(Insets padding) const {
    With<RectMask>().SetPadding(padding);
    return *this;
}

Widget Widget::Mask(bool showGraphic) const {
    With<qv::Mask>().SetShowGraphic(showGraphic);
    return *this;
}

Widget Widget::Button() const {
    With<qv::Button>().EnsureTarget();
    return *this;
}

Widget Widget::Button(Owner owner, Action handler) const {
    // Runs the plain overload first, so the button's target is ensured before the handler is
    // attached.
    Button().With<qv::Button>().SetHandler(owner, std::move(handler));
    return *this;
}

Widget Widget::NoFeedback() const {
    Control().SetFeedback(false);
    return *this;
}

Widget Widget::Tints(const ButtonTints& tints) const {
    Control().SetTints(tints);
    return *this;
}

Widget Widget::TintTarget(const Widget& graphic) const {
    Control().SetTarget(graphic);
    return *this;
}

Widget Widget::Interactable(bool interactable) const {
    Control().SetInteractable(interactable);
    return *this;
}

// The handle is named as target before EnsureTarget runs, and the closing CatchTaps gives the
// slider's own node a graphic that takes touches outside the fill and handle.
Widget Widget::Slider(const Widget& fill, const Widget& handle) const {
    qv::Slider& slider = With<qv::Slider>();
    slider.SetParts(fill, handle);
    slider.SetTarget(handle);
    slider.EnsureTarget();
    return CatchTaps();
}

// A display-only slider: it gets a fill but no handle, and input and feedback are switched off.
// Those two calls look the control up on the node, so they must come after the slider is obtained.
Widget Widget::Bar(const SpriteSource& fill, Color tint, Insets insets) const {
    qv::Slider& slider = With<qv::Slider>();
    slider.SetParts(Ensure("Fill Area").Stretch(insets).Ensure("Fill").Stretch().Sliced(fill, tint));
    return Interactable(false).NoFeedback();
}

Widget Widget::InputField(const InputOptions& options) const {
    // The hint starts as a copy of the input style, so font changes carry over; turning wrap off
    // and ellipsis on keeps a long hint on one line.
    TextStyle hint = options.style;
    hint.color = options.placeholderColor;
    hint.italic = true;
    hint.wrap = false;
    hint.overflow = TextOverflow::Ellipsis;
    const Widget placeholder = Ensure("Placeholder").Stretch(options.padding).Text(options.placeholder, hint);
    qv::InputField& field = With<qv::InputField>();
    field.SetCharacterLimit(options.limit);
    field.SetContent(options.content);
    field.SetParts(Ensure("Text").Stretch(options.padding).Text("", options.style), placeholder);
    field.EnsureTarget();
    return *this;
}

Widget Widget::ScrollContent(const ScrollOptions& options) const {
    // CatchTaps gives the viewport a surface of its own, so touches in the gaps between items land
    // on it.
    const Widget viewport = Ensure("Viewport").Stretch().Clip().CatchTaps();
    Widget content = viewport.Find("Content");
    // Only new content is anchored, by the scroll axis; on a repeated call the existing child
    // keeps its place and children.
    if (!content) {
        content = viewport.Add("Content");
        options.axis == Axis::Vertical ? content.AlongTop(0) : content.AlongLeft(0);
    }
    ScrollView& view = With<ScrollView>();
    view.Edit() = options;
    view.SetViewport(viewport);
    view.SetContent(content);
    return content;
}

Widget Widget::Row(const LineOptions& options) const {
    With<RowLayout>().Edit() = options;
    return *this;
}

Widget Widget::Column(const LineOptions& options) const {
    With<ColumnLayout>().Edit() = options;
    return *this;
}

Widget Widget::Grid(const GridOptions& options) const {
    With<GridLayout>().Edit() = options;
    return *this;
}

Widget Widget::FitWidth() const {
    With<ContentFitter>().SetFits(Axis::Horizontal, true);
    return *this;
}

Widget Widget::FitHeight() const {
    With<ContentFitter>().SetFits(Axis::Vertical, true);
    return *this;
}

Widget Widget::Aspect(float ratio, AspectMode mode) const {
    AspectFitter& fitter = With<AspectFitter>();
    fitter.SetRatio(ratio);
    fitter.SetMode(mode);
    return *this;
}

Widget Widget::Preferred(Vec2 size) const {
    With<LayoutElement>().SetPreferred(size);
    // A negative component leaves that side of the node as it is, while the layout element
    // receives the raw value. For a node of 300 by 50, Preferred({-1, 138}) ends in Size({300,
    // 138}).
    const Vec2 own = _node->SizeDelta();
    return Size({size.x < 0 ? own.x : size.x, size.y < 0 ? own.y : size.y});
}

Widget Widget::MinSize(Vec2 size) const {
    With<LayoutElement>().SetMin(size);
    return *this;
}

Widget Widget::Flexible(Vec2 weights) const {
    With<LayoutElement>().SetFlexible(weights);
    return *this;
}

Widget Widget::IgnoreLayout() const {
    With<LayoutElement>().SetIgnored(true);
    return *this;
}

}  // namespace qv
