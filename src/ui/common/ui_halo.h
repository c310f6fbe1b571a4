// The kit's halo (`ui/glow`, `ui/glow_oval`) as a soft glow: a round falloff of one colour, stretched into the oval of
// its node. Drawn large, it is painted as that falloff in rings of plain colour instead of its picture, which a
// software rasteriser reads and blends for two or three times what the rings cost it. Without rings (`rings` false, for
// halos among pictures, whose draw calls plain colour would part), it is drawn from a picture of the falloff alone,
// which the renderer works out at each pixel instead of reading.
#pragma once

#include "engine/render/draw_list.h"
#include "engine/render/soft_rings.h"
#include "engine/ui/image.h"

namespace qv {

class UIHalo : public Image {
public:
    // The falloff that the halo's picture is drawn from, filling the picture.
    static SoftRings Shape();
    void Draw(const DrawContext& context) const override;
    void SetRings(bool rings) { _rings = rings; }

    QV_RECORD_EXTENDS(Image, _rings)

protected:
    void BuildMesh(Mesh& mesh, Rect rect) const override;

private:
    bool WorkedOut() const;

    // The rings last added, again while the halo stands as it stood, as it does between the steps of a pulse.
    struct Added {
        DrawList::Piece piece;
        Transform2D transform;
        Rect rect;
        Color color;
        bool additive = false;
    };
    bool AddAgain(const DrawContext& context, Color color) const;

    mutable Added _added;
    bool _rings = true;
};

}  // namespace qv
