/*
 * Builds a view for each side's units, lays the views out in formation and finds them again for
 * the rest of the fight. Spawning reads the units from the battle manager, fills a container with
 * template copies and keeps the resulting list for that side. Placing comes next and must precede
 * draw order and plate shifts, since both are worked out from the units' positions. The enemy side
 * can be rebuilt without touching the player's, and lookups then match a view to its unit by
 * address.
 */
#include "battle/scene/field/battle_field.h"

#include <algorithm>
#include <cmath>

#include "analytics/battle_telemetry.h"
#include "base/collections.h"
#include "battle/fight/battle_manager.h"
#include "battle/presentation/hero_unit_view.h"
#include "battle/presentation/unit_plate.h"
#include "battle/rules/battle_formation.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "engine/ui/ui.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"

namespace qv {

QV_COMPONENT(BattleField);

namespace {

// A selected boss wins over campaign: it returns early, so chapter and stage keep their defaults
// even if some are still selected.
BattleFormation::Setting CurrentSetting() {
    BattleFormation::Setting setting;
    if (BossContext::IsActive() && BossContext::SelectedBoss()) {
        setting.relicBoss = true;
        setting.relicBossId = BossContext::SelectedBoss()->bossId;
        return setting;
    }
    if (const ChapterData* chapter = CampaignContext::SelectedChapter()) setting.chapterNumber = chapter->chapterNumber;
    if (const StageData* stage = CampaignContext::SelectedStage()) {
        setting.stageNumber = stage->stageNumber;
        setting.stageName = stage->stageName;
    }
    return setting;
}

// Null units and copies without a view are skipped, so the list can be shorter than `units` and
// its indices need not match theirs.
BattleField::Views Spawn(const BattleUnits& units, const Widget& container) {
    BattleField::Views views;
    for (const BattleUnitPtr& unit : units) {
        if (!unit) continue;
        const Widget copy = container.AddTemplate(HeroUnitView::kTemplate);
        const Ref<HeroUnitView> view = copy;
        if (!view) {
            copy.Destroy();
            continue;
        }
        copy.Named(unit->unitName);
        view->Setup(unit);
        views.push_back(view);
    }
    return views;
}

// The lower a unit stands, the nearer it is: it is drawn over those behind it.
void OrderBackToFront(const Widget& container) {
    std::vector<Node*> backToFront = container->Children();
    StableSort(backToFront, [](const Node* a, const Node* b) { return a->Position().y > b->Position().y; });
    // Each node in turn goes to the end, so the lowest finishes last and on top: heights 40, -20,
    // 10 become 40, 10, -20. The stable sort keeps units of equal height in their earlier order.
    for (Node* node : backToFront) node->SetAsLastSibling();
}

constexpr float kPlateClearance = 6;

// A plate that would hide a unit standing behind its own moves out to the flank, far enough to clear that unit.
void KeepPlatesOffUnitsBehind(const BattleField::Views& views, bool isPlayer) {
    const float outward = isPlayer ? -1.0f : 1.0f;
    for (const Ref<HeroUnitView>& front : views) {
        if (!front) continue;
        // Back to its own place first, so that the overlaps below are not measured from an earlier
        // shift.
        front->SetPlateAside(0);
        float aside = 0;
        for (const Ref<HeroUnitView>& behind : views) {
            if (!behind || behind == front || behind->GetNode().Position().y <= front->GetNode().Position().y) continue;
            const Rect plate = front->Plate()->WorldRect();
            const Rect figure = behind->FigureWorldRect();
            if (!plate.Overlaps(figure)) continue;
            // The shift that leaves the clearance between plate and figure. For a player, a
            // figure's left edge at 100 and a plate's right edge at 130 give 100 - 6 - 130 = -36,
            // to the left; enemies mirror this to the right. The largest shift wins, which clears
            // every figure the plate overlapped.
            const float clear = isPlayer ? figure.Left() - kPlateClearance - plate.Right()
                                         : figure.Right() + kPlateClearance - plate.Left();
            if (std::abs(clear) > std::abs(aside)) aside = clear;
        }
        if (aside * outward > 0) front->SetPlateAside(aside);
    }
}

}  // namespace

Vec2 BattleField::GetFormationOffset(int index, int total, bool isPlayer) {
    return BattleFormation::GetFormationOffset(index, total, isPlayer);
}

void BattleField::ApplyFormation(const Views& views, bool isPlayer) {
    const int total = Count(views);
    const bool loneBoss = !isPlayer && total == 1 && views[0] && views[0]->Unit() && views[0]->Unit()->isBoss;
    const BattleFormation::Adjustments adjustments =
        BattleFormation::ChooseAdjustments(CurrentSetting(), total, isPlayer, loneBoss);
    // An empty entry still counts in `total` and keeps its slot, so the others do not close up.
    for (int i = 0; i < total; ++i) {
        if (views[i]) Widget(views[i]).Position(BattleFormation::Place(adjustments, i, total, isPlayer));
    }
    OrderBackToFront(isPlayer ? playerContainer : enemyContainer);
    KeepPlatesOffUnitsBehind(views, isPlayer);
}

void BattleField::SpawnViews() {
    playerContainer->DestroyChildren();
    _playerViews = Spawn(BattleManager::Instance()->playerUnits, playerContainer);
    ApplyFormation(_playerViews, true);
    SpawnEnemyViews();
    // Checked once both sides have spawned; the phase is not reported while a side is empty or a
    // unit lacks its view.
    if (ExpectedBattleViewsAreReady()) {
        AnalyticsTracker::UpdateActiveBattlePhase(AnalyticsTracker::BattlePhaseViewsSpawned);
    }
}

void BattleField::SpawnEnemyViews() {
    ClearEnemyViews();
    _enemyViews = Spawn(BattleManager::Instance()->enemyUnits, enemyContainer);
    ApplyFormation(_enemyViews, false);
}

void BattleField::ClearEnemyViews() {
    enemyContainer->DestroyChildren();
    _enemyViews.clear();
}

// Borrows the plate of the first player view still present, as the enemies need no views of their
// own yet; without one, nothing is drawn.
void BattleField::DrawPlatesAhead(DrawList& picture, const BattleUnits& enemies) const {
    const auto shown =
        std::ranges::find_if(_playerViews, [](const Ref<HeroUnitView>& view) { return view != nullptr; });
    const Ref<UnitPlate> plate = shown == _playerViews.end() ? nullptr : Ref<UnitPlate>((*shown)->Plate());
    if (!plate) return;
    for (const BattleUnitPtr& enemy : enemies) plate->DrawAhead(picture, *enemy);
}

bool BattleField::ExpectedBattleViewsAreReady() const {
    const auto allShown = [this](const BattleUnits& side) {
        // An empty side must be ruled out separately, as a test of all its units would pass.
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
        // Goes through both sides and sets every view, so the mark on the previous unit is cleared
        // in the same pass.
        for (const Ref<HeroUnitView>& view : *side) view->SetActive(view->Unit().get() == unit);
    }
}

// Its figures stand still in kept pictures until the march moves them: a new screen's settle would let go the pictures
// that they draw from, drawn last in the fight before, and the march's first frame would read them again.
void BattleField::ReadHeroesAhead() const {
    for (const Ref<HeroUnitView>& view : _playerViews) {
        if (view && view->Unit()) HeroUnitView::ReadFigureAhead(*view->Unit());
    }
}

// Moves the whole container, so the units keep their formation places within it. Its place is read
// once as home, so it must be at rest when the run starts.
Routine BattleField::AnimateHeroesRunning(float duration) {
    const Vec2 home = playerContainer->Position();
    co_await Animate(duration, [this, home](float p) {
        // One sway of 30 out and back, with four hops of 10: at p = 0.125 the hop is at its full
        // 10, and at p = 0.5 the sway is at 30 with the hop at 0.
        playerContainer.Position(home + Vec2{30 * std::sin(kPi * p), 10 * std::abs(std::sin(4 * kPi * p))});
    });
    playerContainer.Position(home);
}

}  // namespace qv
