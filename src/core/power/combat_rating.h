// Rates a hero's kit on four axes: damage, sustain, control and support.
#pragma once

namespace qv {

struct HeroData;

class CombatRating {
public:
    static constexpr float SURV_W = 30;
    static constexpr float CTRL_W = 150;
    static constexpr float SUP_W = 350;

    static float Compute(const HeroData& hero, float hp, float atk, float def, float spd);
    static float ComputeBase(const HeroData& hero);
};

}  // namespace qv
