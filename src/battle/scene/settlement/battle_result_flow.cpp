/*
 * Turns the fight's events into one settlement for the whole battle. The end event either advances
 * to the next wave or starts a coroutine, which hands an arena match to its own component and
 * settles the rest here. That settlement shows a provisional result first, waits for the backend,
 * then shows the final payout, so the player is not held up by the network. Whatever depends on
 * the state of the fight is taken before the wait, and after it the component must check that it
 * is still alive. A victory with 0 stars means one that is not confirmed yet.
 */
#include "battle/scene/settlement/battle_result_flow.h"

#include "analytics/analytics_tracker.h"
#include "analytics/battle_telemetry.h"
#include "analytics/gameplay_events.h"
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "app/services/battle_settlement.h"
#include "app/services/settled_battle.h"
#include "arena/pvp_context.h"
#include "arena/ranking_stats_manager.h"
#include "backend/backend_service.h"
#include "backend/server_session.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/math.h"
#include "base/random.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/presentation/screen_shake.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/targeting.h"
#include "battle/rules/refused_result_texts.h"
#include "battle/scene/battle_ui.h"
#include "battle/scene/field/wave_director.h"
#include "battle/scene/settlement/arena_settlement.h"
#include "battle/scene/settlement/battle_result_screen.h"
#include "battle/scene/settlement/offline_victory.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/battle_records.h"
#include "events/boss/boss_context.h"
#include "offers/forge_offer_window.h"
#include "progression/battle_pass_xp_tracker.h"
#include "progression/mission_tracker.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

// Thirty minutes. A longer battle is submitted as exactly this: 45 minutes, or 2,700,000 ms, goes
// out as 1,800,000.
constexpr int kLongestElapsedMs = 1'800'000;

// Leaves the stars at 0 for a victory that the server has not confirmed.
void ReadServerAnswer(const BattleResult& answer, BattlePayout& payout) {
    // A successful trusted profile vouches for the answer even when its validated flag is not set.
    // Either way the answer itself must have succeeded, or the payout stays untouched.
    const bool trusted = answer.trustedProfile && answer.trustedProfile->success;
    if (!answer.success || !(trusted || answer.validated)) return;
    // Stars that come with a trusted profile are taken as they are. Those of a merely validated
    // answer are forced into 1 to 3, so that a 0 there becomes 1 and is not mistaken for an
    // unconfirmed victory.
    payout.starsEarned = trusted ? answer.starsEarned : Clamp(answer.starsEarned, 1, 3);
    payout.goldEarned = std::max(0, answer.goldEarned);
    payout.xpEarned = TotalDisplayedBattleXp(answer.xpEarned, answer.firstClear, BossContext::IsActive());
}

void ExplainUnverifiedVictory(const BattleResult& answer) {
    // Rewards are promised for later only while a result is still waiting to be sent and no energy
    // was given back. In all other cases the notice explains the refusal by its error code.
    if (!answer.energyRefunded && GameServices::Server() && GameServices::Server()->HasPendingBattleResult()) {
        Toast::Show("Victory is still syncing. Rewards will be applied automatically.", 4.5f);
    } else {
        Toast::Show(RefusedResultTexts::Notice(answer.errorCode, answer.energyRefunded), 4.5f);
    }
}

}  // namespace

// The screen and its session are held by reference, so the screen must outlive this component.
BattleResultFlow::BattleResultFlow(BattleUI& screen) : _screen(screen), _session(screen.Session()) {}

// Only a party without losses gets 3 stars, otherwise the survivors count up to 2. Of four heroes,
// 4 living give 3, 3 give 2, 1 gives 1 and 0 give 0; a lone survivor in a party of one gives 3.
// The check for more than 0 keeps an empty party, 0 of 0, from earning 3.
int BattleResultFlow::PresentationStars(int livingHeroes, int partySize) {
    return livingHeroes > 0 && livingHeroes >= partySize ? 3 : std::min(livingHeroes, 2);
}

// The BattleManager must exist before this component is created, as its instance is used without a
// check.
void BattleResultFlow::OnCreate() {
    BattleManager& battle = *BattleManager::Instance();
    battle.OnStateChanged.Subscribe(this, &BattleResultFlow::HandleStateChanged);
    battle.OnBattleEnded.Subscribe(this, &BattleResultFlow::HandleBattleEnded);
    // A set, so that an enemy reported dead twice counts once. It is not emptied between waves and
    // so holds the kills of the whole battle.
    battle.OnUnitDied.Subscribe(this, [this](BattleUnit& unit) {
        if (!unit.IsPlayer()) _rankingCountedEnemies.insert(unit.shared_from_this());
    });
}

// Every wave ends in a victory, but only the last wins the battle.
void BattleResultFlow::HandleStateChanged(BattleState state) {
    if (state != BattleState::Victory || _screen.Waves().HasNextWave()) return;
    MissionTracker::OnEvent(MissionEvent::BattleWon, 1);
    // Arena matches and raids count for the mission above but give no battle pass experience here.
    if (!PvPContext::IsActiveMatch() && _session.battleType != "raid") BattlePassXpTracker::OnBattleWon();
}

void BattleResultFlow::HandleBattleEnded(bool victory) {
    if (BattleManager::Instance()->raidMode || _battleResultFlowStarted) return;
    // Returns before the flag below is set, so that the end of the next wave is still handled. A
    // defeat does not come this way: it ends the battle even when waves are left.
    if (victory && _screen.Waves().HasNextWave()) return _screen.Waves().AdvanceWave();
    // Set before the coroutine starts, since the coroutine may be suspended for long and a
    // repeated end event would otherwise settle the battle a second time.
    _battleResultFlowStarted = true;
    HandleBattleEndedAsync(victory);
}

// The caller drops this task, so nobody above would see an exception. It is therefore caught,
// logged and tracked here, and a result that was already presented stays on screen with its way
// out.
Task<> BattleResultFlow::HandleBattleEndedAsync(bool victory) {
    // A copy, so that the fault report does not read the session through its reference after a
    // wait, when the scene may have gone.
    const std::string stageId = _session.currentStageId;
    try {
        victory ? AudioManager::PlayVictory() : AudioManager::PlayDefeat();
        AnalyticsTracker::UpdateActiveBattlePhase(AnalyticsTracker::BattlePhaseResultProcessing);
        if (PvPContext::IsActiveMatch()) {
            // The component is created only now because its fields capture the session, the
            // account and the ratings as they are at the end of the battle.
            co_await GetNode().AddComponent<ArenaSettlement>(_screen).HandlePvPBattleEndedAsync(victory);
        } else {
            co_await Settle(victory);
        }
    } catch (const std::exception& fault) {
        Log::Error("[BattleUI] Battle result presentation recovered after {}: {}", ExceptionTypeName(fault),
                   fault.what());
        AnalyticsTracker::Track("battle_result_presentation_fault", {{"battle_id", AnalyticsTracker::CurrentBattleId()},
                                                                     {"stage_id", stageId},
                                                                     {"victory", victory},
                                                                     {"exception", ExceptionTypeName(fault)},
                                                                     {"message", fault.what()}});
    }
}

Task<> BattleResultFlow::Settle(bool victory) {
    const BattleUnits& heroes = BattleManager::Instance()->playerUnits;
    // Counted once before any wait, so that the provisional stars, the device's settlement and the
    // submission all work from the same number of survivors.
    const int living = Count(Living(heroes));
    SubmitRankingStatsForBattle(victory);
    ScreenShake::Shake(victory ? 25 : 35, 0.5f);
    BattleResultScreen& result = _screen.ResultScreen();
    // Must come before the wait for the backend: it gives the player something to see and a button
    // to leave with. The stars are provisional, and a defeat has 0.
    result.PresentPendingBattleResultEscape(victory, victory ? PresentationStars(living, Count(heroes)) : 0);

    // Made now, since the service root may record the stage before its answer comes back.
    std::optional<OfflineVictory> onDevice;
    if (victory && GameServices::IsOffline() && GameServices::Player()) {
        // Having this does not rule out a backend. If one is active it is still asked, and its
        // answer is passed to the device's settlement below.
        onDevice.emplace(GameServices::Player(), _session, living, Count(heroes));
    }
    BattleResult answer;
    std::string settlementId;
    // Without a backend the answer keeps its defaults and the settlement id stays empty, which
    // later tells AwaitRecoveredAnswer that there is nothing to wait for.
    if (GameServices::ActiveBackend()) {
        result.SetSettlementPending(true);
        const std::shared_ptr<BattleSubmission> submission = BuildSubmission(victory, living);
        settlementId = submission->clientSettlementId;
        answer = co_await Submit(submission);
        // The player may have left during the wait, and everything below touches this component or
        // its screen.
        if (!IsAlive()) co_return;
        result.SetSettlementPending(false);
    }

    BattlePayout payout{_session.ResolveResultChapterNumber(), _session.ResolveResultStageNumber()};
    if (onDevice) {
        if (!answer.success) Log::Warning("[Battle] FALLBACK path victory taken — server path skipped or failed");
        // The device's settlement replaces the whole payout, whether the backend answered or not,
        // so ReadServerAnswer is used only for a victory without it.
        payout = onDevice->Settle(answer);
    } else if (victory) {
        ReadServerAnswer(answer, payout);
        if (payout.starsEarned < 1) ExplainUnverifiedVictory(answer);
    }
    // Comes after the payout is final, because the stars, gold and experience are reported from
    // it.
    if (!GameServices::IsOnline()) KeepDeviceBooks(victory, payout);
    result.ShowSettled(payout, answer);
    // Called for an unconfirmed victory after the panel has been updated. While the result is
    // still waiting, ShowSettled leaves the pending form in place, and the recovered answer fills
    // it later.
    if (victory && payout.starsEarned < 1) AwaitRecoveredAnswer(settlementId, payout);
}

// A victory whose answer was lost waits in the server client's outbox; when the reconnect fetches it, the panel that
// said "rewards sync automatically" shows them.
void BattleResultFlow::AwaitRecoveredAnswer(const std::string& settlementId, BattlePayout payout) {
    const auto server = GameServices::Server();
    if (settlementId.empty() || !server || !server->HasPendingBattleResult()) return;
    BattleSettlement::RecoveredBattleSettled().Subscribe(
        this, [this, settlementId, payout](const BattleResult& answer) {
            // The event is not tied to one battle, so an answer with another settlement id is
            // ignored and the subscription stays.
            if (answer.clientSettlementId != settlementId) return;
            BattleSettlement::RecoveredBattleSettled().Unsubscribe(this);
            BattlePayout settled = payout;
            // A recovered answer goes through the same reading as a direct one. If it is a refusal
            // the stars stay at 0, and the panel changes to its unverified form once nothing is
            // pending.
            ReadServerAnswer(answer, settled);
            _screen.ResultScreen().ShowSettled(settled, answer);
        });
}

// Recorded before the backend is asked, so the ranking statistics do not depend on its answer.
// Outside a boss event the boss is null and its stage 0.
void BattleResultFlow::SubmitRankingStatsForBattle(bool victory) const {
    const bool boss = BossContext::IsActive();
    RankingStatsManager::RecordBattleFinished(victory, _session.currentStageId, Count(_rankingCountedEnemies),
                                              boss ? BossContext::SelectedBoss() : nullptr,
                                              boss ? BossContext::SelectedStage() : 0);
}

// Must be called once per battle: each call makes a new settlement id, and that id is what a
// recovered answer is matched by.
std::shared_ptr<BattleSubmission> BattleResultFlow::BuildSubmission(bool victory, int livingHeroes) const {
    // Read once, so that the two timestamps differ by exactly the elapsed time. After 90.5 seconds
    // the start lies 90.5 seconds before the submission and the duration is 90,500 ms. Duration
    // and turns are never sent as less than 1.
    const DateTime now = Clock::UtcNow();
    const float elapsed = _session.ElapsedSeconds();
    return std::make_shared<BattleSubmission>(BattleSubmission{
        .stageId = _session.SubmittedStageId(),
        .heroInstanceIds = _session.heroIds,
        .victory = victory,
        .analyticsBattleId = AnalyticsTracker::CurrentBattleId(),
        .analyticsBattleType = _session.battleType,
        .analyticsFirstTutorialBattle = _session.isFirstTutorialBattle,
        .clientSettlementId = Guid::New(),
        .analyticsGameplayStageId = _session.currentStageId,
        .analyticsProgressionStageId = _session.progressionStageId,
        .analyticsTelemetryStageId = _session.ResolveBattleTelemetryStageId(),
        .analyticsBattleStartedClientUtc = now.AddSeconds(-elapsed).ToIso(),
        .analyticsResultSubmittedClientUtc = now.ToIso(),
        .analyticsChapterNumber = _session.ResolveResultChapterNumber(),
        .analyticsStageNumber = _session.ResolveResultStageNumber(),
        .analyticsBossFight = BossContext::IsActive(),
        .analyticsDungeonChapter = _session.battleType == "dungeon",
        .clientElapsedMs = Clamp(RoundToInt(elapsed * 1000), 1, kLongestElapsedMs),
        .turnsTaken = std::max(1, BattleManager::Instance()->TurnCount()),
        .livingHeroes = livingHeroes,
        .fightSeed = _session.fightSeed,
        .fightLog = BattleManager::Instance()->CommandLog(),
    });
}

// The service root applies the answer to the profile, whether or not this scene is still there.
Task<BattleResult> BattleResultFlow::Submit(std::shared_ptr<BattleSubmission> submission) const {
    AnalyticsTracker::UpdateActiveBattlePhase(AnalyticsTracker::BattlePhaseResultVisibleSettling);
    const float sentAt = Time::Realtime();
    // The request starts here and its task is handed to the service root, which returns the one
    // that Settle waits for. The submission is shared rather than owned by this component, as the
    // scene may close before the answer comes.
    const Task<BattleResult> answer = GameServices::ActiveBackend()->SubmitBattleResult(submission);
    return GameServices::Instance()->ObserveLiveBattleSettlementAsync(
        answer, submission, sentAt,
        {.gameplayStageId = submission->analyticsGameplayStageId,
         .progressionStageId = submission->analyticsProgressionStageId,
         .telemetryStageId = submission->analyticsTelemetryStageId,
         .battleTicket = submission->ticket,
         .battleStartedRealtime = _session.startedRealtime,
         .battleSceneHandle = _session.sceneHandle,
         .chapterNumber = submission->analyticsChapterNumber,
         .stageNumber = submission->analyticsStageNumber,
         .bossFight = submission->analyticsBossFight,
         .dungeonChapter = submission->analyticsDungeonChapter});
}

// With a server, the service root does all this.
void BattleResultFlow::KeepDeviceBooks(bool victory, const BattlePayout& payout) const {
    // Tracked even when there is no player profile; the steps below need one.
    AnalyticsTracker::TrackBattleCompleted({.battleType = _session.battleType,
                                            .stageId = _session.ResolveBattleTelemetryStageId(),
                                            .victory = victory,
                                            .stars = payout.starsEarned,
                                            .goldEarned = payout.goldEarned,
                                            .xpEarned = payout.xpEarned,
                                            .gameplayStageId = _session.currentStageId,
                                            .durationSeconds = _session.ElapsedSeconds()});
    const auto player = GameServices::Player();
    if (!player) return;
    if (!victory) {
        ForgeOfferWindow::NotifyCampaignDefeat(*player, payout.chapterNum, payout.stageNum, _session.SubmittedStageId(),
                                               _session.battleType);
    }
    // A payout without gold sends no currency event. The source is built from the battle type, so
    // a dungeon gives "battle_dungeon".
    if (payout.goldEarned > 0) {
        AnalyticsTracker::TrackCurrencyEarned("gold", payout.goldEarned, "battle_" + _session.battleType, player->gold,
                                              _session.currentStageId, "");
    }
}

}  // namespace qv
