// An image that lies under the backdrop's edge shades though it is drawn after them, as the light shafts do, which
// pulse over a kept picture of the layers and the shades. Its shape is cut where the shades' strength bends, and each
// corner takes the colour that the shades over it would give it, which paints every pixel as under them.
#pragma once

#include "battle/presentation/backdrop/edge_shades.h"
#include "engine/ui/image.h"

namespace qv {

class ShadedImage : public Image {
public:
    void SetShades(const EdgeShades& shades);

protected:
    void BuildMesh(Mesh& mesh, Rect rect) const override;

private:
    EdgeShades _shades;
};

}  // namespace qv
