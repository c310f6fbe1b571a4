/*
 * Sends raid requests to the service and turns the answers into game results. CallAsync yields a
 * JSON object or nothing, Read makes a record of it, and OpResult turns that into success, a
 * mapped error or a network error. Reading the used heroes also captures an AccountScope before
 * the call and checks it afterwards, because an answer may arrive after the account has changed.
 * Player ids and tickets are hashed before they serve as keys.
 */
#include "raid/server/trusted_play_fab_raid_backend.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "backend/server_session.h"
#include "core/profile/player_profile.h"
#include "raid/server/raid_server_contract.h"

namespace qv {

TrustedPlayFabRaidBackend::TrustedPlayFabRaidBackend(std::shared_ptr<IBackendService> accountBackend)
    : _accountBackend(std::move(accountBackend)) {}

std::string TrustedPlayFabRaidBackend::OwnerHash(std::string_view playerId) {
    // An empty id gives an empty hash, which CaptureAccountScope takes as no account. The prefix
    // keeps these hashes apart from those of tickets and claims.
    if (playerId.empty()) return {};
    return AnalyticsTracker::HashSensitiveTelemetryId("raid-owner:" + std::string(playerId));
}

std::string TrustedPlayFabRaidBackend::TicketKey(std::string_view ticket) {
    if (ticket.empty()) return {};
    return AnalyticsTracker::HashSensitiveTelemetryId("raid-ticket:" + std::string(ticket));
}

std::shared_ptr<IBackendService> TrustedPlayFabRaidBackend::Client() const {
    // A backend given at construction is used even when it is offline; only the game's active one
    // has to be online.
    if (_accountBackend) return _accountBackend;
    auto active = GameServices::ActiveBackend();
    return active && !active->IsOffline() ? active : nullptr;
}

std::optional<TrustedPlayFabRaidBackend::AccountScope> TrustedPlayFabRaidBackend::CaptureAccountScope() const {
    AccountScope scope;
    if (const auto client = Client()) {
        scope.playerId = client->PlayerId();
        // A client that is no server session leaves the generation at its default, which must be 0
        // to match the comparison in IsAccountScopeCurrent.
        if (const auto* session = dynamic_cast<const IServerSession*>(client.get()))
            scope.generation = session->AccountGeneration();
    } else if (const auto profile = GameServices::Player()) {
        scope.playerId = profile->playerId;
    }
    if (scope.playerId.empty()) return std::nullopt;
    scope.ownerHash = OwnerHash(scope.playerId);
    if (scope.ownerHash.empty()) return std::nullopt;
    // The hash in the key gives each account its own stored entries on a shared device.
    scope.attemptPrefsKey = PendingAttemptPrefsPrefix + scope.ownerHash;
    scope.beginPrefsKey = PendingBeginPrefsPrefix + scope.ownerHash;
    scope.claimPrefsKey =
        ClaimRequestPrefsPrefix + AnalyticsTracker::HashSensitiveTelemetryId("raid-claim:" + scope.playerId);
    // Id and generation were read in separate steps, so a switch between them would leave a mixed
    // scope; it is dropped here.
    if (!IsAccountScopeCurrent(scope)) return std::nullopt;
    return scope;
}

bool TrustedPlayFabRaidBackend::IsAccountScopeCurrent(const AccountScope& scope) const {
    const auto client = Client();
    if (!client) {
        const auto profile = GameServices::Player();
        return profile && profile->playerId == scope.playerId;
    }
    // PlayFabBackend has its own test and must be tried first: the general one below compares only
    // id and generation.
    if (const auto* server = dynamic_cast<const PlayFabBackend*>(client.get()))
        return server->IsCurrentAccountOperation(scope.playerId, scope.generation);
    const auto* session = dynamic_cast<const IServerSession*>(client.get());
    return client->PlayerId() == scope.playerId && (session ? session->AccountGeneration() : 0) == scope.generation;
}

// Every raid function goes through here: one call raced against its limit, and nothing but a readable result object
// counts as an answer.
Task<std::optional<Json>> TrustedPlayFabRaidBackend::CallAsync(std::string functionName, Json request) {
    // functionName is not moved, since the warnings below still need it. Failures all come back as
    // nullopt, so callers cannot tell a timeout from a script error; the log can.
    const request_frame::DirectCloudOutcome outcome = co_await request_frame::CallCloudScriptWithin(
        functionName, std::move(request), false, CloudTimeoutSeconds * 1000);
    using Kind = request_frame::DirectCloudOutcome::Kind;
    if (outcome.kind == Kind::TimedOut) {
        Log::Warning("[RaidV4] {} timed out after {} seconds.", functionName, CloudTimeoutSeconds);
        co_return std::nullopt;
    }
    if (outcome.kind == Kind::ServiceFailed) {
        Log::Warning("[RaidV4] {} failed: {}", functionName,
                     outcome.error.report.empty() ? outcome.error.errorMessage : outcome.error.report);
        co_return std::nullopt;
    }
    // The call itself can succeed while the script fails, so this is checked apart from
    // ServiceFailed.
    if (outcome.answer.HasScriptError()) {
        Log::Warning("[RaidV4] {} CloudScript error: {}", functionName, outcome.answer.ScriptErrorMessage());
        co_return std::nullopt;
    }
    if (!outcome.answer.HasFunctionResult()) co_return std::nullopt;
    try {
        co_return PlayFabBackend::ReadCloudScriptObject(outcome.answer.FunctionResult());
    } catch (const std::exception& fault) {
        Log::Warning("[RaidV4] {} response parse failed: {}", functionName, fault.what());
        co_return std::nullopt;
    }
}

Task<std::vector<std::string>> TrustedPlayFabRaidBackend::GetUsedHeroIdsAsync() {
    // Keeps this object alive across the co_await, even if the last outside owner lets go; it must
    // already be held by a shared_ptr.
    const auto self = shared_from_this();
    const auto scope = CaptureAccountScope();
    if (!scope) co_return {};
    const auto answer =
        Read<RaidCloud::StatusResult>("RaidGetStatus", co_await CallAsync("RaidGetStatus", Json::Object()));
    // The scope is tested again after the wait so that one account's heroes are not given to
    // another. An empty list can mean none used or no usable answer.
    if (!answer || !IsAccountScopeCurrent(*scope) || !answer->ok || !answer->myHeroIdsUsed) co_return {};
    co_return *answer->myHeroIdsUsed;
}

namespace {

// No answer at all is a network error; an answer with `ok` false keeps the service's own message,
// and the fallback only fills in when it has none.
RaidOpResult OpResult(const std::optional<RaidCloud::BasicResult>& answer, const char* success, const char* fallback) {
    if (!answer) return RaidOpResult::Fail(RaidErrorCode::NetworkError, "Could not reach the raid server");
    if (answer->ok) return RaidOpResult::Ok(success);
    return RaidOpResult::Fail(RaidServerContract::MapError(answer->error), answer->Message(fallback));
}

}  // namespace

Task<RaidOpResult> TrustedPlayFabRaidBackend::StartRaidAsync(std::string raidBossId, RaidDifficulty difficulty,
                                                             bool confirmHardStart) {
    const auto self = shared_from_this();
    const Json request = Json::Object({{"raidBossId", raidBossId},
                                       {"difficultyTier", difficulty == RaidDifficulty::Hard ? 1 : 0},
                                       {"confirmHardStart", confirmHardStart}});
    co_return OpResult(Read<RaidCloud::BasicResult>("RaidStart", co_await CallAsync("RaidStart", request)),
                       "Raid started", "Could not start raid");
}

Task<RaidOpResult> TrustedPlayFabRaidBackend::EndRaidAsync() {
    const auto self = shared_from_this();
    co_return OpResult(Read<RaidCloud::BasicResult>("RaidEnd", co_await CallAsync("RaidEnd", Json::Object())),
                       "Raid ended", "Could not end raid");
}

RaidAttemptOutcome TrustedPlayFabRaidBackend::NewFailure(const std::string& ticket, std::string errorCode,
                                                         std::string message, RaidSubmitFailureDisposition disposition,
                                                         int retryAfterMs, std::string origin, int submitAttempts) {
    // Only the ticket's hash goes into the outcome, not the ticket. Negative waits and counts
    // become 0: a retryAfterMs of -5 is stored as 0.
    return {.success = false,
            .message = std::move(message),
            .errorCode = std::move(errorCode),
            .ticketKey = TrustedPlayFabRaidBackend::TicketKey(ticket),
            .retryAfterMs = std::max(0, retryAfterMs),
            .recoveryOrigin = std::move(origin),
            .submitAttempts = std::max(0, submitAttempts),
            .failureDisposition = disposition};
}

}  // namespace qv
