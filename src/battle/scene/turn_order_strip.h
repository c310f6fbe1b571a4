// A strip of portraits: who acts now, and who is expected next.
#pragma once

#include <vector>

#include "engine/ui/widget.h"

namespace qv {

// The public fields are settings and the private ones are what Rebuild made from them. Sizes,
// sprites, the panel tint and the glow colour are read only in Rebuild. The acting, side and dead
// colours are read again by Refresh, and the pulse values by Update on each frame.
class TurnOrderStrip : public Component {
public:
    int slotCount = 4;
    Vec2 slotSize{56, 56};
    float slotGap = 10;
    Vec2 panelPadding{20, 14};
    Sprite panelSprite, slotBgSprite, slotBorderSprite, slotGlowSprite;
    Color panelTint{1, 1, 1, 0.96f};
    Color bgColorActive{1, 0.85f, 0.35f, 1};
    Color bgColorAllyNext{0.3f, 0.55f, 0.92f, 1};
    Color bgColorEnemyNext{0.85f, 0.3f, 0.32f, 1};
    Color borderColorAlly{0.85f, 0.92f, 1, 1};
    Color borderColorEnemy{1, 0.7f, 0.65f, 1};
    Color borderColorActive{1, 0.96f, 0.7f, 1};
    Color portraitTintDead{0.4f, 0.4f, 0.4f, 0.6f};
    Color activeGlowColor{1, 0.88f, 0.35f, 0.55f};
    float activeScale = 1.18f;
    float pulseAmplitude = 0.05f;
    float pulseHz = 1.3f;
    // Added on every side of the slot: 56 + 2 * 14 gives a glow 84 wide.
    float activeGlowPad = 14;
    QV_RECORD(slotCount, slotSize, slotGap, panelPadding, panelSprite, slotBgSprite, slotBorderSprite, slotGlowSprite,
              panelTint, bgColorActive, bgColorAllyNext, bgColorEnemyNext, borderColorAlly, borderColorEnemy,
              borderColorActive, portraitTintDead, activeGlowColor, activeScale, pulseAmplitude, pulseHz, activeGlowPad)

    // After a change of the settings.
    void Rebuild();

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Refresh();

    Widget _activeGlow;
    // Same order as the turn preview. Rebuild replaces the handles along with the widgets.
    std::vector<Widget> _slots;
    // Unscaled seconds, counted only while slot 0 shows. Refresh does not reset it, so the pulse
    // runs on across turns.
    float _pulseT = 0;
};

}  // namespace qv
