// Joining, leaving and the guild's settings on the server. An answer can be lost after the server acted, so a change
// whose answer is missing or unclear is read back from the player's current guild and reported done only when the read
// shows it. Joining also waits and tries again while the server says that the player's record is busy.
#include "backend/server/play_fab_backend.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/durable_pending_economy.h"
#include "guild/rules/guild_rules.h"
#include "guild/service/trusted_play_fab_guild_backend.h"

namespace qv {
namespace {

using Backend = TrustedPlayFabGuildBackend;

constexpr int kJoinConfirmationReads = 3;

GuildOpResult JoinCouldNotStart() {
    return GuildOpResult::Fail(GuildErrorCode::NetworkError, "Your account changed before the guild join could start.");
}

// Needs an answer, since retryAfterMs is read from it; both callers deal with a missing one first.
// An empty result means that no further try is called for.
std::optional<int> BusyDelay(const Backend::Answer& answer) {
    return PlayFabBackend::TryGetPlayerResourceRetryDelay(Backend::ResultCode(answer), answer->retryAfterMs);
}

bool ShowsPolicy(const GuildRecord& guild, const Json& arguments) {
    return guild.inactiveKickDays == arguments["inactiveKickDays"].AsInt();
}

// The guild keeps the text as the service cleaned it (trimmed, without control characters), so that is what a saved
// announcement shows.
bool ShowsAnnouncement(const GuildRecord& guild, const Json& arguments) {
    return guild.announcement ==
           GuildRules::CleanText(arguments["text"].AsString(), GuildRules::kAnnouncementMaxLength);
}

}  // namespace

// A join counts as done if the answer carries the requested guild and is either ok or says
// AlreadyInGuild. Asked for g1, AlreadyInGuild with g1 is a success, perhaps from an earlier call
// whose answer was lost; AlreadyInGuild with g2 gives null and is handled as a refusal.
GuildPtr Backend::ExactJoinedGuild(const Answer& answer, const std::string& requestedId) {
    if (!answer || !answer->guild || requestedId.empty() || answer->guild->id != requestedId) return nullptr;
    return answer->ok || IsAlreadyInGuild(answer) ? answer->guild : nullptr;
}

// Writes the profile without checking the account, so that check must come beforehand.
GuildOpResult Backend::ResolveVerifiedJoin(const Scope& scope, const GuildPtr& guild) {
    SyncLocalMembership(scope->profile.get(), guild);
    return GuildOpResult::Ok(guild);
}

// An answer takes one of four ways: the requested guild ends the join, an unclear answer is read
// back, a busy one is waited out and the call repeated, and another refusal is reported as it
// stands. Repeats ask for the same guild, so ExactJoinedGuild recognises one that follows a join
// that went through.
Task<GuildOpResult> Backend::JoinOrApplyAsync(std::string guildId) {
    const Scope scope = CaptureJoinAccountScope();
    if (!scope) co_return JoinCouldNotStart();
    for (int call = 1; call <= GuildJoinMaxTotalCalls; ++call) {
        if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
        const Answer answer =
            co_await CallAsync("GuildJoin", Json::Object({{"guildId", guildId}}), CloudTimeoutSeconds);
        if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
        if (const GuildPtr joined = ExactJoinedGuild(answer, guildId)) co_return ResolveVerifiedJoin(scope, joined);
        // An ok answer without the requested guild is as unclear as a missing one. Neither leads
        // to another join call; the current guild is read instead.
        if (!answer || answer->ok || EqualsIgnoreCase(ResultCode(answer), "NetworkError")) {
            co_return co_await ConfirmUnclearJoinAsync(scope, guildId, answer);
        }
        // The last call gets no delay, because no call would follow the wait; a busy answer then
        // goes on to the final read.
        const std::optional<int> delayMs = call < GuildJoinMaxTotalCalls ? BusyDelay(answer) : std::nullopt;
        if (!delayMs) {
            if (!PlayFabBackend::IsExplicitPlayerResourcePreHandlerError(ResultCode(answer))) {
                co_return ApplyMutationResult(scope, answer);
            }
            co_return co_await FinishBusyJoinAsync(scope, guildId);
        }
        if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
        co_await Delay(*delayMs);
    }
    co_return co_await FinishBusyJoinAsync(scope, guildId);
}

// One last look before giving up, since the player may be in the guild all the same.
// PendingVerification keeps this end apart from a refusal. The parameters are copies, so they stay
// valid across the waits.
Task<GuildOpResult> Backend::FinishBusyJoinAsync(Scope scope, std::string requestedId) {
    const GuildPtr confirmed = co_await VerifyJoinPostconditionAsync(scope, requestedId);
    if (confirmed) co_return ResolveVerifiedJoin(scope, confirmed);
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    co_return GuildOpResult::Fail(GuildErrorCode::PendingVerification,
                                  "Your account is finishing a previous action. Please wait a moment and try Join "
                                  "again.");
}

// A refusal keeps its own code and message when the read does not show the guild. Without one, an
// ok answer ends as PendingVerification, because the server claimed success, and a missing answer
// as NetworkError.
Task<GuildOpResult> Backend::ConfirmUnclearJoinAsync(Scope scope, std::string requestedId, Answer answer) {
    const bool answeredOk = answer && answer->ok;
    const GuildPtr confirmed = co_await VerifyJoinPostconditionAsync(scope, requestedId);
    if (confirmed && JoinAccountScopeIsCurrent(scope)) co_return ResolveVerifiedJoin(scope, confirmed);
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    if (answer && !answer->ok) co_return ApplyMutationResult(scope, answer);
    co_return GuildOpResult::Fail(answeredOk ? GuildErrorCode::PendingVerification : GuildErrorCode::NetworkError,
                                  "The guild join could not be confirmed. Please try again.");
}

// Only a busy answer leads to another read. An ok answer settles the matter even when it shows
// another guild or none. Null covers not joined, not known and account changed, so callers check
// the scope to tell the last apart.
Task<GuildPtr> Backend::VerifyJoinPostconditionAsync(Scope scope, std::string requestedId) {
    for (int read = 1; read <= kJoinConfirmationReads && JoinAccountScopeIsCurrent(scope); ++read) {
        const Answer answer = co_await CallAsync("GuildGetCurrent", Json::Object(), CloudTimeoutSeconds);
        if (!answer || !JoinAccountScopeIsCurrent(scope)) co_return nullptr;
        if (answer->ok) co_return answer->guild && answer->guild->id == requestedId ? answer->guild : nullptr;
        const std::optional<int> delayMs = read < kJoinConfirmationReads ? BusyDelay(answer) : std::nullopt;
        if (!delayMs) co_return nullptr;
        co_await Delay(*delayMs);
    }
    co_return nullptr;
}

// alreadyDoneCode is the refusal given when the wanted state may already hold, such as NotInGuild
// for leaving; an earlier attempt may have gone through. Null means that the change has no such
// code. An ok answer needs no read.
bool Backend::MutationNeedsPostcondition(const Answer& answer, const char* alreadyDoneCode) {
    if (!answer) return true;
    if (answer->ok) return false;
    if (alreadyDoneCode && EqualsIgnoreCase(ResultCode(answer), alreadyDoneCode)) return true;
    return DurablePendingEconomy::IsAmbiguous(ResultCode(answer), ResultMessage(answer));
}

// An account change comes back empty just like a failed read, so callers check the scope again
// before using the result.
Task<Backend::Answer> Backend::ReadCurrentGuildForMutationAsync(Scope scope) {
    if (!JoinAccountScopeIsCurrent(scope)) co_return std::nullopt;
    Answer read = co_await CallAsync("GuildGetCurrent", Json::Object(), ConfirmationTimeoutSeconds);
    co_return JoinAccountScopeIsCurrent(scope) ? std::move(read) : std::nullopt;
}

// An empty expected id accepts any guild; otherwise a read of a different guild proves nothing
// about the change.
bool Backend::CurrentGuildMatches(const Answer& read, const std::string& expectedGuildId) {
    return read && read->ok && read->guild && (expectedGuildId.empty() || read->guild->id == expectedGuildId);
}

// Without a roster or a target, absence is not proven, so the result is false.
bool Backend::GuildMemberIsAbsent(const GuildPtr& guild, const std::string& targetId) {
    if (!guild || targetId.empty()) return false;
    for (const GuildMember& member : guild->members) {
        if (member.playerId == targetId) return false;
    }
    return true;
}

GuildOpResult Backend::GuildMembershipChangedResult() {
    return GuildOpResult::Fail(GuildErrorCode::NetworkError, "Guild membership changed while presence was syncing.");
}

Task<GuildOpResult> Backend::LeaveCurrentGuildAsync() {
    const Scope scope = CaptureJoinAccountScope();
    if (!scope) co_return JoinAccountChangedResult();
    const Answer answer = co_await CallAsync("GuildLeave", Json::Object(), CloudTimeoutSeconds);
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    if (MutationNeedsPostcondition(answer, "NotInGuild")) {
        const Answer read = co_await ReadCurrentGuildForMutationAsync(scope);
        if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
        // An ok read without a guild is the proof that the leave took effect. Any other read falls
        // through to the original answer.
        if (read && read->ok && !read->guild) {
            SyncLocalMembership(scope->profile.get(), nullptr);
            co_return GuildOpResult::Ok(nullptr);
        }
    }
    GuildOpResult result = ApplyMutationResult(scope, answer);
    // If a successful answer still carries a guild, ApplyMutationResult has just written it into
    // the profile, so the membership is cleared again.
    if (result.success) SyncLocalMembership(scope->profile.get(), nullptr);
    co_return result;
}

Task<GuildOpResult> Backend::KickMemberAsync(std::string targetPlayerId) {
    const Scope scope = CaptureJoinAccountScope();
    if (!scope) co_return JoinAccountChangedResult();
    const std::string expectedId = scope->profile->playerGuildId;
    const Answer answer =
        co_await CallAsync("GuildKick", Json::Object({{"targetPlayerId", targetPlayerId}}), CloudTimeoutSeconds);
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    if (MutationNeedsPostcondition(answer, "MemberNotFound")) {
        const Answer read = co_await ReadCurrentGuildForMutationAsync(scope);
        if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
        // Both conditions are needed: had the player moved to another guild, the target would be
        // absent there without having been kicked. The read is then applied in place of the
        // answer, because it holds the guild as it now stands.
        if (CurrentGuildMatches(read, expectedId) && GuildMemberIsAbsent(read->guild, targetPlayerId)) {
            co_return ApplyMutationResult(scope, read);
        }
    }
    co_return ApplyMutationResult(scope, answer);
}

Task<GuildOpResult> Backend::SetInactivityPolicyAsync(int days) {
    // This scope is only a check, so that an account problem is reported before a bad value;
    // ConfirmedSettingAsync captures its own.
    if (!CaptureJoinAccountScope()) co_return JoinAccountChangedResult();
    if (!GuildInactivityPolicy::IsSupported(days)) {
        co_return GuildOpResult::Fail(GuildErrorCode::Unknown, "Choose Off, 3, 5 or 7 days.");
    }
    co_return co_await ConfirmedSettingAsync("GuildSetInactivityPolicy", Json::Object({{"inactiveKickDays", days}}),
                                             ShowsPolicy);
}

Task<GuildOpResult> Backend::SetAnnouncementAsync(std::string text) {
    co_return co_await ConfirmedSettingAsync("GuildSetAnnouncement", Json::Object({{"text", text}}), ShowsAnnouncement);
}

// A setting of the player's guild, confirmed by a read when its answer is lost or unclear.
Task<GuildOpResult> Backend::ConfirmedSettingAsync(std::string function, Json arguments,
                                                   bool (*shows)(const GuildRecord&, const Json&)) {
    const Scope scope = CaptureJoinAccountScope();
    if (!scope) co_return JoinAccountChangedResult();
    const std::string expectedId = scope->profile->playerGuildId;
    // arguments is copied, not moved, because shows compares it with the guild later.
    const Answer answer = co_await CallAsync(function, arguments, CloudTimeoutSeconds);
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    if (MutationNeedsPostcondition(answer, nullptr)) {
        const Answer read = co_await ReadCurrentGuildForMutationAsync(scope);
        if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
        if (CurrentGuildMatches(read, expectedId) && shows(*read->guild, arguments)) {
            co_return ApplyMutationResult(scope, read);
        }
    }
    co_return ApplyMutationResult(scope, answer);
}

Task<GuildOpResult> Backend::SyncMyPresenceAsync(int64_t) {
    const Scope scope = CaptureJoinAccountScope();
    if (!scope) co_return JoinAccountChangedResult();
    const std::string expectedId = scope->profile->playerGuildId;
    const Answer answer = co_await CallAsync("GuildSyncPresence", Json::Object(), CloudTimeoutSeconds);
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    const std::string& currentId = scope->profile->playerGuildId;
    // The membership changed during the call, so an answer about the old guild must not overwrite
    // the new one. After a move from g1 to g2, an answer for g2 is applied and any other is
    // dropped.
    if (currentId != expectedId) {
        if (answer && answer->ok && answer->guild && answer->guild->id == currentId) {
            co_return ApplyMutationResult(scope, answer);
        }
        co_return GuildMembershipChangedResult();
    }
    if (IsAuthoritativeNoMembershipResult(answer)) co_return co_await ConfirmPresenceAsync(scope, expectedId, answer);
    co_return ApplyMutationResult(scope, answer);
}

// The heartbeat said that the player has no guild; that alone clears nothing until a read agrees.
Task<GuildOpResult> Backend::ConfirmPresenceAsync(Scope scope, std::string expectedId, Answer heartbeat) {
    const Answer read = co_await ReadCurrentGuildForMutationAsync(scope);
    if (!JoinAccountScopeIsCurrent(scope)) co_return JoinAccountChangedResult();
    const std::string& currentId = scope->profile->playerGuildId;
    if (currentId == expectedId) {
        const bool readSettles = (read && read->ok && read->guild) || IsAuthoritativeNoMembershipResult(read);
        co_return ApplyMutationResult(scope, readSettles ? read : heartbeat);
    }
    // The membership moved after the heartbeat, which is therefore out of date, and the read
    // counts only if it names the guild that the profile has now.
    if (read && read->ok && read->guild && read->guild->id == currentId) co_return ApplyMutationResult(scope, read);
    co_return GuildMembershipChangedResult();
}

// The actor and the message are not sent; the server gets the amount and the source.
Task<GuildOpResult> Backend::AwardGuildXpAsync(int64_t amount, std::string source, std::string, std::string) {
    return UnconfirmedChangeAsync("GuildAwardXp", Json::Object({{"amount", amount}, {"source", source}}));
}

// The kind travels as its number, so renumbering the enum would change what the server is told.
Task<GuildOpResult> Backend::PushActivityAsync(GuildActivityKind kind, std::string, std::string) {
    return UnconfirmedChangeAsync("GuildPushActivity", Json::Object({{"kind", static_cast<int>(kind)}}));
}

Task<GuildOpResult> Backend::ReviewApplicationAsync(std::string applicantPlayerId, bool approve) {
    return UnconfirmedChangeAsync("GuildReviewApplication",
                                  Json::Object({{"applicantPlayerId", applicantPlayerId}, {"approve", approve}}));
}

// No read confirms these changes: a lost answer is reported as NetworkError although the server
// may have acted, so that error does not prove that nothing happened. ApplyMutationResult checks
// the account after the wait.
Task<GuildOpResult> Backend::UnconfirmedChangeAsync(std::string function, Json arguments) {
    const Scope scope = CaptureJoinAccountScope();
    if (!scope) co_return JoinAccountChangedResult();
    const Answer answer = co_await CallAsync(function, std::move(arguments), CloudTimeoutSeconds);
    co_return ApplyMutationResult(scope, answer);
}

}  // namespace qv
