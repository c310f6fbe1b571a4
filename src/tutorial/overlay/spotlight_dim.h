// Darkens its whole rectangle except for one soft-edged, rounded hole.
#pragma once

#include <optional>

#include "engine/ui/graphic.h"

namespace qv {

class SpotlightDim : public Graphic {
public:
    // In the node's own units. The soft edge lies astride the outline.
    struct Hole {
        Rect rect;
        float radius = 0;
        float feather = 0;
    };

    void SetHole(std::optional<Hole> hole) { _hole = hole; }

protected:
    void BuildMesh(Mesh& mesh, Rect rect) const override;

private:
    std::optional<Hole> _hole;
};

}  // namespace qv
