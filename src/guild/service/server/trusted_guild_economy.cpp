// Founding a guild costs gems and a gift costs gold, so both are journalled before they are sent, carry a request id
// that the server applies at most once, and are resolved from the answer. A lost or unclear creation is sent once more
// and then confirmed by reading the player's guild; a lost gift stays in the journal for the recovery.
#include <algorithm>

#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/durable_pending_economy.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "guild/rules/guild_rules.h"
#include "guild/service/trusted_play_fab_guild_backend.h"

namespace qv {
namespace {

using Backend = TrustedPlayFabGuildBackend;
namespace Journal = DurablePendingEconomy;

// Each outbox gets this limit on its own, claims first and upgrades second, so the two waits
// together may take up to 30,000 ms before a creation or a gift is refused.
constexpr int kSettlementTimeoutMs = 15'000;
constexpr int kCreateRetryPauseMs = 350;
// The journal looks up a pending entry by flow and action, so Put, GetPending and the recovery
// must use the same strings. After a change here, a request saved under the old string would not
// be found, and a new one with a fresh id would be sent beside it.
constexpr const char* kCreateAction = "create";
constexpr const char* kDonateAction = "donate";
constexpr const char* kInvalidCreation = "Pending guild creation data is invalid";
constexpr const char* kInvalidDonation = "Pending guild donation data is invalid";

// UtcNow is wall-clock time and can be set back while a call runs. The floor keeps a journalled
// latency from going negative: a clock moved back by 2 s during a 500 ms call gives -1500, which
// becomes 0.
int64_t MillisecondsSince(DateTime started) {
    return std::max<int64_t>(0, static_cast<int64_t>((Clock::UtcNow() - started).TotalMilliseconds()));
}

// Returns PendingVerification instead of a plain failure, since the currency may already be spent.
// Any flow other than creation gets the donation text, so a third flow would need its own branch.
GuildOpResult StillConfirming(const std::string& flow) {
    return GuildOpResult::Fail(GuildErrorCode::PendingVerification,
                               flow == Backend::GuildCreateFlow
                                   ? "Guild creation is still being confirmed. Your 200 gems are protected, and "
                                     "verifying cannot charge twice."
                                   : "Your guild donation is still being confirmed. Verifying cannot charge twice.");
}

// Without a GameServices instance the request is skipped. The callers do not wait for the refresh,
// so their result is returned before the refreshed profile has arrived.
void RequestTrustedRefresh() {
    if (GameServices* services = GameServices::Instance()) services->RefreshTrustedProfileAsync(true);
}

}  // namespace

// The id follows from the player and the request alone, so a saved request can be matched to its
// guild even when no answer to it ever arrived.
std::string Backend::ExpectedGuildId(const std::string& playerId, const std::string& requestId) {
    return GuildRules::CreatedGuildId(playerId, requestId);
}

// The prefix guild_create gives guild_create_ followed by a new Guid. Each call makes a different
// id, so this is called only when no entry is pending; a retry has to reuse the saved id, or the
// server would take it for a second purchase.
std::string Backend::NewRequestId(const std::string& prefix) { return prefix + "_" + Guid::New(); }

Json Backend::CreateArguments(const DurableGuildCreateRequest& request) { return ToJson(request); }

// The id is stored twice, in the entry and inside its payload, and the two must agree. Text that
// does not parse and a payload with another id both give nullopt, and such an entry is never sent.
std::optional<Backend::DurableGuildCreateRequest> Backend::ParseCreateRequest(const Journal::Entry& entry) {
    auto request = FromJsonText<DurableGuildCreateRequest>(entry.payload);
    if (!request || request->requestId != entry.requestId) return std::nullopt;
    return request;
}

std::optional<Backend::DurableGuildDonationRequest> Backend::ParseDonationRequest(const Journal::Entry& entry) {
    auto request = FromJsonText<DurableGuildDonationRequest>(entry.payload);
    if (!request || request->requestId != entry.requestId) return std::nullopt;
    return request;
}

GuildOpResult Backend::ResolveInvalidPending(const Journal::Entry& entry, const std::string& message) {
    // Resolves by the id of the entry and not by that of the payload, which may be unreadable or
    // different.
    Journal::Resolve(entry.flow, entry.requestId, {.errorCode = "invalid_request", .errorMessage = message});
    return GuildOpResult::Fail(GuildErrorCode::Unknown, message);
}

// Nothing when both outboxes settled; otherwise the refusal to give.
Task<std::optional<GuildOpResult>> Backend::WaitForEconomyToSettleAsync(Scope scope, std::string label) {
    const bool claimsSettled = co_await OptimisticClaimCoordinator::WaitForSettlementAsync(kSettlementTimeoutMs);
    // The account is checked before the outcome of the wait, so a switch during the wait is
    // reported as an account change and not as a reward that is still syncing.
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    // HasPendingClaims is asked even after a successful wait, because a new claim may have been
    // queued by the time this coroutine resumes.
    if (!claimsSettled || OptimisticClaimCoordinator::HasPendingClaims()) {
        co_return GuildOpResult::Fail(GuildErrorCode::NetworkError, "A reward is still syncing. Please try again.");
    }
    const bool upgradesSettled =
        co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync(kSettlementTimeoutMs, label);
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    if (!upgradesSettled || OptimisticUpgradeCoordinator::HasPending()) {
        co_return GuildOpResult::Fail(GuildErrorCode::NetworkError,
                                      "Your previous upgrade is still syncing. Please try again.");
    }
    co_return std::nullopt;
}

Task<GuildOpResult> Backend::CreateGuildAsync(GuildCreatePayload payload) {
    const Scope scope = CaptureJoinAccountScope();
    if (!scope) co_return JoinAccountChangedResult();
    if (auto refusal = co_await WaitForEconomyToSettleAsync(scope, GuildCreateFlow)) co_return *refusal;

    DurableGuildCreateRequest request;
    // A pending creation takes precedence over the new payload. If "Wolves" is saved without a
    // clear answer, a call for "Bears" sends "Wolves" again under its old id, so two creations are
    // never open at once.
    if (const auto pending = Journal::GetPending(GuildCreateFlow, kCreateAction)) {
        const auto saved = ParseCreateRequest(*pending);
        if (!saved) co_return ResolveInvalidPending(*pending, kInvalidCreation);
        request = *saved;
    } else {
        request = {.requestId = NewRequestId("guild_create"),
                   .name = payload.name,
                   .motto = payload.motto,
                   .description = payload.description,
                   .emblemColorIdx = payload.emblemColorIdx,
                   .bannerSpriteIdx = payload.bannerSpriteIdx,
                   .privacy = static_cast<int>(payload.privacy)};
        if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
        // This write has to come before the call. If the app stops while the request is under way,
        // the entry still holds the id and the fields needed to repeat it unchanged.
        Journal::Put(GuildCreateFlow, kCreateAction, "guild", request.requestId, ToJsonText(request));
    }
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    co_return co_await ExecuteCreateAsync(request, scope);
}

Task<GuildOpResult> Backend::DonateGoldAsync(int amount) {
    const Scope scope = CaptureJoinAccountScope();
    if (!scope) co_return JoinAccountChangedResult();
    if (auto refusal = co_await WaitForEconomyToSettleAsync(scope, GuildDonationFlow)) co_return *refusal;

    DurableGuildDonationRequest request;
    // A pending gift replaces the amount asked for now: with 500 saved and unresolved, a call for
    // 200 sends the 500 again under its old id.
    if (const auto pending = Journal::GetPending(GuildDonationFlow, kDonateAction)) {
        const auto saved = ParseDonationRequest(*pending);
        if (!saved) co_return ResolveInvalidPending(*pending, kInvalidDonation);
        request = *saved;
    } else {
        request = {.requestId = NewRequestId("guild_donate"), .amount = amount};
        if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
        Journal::Put(GuildDonationFlow, kDonateAction, "gold", request.requestId, ToJsonText(request));
    }
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    co_return co_await ExecuteDonationAsync(request, scope);
}

// Tells whether the guild may exist although the answer does not prove it. That holds for no
// answer, a success with another id or without a guild, and a refusal that names another request.
// A refusal with the right id or an empty one is judged by its code and message.
bool Backend::IsAmbiguousCreateResult(const Answer& answer, const std::string& requestId) {
    if (!answer) return true;
    if (answer->ok) return answer->requestId != requestId || !answer->guild;
    if (answer->requestId.empty() || answer->requestId == requestId) {
        return Journal::IsAmbiguous(ResultCode(answer), ResultMessage(answer));
    }
    return true;
}

Task<GuildOpResult> Backend::ExecuteCreateAsync(DurableGuildCreateRequest request, Scope scope) {
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    const DateTime started = Clock::UtcNow();
    Answer answer = co_await CallAsync("GuildCreate", CreateArguments(request), CloudTimeoutSeconds);
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    if (IsAmbiguousCreateResult(answer, request.requestId)) {
        // With both calls and the check running into their limits, a creation takes about 15 +
        // 0.35 + 6 + 6 = 27.35 s.
        co_await Delay(kCreateRetryPauseMs);
        if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
        Answer again = co_await CallAsync("GuildCreate", CreateArguments(request), ConfirmationTimeoutSeconds);
        if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
        // A lost second answer does not replace the first, so a first answer that at least carried
        // a code or message still decides what is journalled.
        if (again) answer = std::move(again);
    }
    // A refusal for already being in a guild can be the effect of this very request, so the
    // player's guild is read before the refusal is accepted. If the check confirms nothing, the
    // answer goes through the normal resolution below.
    if (IsAmbiguousCreateResult(answer, request.requestId) || IsAlreadyInGuild(answer)) {
        const GuildPtr confirmed = co_await VerifyCreatePostconditionAsync(request, scope);
        if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
        if (confirmed) co_return ResolveVerifiedCreate(request.requestId, confirmed, scope, started);
    }
    co_return ResolveDurableResult(GuildCreateFlow, request.requestId, answer, started, scope);
}

Task<GuildPtr> Backend::VerifyCreatePostconditionAsync(DurableGuildCreateRequest request, Scope scope) {
    if (!JoinAccountScopeIsCurrent(scope)) co_return nullptr;
    const Answer read = co_await CallAsync("GuildGetCurrent", Json::Object(), ConfirmationTimeoutSeconds);
    if (!JoinAccountScopeIsCurrent(scope) || !read || !read->ok || !read->guild) co_return nullptr;
    const GuildRecord& guild = *read->guild;
    // Being in some guild proves nothing, so the id must be the one derived from this request, and
    // the name must agree apart from case. An empty leader id is tolerated, but another player's
    // id is not. Every failed check gives null, which means unconfirmed and not that the creation
    // failed.
    const std::string expected = ExpectedGuildId(scope->playerId, request.requestId);
    const bool founded = !expected.empty() && guild.id == expected && EqualsIgnoreCase(guild.name, request.name) &&
                         (guild.leaderPlayerId.empty() || guild.leaderPlayerId == scope->playerId);
    co_return founded ? read->guild : nullptr;
}

GuildOpResult Backend::ResolveVerifiedCreate(const std::string& requestId, const GuildPtr& guild, const Scope& scope,
                                             DateTime started) {
    if (!JoinAccountScopeIsCurrent(scope)) return JoinAccountChangedResult();
    // The entry is closed as committed although no creation answer proved it. The guild read
    // supplies only the membership, so the profile is marked as waiting for a sync and a trusted
    // refresh is requested for the rest.
    Journal::Resolve(GuildCreateFlow, requestId,
                     {.committed = true,
                      .alreadyProcessed = true,
                      .profileSyncPending = true,
                      .errorCode = "postcondition_verified",
                      .errorMessage = "Guild membership confirms the saved creation request",
                      .latencyMs = MillisecondsSince(started)});
    SyncLocalMembership(scope->profile.get(), guild);
    RequestTrustedRefresh();
    return GuildOpResult::Ok(guild);
}

Task<GuildOpResult> Backend::ExecuteDonationAsync(DurableGuildDonationRequest request, Scope scope) {
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    const DateTime started = Clock::UtcNow();
    // Has to be read before the call, because resolving the answer can change the profile's gold.
    // For a gift of 200 from 1,000 the event can then show 1,000 before and 800 after.
    const int64_t goldBefore = scope->profile->gold;
    const Answer answer = co_await CallAsync("GuildDonate", ToJson(request), CloudTimeoutSeconds);
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    GuildOpResult result = ResolveDurableResult(GuildDonationFlow, request.requestId, answer, started, scope);
    // The spending is tracked only for a first-time success of this request. A repeat that the
    // server reports as already processed is left out, so a recovered gift is not counted twice.
    if (JoinAccountScopeIsCurrent(scope) && request.amount >= 1 && answer && answer->ok && !answer->alreadyProcessed &&
        answer->requestId == request.requestId) {
        const PlayerProfile& profile = *scope->profile;
        AnalyticsTracker::TrackCurrency("gold_spent", "gold", request.amount, goldBefore, profile.gold,
                                        "guild_donation", profile.playerGuildId, "guild");
    }
    co_return result;
}

GuildOpResult Backend::ResolveDurableResult(const std::string& flow, const std::string& requestId, const Answer& answer,
                                            DateTime started, const Scope& scope) {
    if (!JoinAccountScopeIsCurrent(scope)) return JoinAccountChangedResult();
    const bool matches = answer && answer->requestId == requestId;
    // An empty id is neither a match nor a mismatch. A refusal without an id therefore keeps its
    // own code, while a success without one is treated as response_mismatch.
    const bool mismatches = answer && !answer->requestId.empty() && !matches;
    const bool guildMissing = flow == GuildCreateFlow && matches && answer->ok && !answer->guild;
    const bool committed = matches && answer->ok && !guildMissing;
    // committed is tested first and implies an answer, so the fields behind it are read only when
    // there is one. A refresh is needed whenever the answer lacks a successful trusted profile,
    // even if the server reports no pending sync.
    const bool refreshNeeded =
        committed && (answer->profileSyncPending || !answer->trustedProfile || !answer->trustedProfile->success);

    std::string code;
    std::string message;
    if (!answer) {
        code = "empty_response", message = "Guild server did not respond";
    } else if (guildMissing) {
        code = "guild_result_missing", message = "Created guild was not present in the server response";
    } else if (mismatches || (answer->ok && !matches)) {
        code = "response_mismatch", message = "Guild response did not match the pending request";
    } else {
        code = ResultCode(answer), message = ResultMessage(answer);
    }
    Journal::Resolve(flow, requestId,
                     {.committed = committed,
                      .alreadyProcessed = committed && answer->alreadyProcessed,
                      .profileSyncPending = refreshNeeded,
                      .errorCode = code,
                      .errorMessage = message,
                      .latencyMs = MillisecondsSince(started)});

    // Checked after the journal write, so an unclear answer is recorded with its reason too. It
    // returns before ApplyMutationResult, which leaves the local profile untouched until the
    // outcome is known.
    const bool unclear = !answer || guildMissing || mismatches || (answer->ok && !matches) ||
                         (!answer->ok && Journal::IsAmbiguous(code, message));
    if (unclear) return StillConfirming(flow);
    GuildOpResult result = ApplyMutationResult(scope, answer);
    if (committed && refreshNeeded && JoinAccountScopeIsCurrent(scope)) RequestTrustedRefresh();
    return result;
}

// A plain function and not a coroutine: it rejects entries without an id or of a foreign flow at
// once, and captures the account before any wait can begin.
Task<bool> Backend::RecoverPendingEconomyAsync(Journal::Entry entry) {
    if (entry.requestId.empty() || (entry.flow != GuildCreateFlow && entry.flow != GuildDonationFlow)) {
        return FromResult(false);
    }
    const Scope scope = CaptureJoinAccountScope();
    if (!scope) return FromResult(false);
    return RecoverEntryAsync(std::move(entry), scope);
}

Task<bool> Backend::RecoverEntryAsync(Journal::Entry entry, Scope scope) {
    const bool creation = entry.flow == GuildCreateFlow;
    if (creation) {
        const auto request = ParseCreateRequest(entry);
        if (!request) {
            ResolveInvalidPending(entry, kInvalidCreation);
            // An unreadable entry counts as handled, since sending it again could never succeed.
            co_return true;
        }
        co_await ExecuteCreateAsync(*request, scope);
    } else {
        const auto request = ParseDonationRequest(entry);
        if (!request) {
            ResolveInvalidPending(entry, kInvalidDonation);
            co_return true;
        }
        co_await ExecuteDonationAsync(*request, scope);
    }
    if (!JoinAccountScopeIsCurrent(scope)) co_return false;
    const auto pending = Journal::GetPending(entry.flow, creation ? kCreateAction : kDonateAction);
    // True means that this entry is no longer pending, not that currency was spent; a clear
    // refusal that closes it counts as well. A different id under the same action shows that the
    // old request was replaced.
    co_return !pending || pending->requestId != entry.requestId;
}

bool Backend::TryGetPendingCreatePayload(GuildCreatePayload& payload) {
    // Cleared first, so a false result leaves default values and nothing from an earlier use.
    payload = {};
    const auto pending = Journal::GetPending(GuildCreateFlow, kCreateAction);
    const auto request = pending ? ParseCreateRequest(*pending) : std::nullopt;
    if (!request) return false;
    // Only 1 is read back as InviteOnly; 0 and any other stored number become Open.
    payload = {.name = request->name,
               .motto = request->motto,
               .description = request->description,
               .emblemColorIdx = request->emblemColorIdx,
               .bannerSpriteIdx = request->bannerSpriteIdx,
               .privacy = request->privacy == 1 ? GuildPrivacy::InviteOnly : GuildPrivacy::Open};
    return true;
}

std::optional<GuildCreatePayload> Backend::TryGetPendingGuildCreation() {
    GuildCreatePayload payload;
    if (!TryGetPendingCreatePayload(payload)) return std::nullopt;
    return payload;
}

}  // namespace qv
