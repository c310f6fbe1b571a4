// A picture whose painted texels all lie within a ring round its middle, as the effects' auras, rings and stars do: it
// is drawn only within that ring, widened by what the sampler reads beside a texel at the size it is drawn, so that the
// clear corners and the clear middle of a ring, which would paint nothing, are left out. Turned as the effects are,
// nothing else would leave them out.
#pragma once

#include <optional>
#include <vector>

#include "engine/render/soft_rings.h"
#include "engine/ui/image.h"

namespace qv {

// Where a picture paints: the distances from its middle of the nearest and farthest texel centres that are not clear,
// in texels of the picture as its file holds it.
struct RadialReach {
    float inner = 0;
    float outer = 0;
    bool operator==(const RadialReach&) const = default;
};

class RadialArt : public Image {
public:
    // None draws the whole picture.
    void SetReach(RadialReach reach) { _reach = reach; }
    // A picture that is a soft round shape of one colour, as the vignette's, is drawn as that shape in plain colour
    // where it is large enough to gain; none draws the picture.
    void SetSoft(std::optional<SoftRings> shape) { _soft = shape; }
    void Draw(const DrawContext& context) const override;

    // How far from a painted texel, in texels, a pixel's read may take it in when one pixel spans that many texels.
    static float ReadReach(float texelsAPixel);
    // The convex outline, in fractions of the picture from its bottom-left corner and counter-clockwise, of what lies
    // within `outer` of its middle and within the picture, and the inner one, within which nothing lies nearer than
    // `inner` (empty when too small to leave out); both in fractions of the picture's side.
    static std::vector<Vec2> OuterOutline(float outer);
    static std::vector<Vec2> InnerOutline(float inner);

protected:
    void BuildMesh(Mesh& mesh, Rect rect) const override;

private:
    RadialReach _reach;
    std::optional<SoftRings> _soft;
    mutable float _texelsAPixel = 0;  // of the draw being built
};

}  // namespace qv
