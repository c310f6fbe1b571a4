/*
 * Works out which kind of battle the selection contexts describe and brings it to a running fight.
 * SetupBattle waits for pending upgrades, builds the party, passes the first-battle gate and then
 * runs one of four set-up methods. Those share a pattern: name the stage, show titles and
 * backdrop, get approval, begin the session, seed the manager, start combat and spawn the views;
 * the raid alone skips Approve. _flow is checked after waits, so a start that is no longer current
 * stops before it touches the fight. The seed has to be set before combat starts, and approval may
 * be what supplies it.
 */
#include "battle/scene/start/battle_setup.h"

#include "analytics/balance_telemetry.h"
#include "analytics/battle_telemetry.h"
#include "app/game_services.h"
#include "arena/pvp_context.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/fight/battle_manager.h"
#include "battle/fight/battle_stage_authority.h"
#include "battle/rules/enemy_wave_builder.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/stage_data.h"
#include "battle/scene/battle_session.h"
#include "battle/scene/battle_ui.h"
#include "battle/scene/field/battle_backdrop.h"
#include "battle/scene/field/battle_field.h"
#include "battle/scene/field/wave_director.h"
#include "battle/scene/hud/battle_pause_menu.h"
#include "battle/scene/hud/battle_stage_banner.h"
#include "battle/scene/start/arena_match_build.h"
#include "battle/scene/start/battle_party.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/stage_numbering.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/render/text/text_layout.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"
#include "raid/raid_boss_definition.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_context.h"
#include "raid/raid_manager.h"
#include "raid/rules/raid_fight.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

// Serves both as the stage of the first tutorial battle and as the stage id when nothing is
// selected.
constexpr const char* kFirstStageId = "1-1";

// Empty unless both a chapter and a stage are selected.
std::string SelectedGameplayStageId() {
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    const StageData* stage = CampaignContext::SelectedStage();
    return chapter && stage ? fmt::format("{}-{}", chapter->GameplayChapterNumber(), stage->GameplayStageNumber()) : "";
}

// Only a server insists on an id of its own.
std::string ResolveAuthorityStageId(const std::string& localId) {
    const std::string id =
        BattleStageAuthority::Resolve(CampaignContext::SelectedChapter(), CampaignContext::SelectedStage(),
                                      GameServices::ActiveBackend().get(), GameServices::Player().get());
    // Online an unresolved stage stays empty rather than being covered up by the local id; offline
    // the local id fills the gap.
    return GameServices::IsOnline() ? id : OrElse(id, localId);
}

// Hard mode alone is not enough. In a chapter that does not support it, titles, backdrop and
// progression key stay those of the normal stage.
bool IsHardStage() {
    return CampaignDifficultyProgression::IsHardActive() &&
           CampaignDifficultyProgression::SupportsChapter(CampaignContext::SelectedChapter());
}

std::string StageTitle() {
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    const StageData* stage = CampaignContext::SelectedStage();
    const std::string title = (IsHardStage() ? "HARD • " : "") + (chapter ? chapter->chapterName : "Stage");
    // With a stage name the chapter becomes a small first line: a hard chapter "Forest" with stage
    // "Gate" shows "HARD • Forest" at 65% size above "Gate". Without one, the chapter line stands
    // alone at full size.
    return stage && !stage->stageName.empty() ? fmt::format("<size=65%>{}</size>\n{}", title, stage->stageName) : title;
}

// What the pause menu names the stage by: the player's numbering, as the stage's popup shows it.
std::string PauseLabel(const StageChoice& choice, const std::string& stageId) {
    // A dungeon is labelled by its plain stage number, without the hard prefix or the player's
    // numbering.
    if (DungeonWeeklyRotation::IsDungeonChapter(choice.chapter) && choice.stage) {
        return fmt::format("DUNGEON STAGE {}", choice.stage->stageNumber);
    }
    return (IsHardStage() ? "HARD STAGE " : "STAGE ") + StageNumbering::ForPlayer(stageId);
}

BattleUnits FallbackEnemies() {
    return {std::make_shared<BattleUnit>("Goblin", 800, 80, 40, 90, false),
            std::make_shared<BattleUnit>("Orc", 1200, 100, 60, 70, false),
            std::make_shared<BattleUnit>("Wolf", 600, 120, 30, 130, false)};
}

}  // namespace

BattleUnitPtr BattleSetup::BuildRaidBoss(const RaidBossDefinition& raid, RaidDifficulty difficulty) {
    // The qv:: prefix is needed: inside this member the bare name would find the member itself and
    // not the free function with four parameters.
    return qv::BuildRaidBoss(raid, difficulty, RaidContext::AuthoritativeMaxPoolHP(), RaidContext::RemainingPoolHP());
}

BattleSetup::BattleSetup(BattleUI& screen) : _screen(screen), _session(screen.Session()) {}

Task<> BattleSetup::SetupBattle() {
    try {
        // Taking a new flow raises the guard's epoch, so an earlier start that is still suspended
        // turns stale.
        _flow = _screen.StartGuard().BeginBattleStartFlow();
        if (!_flow->ContinueBattleStartAfterAwait("setup_entry")) co_return;
        if (!co_await AwaitUpgradesInFlight()) co_return;
        _party = BattleParty::Build();
        if (!PassFirstBattleGate()) co_return;

        // The order settles which battle wins when more than one context is active: arena, raid,
        // boss, stage. An active match without an opponent falls through to the later kinds.
        if (PvPContext::IsActiveMatch() && PvPContext::Opponent()) {
            co_await SetUpArena();
        } else if (RaidContext::IsActive()) {
            SetUpRaid();
        } else if (BossContext::IsActive()) {
            co_await SetUpRelicBoss();
        } else {
            co_await SetUpStage();
        }
    } catch (const std::exception& fault) {
        Log::Warning("[BattleUI] Battle setup threw: {}", fault.what());
        // The exception may surface after a wait during which the scene was left, so the screen is
        // touched only while this component is alive.
        if (IsAlive()) _screen.StartGuard().HandleBattleSetupFailure("battle_setup_exception", &fault);
    }
}

// A start asked from the scene (a retry) builds the squad only once the upgrades queued before it are settled: the
// service freezes the heroes as it confirmed them, and a settlement may show them otherwise than the game did. A queue
// that stays busy lets the start go on, to be refused as still syncing.
Task<bool> BattleSetup::AwaitUpgradesInFlight() {
    // With nothing pending the method does not wait, so there is no need to check the flow again.
    if (!OptimisticUpgradeCoordinator::HasPending()) co_return true;
    co_await OptimisticUpgradeCoordinator::WaitForSettlementBeforeFightAsync("battle_scene_start");
    co_return _flow->ContinueBattleStartAfterAwait("upgrades_settled");
}

bool BattleSetup::IsFirstTutorialContext() const {
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    // This comparison must stay first. It can only hold when both a chapter and a stage are
    // selected, which is what lets the following lines dereference them without a check of their
    // own. The raw numbers and the authority id must agree on the first stage as well.
    return SelectedGameplayStageId() == kFirstStageId && chapter->chapterNumber == 1 &&
           CampaignContext::SelectedStage()->stageNumber == 1 && !DungeonWeeklyRotation::IsDungeonChapter(chapter) &&
           !PvPContext::IsActiveMatch() && !RaidContext::IsActive() && !BossContext::IsActive() &&
           !_flow->manager->raidMode && ResolveAuthorityStageId(kFirstStageId) == kFirstStageId;
}

// While the first battle is owed no other may start, and Diza fights it alone.
bool BattleSetup::PassFirstBattleGate() {
    if (!TutorialState::RequiresFirstBattle()) return true;
    _session.isFirstTutorialBattle = IsFirstTutorialContext();
    // Stands when the context itself is wrong. In the right context, TryBuildFirstTutorialDiza
    // overwrites it with the reason why the hero could not be built.
    std::string errorCode = "tutorial_context_invalid";
    const auto diza = _session.isFirstTutorialBattle ? BattleParty::TryBuildFirstTutorialDiza(errorCode) : std::nullopt;
    if (diza) {
        // Replaces the squad that Build chose, whatever was selected.
        _party = {*diza};
    } else {
        _screen.StartGuard().HandleBattleSetupFailure(errorCode);
    }
    return diza.has_value();
}

Task<bool> BattleSetup::Approve(const char* checkpoint) {
    // Stored in the session and submitted from there, so both hold the same heroes in the same
    // order.
    _session.heroIds = BattleParty::HeroAssetIds(_party);
    const auto status = co_await _screen.StartGuard().BeginVerifiedBattle(_session.heroIds, _flow);
    // There are two kinds of no. A stale start returns false in silence, since its screen is no
    // longer the one in charge; a refusal of a current start goes on to the popup below.
    if (!_flow->ContinueBattleStartAfterAwait(checkpoint)) co_return false;
    const bool approved = status == BattleStartVerificationStatus::Approved;
    if (!approved) _screen.StartGuard().AbortUnverifiedBattleStart();
    co_return approved;
}

void BattleSetup::ShowTitles(const std::string& title, int waves, const std::string& pauseLabel) {
    _screen.stageBanner->Init(title, waves);
    _screen.pauseMenu->SetChapterLabel(pauseLabel);
}

// Called last by each kind of battle, once the manager has been given both sides.
void BattleSetup::FinishStart() {
    AnalyticsTracker::UpdateActiveBattlePhase(AnalyticsTracker::BattlePhaseRuntimeStarted);
    _screen.Field().SpawnViews();
}

Task<> BattleSetup::SetUpArena() {
    // Set before approval and before the match is built, because ArenaMatchBuild looks up its
    // ticket by this id.
    _session.currentStageId = "PvP_" + PvPContext::Opponent()->opponentId;
    _screen.Backdrop().ShowArena();
    // The title is parsed as markup, so the opponent's name is escaped; a name such as
    // "<size=200%>" would otherwise restyle the banner.
    ShowTitles("<size=65%>Arena</size>\n" + EscapeMarkup(PvPContext::Opponent()->displayName), 1, "ARENA");
    // An empty party is refused before the backend is asked to begin a battle.
    if (_party.empty()) co_return _screen.StartGuard().AbortUnverifiedBattleStart();
    if (!co_await Approve("arena_begin_complete")) co_return;
    // Must follow Approve, which can write a new seed into the session, and precede TryStart,
    // which starts the fight.
    _flow->manager->Seed(_session.FightSeed());
    // A false result needs no handling here, because TryStart has already redirected, shown a
    // popup or found the start stale.
    if (ArenaMatchBuild(_session, _screen.StartGuard()).TryStart(BattleParty::HeroAssetIds(_party), *_flow)) {
        FinishStart();
    }
}

void BattleSetup::SetUpRaid() {
    // The pool is shared, so it can be empty by the time this attempt opens. The player then goes
    // back to the lobby without a fight or a retry popup.
    if (RaidContext::RemainingPoolHP() <= 0) {
        Log::Warning("[BattleUI] Raid attempt opened after the shared boss was defeated.");
        RaidManager::FinalizeOrStageZeroAndReturnToLobby("raid_boss_already_defeated");
        return;
    }
    const RaidBossDefinition& raid = *RaidContext::Boss();
    const RaidDifficulty difficulty = RaidContext::Difficulty();
    // Reads the pool from the raid context, so it has to happen before the context is cleared
    // further down.
    const BattleUnitPtr boss = BuildRaidBoss(raid, difficulty);
    const std::string title = (difficulty == RaidDifficulty::Hard ? "HARD " : "") + raid.displayName;
    _session.currentStageId = "Raid_" + raid.raidId;
    _screen.Backdrop().ShowRaid(raid, difficulty);
    ShowTitles(title, 1, "RAID: " + ToUpper(title));

    _session.Begin("raid");
    if (!_flow->ContinueBattleStartAfterAwait("raid_runtime_start")) return;
    AnalyticsTracker::TrackBattleStarted({.battleType = _session.battleType,
                                          .stageId = _session.currentStageId,
                                          .bossId = raid.raidId,
                                          .bossStage = 1,
                                          .playerUnits = Count(_party),
                                          .enemyUnits = 1});
    _flow->manager->raidMode = true;
    // The raid's seed comes from its attempt and not from Approve. It has to be in the session
    // before FightSeed is read on the next line.
    _session.fightSeed = RaidContext::AttemptFightSeed();
    _flow->manager->Seed(_session.FightSeed());
    _flow->manager->StartBattle(_party, {boss});
    RaidCombatController::Begin(raid, boss);
    // Comes after the last use of the boss, difficulty and seed, which were all taken from this
    // context.
    RaidContext::Clear();
    FinishStart();
}

Task<> BattleSetup::SetUpRelicBoss() {
    const BossDefinition& boss = *BossContext::SelectedBoss();
    const int stage = BossContext::SelectedStage();
    // The waves are built before approval because the banner needs their count. The first one
    // opens the fight and the whole list then goes to the wave director.
    const std::vector<BattleUnits> waves = BuildRelicBossWaves(boss, stage, _party);
    _session.currentStageId = BossContext::GetStageId();
    _screen.Backdrop().ShowRelicBoss(boss);
    ShowTitles(fmt::format("{} - Stage {}", boss.displayName, stage), Count(waves),
               "BOSS: " + ToUpper(boss.displayName));
    if (!co_await Approve("boss_begin_complete")) co_return;

    // Begun only after approval, so a refused start opens no session and sends no start event.
    _session.Begin("boss");
    AnalyticsTracker::TrackBattleStarted({.battleType = _session.battleType,
                                          .stageId = _session.currentStageId,
                                          .bossId = boss.bossId,
                                          .bossStage = stage,
                                          .playerUnits = Count(_party),
                                          .enemyUnits = Count(waves.front())});
    _flow->manager->Seed(_session.FightSeed());
    _flow->manager->StartBattle(_party, waves.front(), {.bossElement = boss.element});
    // Counts the opening wave too: three waves in the list give three expected.
    BalanceTelemetry::SetExpectedWaves(Count(waves));
    _screen.Waves().FollowRelicBoss(boss, waves);
    FinishStart();
}

// Fills three ids that can differ. The current id uses gameplay numbers, the authority id is the
// one resolved for the backend, and the progression id uses the raw chapter and stage numbers. If
// chapter 12 has gameplay number 2, its third stage is "2-3" as current id and "12-3" as
// progression id; on hard, GetStageKey makes the progression key instead.
void BattleSetup::NameStage() {
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    const StageData* stage = CampaignContext::SelectedStage();
    _session.currentStageId = OrElse(SelectedGameplayStageId(), kFirstStageId);
    _session.authorityStageId = ResolveAuthorityStageId(_session.currentStageId);
    if (!chapter || !stage) {
        // Without a full selection both ids are "1-1", the fallback set above.
        _session.progressionStageId = _session.currentStageId;
    } else if (IsHardStage()) {
        _session.progressionStageId = CampaignDifficultyProgression::GetStageKey(
            ContentDifficultyTier::Tier2, chapter->chapterNumber, stage->stageNumber);
    } else {
        _session.progressionStageId = fmt::format("{}-{}", chapter->chapterNumber, stage->stageNumber);
    }
}

// Empty only for the first battle, which takes no stand-ins.
BattleUnits BattleSetup::BuildFirstWave(const EnemyWaveBuilder& builder) {
    BattleUnits enemies = builder.BuildEnemyUnitsForWave(0);
    if (!enemies.empty()) return enemies;
    if (!_session.isFirstTutorialBattle) return FallbackEnemies();
    // The popup is raised here, and the empty result then only tells SetUpStage to stop.
    _screen.StartGuard().HandleBattleSetupFailure("tutorial_waves_missing");
    return {};
}

void BattleSetup::TrackStageStart(int enemyCount) const {
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    const StageData* stage = CampaignContext::SelectedStage();
    // On a dungeon boss stage 5 the event carries "weekly_dungeon_5" and boss stage 5; elsewhere
    // the two fields stay empty and 0.
    const bool dungeonBoss = DungeonWeeklyRotation::IsDungeonBossStage(chapter, stage);
    const int stageNumber = stage ? stage->stageNumber : 0;
    AnalyticsTracker::TrackBattleStarted({.battleType = _session.battleType,
                                          .stageId = _session.ResolveBattleTelemetryStageId(),
                                          .chapter = chapter ? chapter->chapterNumber : 0,
                                          .stage = stageNumber,
                                          .bossId = dungeonBoss ? fmt::format("weekly_dungeon_{}", stageNumber) : "",
                                          .bossStage = dungeonBoss ? stageNumber : 0,
                                          .playerUnits = Count(_party),
                                          .enemyUnits = enemyCount,
                                          .gameplayStageId = _session.currentStageId});
}

Task<> BattleSetup::SetUpStage() {
    // Must run first: the wave builder below takes the authority id and the pause label takes the
    // current one.
    NameStage();
    const EnemyWaveBuilder builder(StageChoice::Selected(_session.authorityStageId), _party,
                                   GameServices::Player().get());
    const StageChoice& choice = builder.Choice();
    ShowTitles(StageTitle(), builder.GetWaveCount(), PauseLabel(choice, _session.currentStageId));
    _screen.Backdrop().ShowStage(choice.chapter, choice.stage, IsHardStage());
    const BattleUnits enemies = BuildFirstWave(builder);
    // An empty wave short-circuits the condition, so the backend is not asked to begin a battle
    // that cannot be fought.
    if (enemies.empty() || !co_await Approve("campaign_begin_complete")) co_return;

    _session.Begin(DungeonWeeklyRotation::IsDungeonChapter(choice.chapter) ? "dungeon" : "campaign");
    // Follows Begin because the event takes its battle type from the session.
    TrackStageStart(Count(enemies));
    _screen.Waves().FollowStage(builder);
    _flow->manager->Seed(_session.FightSeed());
    _flow->manager->StartBattle(_party, enemies, builder.ResolveEncounterRules());
    FinishStart();
    if (!_session.isFirstTutorialBattle) co_return;
    // Only the first battle insists on its views. The tutorial is told when they are ready;
    // otherwise the recovery also aborts the fight, which by now has units in the manager.
    if (_screen.Field().ExpectedBattleViewsAreReady()) {
        TutorialDirector::NotifyFirstBattleViewsReady();
    } else {
        _screen.StartGuard().HandleBattleSetupFailure("tutorial_views_missing");
    }
}

}  // namespace qv
