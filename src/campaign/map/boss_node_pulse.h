// Makes a node's glow and ring breathe.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

class BossNodePulse : public Component {
public:
    Ref<Image> glow;
    Widget ring;
    float glowBaseAlpha = 0.3f;
    float glowAmp = 0.12f;
    float speed = 1.7f;
    Vec2 ringBaseSize;
    QV_RECORD(glow, ring, glowBaseAlpha, glowAmp, speed, ringBaseSize)

private:
    void Update() override;
};

}  // namespace qv
