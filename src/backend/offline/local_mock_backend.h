// The offline backend: it answers every operation at once from the device's preference store, so that the whole game
// runs without a server. Operations that the managers settle by their own offline rules are refused.
#pragma once

#include "backend/backend_service.h"

namespace qv {

class LocalArenaMatches;

// What the last load had to do about a stored profile that could not be read. The bad text is kept either way.
enum class ProfileRecovery { None, RestoredLastGoodCopy, StartedAnew };

class LocalMockBackend : public IBackendService, public IReferralBackend {
public:
    static constexpr const char* PROFILE_KEY = "player_profile_v1";
    static constexpr const char* PLAYER_ID_KEY = "player_id_v1";
    static constexpr const char* kLastGoodProfileKey = "player_profile_v1_last_good";

    LocalMockBackend();
    ~LocalMockBackend() override;

    // Answers a recovery once, so that the player is told once.
    ProfileRecovery TakeProfileRecovery();
    // For when the preference store is wiped: what is held in memory would otherwise be saved into the next account.
    static void DropCachedStores();

    bool IsOffline() const override { return true; }
    bool IsAuthenticated() const override { return !_playerId.empty(); }
    std::string PlayerId() const override { return _playerId; }

    Task<bool> Initialize() override;
    Task<AuthResult> LoginAsGuest() override;
    Task<AuthResult> LoginWithApple(std::string appleToken) override;
    Task<AuthResult> LoginWithGoogle(std::string googleToken) override;
    Task<std::shared_ptr<PlayerProfile>> LoadPlayerProfile() override;
    Task<bool> SavePlayerProfile(std::shared_ptr<PlayerProfile> profile) override;

    Task<WelcomeOfferStateResult> StartWelcomeOffer(int welcomeChoiceVersion) override;
    Task<WelcomeHeroChoiceResult> ClaimWelcomeHeroChoice(WelcomeHeroChoiceRequest request) override;
    Task<RuvavirAscensionOfferStateResult> StartRuvavirAscensionOffer(int ruvavirAscensionChoiceVersion) override;
    Task<RuvavirAscensionHeroChoiceResult> ClaimRuvavirAscensionHeroChoice(
        RuvavirAscensionHeroChoiceRequest request) override;

    Task<bool> DeleteMyAccount() override;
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

    Task<std::optional<TitleConfig>> FetchTitleConfig() override;
    Task<ChangeNameResult> TryChangeDisplayName(std::string newName) override;

    Task<ReferralProgramResult> GetReferralProgramAsync() override;
    Task<ReferralBindResult> BindReferralAsync(ReferralBindRequest request) override;
    Task<ReferralOverviewResult> GetReferralOverviewAsync(ReferralOverviewRequest request) override;
    Task<ReferralClaimResult> ClaimReferralMilestoneAsync(ReferralClaimRequest request) override;

private:
    std::shared_ptr<PlayerProfile> LoadProfile();
    // Keeps a recovery that the sign-in or a load found; one that found nothing amiss does not clear it.
    void KeepRecovery(ProfileRecovery recovery);
    // The current player, or the stored profile before there is one.
    std::shared_ptr<PlayerProfile> ActiveProfile();
    // The arena's matches, with the journal of this profile's owner loaded and its last attack committed.
    LocalArenaMatches& ArenaOf(PlayerProfile& profile);

    std::string _playerId;
    // Whether the device held this player before the login: a profile that is then missing was lost.
    bool _knownPlayer = false;
    std::string _battleTicket;
    ProfileRecovery _profileRecovery = ProfileRecovery::None;
    std::unique_ptr<LocalArenaMatches> _arena;
};

}  // namespace qv
