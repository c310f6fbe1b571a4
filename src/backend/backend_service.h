// The game's one contract with its backend, be that the server or the device. A failure is reported in the result,
// not thrown, and a task may be complete on return. Start with Initialize, a login, FetchTitleConfig and
// LoadPlayerProfile; everything else expects those done. The records are in core/records/.
//
// A request's id makes a retry safe: the backend applies it once, and answers `alreadyProcessed` after that.
// `profileSyncPending` means that the change is committed but its `trustedProfile` has yet to be fetched.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/rules/fight_replay.h"
#include "engine/async/task.h"

namespace qv {

// Declarations are enough here, because the types only appear in signatures and as template
// arguments. Code that calls a method or reads its result must include the record's own header.
// The enum can be declared this way because a scoped enum without a stated base is an int; giving
// its definition another base would break this line.
enum class RankingStatKind;
struct ArenaRefillRequest;
struct ArenaRefillResult;
struct AuthResult;
struct BattlePassClaimRequest;
struct BattlePassClaimResult;
struct BattlePassStateResult;
struct BattleResult;
struct BattleSubmission;
struct ChangeNameResult;
struct ChestOpenRequest;
struct ChestOpenResult;
struct ComebackRewardRequest;
struct ComebackRewardResult;
struct DailyMarketRequest;
struct DailyMarketResult;
struct DailyRewardClaimRequest;
struct DailyRewardClaimResult;
struct DailyRewardStateResult;
struct EnergyRefillRequest;
struct EnergyRefillResult;
struct HeroProgressionRequest;
struct HeroProgressionResult;
struct LadderAttackResult;
struct LadderEntry;
struct LadderPage;
struct LimitedProgressEventClaimResult;
struct LimitedProgressEventStatus;
struct MissionBundleClaimRequest;
struct MissionClaimRequest;
struct MissionClaimResult;
struct MissionStateResult;
struct OfferHeroChoiceRequest;
struct OfferHeroChoiceResult;
struct OrreryEssenceCatalogResult;
struct OrreryEssenceExchangeRequest;
struct OrreryEssenceExchangeResult;
struct PendingLadderReward;
struct PlayerProfile;
struct ReferralBindRequest;
struct ReferralBindResult;
struct ReferralClaimRequest;
struct ReferralClaimResult;
struct ReferralOverviewRequest;
struct ReferralOverviewResult;
struct ReferralProgramResult;
struct RouletteSpinRequest;
struct RouletteSpinResult;
struct RuvavirAscensionOfferStateResult;
struct ServerSweepResult;
struct ShopPurchaseRequest;
struct ShopPurchaseResult;
struct StarRewardClaimRequest;
struct StarRewardClaimResult;
struct StarterRegistrationResult;
struct SummonRequest;
struct SummonResult;
struct SweepRequest;
struct TitleConfig;
struct TrustedUpgradeRequest;
struct TrustedUpgradeResult;
struct WeeklyArenaEventReward;
struct WeeklyArenaEventStatus;
struct WeeklyArenaProgressClaimResult;
struct WeeklyBossEventReward;
struct WeeklyEventStatus;
struct WeeklyRelicEventClaimResult;
struct WeeklyRelicEventStatus;
struct WelcomeOfferStateResult;
// Declared without a body, like the structs above. The boss and arena claims are two instances of
// it and so distinct types, while the relic event's claim result is a struct of its own. An alias
// may be repeated only for the same type, so a name that drifts from the one in the records fails
// to compile wherever both headers are included.
template <class Reward>
struct WeeklyEventClaimResult;
// As core/records/ names them.
using WeeklyArenaEventClaimResult = WeeklyEventClaimResult<WeeklyArenaEventReward>;
using WeeklyBossEventClaimResult = WeeklyEventClaimResult<WeeklyBossEventReward>;
using WeeklyBossEventStatus = WeeklyEventStatus;
// Each offer's names for its hero choice's claim, as core/records/offer_records.h gives them.
using RuvavirAscensionHeroChoiceRequest = OfferHeroChoiceRequest;
using RuvavirAscensionHeroChoiceResult = OfferHeroChoiceResult;
using WelcomeHeroChoiceRequest = OfferHeroChoiceRequest;
using WelcomeHeroChoiceResult = OfferHeroChoiceResult;

// The base lets an implementation call shared_from_this() and so keep itself alive while a task of
// its own is still running. That works only for an object already owned by a shared_ptr; otherwise
// the call throws std::bad_weak_ptr. The inheritance has to stay public for the pointer to be set
// up.
class IBackendService : public std::enable_shared_from_this<IBackendService> {
public:
    virtual ~IBackendService() = default;

    // True for the device's own backend, which leaves most economy rules to the managers.
    virtual bool IsOffline() const { return false; }
    virtual bool IsAuthenticated() const = 0;
    // Empty before the first login.
    virtual std::string PlayerId() const = 0;

    // False is the only sign of a failure, since nothing is thrown; a caller that drops the value
    // goes on to the login with a backend that is not ready.
    virtual Task<bool> Initialize() = 0;
    virtual Task<AuthResult> LoginAsGuest() = 0;
    // Strings and requests are passed by value throughout. A task may outlive the expression that
    // started it, and a reference to the caller's temporary would then dangle.
    virtual Task<AuthResult> LoginWithApple(std::string appleToken) = 0;
    virtual Task<AuthResult> LoginWithGoogle(std::string googleToken) = 0;
    // Null on failure.
    virtual Task<std::shared_ptr<PlayerProfile>> LoadPlayerProfile() = 0;
    // The offline backend stores it whole; the server takes only the keys that the client owns.
    virtual Task<bool> SavePlayerProfile(std::shared_ptr<PlayerProfile> profile) = 0;

    virtual Task<WelcomeOfferStateResult> StartWelcomeOffer(int welcomeChoiceVersion) = 0;
    // This request and that of ClaimRuvavirAscensionHeroChoice are aliases of one type,
    // OfferHeroChoiceRequest, and so are the two results. The compiler will not notice a request
    // meant for one offer being sent to the other.
    virtual Task<WelcomeHeroChoiceResult> ClaimWelcomeHeroChoice(WelcomeHeroChoiceRequest request) = 0;
    virtual Task<RuvavirAscensionOfferStateResult> StartRuvavirAscensionOffer(int ruvavirAscensionChoiceVersion) = 0;
    virtual Task<RuvavirAscensionHeroChoiceResult> ClaimRuvavirAscensionHeroChoice(
        RuvavirAscensionHeroChoiceRequest request) = 0;

    // Takes no password and gives no reason for a refusal. IAccountRecoveryBackend::DeleteAccount
    // is the call that carries the password of a protected account and says why it was refused.
    virtual Task<bool> DeleteMyAccount() = 0;
    // Both arguments are strings, so a swapped hero id and instance id still compile.
    virtual Task<StarterRegistrationResult> RegisterStarterHero(std::string heroId, std::string instanceId) = 0;

    // After a lost answer, send the same request again with its id unchanged. A new id would make
    // it a second summon, with a second cost. The same goes for the other calls here that spend or
    // grant something under a request id.
    virtual Task<SummonResult> RequestSummon(SummonRequest request) = 0;
    virtual Task<RouletteSpinResult> RequestRouletteSpin(RouletteSpinRequest request) = 0;
    virtual Task<OrreryEssenceCatalogResult> GetOrreryEssenceCatalog() = 0;
    virtual Task<OrreryEssenceExchangeResult> ExchangeOrreryEssence(OrreryEssenceExchangeRequest request) = 0;

    virtual Task<EnergyRefillResult> RequestEnergyRefill(EnergyRefillRequest request) = 0;
    virtual Task<ArenaRefillResult> RequestArenaAttemptRefill(ArenaRefillRequest request) = 0;
    virtual Task<HeroProgressionResult> RequestHeroProgression(HeroProgressionRequest request) = 0;
    virtual Task<TrustedUpgradeResult> RequestTrustedUpgrade(TrustedUpgradeRequest request) = 0;

    virtual Task<ShopPurchaseResult> RequestShopPurchase(ShopPurchaseRequest request) = 0;
    virtual Task<ChestOpenResult> RequestOpenChest(ChestOpenRequest request) = 0;
    virtual Task<DailyMarketResult> GetDailyMarket() = 0;
    // Answers with the same type as GetDailyMarket, so one piece of code can take in the market
    // after a fetch and after an action.
    virtual Task<DailyMarketResult> RequestDailyMarketAction(DailyMarketRequest request) = 0;

    virtual Task<DailyRewardStateResult> GetDailyRewardState() = 0;
    virtual Task<DailyRewardClaimResult> ClaimDailyReward(DailyRewardClaimRequest request) = 0;
    virtual Task<ComebackRewardResult> RequestComebackReward(ComebackRewardRequest request) = 0;
    virtual Task<MissionStateResult> GetMissionState() = 0;
    virtual Task<MissionClaimResult> ClaimMissionReward(MissionClaimRequest request) = 0;
    // The bundle has a request type of its own but shares MissionClaimResult with the single
    // claim, so both answers can be handled alike.
    virtual Task<MissionClaimResult> ClaimDailyMissionBundle(MissionBundleClaimRequest request) = 0;
    virtual Task<BattlePassStateResult> GetBattlePassState() = 0;
    virtual Task<BattlePassClaimResult> ClaimBattlePassReward(BattlePassClaimRequest request) = 0;
    virtual Task<StarRewardClaimResult> ClaimStarReward(StarRewardClaimRequest request) = 0;
    virtual Task<LimitedProgressEventStatus> GetLimitedProgressEventStatus() = 0;
    // The request id is a plain argument here instead of a field of a request, so the caller has
    // to keep it and pass the same one when it tries again.
    virtual Task<LimitedProgressEventClaimResult> ClaimLimitedProgressEventRewards(std::string eventId, int targetMask,
                                                                                   std::string requestId) = 0;

    virtual Task<ServerSweepResult> RequestSweep(SweepRequest request) = 0;
    // True when approved; the submission then holds the approval's ticket.
    virtual Task<bool> BeginBattle(std::shared_ptr<BattleSubmission> submission) = 0;
    // Pass the very submission that BeginBattle approved: the ticket is written into that shared
    // object, and a copy made before the approval would not have it.
    virtual Task<BattleResult> SubmitBattleResult(std::shared_ptr<BattleSubmission> submission) = 0;

    // Ranks count from 1.
    virtual Task<LadderPage> GetLadderPage(int startRank, int count) = 0;
    // Takes no range, unlike GetLadderPage: which opponents are on the page is up to the backend.
    virtual Task<LadderPage> GetArenaChallengeCandidates() = 0;
    // Null on failure.
    virtual Task<std::shared_ptr<LadderEntry>> GetMyLadderEntry() = 0;
    // `fightLog` holds the match's commands, which the service plays again to decide it.
    virtual Task<LadderAttackResult> SubmitLadderAttack(std::string targetPlayerId, bool attackerWon,
                                                        FightLog fightLog = {}) = 0;
    // A refusal comes back as a bare false, so any text that explains it has to come from the
    // caller; ArenaDefensePanel has its SaveRefusal for that.
    virtual Task<bool> SaveDefenseTeam(std::vector<std::string> heroIds) = 0;
    // The list can go straight to LadderRewardPopup::Show, which shows nothing for an empty one.
    // There is no separate flag for a failure, so an empty list cannot be told apart from having
    // no rewards.
    virtual Task<std::vector<PendingLadderReward>> ClaimPendingLadderRewards() = 0;
    virtual Task<LadderPage> GetRankingStatPage(RankingStatKind stat, int startRank, int count) = 0;
    // Two plain ints in a row: kills first, boss points second, and a swap compiles.
    virtual Task<bool> SubmitRankingStats(int totalMonsterKills, int bossKillPoints) = 0;

    virtual Task<WeeklyBossEventStatus> GetWeeklyBossEventStatus() = 0;
    // The calls about one weekly event name it by id, so a late one stays tied to the event it was
    // made for and not to whichever is running when it arrives.
    virtual Task<LadderPage> GetWeeklyBossEventLeaderboard(std::string eventId, int startRank, int count) = 0;
    virtual Task<bool> SubmitWeeklyBossEventScore(std::string eventId, int score) = 0;
    virtual Task<WeeklyBossEventClaimResult> ClaimWeeklyBossEventReward(std::string eventId) = 0;
    virtual Task<WeeklyRelicEventStatus> GetWeeklyRelicEventStatus() = 0;
    virtual Task<LadderPage> GetWeeklyRelicEventLeaderboard(std::string eventId, int startRank, int count) = 0;
    virtual Task<bool> SubmitWeeklyRelicEventScore(std::string eventId, int score) = 0;
    virtual Task<WeeklyRelicEventClaimResult> ClaimWeeklyRelicEventReward(std::string eventId) = 0;
    virtual Task<WeeklyArenaEventStatus> GetWeeklyArenaEventStatus() = 0;
    virtual Task<LadderPage> GetWeeklyArenaEventLeaderboard(std::string eventId, int startRank, int count) = 0;
    // The arena event has no call to submit a score, unlike the boss and relic events, but it has
    // a second claim, for progress, with a result type of its own. The weekly claims take no
    // request id; the event id is all that identifies them.
    virtual Task<WeeklyArenaEventClaimResult> ClaimWeeklyArenaEventReward(std::string eventId) = 0;
    virtual Task<WeeklyArenaProgressClaimResult> ClaimWeeklyArenaProgressRewards(std::string eventId) = 0;

    // An empty optional means that the fetch failed, so test it before reading the config.
    virtual Task<std::optional<TitleConfig>> FetchTitleConfig() = 0;
    virtual Task<ChangeNameResult> TryChangeDisplayName(std::string newName) = 0;
};

// The referral program, which a backend may offer as well.
class IReferralBackend {
public:
    // The interface does not derive from IBackendService, so a backend that offers the program
    // inherits from both. As both have virtual functions, a dynamic cast from one can find out
    // whether the other is there; expect null when it is not.
    virtual ~IReferralBackend() = default;

    virtual Task<ReferralProgramResult> GetReferralProgramAsync() = 0;
    // Binding and claiming change something, so the rule for request ids holds here too: repeat a
    // lost call with the same request.
    virtual Task<ReferralBindResult> BindReferralAsync(ReferralBindRequest request) = 0;
    virtual Task<ReferralOverviewResult> GetReferralOverviewAsync(ReferralOverviewRequest request) = 0;
    virtual Task<ReferralClaimResult> ClaimReferralMilestoneAsync(ReferralClaimRequest request) = 0;
};

}  // namespace qv
