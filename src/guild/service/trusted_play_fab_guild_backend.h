// The guild backend of the server: every guild operation is the service's, acting for the signed-in player. The device
// never changes a guild record; it mirrors the player's own membership (guild id and contribution) into the profile and
// merges the trusted profile that an answer carries. Creation and donation spend currency, so they pass through the
// durable economy journal and are confirmed after a lost answer without charging twice.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "base/json.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "guild/service/guild_backend.h"

namespace qv {

class GameServices;
class IBackendService;
struct PlayerProfile;

class TrustedPlayFabGuildBackend final : public IGuildBackend {
public:
    // The first call of a creation and the single call of a donation use this limit. The repeat of
    // a creation and the read that confirms it use the shorter one below, so that an unclear
    // creation does not hold the player for three full limits.
    static constexpr int CloudTimeoutSeconds = 15;
    static constexpr int ConfirmationTimeoutSeconds = 6;
    static constexpr int GuildJoinMaxTotalCalls = 3;
    // The flow names select the journal entries, and the recovery accepts only these two.
    // ResolveDurableResult also compares against this one, because only a creation must bring a
    // guild in its answer.
    static constexpr const char* GuildCreateFlow = "guild_create";
    static constexpr const char* GuildDonationFlow = "guild_donation";
    static constexpr TimeSpan LifecyclePulseCooldown = TimeSpan::FromMinutes(15);
    static constexpr TimeSpan LifecyclePulseFailureCooldown = TimeSpan::FromMinutes(1);

    // The answer of every guild function; a missing key leaves its default.
    struct CloudResult {
        // False by default, so an answer without this key counts as a refusal. That differs from
        // an empty Answer, which means that nothing usable arrived and the outcome is unknown.
        bool ok = false;
        std::string error;
        std::string message;
        std::string errorCode;
        std::string errorMessage;
        // The request that the server says it answered. A creation or gift counts as committed
        // only when this equals the id that was sent.
        std::string requestId;
        // Set when the server had applied the request before. The result is still a success, but
        // the gold is not tracked as spent again.
        bool alreadyProcessed = false;
        bool profileSyncPending = false;
        int retryAfterMs = 0;
        // Null is allowed in a successful donation, but a successful creation without a guild is
        // treated as unconfirmed.
        GuildPtr guild;
        std::vector<GuildPtr> guilds;
        // When this is null or not successful, a committed creation or gift requests a trusted
        // refresh to bring the balance up to date.
        std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
        QV_RECORD(ok, error, message, errorCode, errorMessage, requestId, alreadyProcessed, profileSyncPending,
                  retryAfterMs, guild, guilds, trustedProfile)
    };
    using Answer = std::optional<CloudResult>;

    // Who asked, captured when an operation starts and checked after every wait.
    struct JoinAccountScope {
        GameServices* services = nullptr;
        std::shared_ptr<IBackendService> backend;
        // Shared ownership keeps the profile alive across the waits, even if the game switches to
        // another one meanwhile. Being alive does not make it current, so the scope is checked
        // again before the profile is changed.
        std::shared_ptr<PlayerProfile> profile;
        // Kept as a copy, so the expected guild id is worked out for the player who started the
        // operation.
        std::string playerId;
        int64_t accountGeneration = 0;
    };
    using Scope = std::optional<JoinAccountScope>;

    // One record serves as the journal payload and as the call arguments, so a repeat sends
    // exactly the fields that were saved. A changed field therefore affects both the server call
    // and the entries already waiting on a device.
    struct DurableGuildCreateRequest {
        std::string requestId;
        std::string name;
        std::string motto;
        std::string description;
        int emblemColorIdx = 0;
        int bannerSpriteIdx = 0;
        // The numeric value of GuildPrivacy, where 1 stands for InviteOnly when a pending creation
        // is shown again.
        int privacy = 0;
        QV_RECORD(requestId, name, motto, description, emblemColorIdx, bannerSpriteIdx, privacy)
    };
    struct DurableGuildDonationRequest {
        std::string requestId;
        // Stays 0 when the saved payload has no amount; spending is tracked only from 1 upwards.
        int amount = 0;
        QV_RECORD(requestId, amount)
    };

    Task<std::vector<GuildPtr>> ListPublicGuildsAsync() override;
    Task<GuildPtr> GetCurrentGuildAsync() override;
    Task<GuildPtr> GetGuildAsync(std::string guildId) override;
    Task<GuildOpResult> CreateGuildAsync(GuildCreatePayload payload) override;
    Task<GuildOpResult> JoinOrApplyAsync(std::string guildId) override;
    Task<GuildOpResult> LeaveCurrentGuildAsync() override;
    Task<GuildOpResult> KickMemberAsync(std::string targetPlayerId) override;
    Task<GuildOpResult> SetInactivityPolicyAsync(int days) override;
    Task<GuildOpResult> DonateGoldAsync(int amount) override;
    Task<GuildOpResult> AwardGuildXpAsync(int64_t amount, std::string source, std::string actor,
                                          std::string message) override;
    Task<GuildOpResult> SetAnnouncementAsync(std::string text) override;
    Task<GuildOpResult> SyncMyPresenceAsync(int64_t power) override;
    Task<GuildOpResult> PushActivityAsync(GuildActivityKind kind, std::string actor, std::string message) override;
    Task<GuildOpResult> ReviewApplicationAsync(std::string applicantPlayerId, bool approve) override;
    Task<> PulseLifecycleMaintenanceAsync() override;
    // True when a sweep ran and the server accepted it. Callers during a sweep join it.
    Task<bool> PulseLifecycleAsync();

    std::optional<GuildCreatePayload> TryGetPendingGuildCreation() override;
    bool TryGetPendingCreatePayload(GuildCreatePayload& payload);
    // True tells the caller that the entry is settled or was invalid. False means that it is still
    // pending, is not a guild entry, or that the account was missing or changed.
    Task<bool> RecoverPendingEconomyAsync(DurablePendingEconomy::Entry entry) override;

    // What every operation shares.
    static std::string ResultCode(const Answer& answer);
    static std::string ResultMessage(const Answer& answer);
    static GuildOpResult MapResult(const Answer& answer);
    static bool IsAlreadyInGuild(const Answer& answer);
    static bool IsTypedNoMembershipResult(const Answer& answer);
    static bool IsAuthoritativeNoMembershipResult(const Answer& answer);
    static Scope CaptureJoinAccountScope();
    // Has to be asked again after each co_await, since the player can change accounts while a
    // coroutine is suspended. A check made before the wait says nothing about the state after it.
    static bool JoinAccountScopeIsCurrent(const Scope& scope);
    static GuildOpResult JoinAccountChangedResult();
    static GuildOpResult ApplyMutationResultToProfile(const Answer& answer, PlayerProfile* profile);
    static void SyncLocalMembership(PlayerProfile* profile, const GuildPtr& guild);
    GuildOpResult ApplyMutationResult(const Scope& scope, const Answer& answer);
    // The id that the server gives the guild that a creation request founds; empty when none can be confirmed.
    static std::string ExpectedGuildId(const std::string& playerId, const std::string& requestId);
    static std::string NewRequestId(const std::string& prefix);

private:
    Task<Answer> CallAsync(std::string functionName, Json arguments, int timeoutSeconds);
    Task<bool> RunLifecycleSweepAsync();

    // Creation and donation.
    Task<std::optional<GuildOpResult>> WaitForEconomyToSettleAsync(Scope scope, std::string label);
    // The coroutines take the request and the scope by value, because a reference could dangle
    // once the caller's objects are gone while the coroutine is suspended. The plain functions
    // below finish before they return and can take references.
    Task<GuildOpResult> ExecuteCreateAsync(DurableGuildCreateRequest request, Scope scope);
    Task<GuildOpResult> ExecuteDonationAsync(DurableGuildDonationRequest request, Scope scope);
    static Json CreateArguments(const DurableGuildCreateRequest& request);
    static bool IsAmbiguousCreateResult(const Answer& answer, const std::string& requestId);
    Task<GuildPtr> VerifyCreatePostconditionAsync(DurableGuildCreateRequest request, Scope scope);
    GuildOpResult ResolveVerifiedCreate(const std::string& requestId, const GuildPtr& guild, const Scope& scope,
                                        DateTime started);
    // Runs without a wait, so no suspension falls between its account check, the journal write and
    // the change to the profile.
    GuildOpResult ResolveDurableResult(const std::string& flow, const std::string& requestId, const Answer& answer,
                                       DateTime started, const Scope& scope);
    static GuildOpResult ResolveInvalidPending(const DurablePendingEconomy::Entry& entry, const std::string& message);
    static std::optional<DurableGuildCreateRequest> ParseCreateRequest(const DurablePendingEconomy::Entry& entry);
    static std::optional<DurableGuildDonationRequest> ParseDonationRequest(const DurablePendingEconomy::Entry& entry);
    Task<bool> RecoverEntryAsync(DurablePendingEconomy::Entry entry, Scope scope);

    // Joining and confirmed changes.
    static GuildPtr ExactJoinedGuild(const Answer& answer, const std::string& requestedId);
    static GuildOpResult ResolveVerifiedJoin(const Scope& scope, const GuildPtr& guild);
    Task<GuildPtr> VerifyJoinPostconditionAsync(Scope scope, std::string requestedId);
    Task<GuildOpResult> FinishBusyJoinAsync(Scope scope, std::string requestedId);
    Task<GuildOpResult> ConfirmUnclearJoinAsync(Scope scope, std::string requestedId, Answer answer);
    static bool MutationNeedsPostcondition(const Answer& answer, const char* alreadyDoneCode);
    Task<Answer> ReadCurrentGuildForMutationAsync(Scope scope);
    static bool CurrentGuildMatches(const Answer& read, const std::string& expectedGuildId);
    static bool GuildMemberIsAbsent(const GuildPtr& guild, const std::string& targetId);
    static GuildOpResult GuildMembershipChangedResult();
    // shows is a plain function pointer, so a lambda passed here cannot capture anything. Whatever
    // it compares has to come from the guild record and the Json it is given.
    Task<GuildOpResult> ConfirmedSettingAsync(std::string function, Json arguments,
                                              bool (*shows)(const GuildRecord&, const Json&));
    Task<GuildOpResult> ConfirmPresenceAsync(Scope scope, std::string expectedId, Answer heartbeat);
    Task<GuildOpResult> UnconfirmedChangeAsync(std::string function, Json arguments);

    // Kept as a member so that callers who arrive during a sweep can join the running task instead
    // of starting a second one.
    Task<bool> _lifecyclePulseTask;
    // Starts at the earliest possible time, so no cooldown holds back the first sweep.
    DateTime _nextLifecyclePulseUtc = DateTime::Min();
};

}  // namespace qv
