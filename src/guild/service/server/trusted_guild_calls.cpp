// The server guild backend's common ground: the cloud call raced against its limit, the answer and its mapping, the
// account scope that fences every continuation, the mirror of the membership, the reads and the lifecycle sweep.
#include "app/game_services.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "guild/service/guild_manager.h"
#include "guild/service/trusted_play_fab_guild_backend.h"

namespace qv {
namespace {

using Backend = TrustedPlayFabGuildBackend;
using Outcome = request_frame::DirectCloudOutcome;

const std::string& FirstNonEmpty(const std::string& a, const std::string& b) { return a.empty() ? b : a; }

bool CodeIs(const Backend::Answer& answer, std::string_view code) {
    return answer && !answer->ok && EqualsIgnoreCase(Backend::ResultCode(answer), code);
}

// Turns a timeout, a service failure, a script error or an unreadable result into an empty answer.
// Callers must take that as not knowing whether the server acted; a refusal by the server arrives
// as an answer whose ok is false.
Backend::Answer ReadAnswer(const std::string& function, const Outcome& outcome, int timeoutSeconds) {
    if (outcome.kind == Outcome::Kind::TimedOut) {
        Log::Warning("[GuildV3] {} timed out after {} seconds.", function, timeoutSeconds);
        return std::nullopt;
    }
    if (outcome.kind == Outcome::Kind::ServiceFailed) {
        Log::Warning("[GuildV3] {} failed: {}", function, outcome.error.report);
        return std::nullopt;
    }
    const request_frame::CloudScriptAnswer& answer = outcome.answer;
    if (!answer.HasFunctionResult()) return std::nullopt;
    if (answer.HasScriptError()) {
        Log::Warning("[GuildV3] {} CloudScript error: {}", function, answer.ScriptErrorMessage());
        return std::nullopt;
    }
    std::string error;
    auto result = FromJson<Backend::CloudResult>(answer.FunctionResult(), &error);
    if (!result) Log::Warning("[GuildV3] {} response parse failed: {}", function, error);
    return result;
}

PlayFabBackend* ServerClientOf(const std::shared_ptr<IBackendService>& backend) {
    return dynamic_cast<PlayFabBackend*>(backend.get());
}

}  // namespace

// The name and the arguments are taken by value, so they live in the coroutine while the call is
// pending. The limit is passed on in milliseconds: 12 seconds become 12000.
Task<Backend::Answer> Backend::CallAsync(std::string functionName, Json arguments, int timeoutSeconds) {
    const Outcome outcome =
        co_await request_frame::CallCloudScriptWithin(functionName, std::move(arguments), false, timeoutSeconds * 1000);
    co_return ReadAnswer(functionName, outcome, timeoutSeconds);
}

// The code for a missing answer is made up here, so callers can pass an answer without checking it
// first.
std::string Backend::ResultCode(const Answer& answer) {
    if (!answer) return "empty_response";
    return FirstNonEmpty(answer->errorCode, answer->error);
}

std::string Backend::ResultMessage(const Answer& answer) {
    if (!answer) return "Guild server did not respond";
    return FirstNonEmpty(FirstNonEmpty(answer->errorMessage, answer->message), answer->error);
}

// An answer that is ok without a guild means that the player belongs to none, which is not a
// failure. A code that matches no enumerator becomes Unknown, while the server's message is still
// passed on.
GuildOpResult Backend::MapResult(const Answer& answer) {
    if (!answer) return GuildOpResult::Fail(GuildErrorCode::NetworkError, "Could not reach the guild server");
    if (answer->ok && answer->guild) return GuildOpResult::Ok(answer->guild);
    if (answer->ok) return GuildOpResult::NoMembership(answer->message);
    const auto code = ParseEnum<GuildErrorCode>(ResultCode(answer), Case::Ignore).value_or(GuildErrorCode::Unknown);
    return GuildOpResult::Fail(code, ResultMessage(answer));
}

bool Backend::IsAlreadyInGuild(const Answer& answer) { return CodeIs(answer, "AlreadyInGuild"); }

bool Backend::IsTypedNoMembershipResult(const Answer& answer) {
    return CodeIs(answer, "NotInGuild") || CodeIs(answer, "GuildClosed");
}

// A missing answer does not count, so a timeout cannot clear the player's membership.
bool Backend::IsAuthoritativeNoMembershipResult(const Answer& answer) {
    return (answer && answer->ok && !answer->guild) || IsTypedNoMembershipResult(answer);
}

// Records which account a call is made for. The shared pointers keep the backend and the profile
// alive across a wait, and the result is empty unless the server client and the loaded profile
// agree on a non-empty player id.
Backend::Scope Backend::CaptureJoinAccountScope() {
    GameServices* services = GameServices::Instance();
    if (!services) return std::nullopt;
    const std::shared_ptr<IBackendService> backend = services->Backend();
    PlayFabBackend* server = ServerClientOf(backend);
    const std::shared_ptr<PlayerProfile> profile = services->CurrentPlayer();
    if (!server || !profile || server->PlayerId().empty() || server->PlayerId() != profile->playerId) {
        return std::nullopt;
    }
    const int64_t generation = server->AccountGeneration();
    if (!server->IsCurrentAccountOperation(server->PlayerId(), generation)) return std::nullopt;
    return JoinAccountScope{services, backend, profile, server->PlayerId(), generation};
}

// To be checked after a wait and before the profile is touched. Comparing the object pointers is
// not enough, since the same profile object could be given another id; the server client judges
// the generation.
bool Backend::JoinAccountScopeIsCurrent(const Scope& scope) {
    if (!scope) return false;
    GameServices* services = GameServices::Instance();
    if (services != scope->services || services->Backend() != scope->backend) return false;
    if (services->CurrentPlayer() != scope->profile || scope->profile->playerId != scope->playerId) return false;
    const PlayFabBackend* server = ServerClientOf(scope->backend);
    return server && server->IsCurrentAccountOperation(scope->playerId, scope->accountGeneration);
}

GuildOpResult Backend::JoinAccountChangedResult() {
    return GuildOpResult::Fail(GuildErrorCode::NetworkError, "The active account changed. Please try again.");
}

// The snapshot goes in first, even from a refused change, so that the guild id and contribution
// written afterwards have the last word. A result that shows neither a guild nor a certain lack of
// one leaves the membership as it was.
GuildOpResult Backend::ApplyMutationResultToProfile(const Answer& answer, PlayerProfile* profile) {
    if (answer && answer->trustedProfile && answer->trustedProfile->success && profile &&
        !OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(*profile, *answer->trustedProfile)) {
        profile->ApplyTrustedSnapshot(*answer->trustedProfile, true, false);
    }
    GuildOpResult result = MapResult(answer);
    if (result.authoritativeNoMembership) {
        SyncLocalMembership(profile, nullptr);
    } else if (result.success && result.guild) {
        SyncLocalMembership(profile, result.guild);
    }
    return result;
}

GuildOpResult Backend::ApplyMutationResult(const Scope& scope, const Answer& answer) {
    if (!JoinAccountScopeIsCurrent(scope)) return JoinAccountChangedResult();
    return ApplyMutationResultToProfile(answer, scope->profile.get());
}

// The contribution starts at 0 and is filled from the player's entry, so a guild that does not
// list the player leaves 0. The profile is changed in memory and not saved here.
void Backend::SyncLocalMembership(PlayerProfile* profile, const GuildPtr& guild) {
    if (!profile) return;
    profile->playerGuildId = guild ? guild->id : "";
    profile->playerGuildContribution = 0;
    if (!guild) return;
    for (const GuildMember& member : guild->members) {
        // Without the check for an empty id, a profile that has none would match the first entry
        // that has none either.
        const bool byId = !profile->playerId.empty() && member.playerId == profile->playerId;
        const bool byName = member.playerId.empty() && member.name == profile->displayName;
        if (byId || byName) {
            profile->playerGuildContribution = member.contribution;
            return;
        }
    }
}

// Failure is thrown, so an empty list means that the server listed no guilds.
Task<std::vector<GuildPtr>> Backend::ListPublicGuildsAsync() {
    const Answer answer = co_await CallAsync("GuildList", Json::Object(), CloudTimeoutSeconds);
    if (!answer) throw std::runtime_error("The guild directory did not respond.");
    if (!answer->ok) {
        const std::string message = Trim(answer->message);
        throw std::runtime_error(message.empty() ? "The guild directory is temporarily unavailable." : answer->message);
    }
    co_return answer->guilds;
}

Task<GuildPtr> Backend::GetGuildAsync(std::string guildId) {
    const Answer answer = co_await CallAsync("GuildGet", Json::Object({{"guildId", guildId}}), CloudTimeoutSeconds);
    co_return answer && answer->ok ? answer->guild : nullptr;
}

Task<GuildPtr> Backend::GetCurrentGuildAsync() {
    const Scope scope = CaptureJoinAccountScope();
    if (!scope) co_return nullptr;
    // Copied before the wait, because the membership may change while the call is pending.
    const std::string expectedId = scope->profile->playerGuildId;
    const Answer answer = co_await CallAsync("GuildGetCurrent", Json::Object(), CloudTimeoutSeconds);
    if (!JoinAccountScopeIsCurrent(scope)) co_return nullptr;

    PlayerProfile* profile = scope->profile.get();
    const GuildPtr cached = GuildManager::CachedCurrentGuild();
    const auto cachedIfCurrent = [&] { return cached && cached->id == profile->playerGuildId ? cached : nullptr; };
    // The membership changed during the read, so the answer may describe the old one. It is used
    // only if it names the new guild: with g1 before and g2 now, an answer for g1 gives way to the
    // cached g2, or to null.
    if (profile->playerGuildId != expectedId) {
        if (answer && answer->ok && answer->guild && answer->guild->id == profile->playerGuildId) {
            SyncLocalMembership(profile, answer->guild);
            co_return answer->guild;
        }
        co_return cachedIfCurrent();
    }
    // This also catches an ok answer without a guild, so the ok branch below has a guild to
    // return.
    if (IsAuthoritativeNoMembershipResult(answer)) {
        SyncLocalMembership(profile, nullptr);
        co_return nullptr;
    }
    if (answer && answer->ok) {
        SyncLocalMembership(profile, answer->guild);
        co_return answer->guild;
    }
    // A failed read proves nothing, so the membership stays and the cached guild stands in if it
    // is still the player's.
    Log::Warning("[GuildV3] Could not load current guild: {}", OrElse(answer ? answer->message : "", "network error"));
    co_return cachedIfCurrent();
}

Task<> Backend::PulseLifecycleMaintenanceAsync() { co_await PulseLifecycleAsync(); }

Task<bool> Backend::PulseLifecycleAsync() {
    // Checked before the cooldown, so a caller arriving during a sweep shares its result instead
    // of getting false.
    if (_lifecyclePulseTask.IsRunning()) return _lifecyclePulseTask;
    const DateTime now = Clock::UtcNow();
    if (now < _nextLifecyclePulseUtc) return FromResult(false);
    // Set before the sweep starts, so that the failure cooldown the sweep may write is not
    // overwritten.
    _nextLifecyclePulseUtc = now + LifecyclePulseCooldown;
    _lifecyclePulseTask = RunLifecycleSweepAsync();
    return _lifecyclePulseTask;
}

Task<bool> Backend::RunLifecycleSweepAsync() {
    const Scope scope = CaptureJoinAccountScope();
    if (!scope) co_return false;
    try {
        const Answer answer = co_await CallAsync("GuildLifecycleSweep", Json::Object(), ConfirmationTimeoutSeconds);
        // After an account change the result is dropped and the next pulse time is left alone.
        const bool current = JoinAccountScopeIsCurrent(scope);
        if (current && answer && answer->ok) co_return true;
        if (current) _nextLifecyclePulseUtc = Clock::UtcNow() + LifecyclePulseFailureCooldown;
    } catch (const std::exception& fault) {
        if (JoinAccountScopeIsCurrent(scope)) _nextLifecyclePulseUtc = Clock::UtcNow() + LifecyclePulseFailureCooldown;
        Log::Warning("[GuildV3] Lifecycle maintenance pulse failed: {}", fault.what());
    }
    co_return false;
}

}  // namespace qv
