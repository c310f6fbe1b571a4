/*
 * Lays out a row of portrait slots, then refills them from the battle's turn preview each time a
 * turn starts. Rebuild makes the widgets and ends in Refresh, which shows as many slots as there
 * are previewed units. Slot 0 is the acting unit, and Update pulses it together with the glow on
 * the same spot.
 */
#include "battle/scene/turn_order_strip.h"

#include <cmath>

#include "base/math.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_unit.h"
#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT(TurnOrderStrip);

void TurnOrderStrip::OnCreate() { Rebuild(); }

void TurnOrderStrip::OnEnable() {
    if (BattleManager* battle = BattleManager::Instance()) battle->OnTurnStart.Subscribe(this, [this] { Refresh(); });
    // Turns that started while the strip was disabled were not heard, so it catches up here.
    Refresh();
}

void TurnOrderStrip::OnDisable() {
    if (BattleManager* battle = BattleManager::Instance()) battle->OnTurnStart.Unsubscribe(this);
}

void TurnOrderStrip::Rebuild() {
    const Widget self(this);
    self->DestroyChildren();
    _slots.clear();
    // With the defaults, 4 * 56 + 10 * 3 = 254 wide, so firstX is (56 - 254) / 2 = -99 and the
    // slot centres fall at -99, -33, 33 and 99.
    const float total = slotCount * slotSize.x + slotGap * (slotCount - 1);
    const float firstX = (slotSize.x - total) / 2;

    self.Add("Panel")
        .Centered(Vec2{total, slotSize.y} + panelPadding * 2)
        .Sliced(panelSprite, panelTint, {0.06f, 0.08f, 0.14f, 0.78f});
    _activeGlow = self.Add("ActiveGlow").Centered(slotSize + Vec2{2, 2} * activeGlowPad, {firstX, 0});
    _activeGlow.Image(slotGlowSprite, activeGlowColor).Hidden();
    for (int i = 0; i < slotCount; ++i) {
        const Widget slot = self.Add("TurnSlot_" + std::to_string(i));
        slot.Centered(slotSize, {firstX + (slotSize.x + slotGap) * i, 0}).Hidden();
        slot.Add("Bg").Stretch().Sliced(slotBgSprite, bgColorAllyNext);
        slot.Add("Portrait").Stretch(8).Icon(Sprite());
        // A border without a sprite would be a block over the portrait.
        slot.Add("Border").Stretch().Sliced(slotBorderSprite ? slotBorderSprite : Assets::LoadSprite("ui/outline_thin"),
                                            borderColorAlly);
        _slots.push_back(slot);
    }
    Refresh();
}

void TurnOrderStrip::Refresh() {
    const BattleManager* battle = BattleManager::Instance();
    if (!battle) return;
    const BattleUnits preview = battle->GetTurnOrderPreview(slotCount);
    _activeGlow.Active(!preview.empty());
    // Bounded by the slots that were built, so a slotCount changed without a Rebuild cannot index
    // past them.
    for (size_t i = 0; i < _slots.size(); ++i) {
        const Widget slot = _slots[i].Active(i < preview.size());
        if (i >= preview.size()) continue;
        const BattleUnit& unit = *preview[i];
        const bool acting = i == 0;
        // The reset to 1 matters because Update leaves slot 0 at a pulsing scale.
        slot.Scale(acting ? activeScale : 1);
        slot["Portrait"].Icon(Assets::TryLoadSprite(unit.PortraitSprite()), unit.IsAlive() ? kWhite : portraitTintDead);
        slot["Bg"].Tint(acting ? bgColorActive : unit.IsPlayer() ? bgColorAllyNext : bgColorEnemyNext);
        slot["Border"].Tint(acting ? borderColorActive : unit.IsPlayer() ? borderColorAlly : borderColorEnemy);
    }
}

void TurnOrderStrip::Update() {
    // Also covers a strip not yet built, where front() would be undefined.
    if (_slots.empty() || !_slots.front()->IsActive()) return;
    _pulseT += Time::UnscaledDelta();
    // The defaults swing between 1.13 and 1.23, about every 0.77 seconds.
    const float scale = activeScale + pulseAmplitude * std::sin(kTau * pulseHz * _pulseT);
    _slots.front().Scale(scale);
    _activeGlow.Scale(scale * 1.05f);
}

}  // namespace qv
