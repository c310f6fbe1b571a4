/*
 * Settles an arena battle that has ended: it gets the outcome answered, works out the rating
 * change, reports to analytics and tells the player. The constructor captures the battle's
 * identity, stars and ratings, because the answer can arrive after the scene or the current battle
 * has changed. HandlePvPBattleEndedAsync drives the rest: a ladder match is submitted and awaited,
 * another match is applied directly. A ladder answer ends in ApplyResult, HandleRefusal or
 * HandleLateAnswer, or is dropped after an account change.
 */
#include "battle/scene/settlement/arena_settlement.h"

#include "analytics/analytics_tracker.h"
#include "analytics/battle_telemetry.h"
#include "app/scene_loader.h"
#include "arena/ladder_manager.h"
#include "arena/pvp_context.h"
#include "backend/server_session.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/targeting.h"
#include "battle/rules/refused_result_texts.h"
#include "battle/scene/battle_exit.h"
#include "battle/scene/battle_ui.h"
#include "battle/scene/result/victory_result_panel.h"
#include "battle/scene/settlement/battle_result_flow.h"
#include "battle/scene/settlement/battle_result_screen.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr float kReturnSeconds = 2.5f;
constexpr int kRetryMarginMs = 50;

bool IsLadderResultPending() {
    return GameServices::Server() && GameServices::Server()->HasPendingLadderResultForCurrentAccount();
}

}  // namespace

// The owner is looked up with _battleId, so that member has to be declared before _ownerPlayerId.
// Without a profile the rating counts as 0; without a known opponent the player's own rating
// stands in for the opponent's.
ArenaSettlement::ArenaSettlement(BattleUI& screen)
    : _result(screen.ResultScreen()),
      _session(screen.Session()),
      _battleId(AnalyticsTracker::CurrentBattleId()),
      _ownerPlayerId(AnalyticsTracker::CaptureActiveBattleOwnerPlayerId(_battleId)),
      _ladderMatch(PvPContext::IsLadderMatch()) {
    const BattleUnits& heroes = BattleManager::Instance()->playerUnits;
    _stars = BattleResultFlow::PresentationStars(Count(Living(heroes)), Count(heroes));
    _ratingBefore = _account.profile ? _account.profile->pvpRating : 0;
    _opponentRating = PvPContext::Opponent() ? PvPContext::Opponent()->rating : _ratingBefore;
}

Task<> ArenaSettlement::HandlePvPBattleEndedAsync(bool victory) {
    AnalyticsTracker::UpdateActiveBattlePhase(AnalyticsTracker::BattlePhaseArenaResultSubmitting);
    // Comes before the profile check and the first wait, so the player is not left without a
    // result screen while the ladder answers.
    _result->PresentPendingArenaResultEscape(victory);
    if (!_account.profile) {
        Log::Error("[Arena] Cannot resolve result because the player profile is missing.");
        AnalyticsTracker::TrackBattleExit("arena_profile_missing");
        StartRoutine(ReturnToPvPAfterDelay("Arena result could not be loaded."));
        co_return;
    }
    // Off the ladder nothing is submitted: the local outcome counts and the rank stays as the
    // profile has it.
    if (!_ladderMatch) co_return ApplyResult({.attackerWon = victory, .newRank = _account.profile->ladderRank});

    _result->SetSettlementPending(true);
    const LadderAttackResult answer = co_await SubmitToLadder(victory);
    // The account is checked first, because the pending query below concerns whichever account is
    // current. If the scene has closed meanwhile, the answer is reported but no longer presented.
    if (!_account.IsCurrent()) co_return Log::Warning("[Arena] Ignored result presentation after account change.");
    const bool pending = IsLadderResultPending();
    if (!IsAlive()) co_return HandleLateAnswer(answer, pending);
    _result->SetSettlementPending(pending);
    answer.success ? ApplyResult(answer) : HandleRefusal(answer, pending);
}

Task<LadderAttackResult> ArenaSettlement::SubmitToLadder(bool victory) {
    try {
        const LadderAttackResult answer = co_await LadderManager::SubmitAttackResult(victory);
        // A second try is made once, and just for an offline match sent too early. A retryAfterMs
        // of 1200 gives a wait of 1250 ms, with the continue button held.
        if (answer.errorCode != "arena_result_too_early" || !GameServices::IsOffline() || !IsAlive()) co_return answer;
        // The device has no outbox, and the match must still be open for the second try.
        _result->HoldContinue(true);
        co_await Delay(answer.retryAfterMs + kRetryMarginMs);
        if (_result) _result->HoldContinue(false);
        // After an account change a second submission would go out under another account, so the
        // first answer is returned.
        if (!_account.IsCurrent()) co_return answer;
        co_return co_await LadderManager::SubmitAttackResult(victory);
    } catch (const std::exception& fault) {
        // An exception becomes an answer with an error code, so the caller needs no handling of
        // its own.
        Log::Error("[Arena] Result submission threw an exception: {}", fault.what());
        co_return {.errorCode = "empty_result"};
    }
}

void ArenaSettlement::HandleLateAnswer(const LadderAttackResult& answer, bool pending) const {
    if (answer.success) {
        TrackCompletion(answer.attackerWon);
    } else if (pending) {
        TrackPendingArenaSettlement(answer, "scene_superseded");
    } else {
        // The captured ids are passed because another battle may be the current one by now.
        AnalyticsTracker::TrackBattleExit("arena_result_scene_superseded", _battleId, _ownerPlayerId);
    }
    Log::Warning(
        "[Arena] Result verification completed after the Battle scene closed; stale result presentation was skipped.");
}

void ArenaSettlement::HandleRefusal(const LadderAttackResult& answer, bool pending) {
    // No timed return starts here, unlike for an answer that is refused for good; the player
    // leaves by the continue button.
    if (pending) {
        Log::Warning("[Arena] Result remains in the durable outbox and will retry.");
        Toast::Show("Arena result is still syncing. You can safely continue.", 4);
        return TrackPendingArenaSettlement(answer, "result_pending");
    }
    Log::Error("[Arena] Result could not be verified: {}", OrElse(answer.errorMessage, "no response"));
    AnalyticsTracker::TrackBattleExit("arena_result_unverified", _battleId, _ownerPlayerId);
    StartRoutine(ReturnToPvPAfterDelay(RefusedResultTexts::ArenaNotice(answer.errorCode, answer.errorMessage)));
}

// An offline ladder match that took the profile from 1000 to 1016 gives a change of 16; applying
// the result again would count the match twice. The profile is used unchecked, since
// HandlePvPBattleEndedAsync turns a missing one away.
void ArenaSettlement::ApplyResult(const LadderAttackResult& outcome) {
    // The answer decides the outcome, which may differ from what the local battle reported.
    const bool victory = outcome.attackerWon;
    // The offline ladder has changed the rating already.
    const int ratingChange = _ladderMatch && GameServices::IsOffline()
                                 ? _account.profile->pvpRating - _ratingBefore
                                 : PvPManager::ApplyMatchResult(_account.profile, _opponentRating, victory);
    PvPContext::RecordResult(ratingChange, victory);
    TrackCompletion(victory);

    const int rank = outcome.newRank;
    VictoryResultPanel* panel = VictoryResultPanel::Instance();
    // A defeat is told by a toast and followed by the timed return. A victory stays on the panel
    // until the player continues, and uses the toast when there is no panel.
    if (!victory) {
        StartRoutine(ReturnToPvPAfterDelay(_ladderMatch ? fmt::format("Defeat. You held rank #{}.", rank) : "Defeat."));
    } else if (panel) {
        panel->ShowArenaVictory(rank, outcome.positionsSwapped, ratingChange, _stars,
                                std::max(0, outcome.arenaEventPointsAwarded));
    } else {
        Log::Error("[Arena] VictoryResultPanel is missing from the Battle scene.");
        StartRoutine(ReturnToPvPAfterDelay(outcome.positionsSwapped ? fmt::format("Victory! You took rank #{}!", rank)
                                                                    : fmt::format("Victory! Rank #{}", rank)));
    }
}

void ArenaSettlement::TrackCompletion(bool victory) const {
    AnalyticsTracker::TrackBattleCompleted({.battleType = "arena",
                                            .stageId = _session.currentStageId,
                                            .victory = victory,
                                            .stars = _stars,
                                            .gameplayStageId = _session.currentStageId,
                                            .expectedBattleId = _battleId,
                                            .durationSeconds = _session.ElapsedSeconds(),
                                            .capturedOwnerPlayerId = _ownerPlayerId});
}

// Sent in place of a completion or an exit while the outcome is still open; phase tells whether
// the scene had closed first.
void ArenaSettlement::TrackPendingArenaSettlement(const LadderAttackResult& answer, const char* phase) const {
    AnalyticsTracker::Track("arena_result_settlement_deferred", {{"battle_id", _battleId},
                                                                 {"battle_session_id", _battleId},
                                                                 {"stage_id", _session.currentStageId},
                                                                 {"phase", phase},
                                                                 {"pending_outbox", true},
                                                                 {"error_code", answer.errorCode}});
}

// The text is taken by value because the coroutine outlives the caller's temporary string.
Routine ArenaSettlement::ReturnToPvPAfterDelay(std::string toast) {
    Toast::Show(toast, kReturnSeconds);
    co_await Seconds(kReturnSeconds);
    // The player may have left during the wait, so a scene load already under way is left alone.
    if (!SceneLoader::IsLoading()) BattleExit::ReturnToArena();
}

}  // namespace qv
