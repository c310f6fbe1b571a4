// Makes a claimable tile glow and breathe for as long as it is enabled.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

class RewardTileShine : public Component {
public:
    Sprite haloSprite;  // RadialGlow() when absent
    Color haloColor{1, 0.78f, 0.22f, 1};
    Color coreColor{1, 0.95f, 0.58f, 1};
    float speed = 2.25f;
    float tilePulse = 0.022f;
    float haloPulse = 0.18f;
    QV_RECORD(haloSprite, haloColor, coreColor, speed, tilePulse, haloPulse)

    // A white disc that fades smoothly to its rim.
    static Sprite RadialGlow();

private:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    Widget _outerHalo;
    Widget _coreGlow;
    Widget _rimGlow;
    Vec2 _tileBase{1, 1};
    float _phase = 0;
};

}  // namespace qv
