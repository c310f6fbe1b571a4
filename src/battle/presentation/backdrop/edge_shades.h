// The dark bands along the top and bottom of a battle's backdrop. They are painted with the layers into their kept
// picture, so that a shake or a light shaft's step does not paint them again over the whole screen. What is drawn after
// them but lies under them, the light shafts and the air's motes and snow, takes their colour where it passes under
// them: a band over a shape gives its pixels the same colours as the shape, recoloured towards the band, over the band.
#pragma once

#include <array>
#include <vector>

#include "engine/ui/graphic.h"

namespace qv {

class Image;
class Node;

class EdgeShades {
public:
    EdgeShades() = default;
    // Each fades from its colour at the outer edge, the top's at its top and the bottom's at its bottom.
    EdgeShades(Ref<Image> top, Ref<Image> bottom) : _top(std::move(top)), _bottom(std::move(bottom)) {}

    explicit operator bool() const { return _top || _bottom; }
    // For a graphic on `node`, drawn after the bands but meant to lie under them.
    Graphic::CornerTint Under(Ref<Node> node) const;
    // The bands as they lie over a node, worked out once for all the corners of its shapes.
    class Over {
    public:
        // A colour at a point of the node, as the bands over it would show it.
        Color At(Vec2 local, Color color) const;

        struct Band {
            bool shows = false;
            bool fromTop = false;
            Transform2D toBand;  // from the node's units
            Rect rect;
            Color tint;
        };

    private:
        friend class EdgeShades;
        std::array<Band, 2> _bands;  // in the order they are painted
    };
    Over On(const Node& node) const;
    // For a single point.
    Color ShadedAt(const Node& node, Vec2 local, Color color) const { return On(node).At(local, color); }
    // The lines of a node's units along which the bands' strength bends: their edges and their middles. Between two
    // of them it runs evenly, so a shape with corners there takes the bands' colour at every pixel.
    struct Line {
        Vec2 on;
        Vec2 along;
    };
    std::vector<Line> Bends(const Node& node) const;
    // How much of the band's colour covers a point `depth` of the way in from its outer edge: the fading picture's own
    // steps, full at the edge, four tenths halfway and none at the inner edge.
    static float Strength(float depth);

private:
    Ref<Image> _top;
    Ref<Image> _bottom;
};

}  // namespace qv
