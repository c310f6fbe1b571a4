// An image that lies under the backdrop's edge shades though it is drawn after them, as the light shafts do, which
// pulse over a kept picture of the layers and the shades. Its shape is cut where the shades' strength bends, and each
// corner takes the colour that the shades over it would give it, which paints every pixel as under them. Cut to an
// outline of its picture, it leaves out what would paint nothing.
#pragma once

#include <vector>

#include "battle/presentation/backdrop/edge_shades.h"
#include "engine/ui/image.h"

namespace qv {

class ShadedImage : public Image {
public:
    void SetShades(const EdgeShades& shades);
    // A convex outline, counter-clockwise in fractions of the picture, outside which its texels, and those that
    // filtering reads beside them, are all clear: the shape is cut to it, so that what would paint nothing is left out.
    void SetOutline(std::vector<Vec2> outline);

protected:
    void BuildMesh(Mesh& mesh, Rect rect) const override;

private:
    EdgeShades _shades;
    std::vector<Vec2> _outline;
};

}  // namespace qv
