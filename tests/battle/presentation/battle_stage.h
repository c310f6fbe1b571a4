// A bare battle canvas for tests of the presentation: two sides, a shake, and no fight.
#pragma once

#include "battle/presentation/hero_unit_view.h"
#include "battle/presentation/screen_shake.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/hero_database.h"
#include "engine/ui/ui.h"
#include "support/game_test.h"

namespace qv::test {

class BattleStage : public GameTest {
protected:
    // The canvas and both sides already exist here, as member initialisers run before this body.
    BattleStage() {
        ScreenShake::EnsureInstance("ScreenShake");
        StepFrames();
    }

    HeroUnitView& Show(BattleUnitPtr unit, Vec2 position = {}) {
        // The side is chosen before the unit is moved into the view, as `unit` is null afterwards.
        const Widget& side = unit->IsPlayer() ? players : enemies;
        auto& view = side.AddTemplate(HeroUnitView::kTemplate).Position(position).With<HeroUnitView>();
        view.Setup(std::move(unit));
        return view;
    }
    static BattleUnitPtr Hero(const std::string& name, bool isPlayer = true) {
        // The lookup's result is dereferenced unchecked, so the name must be one the database
        // knows.
        return std::make_shared<BattleUnit>(*HeroDatabase::GetByDisplayName(name), 1, isPlayer, 1);
    }
    static BattleUnitPtr Monster(const std::string& figure, bool boss = false) {
        return std::make_shared<BattleUnit>(figure, "", figure, boss, 100, 10, 0, 100, false);
    }

    // Must stay declared before the two sides, which are added to it as they are initialised.
    Widget canvas = Widget::Overlay("Canvas", 0);
    Widget players = canvas.Add("PlayerContainer").Position({-500, 0});
    Widget enemies = canvas.Add("EnemyContainer").Position({500, 0});
};

}  // namespace qv::test
