#include "battle/scene/battle_ui.h"

#include "app/global_escape_handler.h"
#include "app/scene_loader.h"
#include "arena/pvp_context.h"
#include "base/math.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/fight/skill_bar.h"
#include "battle/presentation/battle_boss_intro.h"
#include "battle/presentation/hero_unit_view.h"
#include "battle/presentation/screen_shake.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/scene/battle_exit.h"
#include "battle/scene/battle_session.h"
#include "battle/scene/field/battle_backdrop.h"
#include "battle/scene/field/battle_field.h"
#include "battle/scene/field/combat_presentation.h"
#include "battle/scene/field/wave_director.h"
#include "battle/scene/hud/battle_pause_menu.h"
#include "battle/scene/hud/battle_stage_banner.h"
#include "battle/scene/hud/skill_bar_view.h"
#include "battle/scene/result/victory_result_panel.h"
#include "battle/scene/scene_presenter.h"
#include "battle/scene/settlement/battle_result_flow.h"
#include "battle/scene/settlement/battle_result_screen.h"
#include "battle/scene/start/battle_setup.h"
#include "engine/render/pictures_ahead.h"
#include "engine/scene/scenes.h"
#include "engine/ui/layer_cache.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

// The squad's fastest living hero, the first of equals, acts first of the squad as a wave comes in.
BattleUnitPtr FirstToAct(const BattleUnits& squad) {
    BattleUnitPtr first;
    for (const BattleUnitPtr& hero : squad) {
        if (hero && hero->IsAlive() && (!first || hero->speed > first->speed)) first = hero;
    }
    return first;
}

}  // namespace

QV_COMPONENT(BattleUI);

BattleUI::BattleUI() : _session(std::make_unique<BattleSession>()) {}

BattleUI::~BattleUI() = default;

void BattleUI::OnCreate() {
    if (!ClaimInstance(Lasts::ThisScene)) return;
    const Widget canvas(this);
    turnLabel = canvas["TopBar/TurnLabel"];
    skillBar = canvas["SkillBar"];
    stageBanner = canvas["BattleStageBanner"];
    pauseMenu = canvas;
    bossIntro = canvas["BattleBossIntroPrefab"];
    _backdrop = canvas["Background"];
    _field = canvas;
    _texts = canvas["FloatingTextLayer"];
    // A shake moves the field and the HUD as one picture, painted again only where they change; the floating texts
    // and all that lies over them, the blows' effects among them, are drawn moved as they are.
    if (auto* shaken = canvas->GetComponent<Canvas>()) shaken->SetMovedWholeBefore("FloatingTextLayer");
    // The HUD's kept pictures are held in memory too, so that the processor lays them over the scenery with the field's
    // shapes before them, instead of leaving all that lies over them to the rasteriser.
    for (const char* kept : {"BattleStageBanner", "BattleControls", "SkillBar/Still"}) {
        if (auto* cache = canvas[kept]->GetComponent<LayerCache>()) cache->KeepInMemory(true);
    }

    ScreenShake::EnsureInstance("ScreenShake");
    BattleManager& battle = BattleManager::EnsureInstance("BattleManager");
    battle.GetNode().GetOrAddComponent<SkillBar>();
    battle.SetPresenter(MakeScenePresenter(*this));
    battle.OnStateChanged.Subscribe(this, &BattleUI::HandleStateChanged);
    battle.OnTurnStart.Subscribe(this, [this](BattleUnit& unit) { _field->MarkActiveUnit(&unit); });
    HeroUnitView::Clicked().Subscribe(this, &BattleUI::OnUnitClicked);

    _startGuard = canvas->AddComponent<BattleStartGuard>(*_session);
    _combat = canvas->AddComponent<CombatPresentation>(*this);
    _waves = canvas->AddComponent<WaveDirector>(*this);
    _resultScreen = canvas->AddComponent<BattleResultScreen>(*this);
    canvas->AddComponent<BattleResultFlow>(*this);
}

void BattleUI::OnFirstFrame() {
    _session->sceneHandle = Scenes::Active().id;
    GlobalEscapeHandler::SetBattleBack(this, [this] { return OnBackKey(); });
    StartRoutine(SetupBattleNextFrame());
}

// By then every other component of the scene has had its first frame.
Routine BattleUI::SetupBattleNextFrame() {
    co_await NextFrame();
    GetNode().AddComponent<BattleSetup>(*this).SetupBattle();
}

// The key never leaves a fight by itself: a result goes on as its CONTINUE does, and a fight under way pauses, where
// GIVE UP asks before anything is lost.
BackKey::Taken BattleUI::OnBackKey() {
    if (const VictoryResultPanel* panel = VictoryResultPanel::Instance(); panel && panel->IsShown()) {
        BackKey::Press(panel->continueButton);
        return BackKey::Taken::Held;
    }
    if (_resultScreen->IsShowing()) {
        _resultScreen->Continue();
        return BackKey::Taken::Closed;
    }
    // Its result is on the way: it shows as soon as the end is announced.
    if (_decided && !BattleManager::Instance()->EndAnnounced()) return BackKey::Taken::Held;
    if (TutorialState::TryBlockFirstBattleNavigation(SceneLoader::SCENE_STAGESELECT, "global_back")) {
        return BackKey::Taken::Held;
    }
    // A battle that could not start, or whose result could not be shown, has nothing to lose.
    if (_decided || _startGuard->IsFailureVisible()) {
        if (!PvPContext::IsActiveMatch()) return BackKey::Taken::No;
        BattleExit::ReturnToArena();
        return BackKey::Taken::Closed;
    }
    pauseMenu->Open();
    return BackKey::Taken::Closed;
}

HeroUnitView* BattleUI::GetViewFor(const BattleUnit& unit) const { return _field->GetViewFor(unit); }

void BattleUI::RefreshHPFor(const BattleUnit& unit) const {
    if (HeroUnitView* view = GetViewFor(unit)) view->UpdateHPBar();
}

void BattleUI::OnUnitClicked(HeroUnitView& view) {
    BattleManager& battle = *BattleManager::Instance();
    const BattleUnitPtr& unit = view.Unit();
    if (!unit || !unit->IsAlive() || battle.currentState != BattleState::PlayerTurn) return;
    if (battle.skillBar->IsAwaitingAllyTap()) {
        if (unit->IsPlayer()) battle.skillBar->TryUseSkillOnAlly(unit);
    } else if (!unit->IsPlayer()) {
        battle.SelectTarget(unit);
        if (TutorialPopup::IsAwaitingAction("battle_1_1", "enemy_tap")) TutorialPopup::NotifyAction("enemy_tap");
    }
}

void BattleUI::ReadWaveAhead(const BattleUnits& enemies) const {
    DrawList picture;
    Field().DrawPlatesAhead(picture, enemies);
    stageBanner->DrawWaveAhead(picture);
    if (const Ref<Image> shade = Widget(turnLabel).Parent().Find("Shade"))
        shade->DrawAhead(picture, shade->GetSprite());
    // The label that the wave's first turn shows, whose glyphs would otherwise be made in that frame.
    for (const char* label : {"YOUR TURN", "ENEMY TURN"}) turnLabel->AskForGlyphs(label);
    Backdrop().ReadBandsAhead();
    if (const BattleUnitPtr hero = FirstToAct(BattleManager::Instance()->playerUnits))
        skillBar->DrawHeroAhead(picture, *hero);
    ReadPicturesAhead(std::move(picture), RoundToInt(Screen::Width()), RoundToInt(Screen::Height()), AsDrawn::Yes);
}

void BattleUI::ShowTurnLabel(const std::string& text, Color color) {
    turnLabel->SetText(text);
    turnLabel->SetColor(color);
    Widget(turnLabel).Parent()["Shade"].Active(!text.empty());
    Tween::KillOn(turnLabel);
    Tween::Scale(Widget(turnLabel).Scale(1.25f), 1, 0.25f);
}

Routine BattleUI::ShowEndLabel(std::string text, Color color) {
    constexpr double kLongestWait = 2;
    ShowTurnLabel("", color);
    turnLabel->AskForGlyphs(text);
    const double giveUpAt = Time::UnscaledNow() + kLongestWait;
    while (_combat && _combat->IsShowingBlows() && Time::UnscaledNow() < giveUpAt) co_await Frames(1);
    ShowTurnLabel(text, color);
}

void BattleUI::HandleStateChanged(BattleState state) {
    _endLabel.Stop();
    // Every wave ends in a victory; until the next has come, the one to come is still ahead.
    if (state == BattleState::Defeat || (state == BattleState::Victory && !_waves->HasNextWave())) {
        _decided = true;
        pauseMenu->Retire();
    }
    switch (state) {
        case BattleState::PlayerTurn: return ShowTurnLabel("YOUR TURN", {0.5f, 0.95f, 0.45f});
        case BattleState::EnemyTurn: return ShowTurnLabel("ENEMY TURN", {1, 0.42f, 0.38f});
        case BattleState::Victory: _endLabel = StartRoutine(ShowEndLabel("VICTORY!", {1, 0.85f, 0.3f})); return;
        case BattleState::Defeat: _endLabel = StartRoutine(ShowEndLabel("DEFEAT", {0.7f, 0.2f, 0.2f})); return;
        case BattleState::Setup: return;
    }
}

}  // namespace qv
