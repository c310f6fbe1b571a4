// Drifting glows, beams and stars in a rarity's colour: the rarer, the more of them and the livelier. It runs on the
// unscaled clock.
#pragma once

#include <vector>

#include "core/enums.h"
#include "engine/ui/widget.h"

namespace qv {

class RarityAura : public Component {
public:
    void Build(Rarity rarity);

private:
    enum class Kind { Glow, Beam, Star };
    struct Light {
        Kind kind;
        Widget widget;
        Vec2 basePosition;
        Color baseColor;
        float phase;
    };

    void Update() override;
    Widget AddLight(Kind kind, const std::string& name, const char* sprite, Vec2 position, Vec2 size, Color color,
                    float phase);
    void Animate(const Light& light, int index, float time) const;

    std::vector<Light> _lights;
    float _level = 1;
};

}  // namespace qv
