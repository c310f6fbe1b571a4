// The small values that widgets and their builder share, and the base of the components that the canvas reads.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "base/color.h"
#include "base/geometry.h"
#include "base/record.h"
#include "engine/render/sprite.h"
#include "engine/render/text/text_format.h"
#include "engine/scene/node.h"

namespace qv {

QV_ENUM(Axis, Horizontal, Vertical);

// TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight: for texts and layouts alike.
using Align = TextAlign;

// The alignment as a fraction of a rectangle, from its bottom-left corner.
Vec2 AnchorOf(Align align);

constexpr float Along(Vec2 value, Axis axis) { return axis == Axis::Horizontal ? value.x : value.y; }
constexpr Vec2 WithAlong(Vec2 value, Axis axis, float part) {
    return axis == Axis::Horizontal ? Vec2{part, value.y} : Vec2{value.x, part};
}

// Distances inwards from a rectangle's edges:  10,  {sides, topAndBottom}  or  {left, top, right, bottom}.
struct Insets {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    constexpr Insets() = default;
    template <class T>
        requires std::is_arithmetic_v<T>
    constexpr Insets(T all) : Insets(all, all, all, all) {}
    template <class X, class Y>
    constexpr Insets(X sides, Y topAndBottom) : Insets(sides, topAndBottom, sides, topAndBottom) {}
    template <class L, class T, class R, class B>
    constexpr Insets(L left, T top, R right, B bottom)
        : left(static_cast<float>(left)),
          top(static_cast<float>(top)),
          right(static_cast<float>(right)),
          bottom(static_cast<float>(bottom)) {}

    constexpr Vec2 Total() const { return {left + right, top + bottom}; }
    constexpr Rect Shrink(Rect rect) const {
        return Rect::FromMinMax(rect.Min() + Vec2{left, bottom}, rect.Max() - Vec2{right, top});
    }
    constexpr bool operator==(const Insets&) const = default;
};

// A parameter that takes a sprite or its catalogue key.
struct SpriteSource : Sprite {
    SpriteSource() = default;
    SpriteSource(const Sprite& sprite) : Sprite(sprite) {}
    SpriteSource(const char* key);
    SpriteSource(const std::string& key);
    SpriteSource(std::string_view key);
};

// A parameter that takes a font or its catalogue key.
struct FontSource : Font {
    FontSource() = default;
    FontSource(const Font& font) : Font(font) {}
    FontSource(const char* key);
    FontSource(const std::string& key);
    FontSource(std::string_view key);
};

QV_DECLARE_JSON_CODEC(Insets);  // a number, or a list of two or four
QV_DECLARE_JSON_CODEC(Rect);    // [x, y, width, height]
QV_DECLARE_JSON_CODEC(Sprite);  // these four are catalogue keys
QV_DECLARE_JSON_CODEC(Texture);
QV_DECLARE_JSON_CODEC(Font);
QV_DECLARE_JSON_CODEC(FontSource);

// What a node asks of the layout that places it, along one axis. A negative value is "no opinion".
struct LayoutSizes {
    float min = -1;
    float preferred = -1;
    float flexible = -1;
};

// The role lets drawing, hit-testing and layout sort a node's components with one cast each.
class UiComponent : public Component {
public:
    enum class Role {
        Canvas,
        Group,
        RectMask,
        Mask,
        Cache,
        Graphic,
        Effect,
        Selectable,
        LayoutElement,
        LayoutGroup,
        Fitter
    };

    Role GetRole() const { return _role; }
    UiComponent* AsUi() final { return this; }
    virtual LayoutSizes Measure(Axis axis) const { return {}; }

    // Null for a component of another kind, and for a disabled one.
    static UiComponent* Enabled(Component* component);

protected:
    explicit UiComponent(Role role) : _role(role) {}
    void MarkLayoutDirty() const;

private:
    Role _role;
};

}  // namespace qv
