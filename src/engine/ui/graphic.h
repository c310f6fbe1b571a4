// The base of everything a canvas draws. A graphic of your own overrides BuildMesh and adds quads in its node's units;
// colour, gradient, shadows, fades and masks then work as for an image. Disable a graphic to hide it alone.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "engine/ui/ui_types.h"

namespace qv {

class DrawList;
class Mesh;
class Shadow;

// Multiplies a graphic from its top to its bottom, or from its left to its right.
struct ColorGradient {
    Color from;
    Color to;
    Axis axis = Axis::Vertical;
    QV_RECORD(from, to, axis)
};

struct DrawContext {
    DrawList& list;
    Transform2D transform;  // from the node's units to the list's pixels
    Rect rect;              // the node's own
    Color tint;             // group fades and button tints
    std::span<const Shadow* const> effects;
};

class Graphic : public UiComponent {
public:
    virtual Color GetColor() const { return _color; }
    virtual void SetColor(Color color) { _color = color; }
    float Alpha() const { return GetColor().a; }
    void SetAlpha(float alpha) { SetColor(GetColor().WithAlpha(alpha)); }

    // Off unless set. A graphic that catches taps does so however transparent it is.
    bool CatchesTaps() const { return _catchesTaps; }
    void SetCatchesTaps(bool catches) { _catchesTaps = catches; }

    const std::optional<ColorGradient>& Gradient() const { return _gradient; }
    void SetGradient(std::optional<ColorGradient> gradient) { _gradient = gradient; }
    void SetAdditive(bool additive) { _additive = additive; }
    bool IsAdditive() const { return _additive; }

    // Gives each corner the colour that it shows where it lies, from its position in the node's units and its colour
    // with the graphic's own; as for a graphic that a shade drawn over it before now lies under. Made once for each
    // draw of the graphic, so that what holds for all of its corners is worked out once; none leaves them as they are.
    using CornerColor = std::function<Color(Vec2 position, Color color)>;
    using CornerTint = std::function<CornerColor()>;
    void SetCornerTint(CornerTint tint) { _cornerTint = std::move(tint); }
    bool HasCornerTint() const { return static_cast<bool>(_cornerTint); }

    // Set by the control whose target this is.
    Color StateTint() const { return _stateTint; }
    void SetStateTint(Color tint) { _stateTint = tint; }

    virtual void Draw(const DrawContext& context) const;

    QV_RECORD(_color, _catchesTaps, _gradient, _additive)

protected:
    Graphic() : UiComponent(Role::Graphic) {}
    // See engine/ui/mesh.h. The graphic's colour multiplies the mesh's.
    virtual void BuildMesh(Mesh& mesh, Rect rect) const {}

    bool _catchesTaps = false;
    std::optional<ColorGradient> _gradient;

private:
    Color _color;
    Color _stateTint;
    bool _additive = false;
    CornerTint _cornerTint;
};

// A copy of the graphic that was added before it on the node, drawn behind that in one colour. There may be several.
class Shadow : public UiComponent {
public:
    Shadow() : UiComponent(Role::Effect) {}

    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    Vec2 Distance() const { return _distance; }
    void SetDistance(Vec2 distance) { _distance = distance; }
    virtual bool Surrounds() const { return false; }

    QV_RECORD(_color, _distance)

private:
    Color _color{0, 0, 0, 0.5f};
    Vec2 _distance{1, -1};
};

// A shadow to all four sides.
class Outline : public Shadow {
public:
    bool Surrounds() const override { return true; }
};

}  // namespace qv
