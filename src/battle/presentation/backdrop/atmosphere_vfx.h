// Slow particles of one mood that fill the node. Set the fields at once: it builds itself on its first frame.
#pragma once

#include "base/record.h"
#include "battle/presentation/backdrop/edge_shades.h"
#include "engine/scene/component.h"

namespace qv {

QV_ENUM(AtmosphereMood, Embers, DustMotes, Leaves, Snow);

class AtmosphereVFX : public Component {
public:
    using Mood = AtmosphereMood;

    Mood mood = Mood::Embers;
    float emissionRate = 4;        // a second
    float coverage = 1.2f;         // of the node's size
    bool foregroundLayer = false;  // bigger, faster and shorter-lived
    QV_RECORD(mood, emissionRate, coverage, foregroundLayer)
    // Bands painted before the particles that are to lie over them.
    EdgeShades under;

private:
    void OnFirstFrame() override;
};

}  // namespace qv
