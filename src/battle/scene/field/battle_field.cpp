#include "battle/scene/field/battle_field.h"

#include <cmath>

#include "analytics/battle_telemetry.h"
#include "base/collections.h"
#include "battle/fight/battle_manager.h"
#include "battle/fight/battle_unit.h"
#include "battle/presentation/hero_unit_view.h"
#include "engine/ui/ui.h"

namespace qv {

QV_COMPONENT(BattleField);

namespace {

// By the number of units, for the player's side. The rows are staggered, so that no plate hides the unit behind it.
constexpr Vec2 kFormations[][4] = {
    {{30, -20}},
    {{120, -55}, {-100, 55}},
    {{190, -20}, {-5, 100}, {-200, -75}},
    {{220, -60}, {80, 100}, {-90, -80}, {-230, 80}},
};

BattleField::Views Spawn(const BattleUnits& units, const Widget& container, bool isPlayer) {
    BattleField::Views views;
    for (const BattleUnitPtr& unit : units) {
        const Widget copy = container.AddTemplate(HeroUnitView::kTemplate);
        const Ref<HeroUnitView> view = copy;
        if (!view) continue;
        copy.Named(unit->unitName).Position(BattleField::GetFormationOffset(Count(views), Count(units), isPlayer));
        view->Setup(unit);
        views.push_back(view);
    }
    std::vector<Node*> backToFront = container->Children();
    StableSort(backToFront, [](const Node* a, const Node* b) { return a->Position().y > b->Position().y; });
    for (Node* node : backToFront) node->SetAsLastSibling();
    return views;
}

}  // namespace

Vec2 BattleField::GetFormationOffset(int index, int total, bool isPlayer) {
    const float along = index - (total - 1) / 2.0f;
    const Vec2 place = total <= Count(kFormations) ? kFormations[total - 1][index]
                                                   : Vec2{-along * 105, index % 2 == 0 ? -90.0f : 100.0f};
    return {isPlayer ? place.x : -place.x, place.y};
}

void BattleField::SpawnViews() {
    playerContainer->DestroyChildren();
    _playerViews = Spawn(BattleManager::Instance()->playerUnits, playerContainer, true);
    SpawnEnemyViews();
    if (ExpectedBattleViewsAreReady()) {
        AnalyticsTracker::UpdateActiveBattlePhase(AnalyticsTracker::BattlePhaseViewsSpawned);
    }
}

void BattleField::SpawnEnemyViews() {
    ClearEnemyViews();
    _enemyViews = Spawn(BattleManager::Instance()->enemyUnits, enemyContainer, false);
}

void BattleField::ClearEnemyViews() {
    enemyContainer->DestroyChildren();
    _enemyViews.clear();
}

bool BattleField::ExpectedBattleViewsAreReady() const {
    const auto allShown = [this](const BattleUnits& side) {
        return !side.empty() && AllOf(side, [this](const BattleUnitPtr& unit) { return GetViewFor(*unit); });
    };
    return allShown(BattleManager::Instance()->playerUnits) && allShown(BattleManager::Instance()->enemyUnits);
}

HeroUnitView* BattleField::GetViewFor(const BattleUnit& unit) const {
    for (const Ref<HeroUnitView>& view : unit.IsPlayer() ? _playerViews : _enemyViews) {
        if (view && view->Unit().get() == &unit) return view.Get();
    }
    return nullptr;
}

void BattleField::MarkActiveUnit(const BattleUnit* unit) {
    for (const Views* side : {&_playerViews, &_enemyViews}) {
        for (const Ref<HeroUnitView>& view : *side) view->SetActive(view->Unit().get() == unit);
    }
}

Routine BattleField::AnimateHeroesRunning(float duration) {
    const Vec2 home = playerContainer->Position();
    co_await Animate(duration, [this, home](float p) {
        playerContainer.Position(home + Vec2{30 * std::sin(kPi * p), 10 * std::abs(std::sin(4 * kPi * p))});
    });
    playerContainer.Position(home);
}

}  // namespace qv
