// The pending battle result of each account, kept in the preference store from before the result is sent until a
// verdict ends the battle, and the close of the active battle that such a verdict brings.
#include "arena/pvp_context.h"
#include "backend/server/play_fab_backend.h"
#include "base/log.h"
#include "platform/prefs.h"

namespace qv {
namespace {

// A given-up battle is reported as a defeat that lasted at least this long, so that no plausibility check refuses it.
constexpr int kShortestAbandonedBattleMs = 1;

void Flush() {
    if (!Prefs::Save()) Log::Warning("[PlayFab] The pending battle result could not be saved yet");
}

}  // namespace

void PlayFabBackend::PersistPendingBattleResult(const BattleSubmission* submission, const std::string& owner) {
    const std::string key = PendingBattleResultKeyFor(owner);
    if (!submission || key.empty() || submission->ticket.empty()) return;
    Prefs::SetString(key, ToJsonText(*submission));
    Flush();
}

void PlayFabBackend::ClearPendingBattleResult(const std::string& ticket, const std::string& owner) {
    const std::string key = PendingBattleResultKeyFor(owner);
    if (key.empty() || !Prefs::HasKey(key)) return;
    const std::optional<BattleSubmission> stored = FromJsonText<BattleSubmission>(Prefs::GetString(key));
    // Another battle's entry stays.
    if (stored && !ticket.empty() && ticket != stored->ticket) return;
    Prefs::DeleteKey(key);
    Flush();
}

void PlayFabBackend::ClearTerminalPendingBattle(const BattleResult& result, const BattleSubmission* submission,
                                                const std::string& owner, int64_t generation) {
    if (!submission || !IsCurrentAccountOperation(owner, generation)) return;
    if (!result.validated && !IsTerminalBattleFailure(result.errorCode)) return;
    ClearPendingBattleResult(submission->ticket, owner);
    ClearActiveBattleContextAfterTerminalResult(*submission, owner, generation);
}

void PlayFabBackend::ClearActiveBattleContextAfterTerminalResult(const BattleSubmission& submission,
                                                                 const std::string& owner, int64_t generation) {
    if (!IsCurrentAccountOperation(owner, generation)) return;
    if (_activeBattleOwner != owner || _activeBattleStageId != submission.stageId ||
        _activeBattleTicket != submission.ticket)
        return;
    _activeBattleTicket.clear();
    ++_battleContextGeneration;
    _activeBattleStageId.clear();
    _activeBattlePlausibilitySchemaVersion = 0;
    _activeBattlePartySnapshotId.clear();
    _activeBattleOwner.clear();
    _activeArenaMatch.reset();
    _activeBattleHeroInstanceIds.clear();
    PvPContext::ClearAuthoritativeArenaMatchTicket();
    _beginBattleTask = {};
    _battleStartFlowTask = {};
    _battleStartFlowOwner.clear();
    _battleStartFlowAccountGeneration = 0;
    _battleStartFlowRequestKey.clear();
    _activeBattleSubmissionTicket.clear();
    _activeBattleSubmissionOwner.clear();
    _activeBattleSubmissionAccountGeneration = 0;
}

Task<std::optional<BattleResult>> PlayFabBackend::RecoverPendingBattleResult() {
    return RecoverPendingBattleResultForAccount(PlayerId(), _accountGeneration);
}

Task<std::optional<BattleResult>> PlayFabBackend::RecoverPendingBattleResultForAccount(std::string owner,
                                                                                       int64_t generation) {
    if (!IsCurrentAccountOperation(owner, generation)) {
        co_return BattleResultFailure("", "account_context_changed",
                                      "The player account changed before recovery started");
    }
    // A recovery that meets the live submission still on its way waits for its end instead of joining it: one that
    // failed leaves the result in the journal, and the recovery that the reconnect asked for then sends it again.
    if (Task<BattleResult> live = _activeBattleSubmissionTask; live.IsRunning()) {
        try {
            co_await live;
        } catch (const std::exception&) {
            // Its end is what matters; the journal says what is left to send.
        }
        if (!IsCurrentAccountOperation(owner, generation)) {
            co_return BattleResultFailure("", "account_context_changed",
                                          "The player account changed before recovery started");
        }
    }
    const std::string key = PendingBattleResultKeyFor(owner);
    if (key.empty() || !Prefs::HasKey(key)) co_return std::nullopt;
    std::string error;
    const std::optional<BattleSubmission> stored = FromJsonText<BattleSubmission>(Prefs::GetString(key), &error);
    if (!stored || stored->stageId.empty() || stored->ticket.empty()) {
        if (!stored) Log::Warning("[PlayFab] Discarded unreadable pending battle result: {}", error);
        Prefs::DeleteKey(key);
        Flush();
        co_return std::nullopt;
    }
    _beginBattleTask = {};
    _activeBattleStageId = stored->stageId;
    _activeBattleTicket = stored->ticket;
    _activeBattleOwner = owner;
    Log::Info("[PlayFab] Recovering pending battle result for {}", stored->stageId);
    BattleResult result = co_await SubmitBattleResult(std::make_shared<BattleSubmission>(*stored));
    result.analyticsBattleId = stored->analyticsBattleId;
    result.analyticsBattleType = stored->analyticsBattleType;
    result.clientSettlementId = stored->clientSettlementId;
    result.reportedVictory = stored->victory;
    result.analyticsFirstTutorialBattle = stored->analyticsFirstTutorialBattle;
    result.analyticsGameplayStageId = stored->analyticsGameplayStageId;
    result.analyticsProgressionStageId = stored->analyticsProgressionStageId;
    result.analyticsTelemetryStageId = stored->analyticsTelemetryStageId;
    result.analyticsBattleStartedClientUtc = stored->analyticsBattleStartedClientUtc;
    result.analyticsResultSubmittedClientUtc = stored->analyticsResultSubmittedClientUtc;
    result.analyticsChapterNumber = stored->analyticsChapterNumber;
    result.analyticsStageNumber = stored->analyticsStageNumber;
    result.analyticsBossFight = stored->analyticsBossFight;
    result.analyticsDungeonChapter = stored->analyticsDungeonChapter;
    co_return result;
}

Task<> PlayFabBackend::SettleAbandonedBattle() {
    if (_activeBattleTicket.empty() || IsArenaStage(_activeBattleStageId)) co_return;
    if (!IsCurrentAccountOperation(_activeBattleOwner, _accountGeneration)) co_return;
    // The defeat goes through the journal like any result, so that a kill before its answer still settles it.
    auto defeat = std::make_shared<BattleSubmission>();
    defeat->stageId = _activeBattleStageId;
    defeat->heroInstanceIds = _activeBattleHeroInstanceIds;
    defeat->ticket = _activeBattleTicket;
    defeat->victory = false;
    defeat->clientElapsedMs = kShortestAbandonedBattleMs;
    defeat->turnsTaken = 1;
    const BattleResult result = co_await SubmitBattleResult(defeat);
    if (!result.validated && !IsTerminalBattleFailure(result.errorCode))
        Log::Warning("[PlayFab] The given-up battle of {} is not settled yet ({}); it stays pending", defeat->stageId,
                     result.errorCode.empty() ? "unknown" : result.errorCode);
}

}  // namespace qv
