/*
 * Runs the race for the next turn on copied meters and speeds, so the units see nothing of it
 * until Store.
 */
#include "battle/rules/fight/turn_meter.h"

#include "base/collections.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/fight.h"

namespace qv {

// Speeds are read once, so later changes need a new TurnMeter. The unit list is held by reference
// and must outlive it with its order unchanged.
TurnMeter::TurnMeter(const BattleUnits& turnOrder) : _units(turnOrder) {
    for (const BattleUnitPtr& unit : turnOrder) {
        _meters.push_back(unit->turnMeter);
        _speeds.push_back(unit->EffectiveSpeed());
    }
}

void TurnMeter::PayForAction(int index) {
    // What exceeds the threshold is carried over to the next turn.
    _meters[index] = std::max(0.0f, _meters[index] - Fight::TURN_METER_THRESHOLD);
}

// A speed is at least 1, so every refill makes progress.
int TurnMeter::FindNextActor() {
    while (true) {
        const int fullest = FindFullest();
        if (fullest < 0 || _meters[fullest] >= Fight::TURN_METER_THRESHOLD) return fullest;
        for (size_t i = 0; i < _units.size(); ++i) {
            if (_units[i]->IsAlive()) _meters[i] += Fight::GetMeterTickFromSpeed(_speeds[i]);
        }
    }
}

int TurnMeter::FindFullest() const {
    int fullest = -1;
    for (int i = 0; i < Count(_units); ++i) {
        if (!_units[i]->IsAlive()) continue;
        // Equal meters go to the faster unit, and equal speeds to the earlier one.
        if (fullest < 0 || _meters[i] > _meters[fullest] ||
            (_meters[i] == _meters[fullest] && _speeds[i] > _speeds[fullest])) {
            fullest = i;
        }
    }
    return fullest;
}

void TurnMeter::Store() const {
    for (size_t i = 0; i < _units.size(); ++i) _units[i]->turnMeter = _meters[i];
}

}  // namespace qv
