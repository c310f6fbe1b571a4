// The server client: the online backend, one object for the whole run, which talks to the service through the
// platform's ServiceClient.
//
// Its methods fall in two halves. The sign-in and profile half (who is signed in, the account fence, guest login, the
// trusted profile, profile load and save, title configuration, display name, deletion and recovery) is in
// play_fab_backend_account*.cpp and the files beside them; the request half, one method per economy, battle, ladder
// and event operation, is in play_fab_backend_<family>.cpp. Every request goes through ExecuteTypedCloudRequest.
//
// The account fence: an operation captures (PlayerId, AccountGeneration) when it starts and checks
// IsCurrentAccountOperation after every wait and in every callback. When it fails, the operation changes nothing and
// answers its failure for a changed account ("account_changed" where it reports codes).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/account_recovery_backend.h"
#include "backend/backend_service.h"
#include "backend/server_session.h"
#include "base/json.h"
#include "base/lifetime.h"
#include "base/log.h"
#include "base/record.h"
#include "battle/rules/fight_replay.h"
#include "core/profile/profile_records.h"
#include "core/records/account_records.h"
#include "core/records/arena_records.h"
#include "core/records/battle_records.h"
#include "core/records/referral_records.h"
#include "core/records/title_config.h"
#include "core/records/weekly_event_records.h"
#include "engine/async/task.h"
#include "platform/service_client.h"

namespace qv {

class GameServices;
struct OwnedHeroData;
struct ReferralHeroInstanceFence;
namespace request_frame {
struct DirectCloudOutcome;
}

class PlayFabBackend final : public IBackendService,
                             public IAccountRecoveryBackend,
                             public IReferralBackend,
                             public IServerSession {
public:
    // Preference keys.
    static constexpr const char* CUSTOM_ID_KEY = "playfab_custom_id_v1";
    static constexpr const char* FRESH_BOOTSTRAP_CUSTOM_ID_KEY = "playfab_fresh_bootstrap_custom_id_v1";
    static constexpr const char* RECOVERY_EMAIL_KEY = "playfab_recovery_email_v1";

    static constexpr int LOGIN_ATTEMPT_TIMEOUT_MS = 4000;
    static constexpr int LOGIN_MAX_ATTEMPTS = 3;
    static constexpr int TRUSTED_PROFILE_BOOT_TOTAL_TIMEOUT_MS = 14000;
    static constexpr int TRUSTED_PROFILE_RUNTIME_TOTAL_TIMEOUT_MS = 10000;
    static constexpr int TRUSTED_PROFILE_BOOT_MAX_TOTAL_CALLS = 8;
    static constexpr int TRUSTED_PROFILE_RUNTIME_MAX_TOTAL_CALLS = 4;
    static constexpr int CLIENT_USER_DATA_BOOT_TIMEOUT_MS = 3500;
    static constexpr int PROFILE_SAVE_TIMEOUT_MS = 15000;
    static constexpr double SAVE_COALESCE_SECONDS = 2.0;
    static constexpr int PROFILE_SAVE_MAX_KEYS_PER_WRITE = 10;
    static constexpr int TITLE_CONFIG_ATTEMPT_TIMEOUT_MS = 2500;
    static constexpr int TITLE_CONFIG_MAX_ATTEMPTS = 3;
    static constexpr int DISPLAY_NAME_UPDATE_TIMEOUT_MS = 15000;
    static constexpr int DISPLAY_NAME_RECONCILE_TIMEOUT_MS = 6000;
    static constexpr int DISPLAY_NAME_MIRROR_TIMEOUT_MS = 6000;
    static constexpr int DISPLAY_NAME_RECONCILE_PAUSE_MS = 750;
    static constexpr int ACCOUNT_RECOVERY_TIMEOUT_MS = 15000;
    static constexpr int ACCOUNT_DELETION_MAX_REQUESTS = 5;

    // The title that release builds talk to; the service client is set to it at Initialize.
    static constexpr const char* RELEASE_TITLE_ID = "QV1";

    // The real server client when a server is configured (ServiceUrl), else null.
    static std::shared_ptr<IBackendService> Create();

    PlayFabBackend();
    ~PlayFabBackend() override;

    // The account state and the fence.
    bool IsAuthenticated() const override { return _isAuthenticated; }
    std::string PlayerId() const override { return _playerId; }
    int64_t AccountGeneration() const override { return _accountGeneration; }
    bool IsCurrentAccountOperation(const std::string& ownerPlayerId, int64_t accountGeneration) const;
    // The service root's current profile while the fence holds and it is the owner's; else null.
    std::shared_ptr<PlayerProfile> CurrentOwnedProfile(const std::string& ownerPlayerId,
                                                       int64_t accountGeneration) const;
    void BeginAccountTransition(bool invalidateGuestLogin = true);
    void AdoptAuthenticatedPlayer(const std::string& playerId);
    void InvalidateAccountContextForRestart() override;
    bool IsFreshAccountBootstrapPending() const override;
    static void MarkFreshBootstrapPending(const std::string& customId);
    void CompleteFreshAccountBootstrap(const std::string& ownerPlayerId, int64_t accountGeneration) override;
    // The same, answering whether the marker was cleared.
    bool TryCompleteFreshAccountBootstrap(const std::string& ownerPlayerId, int64_t accountGeneration);
    bool AuthenticatedAccountCreatedThisSession() const { return _authenticatedAccountCreatedThisSession; }
    int64_t BattleContextGeneration() const { return _battleContextGeneration; }

    Task<bool> Initialize() override;

    // Guest login.
    Task<AuthResult> LoginAsGuest() override;
    Task<AuthResult> LoginWithApple(std::string appleToken) override;
    Task<AuthResult> LoginWithGoogle(std::string googleToken) override;
    static bool IsTransientPlayFabError(const ServiceError* failure);
    static std::string CreateCustomId();
    static bool IsValidGuestCustomId(const std::string& customId);
    // Nothing when the store could not be read: the sign-in then fails rather than make a new account. An id that
    // has to be replaced is kept aside (Prefs::SetAside), so that its account can still be found.
    static std::optional<std::string> LoadOrCreateGuestCustomId();

    // The profile.
    Task<std::shared_ptr<PlayerProfile>> LoadPlayerProfile() override;
    Task<bool> SavePlayerProfile(std::shared_ptr<PlayerProfile> profile) override;
    static std::shared_ptr<PlayerProfile> CreateBootProfile(const std::string& ownerPlayerId);
    Task<std::shared_ptr<TrustedProfileSnapshot>> FetchTrustedProfileSnapshot() override;
    Task<std::shared_ptr<TrustedProfileSnapshot>> FetchTrustedProfileSnapshotForBoot(
        int totalTimeoutMs = TRUSTED_PROFILE_BOOT_TOTAL_TIMEOUT_MS) override;
    Task<std::shared_ptr<TrustedProfileSnapshot>> FetchTrustedProfileSnapshotWithinBudget(
        std::string ownerPlayerId, int64_t accountGeneration, int totalTimeoutMs, int maxCalls,
        bool pauseTimeoutWhileBackgrounded);
    static bool IsRetryableTrustedProfileSnapshot(const TrustedProfileSnapshot* snapshot);
    static int TrustedProfileRetryDelayMs(const TrustedProfileSnapshot* snapshot, int completedCall);
    static void ApplyTrustedProfile(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot,
                                    bool preserveMonotonicStageProgress = true);

    Task<std::optional<TitleConfig>> FetchTitleConfig() override;

    // The display name.
    Task<ChangeNameResult> TryChangeDisplayName(std::string newName) override;
    Task<> ClaimInitialDisplayNameAfterBootAsync(std::shared_ptr<PlayerProfile> profile) override;
    // The current profile's name when it has one, for the requests that carry it.
    static std::optional<std::string> CurrentDisplayNameForCloud();

    Task<bool> DeleteMyAccount() override;

    // Account recovery by e-mail.
    std::string RecoveryEmail() const override;
    Task<AccountRecoveryResult> LinkRecoveryEmail(std::string email, std::string password) override;
    Task<AccountRecoveryResult> ConfirmRecoveryEmail(std::string email, std::string code) override;
    Task<AccountRecoveryResult> SignInWithEmail(std::string email, std::string password) override;
    Task<AccountRecoveryResult> SendRecoveryEmail(std::string email) override;
    Task<AccountRecoveryResult> ResetPassword(std::string email, std::string code, std::string password) override;
    Task<AccountDeletionResult> DeleteAccount(std::string password) override;
    void SignOutLocal() override;

    // The typed cloud-script call: runs a function of the service and answers a record of type T, or the record that
    // the factories make for a failure. It never throws for an expected failure: a changed account, a time-out, a
    // refusal, an empty or unreadable answer are all records. Codes that reach `detailedFailureFactory`:
    // "account_changed", "dispatch_exception", "timeout", "empty_response", a script error's name, a service error's
    // name, "network_error". Without it, every failure is `failureFactory` ().
    template <class T>
    Task<T> ExecuteTypedCloudRequest(std::string functionName, Json parameter, std::string requestId,
                                     std::function<T()> failureFactory, int timeoutMs, std::string label,
                                     bool generatePlayStreamEvent = true,
                                     std::function<T(std::string, std::string)> detailedFailureFactory = {},
                                     bool waitForOptimisticUpgrades = true, bool normalizeObjectResult = false,
                                     bool pauseTimeoutWhileBackgrounded = false);
    // A function's answer as one JSON object: an object as it stands, or a text that holds one. Throws
    // std::logic_error for anything else.
    static Json ReadCloudScriptObject(const Json& result);
    // The server is busy with another request of the same player; asking again shortly is safe.
    static bool IsExplicitPlayerResourcePreHandlerError(std::string_view errorCode);
    // How long to wait before asking again after such an answer; nothing for any other answer.
    static std::optional<int> TryGetPlayerResourceRetryDelay(std::string_view errorCode, int retryAfterMs);

    // The request half.
    Task<WelcomeOfferStateResult> StartWelcomeOffer(int welcomeChoiceVersion) override;
    Task<WelcomeHeroChoiceResult> ClaimWelcomeHeroChoice(WelcomeHeroChoiceRequest request) override;
    Task<RuvavirAscensionOfferStateResult> StartRuvavirAscensionOffer(int ruvavirAscensionChoiceVersion) override;
    Task<RuvavirAscensionHeroChoiceResult> ClaimRuvavirAscensionHeroChoice(
        RuvavirAscensionHeroChoiceRequest request) override;

    Task<StarterRegistrationResult> RegisterStarterHero(std::string heroId, std::string instanceId) override;

    Task<SummonResult> RequestSummon(SummonRequest request) override;
    Task<RouletteSpinResult> RequestRouletteSpin(RouletteSpinRequest request) override;
    Task<OrreryEssenceCatalogResult> GetOrreryEssenceCatalog() override;
    Task<OrreryEssenceExchangeResult> ExchangeOrreryEssence(OrreryEssenceExchangeRequest request) override;

    Task<EnergyRefillResult> RequestEnergyRefill(EnergyRefillRequest request) override;
    Task<ArenaRefillResult> RequestArenaAttemptRefill(ArenaRefillRequest request) override;
    Task<HeroProgressionResult> RequestHeroProgression(HeroProgressionRequest request) override;
    Task<TrustedUpgradeResult> RequestTrustedUpgrade(TrustedUpgradeRequest request) override;

    Task<ShopPurchaseResult> RequestShopPurchase(ShopPurchaseRequest request) override;
    Task<ChestOpenResult> RequestOpenChest(ChestOpenRequest request) override;
    Task<DailyMarketResult> GetDailyMarket() override;
    Task<DailyMarketResult> RequestDailyMarketAction(DailyMarketRequest request) override;

    Task<DailyRewardStateResult> GetDailyRewardState() override;
    Task<DailyRewardClaimResult> ClaimDailyReward(DailyRewardClaimRequest request) override;
    Task<ComebackRewardResult> RequestComebackReward(ComebackRewardRequest request) override;
    Task<MissionStateResult> GetMissionState() override;
    Task<MissionClaimResult> ClaimMissionReward(MissionClaimRequest request) override;
    Task<MissionClaimResult> ClaimDailyMissionBundle(MissionBundleClaimRequest request) override;
    Task<BattlePassStateResult> GetBattlePassState() override;
    Task<BattlePassClaimResult> ClaimBattlePassReward(BattlePassClaimRequest request) override;
    Task<StarRewardClaimResult> ClaimStarReward(StarRewardClaimRequest request) override;
    Task<LimitedProgressEventStatus> GetLimitedProgressEventStatus() override;
    Task<LimitedProgressEventClaimResult> ClaimLimitedProgressEventRewards(std::string eventId, int targetMask,
                                                                           std::string requestId) override;

    Task<ServerSweepResult> RequestSweep(SweepRequest request) override;
    Task<bool> BeginBattle(std::shared_ptr<BattleSubmission> submission) override;
    Task<BattleResult> SubmitBattleResult(std::shared_ptr<BattleSubmission> submission) override;

    Task<LadderPage> GetLadderPage(int startRank, int count) override;
    Task<LadderPage> GetArenaChallengeCandidates() override;
    Task<std::shared_ptr<LadderEntry>> GetMyLadderEntry() override;
    Task<LadderAttackResult> SubmitLadderAttack(std::string targetPlayerId, bool attackerWon,
                                                FightLog fightLog = {}) override;
    Task<bool> SaveDefenseTeam(std::vector<std::string> heroIds) override;
    Task<std::vector<PendingLadderReward>> ClaimPendingLadderRewards() override;
    Task<LadderPage> GetRankingStatPage(RankingStatKind stat, int startRank, int count) override;
    Task<bool> SubmitRankingStats(int totalMonsterKills, int bossKillPoints) override;

    Task<WeeklyBossEventStatus> GetWeeklyBossEventStatus() override;
    Task<LadderPage> GetWeeklyBossEventLeaderboard(std::string eventId, int startRank, int count) override;
    Task<bool> SubmitWeeklyBossEventScore(std::string eventId, int score) override;
    Task<WeeklyBossEventClaimResult> ClaimWeeklyBossEventReward(std::string eventId) override;
    Task<WeeklyRelicEventStatus> GetWeeklyRelicEventStatus() override;
    Task<LadderPage> GetWeeklyRelicEventLeaderboard(std::string eventId, int startRank, int count) override;
    Task<bool> SubmitWeeklyRelicEventScore(std::string eventId, int score) override;
    Task<WeeklyRelicEventClaimResult> ClaimWeeklyRelicEventReward(std::string eventId) override;
    Task<WeeklyArenaEventStatus> GetWeeklyArenaEventStatus() override;
    Task<LadderPage> GetWeeklyArenaEventLeaderboard(std::string eventId, int startRank, int count) override;
    Task<WeeklyArenaEventClaimResult> ClaimWeeklyArenaEventReward(std::string eventId) override;
    Task<WeeklyArenaProgressClaimResult> ClaimWeeklyArenaProgressRewards(std::string eventId) override;

    Task<ReferralProgramResult> GetReferralProgramAsync() override;
    Task<ReferralBindResult> BindReferralAsync(ReferralBindRequest request) override;
    Task<ReferralOverviewResult> GetReferralOverviewAsync(ReferralOverviewRequest request) override;
    Task<ReferralClaimResult> ClaimReferralMilestoneAsync(ReferralClaimRequest request) override;

    Task<ServerEconomyRecoveryStatus> RecoverPendingServerEconomyStatusAsync() override;
    std::string LastBattleStartErrorCode() const override;
    std::string LastBattleStartErrorMessage() const override;
    bool HasPendingLadderResultForCurrentAccount() const override;
    bool HasPendingBattleResult() const override;
    Task<std::optional<BattleResult>> RecoverPendingBattleResult() override;

    // The request frame: how busy answers are retried, and the fences that every request checks.
    static constexpr int PLAYER_RESOURCE_MAX_TOTAL_CALLS = 3;
    static constexpr int PLAYER_RESOURCE_MIN_RETRY_DELAY_MS = 250;
    static constexpr int PLAYER_RESOURCE_MAX_RETRY_DELAY_MS = 10000;
    static constexpr int PLAYER_RESOURCE_CONTENTION_RETRY_DELAY_MS = 1200;
    static constexpr int PLAYER_RESOURCE_LOCK_RETRY_DELAY_MS = 3000;
    // The service's cloud-script limits, after which a call's outcome is incomplete.
    static bool IsSettledCloudScriptRetryCode(std::string_view code);
    static bool IsSettledCloudScriptRetry(const TrustedUpgradeResult& result);
    static int SettledCloudScriptBackoffMs();
    bool IsCurrentPlayerResourceRetryContext(const Ref<GameServices>& ownerServices, const std::string& ownerPlayerId,
                                             int64_t accountGeneration) const;
    // True at once when no instant claim is in flight; else whether the claim outbox drained in time.
    Task<bool> WaitForInstantClaimSettlement(std::string operation);

    // The battle answers, read by hand.
    static bool ReadBattleBool(const Json& token, bool fallback);
    static int ReadBattleInt(const Json& token, int fallback);
    static std::string ReadBattleString(const Json& token, std::string fallback);
    static bool IsOpaqueSha256Reference(std::string_view reference);
    void ApplyActiveBattlePlausibilitySnapshot(BattleSubmission& submission) const;
    int LastBattleStartRetryAfterMs() const { return _lastBattleStartRetryAfterMs; }
    int LastBattleStartCloudScriptRevision() const { return _lastBattleStartCloudScriptRevision; }
    static bool IsArenaStage(std::string_view stageId);
    // Two battle starts are the same request when their keys are equal.
    static std::string BattleStartRequestKey(const BattleSubmission* submission);
    static BattleResult BattleResultFailure(std::string stageId, std::string code, std::string message);
    static bool IsTerminalBattleFailure(std::string_view code);
    // A null result counts as retryable.
    static bool IsRetryableBattleResult(const BattleResult* result);
    static int BattleResultRetryDelayMs(const BattleResult* result);
    static bool IsUserDataWriteThrottle(const BattleResult* result);
    static bool ContainsUserDataWriteThrottle(std::string_view text);
    // The faction token earned shows among the drops, under its display name.
    static void EnsureFactionTokenRewardPresentation(BattleResult& result);
    static std::string PendingBattleResultKeyFor(const std::string& playerId);
    std::string PendingBattleResultKey() const { return PendingBattleResultKeyFor(_playerId); }
    Task<std::optional<BattleResult>> RecoverPendingBattleResultForAccount(std::string ownerPlayerId,
                                                                           int64_t accountGeneration);
    // A battle that the player gave up is settled as a defeat, so that the next start is not refused for it.
    Task<> SettleAbandonedBattle() override;

    // The starter hero's registration.
    static StarterRegistrationResult StarterRegistrationFailure(std::string code, std::string message);
    // What is left of its budget of foreground time, never below 0.
    static int RemainingStarterRegistrationMs(double startedTimestamp);

    // The server economy recovery. One pass of it, as the function answers:
    struct PendingEconomyRecoveryResult {
        bool success = false;
        bool attempted = false;
        bool terminal = false;  // with nothing more pending: the account is idle
        bool committed = false;
        bool failed = false;  // an interrupted transaction was resolved without committing
        bool morePending = false;
        bool profileSyncPending = false;
        std::string flow;
        std::string errorCode;
        int retryAfterMs = 0;

        QV_RECORD(success, attempted, terminal, committed, failed, morePending, profileSyncPending, flow, errorCode,
                  retryAfterMs)
    };
    static bool IsRetryablePendingEconomyRecoveryError(std::string_view errorCode);
    static int PendingEconomyRecoveryRetryDelayMs(int retryAfterMs, int pass, int fallbackBaseMs);

    // The offers' hero choices and the referrals take request ids of this form.
    static bool IsReferralRequestId(std::string_view requestId);
    static ReferralProgramResult ReferralProgramFailure(std::string code, std::string message);
    static ReferralBindResult ReferralBindFailure(std::string requestId, std::string code, std::string message);
    static ReferralOverviewResult ReferralOverviewFailure(std::string code, std::string message);
    static ReferralClaimResult ReferralClaimFailure(const ReferralClaimRequest& request, std::string code,
                                                    std::string message);

    // The ladder, its rewards and the event boards, called directly and bounded by one limit.
    static constexpr int LADDER_TIMEOUT_MS = 15000;
    static constexpr int ARENA_CHALLENGE_RULES_VERSION = 2;
    static constexpr const char* PENDING_LADDER_CLAIM_PREFIX = "playfab_pending_ladder_claim_v1_";
    static constexpr const char* PENDING_LADDER_RESULT_PREFIX = "playfab_pending_ladder_result_v1_";
    // The pending answer, or the fallback once the limit passed; the call goes on, and a late answer does what its
    // reader does, without reaching the caller.
    template <class T>
    static Task<T> WithLadderTimeout(Task<T> pending, T fallback, std::string operation);
    // These throw for a value that does not convert to its field.
    static LadderPage ParseLadderPage(const Json& object);
    static std::shared_ptr<LadderEntry> ParseLadderEntry(const Json* object);
    static std::shared_ptr<PendingLadderReward> ParsePendingReward(const Json* object);
    static LadderPage LadderPageFailure(std::string message);
    static std::string PendingLadderClaimKey(const std::string& owner);
    static std::string RankingStatisticName(RankingStatKind stat);
    // A row of the service's leaderboard.
    std::shared_ptr<LadderEntry> ParseRankingEntry(const Json& row, bool forceYou) const;

    // The journalled record of a ladder battle's result. Version 1 holds the battle alone; 2 adds the match
    // ticket's envelope, 3 its powers, 4 the ranks at start and the event scoring. This client writes 4.
    struct PendingLadderAttackSubmission {
        int version = 1;
        std::string ownerPlayerId;
        std::string ticket;
        std::string targetPlayerId;
        bool attackerWon = false;
        std::string stageId;
        int arenaTicketSchemaVersion = 0;
        std::string arenaSnapshotRevision;
        std::string arenaCombatRevision;
        std::string matchHash;
        int attackerPower = 0;
        int defenderPower = 0;
        int powerModelVersion = 0;
        int minimumWinRatioBp = 0;
        int attackerRankAtStart = 0;
        int opponentRankAtStart = 0;
        std::string challengeKind;
        std::string arenaEventId;
        int arenaEventScoringVersion = 0;
        int arenaEventBountyPoints = 0;
        // The commands of the fight, which the service plays again to decide it.
        FightLog fightLog;

        QV_RECORD(version, ownerPlayerId, ticket, targetPlayerId, attackerWon, stageId, arenaTicketSchemaVersion,
                  arenaSnapshotRevision, arenaCombatRevision, matchHash, attackerPower, defenderPower,
                  powerModelVersion, minimumWinRatioBp, attackerRankAtStart, opponentRankAtStart, challengeKind,
                  arenaEventId, arenaEventScoringVersion, arenaEventBountyPoints, fightLog)
    };
    static bool ValidArenaPendingEnvelope(const PendingLadderAttackSubmission* record);
    static bool IsArenaSha256(std::string_view text);
    static bool TryReadArenaBoolean(const Json& object, std::string_view key, bool& value);
    static bool TryReadArenaString(const Json& object, std::string_view key, bool allowEmpty, std::string& value);
    static bool TryReadOptionalArenaString(const Json& object, std::string_view key, std::string& value);
    static bool TryReadArenaInt(const Json& object, std::string_view key, int64_t lowest, int64_t highest, int& value);
    static bool TryReadOptionalArenaInt(const Json& object, std::string_view key, int64_t lowest, int64_t highest,
                                        int& value);
    static LadderAttackResult LadderAttackFailure(std::string code, std::string message);
    // The accepted verdict (a success or a well-formed refusal), or nothing with `error` saying why.
    static std::optional<LadderAttackResult> TryParseValidatedLadderAttackResponse(
        const Json& answer, const PendingLadderAttackSubmission& record, std::string& error);
    static std::string PendingLadderResultKey(const std::string& owner);
    // The stored record when it is valid; an invalid one is discarded.
    static std::optional<PendingLadderAttackSubmission> LoadPendingLadderResult(const std::string& owner);
    Task<LadderAttackResult> StartOrReusePendingLadderResult(PendingLadderAttackSubmission record,
                                                             int64_t accountGeneration, int64_t battleGeneration);
    static bool IsRetryableLadderResult(const LadderAttackResult* result);
    static bool ShouldAutomaticallyRetryUncertainLadderResult(const LadderAttackResult& result);

    // Who a weekly event request belongs to: the account, and the profile that was current when it started.
    struct EventOwner {
        std::string playerId;
        int64_t generation = 0;
        std::shared_ptr<PlayerProfile> profile;
    };
    EventOwner CaptureEventOwner() const;
    bool IsCurrentEventOwner(const EventOwner& owner) const;
    Task<LadderPage> GetEventLeaderboardPage(std::string functionName, std::string eventId, int startRank, int count);
    static WeeklyArenaEventClaimResult FailWeeklyArenaClaim(std::string eventId, std::string message);
    static WeeklyArenaProgressClaimResult FailWeeklyArenaProgressClaim(std::string eventId, std::string message);

private:
    // The account fence as a test that outlives this call, for callbacks: false once the backend is gone.
    std::function<bool()> FenceFor(std::string ownerPlayerId, int64_t accountGeneration) const;
    // Null once the backend is gone.
    std::shared_ptr<PlayFabBackend> Self() const;

    // What a cloud-script call came to, before it is made into the caller's record.
    struct CloudCall {
        std::string functionName;
        Json parameter;
        int timeoutMs = 0;
        std::string label;
        bool generatePlayStreamEvent = true;
        bool waitForOptimisticUpgrades = true;
        bool pauseTimeoutWhileBackgrounded = false;
    };
    struct CloudAnswer {
        enum class Kind { Result, Failure, AccountChanged };
        Kind kind = Kind::Failure;
        Json result;  // the function's result, for Result
        std::string code;
        std::string message;
    };
    Task<CloudAnswer> RunCloudRequest(CloudCall call);
    static Task<CloudAnswer> DispatchCloudCall(const CloudCall& call, const std::function<bool()>& fenceHolds);
    static CloudAnswer CloudAnswerOf(const Json& response, const std::string& label);
    static CloudAnswer CloudFailureOf(const ServiceError& error, const std::string& label);
    template <class T>
    static T TypedCloudAnswer(const CloudAnswer& answer, const std::string& label, bool normalizeObjectResult,
                              const std::function<T()>& failureFactory,
                              const std::function<T(std::string, std::string)>& detailedFailureFactory);

    // Guest login.
    struct LoginAttemptResult {
        AuthResult result;
        bool retryable = false;
    };
    Task<LoginAttemptResult> LoginAttemptAsync(std::string customId, int64_t operationGeneration);
    // Under _guestLoginGate.
    bool IsCurrentLoginAttempt(int64_t operationGeneration, int64_t attemptGeneration) const;
    // Lets the service client sign the signed-in player in again when the session expires.
    void InstallSessionRenewal();
    void RenewSession(std::function<void(bool)> done);
    void AcceptLogin(const Json& response, const std::string& customId,
                     const CompletionSource<LoginAttemptResult>& completion);

    // The trusted profile.
    Task<std::shared_ptr<TrustedProfileSnapshot>> FetchTrustedProfileSnapshotOnce(int timeoutMs,
                                                                                  bool pauseTimeoutWhileBackgrounded);

    // Profile load.
    Task<std::shared_ptr<PlayerProfile>> LoadFreshPlayerProfileFromAuthority();
    Task<std::shared_ptr<PlayerProfile>> LoadPlayerProfileParallel();
    // Null when the account changed; an empty object when the data could not be had.
    Task<std::shared_ptr<Json>> FetchClientUserDataForBootAsync(std::string ownerPlayerId, int64_t accountGeneration);

    // Profile save.
    struct ProfileSaveQueue {
        std::string ownerPlayerId;
        int64_t accountGeneration = 0;
        std::shared_ptr<PlayerProfile> pendingProfile;
        Task<bool> task;
    };
    Task<bool> RunCoalescedSave(std::shared_ptr<ProfileSaveQueue> queue);
    Task<bool> SendChangedProfileData(std::shared_ptr<PlayerProfile> profile, std::string ownerPlayerId,
                                      int64_t accountGeneration);

    // Title configuration.
    struct TitleConfigAttempt {
        std::optional<TitleConfig> config;
        bool retryable = false;
    };
    Task<TitleConfigAttempt> FetchTitleConfigAttempt();

    // The display name. Every step checks that the account and the profile that it began for are still current.
    struct DisplayNameContext {
        const GameServices* services = nullptr;
        std::shared_ptr<PlayerProfile> profile;
        std::string playerId;
        int64_t accountGeneration = 0;
    };
    struct DisplayNameReadResult {
        bool received = false;
        std::optional<std::string> displayName;
    };
    std::shared_ptr<DisplayNameContext> CaptureDisplayNameContext() const;
    bool IsCurrentDisplayNameContext(const DisplayNameContext& context) const;
    Task<ChangeNameResult> DoUpdateDisplayNameAsync(std::string name, std::shared_ptr<DisplayNameContext> context);
    Task<ChangeNameResult> ReconcileDisplayNameAsync(std::string expectedName,
                                                     std::shared_ptr<DisplayNameContext> context);
    Task<std::optional<DisplayNameReadResult>> ReadDisplayNameOnceAsync(std::shared_ptr<DisplayNameContext> context);
    Task<bool> PersistDisplayNameMirrorAsync(std::string name, std::shared_ptr<DisplayNameContext> context);

    // Account deletion.
    struct DeleteAccountAttempt {
        bool success = false;
        bool retryable = false;
        int retryAfterMs = 0;
        std::string error;  // the service's "error", when it gave one
    };
    Task<AccountDeletionResult> DeleteWithProof(std::string password);
    Task<DeleteAccountAttempt> DeleteMyAccountOnce(std::string password);

    // Account recovery.
    void InvalidateAccountRecoverySession(int64_t serial);
    // Sends an operation of the signed-in account's own; `accepted` makes the result of its success.
    Task<AccountRecoveryResult> CallForSignedInAccount(ServiceOperation operation, Json request,
                                                       std::function<AccountRecoveryResult(const Json&)> accepted);
    // Called with the recovered account, its generation, the guest id and whether that id could be linked to it.
    using RecoveredLinkHandler = std::function<void(const std::string&, int64_t, const std::string&, bool)>;
    static void StartEmailLogin(const std::string& email, const std::string& password,
                                const std::function<std::shared_ptr<PlayFabBackend>()>& loggingIn,
                                const CompletionSource<AccountRecoveryResult>& completion,
                                const std::function<void(const Json&)>& onLoggedIn);
    void LinkRecoveredDevice(const Json& response, const std::string& password,
                             const CompletionSource<AccountRecoveryResult>& completion,
                             const RecoveredLinkHandler& onLinked);
    void FinishRecoveredDeviceLink(int64_t serial, const std::string& email,
                                   const CompletionSource<AccountRecoveryResult>& completion,
                                   const std::string& customId, bool linked);
    void ForgetSignedInAccount();

    // The account state and the fence.
    bool _isAuthenticated = false;
    std::string _playerId;
    int64_t _accountGeneration = 0;
    bool _accountTransitionInProgress = false;
    bool _authenticatedAccountCreatedThisSession = false;
    int64_t _battleContextGeneration = 0;
    mutable std::mutex _guestLoginGate;
    int64_t _guestLoginOperationGeneration = 0;
    int64_t _guestLoginAttemptGeneration = 0;
    std::shared_ptr<ReferralHeroInstanceFence> _referralHeroInstanceFence;

    // Profile save.
    std::shared_ptr<ProfileSaveQueue> _profileSaveQueue;
    std::string _lastSaveOwnerId;
    double _lastSaveTimestamp = 0;
    std::map<std::string, std::string> _lastSentValues;

    // Account recovery.
    int64_t _accountRecoveryOperationSerial = 0;

    // The request half's battles and ladder attacks in flight; an account transition resets them.
    void ResetInFlightBattleState();
    Task<bool> _battleStartFlowTask;
    std::string _battleStartFlowOwner;
    int64_t _battleStartFlowAccountGeneration = 0;
    std::string _battleStartFlowRequestKey;
    Task<bool> _beginBattleTask;
    std::string _activeBattleTicket;
    // The scene that asked for the battle; its fight is played there or in the battle scene loaded next.
    int _activeBattleSceneId = 0;
    std::string _activeBattleStageId;
    int _activeBattlePlausibilitySchemaVersion = 0;
    std::string _activeBattlePartySnapshotId;
    std::string _activeBattleOwner;
    std::optional<ArenaMatchTicketSnapshot> _activeArenaMatch;  // a copy of the approved arena battle's ticket
    std::vector<std::string> _activeBattleHeroInstanceIds;
    Task<BattleResult> _activeBattleSubmissionTask;
    std::string _activeBattleSubmissionTicket;
    std::string _activeBattleSubmissionOwner;
    int64_t _activeBattleSubmissionAccountGeneration = 0;
    Task<LadderAttackResult> _activeLadderAttackTask;
    std::string _activeLadderAttackTaskOwner;
    int64_t _activeLadderAttackTaskAccountGeneration = 0;
    int64_t _activeLadderAttackTaskBattleGeneration = 0;
    std::string _activeLadderAttackTaskTicket;
    std::string _activeLadderAttackTaskStageId;
    std::string _activeLadderAttackTaskTargetId;
    bool _activeLadderAttackTaskWon = false;

    // The request half's own helpers and state.
    // Who a request that spends the player's resources belongs to: the service root, the player and the generation.
    struct ResourceOwner {
        Ref<GameServices> services;
        std::string playerId;
        int64_t generation = 0;
    };
    ResourceOwner CaptureResourceOwner() const;
    bool IsCurrent(const ResourceOwner& owner) const;
    Task<HeroProgressionResult> RequestHeroProgressionAttempt(HeroProgressionRequest request, ResourceOwner owner);
    Task<TrustedUpgradeResult> ExecuteTrustedUpgradeAttempt(TrustedUpgradeRequest request, std::string label);

    Task<ServerSweepResult> RequestSweepAttempt(SweepRequest request, ResourceOwner owner);
    Task<StarterRegistrationResult> RegisterStarterHeroAttempt(std::string heroId, std::string instanceId,
                                                               int timeoutMs);

    Task<ServerEconomyRecoveryStatus> RecoverPendingServerEconomyCoreAsync(std::string ownerPlayerId,
                                                                           int64_t ownerGeneration, int serial);
    Task<> RunEconomyRecoveryPasses(std::string ownerPlayerId, int64_t ownerGeneration,
                                    ServerEconomyRecoveryStatus* status);
    // Empty when no answer came.
    Task<std::optional<PendingEconomyRecoveryResult>> RecoverPendingEconomyPass();
    Task<ServerEconomyRecoveryStatus> _economyRecoveryTask;
    std::string _economyRecoveryOwner;
    int64_t _economyRecoveryOwnerGeneration = 0;
    int _economyRecoverySerial = 0;
    bool _economyIdleObserved = false;
    int64_t _economyIdleGeneration = 0;

    // The battle start.
    struct BattleAttempt {
        std::string owner;
        int64_t generation = 0;
        int64_t battleGeneration = 0;
    };
    void SetBattleStartError(std::string code, std::string message, int retryAfterMs);
    Task<bool> BeginBattleTracked(std::shared_ptr<BattleSubmission> submission, std::string owner, int64_t generation);
    // The approved battle's fight ended without a result (its scenes are gone), so nothing will ever settle it.
    bool ApprovedBattleWasLeft(const std::string& owner, int64_t generation) const;
    // That fight was a ladder fight that ended, and its result, under the approved ticket, waits in the journal.
    bool LeftFightResultIsJournalled(const std::string& owner) const;
    bool FightOfApprovedBattleIsRunning() const;
    Task<bool> GiveUpLeftArenaBattle(std::string owner, int64_t generation);
    Task<bool> BeginBattleAfterGivingUpLeftBattle(std::shared_ptr<BattleSubmission> submission, std::string owner,
                                                  int64_t generation);
    Task<bool> BeginBattleAfterPendingResultRecovery(std::shared_ptr<BattleSubmission> submission, std::string owner,
                                                     int64_t generation);
    Task<bool> SettlePendingEnergyReward(std::string owner, int64_t generation);
    // The service freezes the squad's heroes as they stand on it when the battle starts, and the game fights with
    // them as it shows them: an upgrade still queued is confirmed first.
    Task<bool> SettlePendingUpgrades(std::string owner, int64_t generation);
    Task<bool> SettleSelectedReferralHero(std::shared_ptr<BattleSubmission> submission,
                                          std::shared_ptr<ReferralHeroInstanceFence> fence, std::string owner,
                                          int64_t generation);
    Task<bool> SettleEarlierBattleResult(std::string owner, int64_t generation);
    Task<bool> SettleEarlierArenaResult(std::string owner, int64_t generation);
    Task<bool> RunBattleStartAttempts(std::shared_ptr<BattleSubmission> submission, std::string owner,
                                      int64_t generation, int64_t battleGeneration);
    Task<bool> BeginBattleInternal(std::shared_ptr<BattleSubmission> submission, std::string owner, int64_t generation,
                                   int64_t battleGeneration);
    bool IsCurrentAttempt(const BattleAttempt& attempt) const;
    void TrackBeginBattleRequested(const BattleSubmission& submission, int64_t battleGeneration);
    bool OnBeginBattleAnswer(const BattleAttempt& attempt, std::shared_ptr<BattleSubmission> submission,
                             const Json& response);
    bool OnBeginBattleError(const BattleAttempt& attempt, const ServiceError& error);
    bool RefuseBattleStart(const Json& object, bool success, const std::string& expectedStage);
    bool AcceptBattleStart(const BattleAttempt& attempt, std::shared_ptr<BattleSubmission> submission,
                           const Json& object, const std::string& ticket);
    bool ApproveArenaBattle(const BattleAttempt& attempt, std::shared_ptr<BattleSubmission> submission,
                            const Json& object, const std::string& ticket);
    void ForgetArenaApproval();
    static void ReportBattleStartResponseFault(std::string phase, const std::exception* fault, bool refresh);
    static void ApplyBeginBattleOptionalProfileProjection(const Json& answer, PlayerProfile* profile,
                                                          const std::string& expectedStage);
    std::shared_ptr<ReferralHeroInstanceFence> CaptureSelectedReferralHeroFence(const PlayerProfile* profile,
                                                                                const std::vector<std::string>& squad,
                                                                                const std::string& owner,
                                                                                int64_t generation);
    static const OwnedHeroData* TryFindUniqueCanonicalReferralHero(const PlayerProfile* profile,
                                                                   const ReferralHeroInstanceFence* fence);
    static bool RemapAndValidateSelectedReferralHero(const PlayerProfile& profile, BattleSubmission& submission,
                                                     ReferralHeroInstanceFence& fence, const OwnedHeroData& canonical);
    static bool IsRecoveredFirstTutorialVictory(const BattleResult& result);
    void RecoverFirstTutorialVictory(const BattleResult& result, const std::string& owner, int64_t generation);
    int _beginBattleRequestSeq = 0;
    std::string _lastBeginBattleStageId;
    float _lastBeginBattleRealtime = 0;

    // The arena result that a battle start settles first.
    bool HasPendingLadderResultFor(const std::string& owner) const;
    Task<LadderAttackResult> SettlePendingLadderResult(std::string owner, int64_t generation, int64_t battleGeneration);

    // The ladder's answers, read as they come, also after the caller was given its time-out.
    using CloudOutcomeTask = Task<request_frame::DirectCloudOutcome>;
    Task<bool> ReadDefenseAnswer(CloudOutcomeTask call, std::string owner, int64_t generation);
    Task<std::vector<PendingLadderReward>> ReadLadderRewardsAnswer(CloudOutcomeTask call, std::string owner,
                                                                   int64_t generation, std::string requestId);
    Task<LadderPage> ReadRankingPage(RankingStatKind stat, int startRank, int count, std::string owner,
                                     int64_t generation, std::shared_ptr<PlayerProfile> profile);
    Task<bool> ReadRankingSync(CloudOutcomeTask call, std::string owner, int64_t generation,
                               std::shared_ptr<PlayerProfile> profile);
    Task<LadderPage> ReadEventLeaderboard(CloudOutcomeTask call, std::string functionName, std::string eventId,
                                          EventOwner owner);
    Task<WeeklyArenaEventStatus> ReadWeeklyArenaStatus(CloudOutcomeTask call, std::string owner, int64_t generation);
    Task<WeeklyArenaEventClaimResult> ReadWeeklyArenaClaim(CloudOutcomeTask call, std::string owner, int64_t generation,
                                                           std::shared_ptr<PlayerProfile> profile,
                                                           std::string requestedId);
    Task<WeeklyArenaProgressClaimResult> ReadWeeklyArenaProgressClaim(CloudOutcomeTask call, std::string owner,
                                                                      int64_t generation,
                                                                      std::shared_ptr<PlayerProfile> profile,
                                                                      std::string requestedId);

    // The ladder attack's journal and its one submission at a time.
    static void PersistPendingLadderResult(const PendingLadderAttackSubmission& record);
    static void ClearPendingLadderResult(const PendingLadderAttackSubmission& expected);
    bool ActiveLadderTaskMatches(const PendingLadderAttackSubmission& record, int64_t accountGeneration,
                                 int64_t battleGeneration) const;
    // Built from the battle that just ended; nothing, with `refusal` set, without its verified ticket.
    std::optional<PendingLadderAttackSubmission> NewLadderSubmission(const std::string& owner,
                                                                     const std::string& target, bool won,
                                                                     LadderAttackResult& refusal) const;
    Task<LadderAttackResult> SubmitLadderAttackWithRetry(PendingLadderAttackSubmission record,
                                                         int64_t accountGeneration, int64_t battleGeneration);
    Task<LadderAttackResult> SubmitLadderAttackOnce(PendingLadderAttackSubmission record, int64_t accountGeneration);
    Task<LadderAttackResult> ReadLadderAttackAnswer(CloudOutcomeTask call, PendingLadderAttackSubmission record,
                                                    int64_t accountGeneration);
    void ClearActiveLadderBattleContext(const PendingLadderAttackSubmission& record, int64_t accountGeneration,
                                        int64_t battleGeneration);

    // The battle result.
    Task<BattleResult> SubmitBattleResultInternal(std::shared_ptr<BattleSubmission> submission, std::string owner,
                                                  int64_t generation);
    Task<BattleResult> SubmitBattleResultAttempt(std::shared_ptr<BattleSubmission> submission, std::string owner,
                                                 int64_t generation, int timeoutMs);
    static BattleResult ReadBattleResultAnswer(const BattleSubmission& submission,
                                               const request_frame::DirectCloudOutcome& outcome);
    static BattleResult ReadBattleResultObject(const Json& object, const BattleSubmission& submission);
    static void TrackFactionBattleResult(const BattleResult& result);
    void PersistPendingBattleResult(const BattleSubmission* submission, const std::string& owner);
    void ClearPendingBattleResult(const std::string& ticket, const std::string& owner);
    void ClearTerminalPendingBattle(const BattleResult& result, const BattleSubmission* submission,
                                    const std::string& owner, int64_t generation);
    void ClearActiveBattleContextAfterTerminalResult(const BattleSubmission& submission, const std::string& owner,
                                                     int64_t generation);

    // Why the last battle start was refused; an account transition keeps it.
    std::string _lastBattleStartErrorCode;
    std::string _lastBattleStartErrorMessage;
    int _lastBattleStartRetryAfterMs = 0;
    int _lastBattleStartCloudScriptRevision = 0;
};

template <class T>
Task<T> PlayFabBackend::ExecuteTypedCloudRequest(std::string functionName, Json parameter, std::string requestId,
                                                 std::function<T()> failureFactory, int timeoutMs, std::string label,
                                                 bool generatePlayStreamEvent,
                                                 std::function<T(std::string, std::string)> detailedFailureFactory,
                                                 bool waitForOptimisticUpgrades, bool normalizeObjectResult,
                                                 bool pauseTimeoutWhileBackgrounded) {
    // The request id travels inside the parameter.
    (void)requestId;
    const CloudAnswer answer =
        co_await RunCloudRequest({.functionName = std::move(functionName),
                                  .parameter = std::move(parameter),
                                  .timeoutMs = timeoutMs,
                                  .label = label,
                                  .generatePlayStreamEvent = generatePlayStreamEvent,
                                  .waitForOptimisticUpgrades = waitForOptimisticUpgrades,
                                  .pauseTimeoutWhileBackgrounded = pauseTimeoutWhileBackgrounded});
    co_return TypedCloudAnswer<T>(answer, label, normalizeObjectResult, failureFactory, detailedFailureFactory);
}

template <class T>
T PlayFabBackend::TypedCloudAnswer(const CloudAnswer& answer, const std::string& label, bool normalizeObjectResult,
                                   const std::function<T()>& failureFactory,
                                   const std::function<T(std::string, std::string)>& detailedFailureFactory) {
    const auto failure = [&](std::string code, std::string message) {
        return detailedFailureFactory ? detailedFailureFactory(std::move(code), std::move(message)) : failureFactory();
    };
    switch (answer.kind) {
        case CloudAnswer::Kind::AccountChanged:
            return failure("account_changed", label + " was interrupted because the player account changed");
        case CloudAnswer::Kind::Failure: return failure(answer.code, answer.message);
        case CloudAnswer::Kind::Result: break;
    }
    std::string error;
    try {
        const Json object = normalizeObjectResult ? ReadCloudScriptObject(answer.result) : answer.result;
        if (object.IsNull()) return failureFactory();
        if (std::optional<T> value = FromJson<T>(object, &error)) return std::move(*value);
    } catch (const std::exception& fault) {
        error = fault.what();
    }
    Log::Warning("[PlayFab] {} parse failed: {}", label, error);
    return failureFactory();
}

template <class T>
Task<T> PlayFabBackend::WithLadderTimeout(Task<T> pending, T fallback, std::string operation) {
    if (co_await CompletesWithin(pending, LADDER_TIMEOUT_MS)) co_return pending.Result();
    Log::Warning("[PlayFab] {} timed out after 15 seconds.", operation);
    co_return fallback;
}

}  // namespace qv
