// Neutral bodies for what the server client does not do yet. Whoever builds a method moves it out of here; the file
// goes once it is empty.
#include "backend/server/play_fab_backend.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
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

namespace qv {

void PlayFabBackend::InstallGuildBackend() {}

// The request half.

Task<WelcomeOfferStateResult> PlayFabBackend::StartWelcomeOffer(int) { return FromResult(WelcomeOfferStateResult{}); }
Task<WelcomeHeroChoiceResult> PlayFabBackend::ClaimWelcomeHeroChoice(WelcomeHeroChoiceRequest) {
    return FromResult(WelcomeHeroChoiceResult{});
}
Task<RuvavirAscensionOfferStateResult> PlayFabBackend::StartRuvavirAscensionOffer(int) {
    return FromResult(RuvavirAscensionOfferStateResult{});
}
Task<RuvavirAscensionHeroChoiceResult> PlayFabBackend::ClaimRuvavirAscensionHeroChoice(
    RuvavirAscensionHeroChoiceRequest) {
    return FromResult(RuvavirAscensionHeroChoiceResult{});
}
Task<SummonResult> PlayFabBackend::RequestSummon(SummonRequest) { return FromResult(SummonResult{}); }
Task<RouletteSpinResult> PlayFabBackend::RequestRouletteSpin(RouletteSpinRequest) {
    return FromResult(RouletteSpinResult{});
}
Task<OrreryEssenceCatalogResult> PlayFabBackend::GetOrreryEssenceCatalog() {
    return FromResult(OrreryEssenceCatalogResult{});
}
Task<OrreryEssenceExchangeResult> PlayFabBackend::ExchangeOrreryEssence(OrreryEssenceExchangeRequest) {
    return FromResult(OrreryEssenceExchangeResult{});
}
Task<EnergyRefillResult> PlayFabBackend::RequestEnergyRefill(EnergyRefillRequest) {
    return FromResult(EnergyRefillResult{});
}
Task<ArenaRefillResult> PlayFabBackend::RequestArenaAttemptRefill(ArenaRefillRequest) {
    return FromResult(ArenaRefillResult{});
}
Task<ShopPurchaseResult> PlayFabBackend::RequestShopPurchase(ShopPurchaseRequest) {
    return FromResult(ShopPurchaseResult{});
}
Task<ChestOpenResult> PlayFabBackend::RequestOpenChest(ChestOpenRequest) { return FromResult(ChestOpenResult{}); }
Task<DailyMarketResult> PlayFabBackend::GetDailyMarket() { return FromResult(DailyMarketResult{}); }
Task<DailyMarketResult> PlayFabBackend::RequestDailyMarketAction(DailyMarketRequest) {
    return FromResult(DailyMarketResult{});
}
Task<LimitedProgressEventStatus> PlayFabBackend::GetLimitedProgressEventStatus() {
    return FromResult(LimitedProgressEventStatus{});
}
Task<LimitedProgressEventClaimResult> PlayFabBackend::ClaimLimitedProgressEventRewards(std::string, int, std::string) {
    return FromResult(LimitedProgressEventClaimResult{});
}
Task<LadderPage> PlayFabBackend::GetLadderPage(int, int) { return FromResult(LadderPage{}); }
Task<LadderPage> PlayFabBackend::GetArenaChallengeCandidates() { return FromResult(LadderPage{}); }
Task<std::shared_ptr<LadderEntry>> PlayFabBackend::GetMyLadderEntry() {
    return FromResult(std::shared_ptr<LadderEntry>());
}
Task<LadderAttackResult> PlayFabBackend::SubmitLadderAttack(std::string, bool) {
    return FromResult(LadderAttackResult{});
}
Task<bool> PlayFabBackend::SaveDefenseTeam(std::vector<std::string>) { return FromResult(false); }
Task<std::vector<PendingLadderReward>> PlayFabBackend::ClaimPendingLadderRewards() {
    return FromResult(std::vector<PendingLadderReward>());
}
Task<LadderPage> PlayFabBackend::GetRankingStatPage(RankingStatKind, int, int) { return FromResult(LadderPage{}); }
Task<bool> PlayFabBackend::SubmitRankingStats(int, int) { return FromResult(false); }
Task<WeeklyBossEventStatus> PlayFabBackend::GetWeeklyBossEventStatus() { return FromResult(WeeklyBossEventStatus{}); }
Task<LadderPage> PlayFabBackend::GetWeeklyBossEventLeaderboard(std::string, int, int) {
    return FromResult(LadderPage{});
}
Task<bool> PlayFabBackend::SubmitWeeklyBossEventScore(std::string, int) { return FromResult(false); }
Task<WeeklyBossEventClaimResult> PlayFabBackend::ClaimWeeklyBossEventReward(std::string) {
    return FromResult(WeeklyBossEventClaimResult{});
}
Task<WeeklyRelicEventStatus> PlayFabBackend::GetWeeklyRelicEventStatus() {
    return FromResult(WeeklyRelicEventStatus{});
}
Task<LadderPage> PlayFabBackend::GetWeeklyRelicEventLeaderboard(std::string, int, int) {
    return FromResult(LadderPage{});
}
Task<bool> PlayFabBackend::SubmitWeeklyRelicEventScore(std::string, int) { return FromResult(false); }
Task<WeeklyRelicEventClaimResult> PlayFabBackend::ClaimWeeklyRelicEventReward(std::string) {
    return FromResult(WeeklyRelicEventClaimResult{});
}
Task<WeeklyArenaEventStatus> PlayFabBackend::GetWeeklyArenaEventStatus() {
    return FromResult(WeeklyArenaEventStatus{});
}
Task<LadderPage> PlayFabBackend::GetWeeklyArenaEventLeaderboard(std::string, int, int) {
    return FromResult(LadderPage{});
}
Task<WeeklyArenaEventClaimResult> PlayFabBackend::ClaimWeeklyArenaEventReward(std::string) {
    return FromResult(WeeklyArenaEventClaimResult{});
}
Task<WeeklyArenaProgressClaimResult> PlayFabBackend::ClaimWeeklyArenaProgressRewards(std::string) {
    return FromResult(WeeklyArenaProgressClaimResult{});
}
Task<ReferralProgramResult> PlayFabBackend::GetReferralProgramAsync() { return FromResult(ReferralProgramResult{}); }
Task<ReferralBindResult> PlayFabBackend::BindReferralAsync(ReferralBindRequest) {
    return FromResult(ReferralBindResult{});
}
Task<ReferralOverviewResult> PlayFabBackend::GetReferralOverviewAsync(ReferralOverviewRequest) {
    return FromResult(ReferralOverviewResult{});
}
Task<ReferralClaimResult> PlayFabBackend::ClaimReferralMilestoneAsync(ReferralClaimRequest) {
    return FromResult(ReferralClaimResult{});
}
bool PlayFabBackend::HasPendingLadderResultForCurrentAccount() const { return false; }
bool PlayFabBackend::HasPendingLadderResultFor(const std::string&) const { return false; }
Task<LadderAttackResult> PlayFabBackend::SettlePendingLadderResult(std::string, int64_t, int64_t) {
    return FromResult(LadderAttackResult{});
}

}  // namespace qv
