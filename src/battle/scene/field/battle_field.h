// The views of both sides, standing in formation.
#pragma once

#include <vector>

#include "battle/rules/battle_types.h"
#include "engine/render/draw_list.h"
#include "engine/scene_file/component_type.h"

namespace qv {

class HeroUnitView;

class BattleField : public Component {
public:
    using Views = std::vector<Ref<HeroUnitView>>;

    Widget playerContainer;
    Widget enemyContainer;

    QV_RECORD(playerContainer, enemyContainer)

    // A unit's place in its container. The first stands at the front, towards the other side.
    static Vec2 GetFormationOffset(int index, int total, bool isPlayer);

    // One view for each unit of the battle manager.
    void SpawnViews();
    void ApplyFormation(const Views& views, bool isPlayer);
    void SpawnEnemyViews();
    void ClearEnemyViews();
    bool ExpectedBattleViewsAreReady() const;
    const Views& EnemyViews() const { return _enemyViews; }
    // Adds to `picture` what the plates of a coming wave would show first, as a plate of the squad shows it.
    void DrawPlatesAhead(DrawList& picture, const BattleUnits& enemies) const;
    HeroUnitView* GetViewFor(const BattleUnit& unit) const;
    void MarkActiveUnit(const BattleUnit* unit);
    // The squad's march to the next wave.
    Routine AnimateHeroesRunning(float duration);
    // The squad's figures, as the march will draw them anew.
    void ReadHeroesAhead() const;

private:
    Views _playerViews;
    Views _enemyViews;
};

}  // namespace qv
