/*
 * Joins a battle's submission with the backend's answer and turns the pair into analytics events
 * and a progress line for the player. FromRecovered fills the same struct from the answer alone,
 * so recovered battles then pass through the same tracking methods as live ones and differ in the
 * source label. The file-local helpers derive durations and the settlement id from stored strings,
 * falling back step by step when a field is absent. The Track methods are const and leave the
 * struct unchanged.
 */
#include "app/services/settled_battle.h"

#include "analytics/analytics_tracker.h"
#include "analytics/battle_telemetry.h"
#include "base/clock.h"
#include "base/math.h"
#include "base/strings.h"
#include "base/time.h"
#include "battle/rules/stage_reward_calculator.h"

namespace qv {
namespace {

// A start that can't be parsed gives 0, and so does one that lies after the end, so a clock that
// was set back between the two never produces a negative duration.
double SecondsBetween(const std::string& start, DateTime end) {
    const std::optional<DateTime> parsed = DateTime::Parse(start);
    return parsed ? std::max(0.0, (end - *parsed).TotalSeconds()) : 0;
}

double ResolveSettlementElapsedSeconds(const std::string& submitted) {
    return SecondsBetween(submitted, Clock::UtcNow());
}

// The realtime reading wins when it is usable: started at 100 and read at 160, the battle took 60
// seconds. A start of 0, or one beyond the present reading, can't be measured that way, so the two
// client timestamps are used instead. If the submission time doesn't parse either, the present
// moment serves as the end.
float ResolveBattleDurationSeconds(const BattleSubmission& submission, float startedRealtime) {
    if (startedRealtime > 0 && startedRealtime <= Time::Realtime()) return Time::Realtime() - startedRealtime;
    const DateTime end = DateTime::Parse(submission.analyticsResultSubmittedClientUtc).value_or(Clock::UtcNow());
    return static_cast<float>(SecondsBetween(submission.analyticsBattleStartedClientUtc, end));
}

// Tries the most specific identifier first, and at each step the submission goes before the
// answer. With no settlement id, a battle id of b7 gives "battle:b7". The ticket is the last
// resort and leaves here only as a hash; it is trimmed first, so stray spaces around it don't
// change the id. The prefixes keep the derived forms apart.
std::string ResolveSettlementId(const BattleSubmission& submission, const BattleResult& result,
                                const std::string& ticket) {
    std::string settlementId = OrElse(submission.clientSettlementId, result.clientSettlementId);
    if (!settlementId.empty()) return settlementId;
    const std::string battleId = OrElse(submission.analyticsBattleId, result.analyticsBattleId);
    if (!battleId.empty()) return "battle:" + battleId;
    if (IsBlank(ticket)) return "";
    return "ticket_hash:" + AnalyticsTracker::HashSensitiveTelemetryId("battle-ticket:" + Trim(ticket));
}

const char* SourceOf(const SettledBattle& battle) { return battle.recovered ? "recovery" : "live"; }

}  // namespace

// The answer's reported outcome stands in for the submitted one. No ticket is set, so the
// settlement id has to come from the ids the answer carries. The pending flag keeps its default of
// false, which makes the returned battle terminal even when the answer isn't validated. The
// elapsed time is fixed at the moment of this call.
SettledBattle SettledBattle::FromRecovered(const BattleResult& result, const std::string& ownerPlayerId) {
    return {
        .submission = {.stageId = result.stageId,
                       .victory = result.reportedVictory,
                       .analyticsBattleId = result.analyticsBattleId,
                       .analyticsBattleType = result.analyticsBattleType,
                       .analyticsFirstTutorialBattle = result.analyticsFirstTutorialBattle,
                       .clientSettlementId = result.clientSettlementId,
                       .analyticsBattleStartedClientUtc = result.analyticsBattleStartedClientUtc,
                       .analyticsResultSubmittedClientUtc = result.analyticsResultSubmittedClientUtc},
        .result = result,
        .context = {.gameplayStageId = result.analyticsGameplayStageId,
                    .progressionStageId = result.analyticsProgressionStageId,
                    .telemetryStageId = result.analyticsTelemetryStageId,
                    .analyticsOwnerPlayerId = ownerPlayerId,
                    .chapterNumber = result.analyticsChapterNumber,
                    .stageNumber = result.analyticsStageNumber,
                    .bossFight = result.analyticsBossFight,
                    .dungeonChapter = result.analyticsDungeonChapter},
        .ownerPlayerId = ownerPlayerId,
        .recovered = true,
        .elapsedSeconds = static_cast<float>(ResolveSettlementElapsedSeconds(result.analyticsResultSubmittedClientUtc)),
    };
}

// A defeat or an unaccepted answer counts 0 whatever the answer says, and an answer of 5 stars
// counts 3. The result can't be negative, since a saved victory needs at least one star.
int SettledBattle::Stars() const { return IsSavedVictory() ? std::min(result.starsEarned, 3) : 0; }

std::string SettledBattle::SettlementId() const {
    return ResolveSettlementId(submission, result, OrElse(context.battleTicket, submission.ticket));
}

// With 4 wins required, 1 counted and one token earned, the line ends in "Next 1/4 wins". The
// count is capped one below the requirement, so a reported 4 of 4 reads 3/4. The token case is
// tested first, because a battle that earned one may also have spent an order and won stars.
std::string SettledBattle::FactionProgressNotice() const {
    const int required = result.factionWinsRequired;
    if (!IsAccepted() || required <= 0) return "";
    std::string token = StageRewardCalculator::FactionTokenDisplayName(result.factionTokenItemTypeName);
    if (IsBlank(token)) token = "Faction Token";
    const std::string wins = fmt::format("{}/{} wins", Clamp(result.factionWinsTowardNext, 0, required - 1), required);
    if (result.factionTokensEarned >= 1)
        return fmt::format("+{} {} • Next {}", result.factionTokensEarned, token, wins);
    if (result.factionOrdersSpent >= 1 && result.starsEarned >= 1) return fmt::format("{} • {}", token, wins);
    return fmt::format("Only wins advance {} • {}", token, wins);
}

// Only an answer whose submission is still in the outbox is deferred.
void SettledBattle::TrackDeferredBattleSettlement() const {
    const bool ticketExpired = EqualsIgnoreCase(result.errorCode, "ticket_expired");
    // Measured afresh instead of read from elapsedSeconds. It is sent with two decimals: 12.3456
    // seconds round to 1235 hundredths and go out as 12.35.
    const double waited = ResolveSettlementElapsedSeconds(submission.analyticsResultSubmittedClientUtc);
    AnalyticsTracker::Track("battle_result_settlement_deferred",
                            {{"schema", "qv-battle-settlement-deferred-v2"},
                             {"battle_id", submission.analyticsBattleId},
                             {"settlement_id", ResolveSettlementId(submission, result, submission.ticket)},
                             {"stage_id", submission.stageId},
                             {"settlement_source", SourceOf(*this)},
                             {"pending_outbox", pendingOutbox},
                             {"error_code", result.errorCode},
                             {"deferred_reason", ticketExpired ? "ticket_expired" : "outbox_pending"},
                             {"ticket_expired", ticketExpired},
                             {"retry_action", ticketExpired ? "new_ticket_required" : "outbox_replay_pending"},
                             {"deferred_wall_seconds", static_cast<double>(RoundToInt64(waited * 100)) / 100},
                             {"expected_terminal_event", "battle_result_confirmation"}});
}

// Sends elapsedSeconds as stored, so the value has to be filled in before this call. A timeout is
// recognised by the error code alone, in any letter case.
void SettledBattle::TrackConfirmation() const {
    AnalyticsTracker::TrackBattleResultConfirmation(
        {.stageId = submission.stageId,
         .battleType = submission.analyticsBattleType,
         .reportedVictory = submission.victory,
         .success = result.success,
         .validated = result.validated,
         .errorCode = result.errorCode,
         .timedOut = EqualsIgnoreCase(result.errorCode, "timeout"),
         .tutorialBattle = submission.analyticsFirstTutorialBattle,
         .elapsedSeconds = elapsedSeconds,
         .alreadyProcessed = result.alreadyProcessed,
         .pendingOutbox = pendingOutbox,
         .battleId = submission.analyticsBattleId,
         .recoveredOutbox = recovered,
         .settlementSource = SourceOf(*this),
         .settlementId = SettlementId(),
         .submittedClientUtc = submission.analyticsResultSubmittedClientUtc});
}

// Gold and experience become 0 when the answer reports no success, while the victory flag stays as
// submitted. The stars come from Stars, which also asks for a validated answer.
void SettledBattle::TrackCompletion(int64_t goldBalance) const {
    const int gold = result.success ? std::max(0, result.goldEarned) : 0;
    const int xp = result.success ? TotalDisplayedBattleXp(result.xpEarned, result.firstClear, context.bossFight) : 0;
    AnalyticsTracker::TrackBattleCompleted(
        {.battleType = submission.analyticsBattleType,
         .stageId = OrElse(context.telemetryStageId, submission.stageId),
         .victory = submission.victory,
         .stars = Stars(),
         .goldEarned = gold,
         .xpEarned = xp,
         .gameplayStageId = context.gameplayStageId,
         .expectedBattleId = submission.analyticsBattleId,
         .durationSeconds = ResolveBattleDurationSeconds(submission, context.battleStartedRealtime),
         .capturedOwnerPlayerId = context.analyticsOwnerPlayerId});
    // A battle without gold still counts as completed, but sends no currency event. An empty
    // battle type is reported as "battle_campaign".
    if (gold == 0) return;
    AnalyticsTracker::TrackCurrencyEarned("gold", gold, "battle_" + OrElse(submission.analyticsBattleType, "campaign"),
                                          goldBalance, context.gameplayStageId, ownerPlayerId);
}

}  // namespace qv
