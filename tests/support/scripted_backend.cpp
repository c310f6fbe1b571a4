/*
 * Sets up the start-up script and passes each backend call on to the scripted operation for that
 * method. An override finds its operation with On, keyed by the interface's method pointer, and
 * Call records the arguments before it picks an answer. The overrides are plain functions, not
 * coroutines, so a call is recorded as soon as it is made, even if nobody awaits the task. None of
 * them changes authenticated, playerId or profile by itself. Scripted operations copy arguments
 * and default-construct results, so the record types have to be complete here.
 */
#include "support/scripted_backend.h"

#include "core/profile/player_profile.h"
#include "core/records/account_records.h"
#include "core/records/arena_records.h"
#include "core/records/battle_pass_records.h"
#include "core/records/battle_records.h"
#include "core/records/daily_reward_records.h"
#include "core/records/limited_event_records.h"
#include "core/records/mission_records.h"
#include "core/records/offer_records.h"
#include "core/records/referral_records.h"
#include "core/records/reward_records.h"
#include "core/records/roulette_records.h"
#include "core/records/shop_records.h"
#include "core/records/summon_records.h"
#include "core/records/title_config.h"
#include "core/records/upgrade_records.h"
#include "core/records/weekly_event_records.h"

namespace qv::test {

// The profile takes its id from playerId, which is ready by then because the class declares it
// above profile and members are built in that order. The id is copied once: if a test later sets
// playerId to "player-2", LoginAsGuest and PlayerId give the new id while the profile still holds
// "player-1".
ScriptedBackend::ScriptedBackend() : profile(std::make_shared<PlayerProfile>(PlayerProfile{.playerId = playerId})) {
    On(&IBackendService::Initialize).Answer(true);
    // Reads playerId when the call is made, not now. Capturing this ties the script to this
    // object, which has to stay at its address for as long as it is used.
    On(&IBackendService::LoginAsGuest).AnswerWith([this] { return AuthResult{.success = true, .playerId = playerId}; });
    // The result type is std::optional<TitleConfig>, so this stores a filled optional with a
    // default config. Without it the call would answer an empty optional, a case that a test can
    // still get with Answer(std::nullopt).
    On(&IBackendService::FetchTitleConfig).Answer(TitleConfig{});
    // Answer would keep the pointer as it is now, and a test that assigns another profile later
    // would still load the first. The loaded profile and the test's are one object, so what the
    // game changes in it shows in both.
    On(&IBackendService::LoadPlayerProfile).AnswerWith([this] { return profile; });
    // Only reports success: the saved profile is not put into the profile field, so a later load
    // still answers whatever that field holds.
    On(&IBackendService::SavePlayerProfile).Answer(true);
}

Task<bool> ScriptedBackend::Initialize() { return On(&IBackendService::Initialize).Call(); }

Task<AuthResult> ScriptedBackend::LoginAsGuest() { return On(&IBackendService::LoginAsGuest).Call(); }

// Unlike the guest login, this has no script from the constructor and answers AuthResult{} until a
// test gives it one. The token is not checked, just recorded.
Task<AuthResult> ScriptedBackend::LoginWithApple(std::string appleToken) {
    return On(&IBackendService::LoginWithApple).Call(appleToken);
}

Task<AuthResult> ScriptedBackend::LoginWithGoogle(std::string googleToken) {
    return On(&IBackendService::LoginWithGoogle).Call(googleToken);
}

Task<std::shared_ptr<PlayerProfile>> ScriptedBackend::LoadPlayerProfile() {
    return On(&IBackendService::LoadPlayerProfile).Call();
}

// The parameter hides the member of the same name, so the caller's pointer is what gets recorded.
// Only the pointer is copied: if the game changes that profile after saving, LastRequest shows the
// changed values. A test that needs them as they were at the save has to copy them inside
// AnswerWith.
Task<bool> ScriptedBackend::SavePlayerProfile(std::shared_ptr<PlayerProfile> profile) {
    return On(&IBackendService::SavePlayerProfile).Call(profile);
}

Task<WelcomeOfferStateResult> ScriptedBackend::StartWelcomeOffer(int welcomeChoiceVersion) {
    return On(&IBackendService::StartWelcomeOffer).Call(welcomeChoiceVersion);
}

Task<WelcomeHeroChoiceResult> ScriptedBackend::ClaimWelcomeHeroChoice(WelcomeHeroChoiceRequest request) {
    return On(&IBackendService::ClaimWelcomeHeroChoice).Call(request);
}

Task<RuvavirAscensionOfferStateResult> ScriptedBackend::StartRuvavirAscensionOffer(int ruvavirAscensionChoiceVersion) {
    return On(&IBackendService::StartRuvavirAscensionOffer).Call(ruvavirAscensionChoiceVersion);
}

Task<RuvavirAscensionHeroChoiceResult> ScriptedBackend::ClaimRuvavirAscensionHeroChoice(
    RuvavirAscensionHeroChoiceRequest request) {
    return On(&IBackendService::ClaimRuvavirAscensionHeroChoice).Call(request);
}

// Scripted to answer true, it still leaves profile and authenticated as they are; a test that
// needs the account gone sets those itself.
Task<bool> ScriptedBackend::DeleteMyAccount() { return On(&IBackendService::DeleteMyAccount).Call(); }

// Request and LastRequest give just the first argument, heroId. The instance id is std::get<1> of
// Arguments, and as both are strings, a mixed-up index still compiles.
Task<StarterRegistrationResult> ScriptedBackend::RegisterStarterHero(std::string heroId, std::string instanceId) {
    return On(&IBackendService::RegisterStarterHero).Call(heroId, instanceId);
}

Task<SummonResult> ScriptedBackend::RequestSummon(SummonRequest request) {
    return On(&IBackendService::RequestSummon).Call(request);
}

Task<RouletteSpinResult> ScriptedBackend::RequestRouletteSpin(RouletteSpinRequest request) {
    return On(&IBackendService::RequestRouletteSpin).Call(request);
}

Task<OrreryEssenceCatalogResult> ScriptedBackend::GetOrreryEssenceCatalog() {
    return On(&IBackendService::GetOrreryEssenceCatalog).Call();
}

Task<OrreryEssenceExchangeResult> ScriptedBackend::ExchangeOrreryEssence(OrreryEssenceExchangeRequest request) {
    return On(&IBackendService::ExchangeOrreryEssence).Call(request);
}

Task<EnergyRefillResult> ScriptedBackend::RequestEnergyRefill(EnergyRefillRequest request) {
    return On(&IBackendService::RequestEnergyRefill).Call(request);
}

Task<ArenaRefillResult> ScriptedBackend::RequestArenaAttemptRefill(ArenaRefillRequest request) {
    return On(&IBackendService::RequestArenaAttemptRefill).Call(request);
}

Task<HeroProgressionResult> ScriptedBackend::RequestHeroProgression(HeroProgressionRequest request) {
    return On(&IBackendService::RequestHeroProgression).Call(request);
}

Task<TrustedUpgradeResult> ScriptedBackend::RequestTrustedUpgrade(TrustedUpgradeRequest request) {
    return On(&IBackendService::RequestTrustedUpgrade).Call(request);
}

Task<ShopPurchaseResult> ScriptedBackend::RequestShopPurchase(ShopPurchaseRequest request) {
    return On(&IBackendService::RequestShopPurchase).Call(request);
}

Task<ChestOpenResult> ScriptedBackend::RequestOpenChest(ChestOpenRequest request) {
    return On(&IBackendService::RequestOpenChest).Call(request);
}

Task<DailyMarketResult> ScriptedBackend::GetDailyMarket() { return On(&IBackendService::GetDailyMarket).Call(); }

Task<DailyMarketResult> ScriptedBackend::RequestDailyMarketAction(DailyMarketRequest request) {
    return On(&IBackendService::RequestDailyMarketAction).Call(request);
}

Task<DailyRewardStateResult> ScriptedBackend::GetDailyRewardState() {
    return On(&IBackendService::GetDailyRewardState).Call();
}

Task<DailyRewardClaimResult> ScriptedBackend::ClaimDailyReward(DailyRewardClaimRequest request) {
    return On(&IBackendService::ClaimDailyReward).Call(request);
}

Task<ComebackRewardResult> ScriptedBackend::RequestComebackReward(ComebackRewardRequest request) {
    return On(&IBackendService::RequestComebackReward).Call(request);
}

Task<MissionStateResult> ScriptedBackend::GetMissionState() { return On(&IBackendService::GetMissionState).Call(); }

Task<MissionClaimResult> ScriptedBackend::ClaimMissionReward(MissionClaimRequest request) {
    return On(&IBackendService::ClaimMissionReward).Call(request);
}

Task<MissionClaimResult> ScriptedBackend::ClaimDailyMissionBundle(MissionBundleClaimRequest request) {
    return On(&IBackendService::ClaimDailyMissionBundle).Call(request);
}

Task<BattlePassStateResult> ScriptedBackend::GetBattlePassState() {
    return On(&IBackendService::GetBattlePassState).Call();
}

Task<BattlePassClaimResult> ScriptedBackend::ClaimBattlePassReward(BattlePassClaimRequest request) {
    return On(&IBackendService::ClaimBattlePassReward).Call(request);
}

Task<StarRewardClaimResult> ScriptedBackend::ClaimStarReward(StarRewardClaimRequest request) {
    return On(&IBackendService::ClaimStarReward).Call(request);
}

Task<LimitedProgressEventStatus> ScriptedBackend::GetLimitedProgressEventStatus() {
    return On(&IBackendService::GetLimitedProgressEventStatus).Call();
}

// The arguments are recorded in this order: for ("event", 5, "r1"), std::get<1> of Arguments gives
// the mask 5 and std::get<2> gives "r1", while LastRequest gives only "event".
Task<LimitedProgressEventClaimResult> ScriptedBackend::ClaimLimitedProgressEventRewards(std::string eventId,
                                                                                        int targetMask,
                                                                                        std::string requestId) {
    return On(&IBackendService::ClaimLimitedProgressEventRewards).Call(eventId, targetMask, requestId);
}

Task<ServerSweepResult> ScriptedBackend::RequestSweep(SweepRequest request) {
    return On(&IBackendService::RequestSweep).Call(request);
}

// The record holds the shared pointer, not a copy of the submission. If the game passes the same
// object to SubmitBattleResult later, both records point to it and show its latest values.
Task<bool> ScriptedBackend::BeginBattle(std::shared_ptr<BattleSubmission> submission) {
    return On(&IBackendService::BeginBattle).Call(submission);
}

Task<BattleResult> ScriptedBackend::SubmitBattleResult(std::shared_ptr<BattleSubmission> submission) {
    return On(&IBackendService::SubmitBattleResult).Call(submission);
}

Task<LadderPage> ScriptedBackend::GetLadderPage(int startRank, int count) {
    return On(&IBackendService::GetLadderPage).Call(startRank, count);
}

Task<LadderPage> ScriptedBackend::GetArenaChallengeCandidates() {
    return On(&IBackendService::GetArenaChallengeCandidates).Call();
}

// Unscripted, the task finishes with a null pointer, so a test that wants an entry has to script
// one.
Task<std::shared_ptr<LadderEntry>> ScriptedBackend::GetMyLadderEntry() {
    return On(&IBackendService::GetMyLadderEntry).Call();
}

Task<LadderAttackResult> ScriptedBackend::SubmitLadderAttack(std::string targetPlayerId, bool attackerWon,
                                                             FightLog fightLog) {
    // The log is moved because this function has no further use for it. Call copies it into the
    // record before it runs the behaviour, so std::get<2> of Arguments still holds the whole log.
    return On(&IBackendService::SubmitLadderAttack).Call(targetPlayerId, attackerWon, std::move(fightLog));
}

Task<bool> ScriptedBackend::SaveDefenseTeam(std::vector<std::string> heroIds) {
    return On(&IBackendService::SaveDefenseTeam).Call(heroIds);
}

// A vector carries no success flag: unscripted, the caller gets an empty one, just as when there
// is nothing to claim. A test of a failing call needs Throw.
Task<std::vector<PendingLadderReward>> ScriptedBackend::ClaimPendingLadderRewards() {
    return On(&IBackendService::ClaimPendingLadderRewards).Call();
}

Task<LadderPage> ScriptedBackend::GetRankingStatPage(RankingStatKind stat, int startRank, int count) {
    return On(&IBackendService::GetRankingStatPage).Call(stat, startRank, count);
}

Task<bool> ScriptedBackend::SubmitRankingStats(int totalMonsterKills, int bossKillPoints) {
    return On(&IBackendService::SubmitRankingStats).Call(totalMonsterKills, bossKillPoints);
}

Task<WeeklyBossEventStatus> ScriptedBackend::GetWeeklyBossEventStatus() {
    return On(&IBackendService::GetWeeklyBossEventStatus).Call();
}

// The boss, relic and arena leaderboards share one signature, so On tells them apart by the method
// pointer alone. Naming the wrong one here would still compile, and would answer with another
// event's script.
Task<LadderPage> ScriptedBackend::GetWeeklyBossEventLeaderboard(std::string eventId, int startRank, int count) {
    return On(&IBackendService::GetWeeklyBossEventLeaderboard).Call(eventId, startRank, count);
}

Task<bool> ScriptedBackend::SubmitWeeklyBossEventScore(std::string eventId, int score) {
    return On(&IBackendService::SubmitWeeklyBossEventScore).Call(eventId, score);
}

Task<WeeklyBossEventClaimResult> ScriptedBackend::ClaimWeeklyBossEventReward(std::string eventId) {
    return On(&IBackendService::ClaimWeeklyBossEventReward).Call(eventId);
}

Task<WeeklyRelicEventStatus> ScriptedBackend::GetWeeklyRelicEventStatus() {
    return On(&IBackendService::GetWeeklyRelicEventStatus).Call();
}

Task<LadderPage> ScriptedBackend::GetWeeklyRelicEventLeaderboard(std::string eventId, int startRank, int count) {
    return On(&IBackendService::GetWeeklyRelicEventLeaderboard).Call(eventId, startRank, count);
}

Task<bool> ScriptedBackend::SubmitWeeklyRelicEventScore(std::string eventId, int score) {
    return On(&IBackendService::SubmitWeeklyRelicEventScore).Call(eventId, score);
}

Task<WeeklyRelicEventClaimResult> ScriptedBackend::ClaimWeeklyRelicEventReward(std::string eventId) {
    return On(&IBackendService::ClaimWeeklyRelicEventReward).Call(eventId);
}

Task<WeeklyArenaEventStatus> ScriptedBackend::GetWeeklyArenaEventStatus() {
    return On(&IBackendService::GetWeeklyArenaEventStatus).Call();
}

Task<LadderPage> ScriptedBackend::GetWeeklyArenaEventLeaderboard(std::string eventId, int startRank, int count) {
    return On(&IBackendService::GetWeeklyArenaEventLeaderboard).Call(eventId, startRank, count);
}

Task<WeeklyArenaEventClaimResult> ScriptedBackend::ClaimWeeklyArenaEventReward(std::string eventId) {
    return On(&IBackendService::ClaimWeeklyArenaEventReward).Call(eventId);
}

// Scripted and counted apart from ClaimWeeklyArenaEventReward, though both take only the event id,
// so a test that expects one of each has to check Calls on both.
Task<WeeklyArenaProgressClaimResult> ScriptedBackend::ClaimWeeklyArenaProgressRewards(std::string eventId) {
    return On(&IBackendService::ClaimWeeklyArenaProgressRewards).Call(eventId);
}

Task<std::optional<TitleConfig>> ScriptedBackend::FetchTitleConfig() {
    return On(&IBackendService::FetchTitleConfig).Call();
}

Task<ChangeNameResult> ScriptedBackend::TryChangeDisplayName(std::string newName) {
    return On(&IBackendService::TryChangeDisplayName).Call(newName);
}

// From here on the keys come from IReferralBackend, the second interface of the class. The
// interface is part of the pointer's type, so a test has to name the same one to reach these
// operations.
Task<ReferralProgramResult> ScriptedBackend::GetReferralProgramAsync() {
    return On(&IReferralBackend::GetReferralProgramAsync).Call();
}

Task<ReferralBindResult> ScriptedBackend::BindReferralAsync(ReferralBindRequest request) {
    return On(&IReferralBackend::BindReferralAsync).Call(request);
}

Task<ReferralOverviewResult> ScriptedBackend::GetReferralOverviewAsync(ReferralOverviewRequest request) {
    return On(&IReferralBackend::GetReferralOverviewAsync).Call(request);
}

// A request is recorded whatever its answer, so a retry shows as a second entry: after Throw and
// one retry Calls is 2, and Request(0) and Request(1) can be compared.
Task<ReferralClaimResult> ScriptedBackend::ClaimReferralMilestoneAsync(ReferralClaimRequest request) {
    return On(&IReferralBackend::ClaimReferralMilestoneAsync).Call(request);
}

}  // namespace qv::test
