// A fan of slowly pulsing light shafts, built as the node's children on its first frame.
#pragma once

#include <vector>

#include "battle/presentation/backdrop/edge_shades.h"
#include "battle/presentation/backdrop/shaded_image.h"
#include "engine/ui/widget.h"

namespace qv {

class GodRayShafts : public Component {
public:
    Sprite rayTexture;  // "Rays0" when absent
    int shaftCount = 3;
    float baseAlpha = 0.3f;
    float pulseAmplitude = 0.1f;
    float pulsePeriod = 7;
    float baseAngleDeg = -18;
    float angleSpreadDeg = 10;
    float shaftSpacing = 260;
    Vec2 shaftSize{720, 1600};
    Color tint{1, 0.95f, 0.72f, 1};
    // Steps of the pulse a second: its slow swell moves less than a shade of grey between them.
    float frameRate = 10;
    QV_RECORD(rayTexture, shaftCount, baseAlpha, pulseAmplitude, pulsePeriod, baseAngleDeg, angleSpreadDeg,
              shaftSpacing, shaftSize, tint, frameRate)
    // Bands painted before the shafts that are to lie over them.
    EdgeShades under;

    // Again after a change of the fields.
    void BuildShafts();

private:
    struct Shaft {
        Ref<ShadedImage> image;
        float phase = 0;
    };

    void OnFirstFrame() override;
    void Update() override;
    void Pulse();

    std::vector<Shaft> _shafts;
};

}  // namespace qv
