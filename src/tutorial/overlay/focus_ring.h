// The lesson's ring round its target: a nine-sliced picture, clear within its border's inner part, so that its centre
// is not drawn. Its four sides are each one fade across, the same for all four, and are drawn only from the first of
// its texels inwards that is not clear: the rows within that read only clear texels paint nothing, and would only
// widen the regions that each step of the ring's pulse repaints.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/ui/image.h"

namespace qv {

class FocusRing : public Image {
public:
    using Texel = std::array<std::uint8_t, 4>;

    // The picture's texels up through its middle, from its lower edge, which are those of its middle row from its left
    // edge too, as a ring's picture that is the same all round has them. None draws the sides whole.
    void SetAcross(std::vector<Texel> texels) { _across = std::move(texels); }

    void Draw(const DrawContext& context) const override;

protected:
    void BuildMesh(Mesh& mesh, Rect rect) const override;

private:
    // Whether the quad reads the picture's middle along x (0) or y (1): a side does along one of them.
    bool SpansMiddle(const Quad& quad, int axis) const;
    void Trim(Quad& side) const;
    // How far into the side, from its inner edge, a pixel reads only clear texels, in texels.
    float ClearWithin(float inner, float outer) const;

    // Whether the picture is read at its own size there, not from its mipmaps, whose texels by the clear ones are not.
    bool ReadWhole(const DrawContext& context) const;

    std::vector<Texel> _across;
    mutable bool _trims = false;  // in the draw being built
};

}  // namespace qv
