// The economy operations that the managers settle by their own offline rules. Each refusal echoes its request.
#include "backend/offline/local_mock_backend.h"
#include "core/records/arena_records.h"
#include "core/records/battle_pass_records.h"
#include "core/records/battle_records.h"
#include "core/records/daily_reward_records.h"
#include "core/records/mission_records.h"
#include "core/records/reward_records.h"
#include "core/records/roulette_records.h"
#include "core/records/shop_records.h"
#include "core/records/upgrade_records.h"

namespace qv {
namespace {

// Turns down economy requests without touching a profile or any other state. Each method builds
// the result type of its operation, copies in the fields that identify the request, and passes it
// to Refuse, which adds the reason and wraps it in a task. Some refusals carry this code and
// others an empty one, so a caller cannot rely on the code alone to recognize them.
constexpr const char* kLocalMock = "local_mock";
// These four messages are shared by the query and the claims of one feature, so that both give the
// same reason.
constexpr const char* kMarket = "Local mock uses the offline daily-market implementation";
constexpr const char* kDailyReward = "Local mock uses the offline daily-reward implementation";
constexpr const char* kMission = "Local mock uses the offline mission implementation";
constexpr const char* kBattlePass = "Local mock uses the offline Battle Pass implementation";

// Takes the result by value and sets only its code and its message. Every other field stays as the
// caller built it, so a method must fill in its echo before calling. Leaving out the last argument
// gives an empty error code.
template <class Result>
Task<Result> Refuse(Result result, const char* message, const char* code = "") {
    result.errorCode = code;
    // DailyMarketResult carries its text in message, the other results in errorMessage. The choice
    // has to be made at compile time: with a plain if, both branches would be compiled for each
    // type, and a type without one of the fields would not build.
    if constexpr (std::is_same_v<Result, DailyMarketResult>) {
        result.message = message;
    } else {
        result.errorMessage = message;
    }
    return FromResult(std::move(result));
}

}  // namespace

// The stake is echoed beside the request id, and the code is left empty, as it is for the refills,
// hero progression, the shop, chests and sweeps.
Task<RouletteSpinResult> LocalMockBackend::RequestRouletteSpin(RouletteSpinRequest request) {
    return Refuse(RouletteSpinResult{.requestId = request.requestId, .stake = request.stake},
                  "Local mock uses the offline roulette implementation");
}

Task<EnergyRefillResult> LocalMockBackend::RequestEnergyRefill(EnergyRefillRequest request) {
    return Refuse(EnergyRefillResult{.requestId = request.requestId},
                  "Local mock uses the offline energy-refill implementation");
}

Task<ArenaRefillResult> LocalMockBackend::RequestArenaAttemptRefill(ArenaRefillRequest request) {
    return Refuse(ArenaRefillResult{.requestId = request.requestId},
                  "Local mock uses the offline arena-refill implementation");
}

Task<HeroProgressionResult> LocalMockBackend::RequestHeroProgression(HeroProgressionRequest request) {
    // AnswerTo builds the echo from the whole request, so the fields that it copies are chosen
    // there and not here.
    return Refuse(AnswerTo(request), "Local mock uses the offline hero-progression implementation");
}

Task<TrustedUpgradeResult> LocalMockBackend::RequestTrustedUpgrade(TrustedUpgradeRequest request) {
    // Unlike hero progression above, this refusal names the local mock in its code.
    return Refuse(AnswerTo(request), "Local mock uses offline progression upgrades", kLocalMock);
}

Task<ShopPurchaseResult> LocalMockBackend::RequestShopPurchase(ShopPurchaseRequest request) {
    return Refuse(ShopPurchaseResult{.requestId = request.requestId, .itemId = request.itemId},
                  "Local mock uses the offline shop implementation");
}

Task<ChestOpenResult> LocalMockBackend::RequestOpenChest(ChestOpenRequest request) {
    return Refuse(ChestOpenResult{.requestId = request.requestId, .chestItemKey = request.chestItemKey},
                  "Local mock uses the offline chest implementation");
}

// A query has no request to echo, so a default result is enough.
Task<DailyMarketResult> LocalMockBackend::GetDailyMarket() { return Refuse(DailyMarketResult{}, kMarket, kLocalMock); }

Task<DailyMarketResult> LocalMockBackend::RequestDailyMarketAction(DailyMarketRequest request) {
    return Refuse(DailyMarketResult{.requestId = request.requestId, .action = request.action}, kMarket, kLocalMock);
}

Task<DailyRewardStateResult> LocalMockBackend::GetDailyRewardState() {
    return Refuse(DailyRewardStateResult{}, kDailyReward, kLocalMock);
}

Task<DailyRewardClaimResult> LocalMockBackend::ClaimDailyReward(DailyRewardClaimRequest request) {
    DailyRewardClaimResult result;
    result.requestId = request.requestId;
    result.track = request.track;
    // The result is a named variable here, so it is moved into Refuse's by-value parameter to
    // spare a copy.
    return Refuse(std::move(result), kDailyReward, kLocalMock);
}

Task<ComebackRewardResult> LocalMockBackend::RequestComebackReward(ComebackRewardRequest request) {
    // The message differs in kind from the others: it points to no offline implementation, because
    // it says that there is no such reward.
    return Refuse(ComebackRewardResult{.requestId = request.requestId}, "Local mock has no comeback reward",
                  kLocalMock);
}

Task<MissionStateResult> LocalMockBackend::GetMissionState() {
    return Refuse(MissionStateResult{}, kMission, kLocalMock);
}

Task<MissionClaimResult> LocalMockBackend::ClaimMissionReward(MissionClaimRequest request) {
    MissionClaimResult result;
    result.requestId = request.requestId;
    result.missionId = request.missionId;
    return Refuse(std::move(result), kMission, kLocalMock);
}

Task<MissionClaimResult> LocalMockBackend::ClaimDailyMissionBundle(MissionBundleClaimRequest request) {
    MissionClaimResult result;
    result.requestId = request.requestId;
    // The bundle shares its result type with the single mission claim. This flag tells the two
    // apart, since a bundle has no mission id to echo.
    result.bundleClaim = true;
    return Refuse(std::move(result), kMission, kLocalMock);
}

Task<BattlePassStateResult> LocalMockBackend::GetBattlePassState() {
    return Refuse(BattlePassStateResult{}, kBattlePass, kLocalMock);
}

Task<BattlePassClaimResult> LocalMockBackend::ClaimBattlePassReward(BattlePassClaimRequest request) {
    BattlePassClaimResult result;
    // The tier and the premium flag are both echoed, because the same tier number can be asked for
    // with either value of the flag.
    result.requestId = request.requestId;
    result.tierNumber = request.tierNumber;
    result.premium = request.premium;
    return Refuse(std::move(result), kBattlePass, kLocalMock);
}

Task<StarRewardClaimResult> LocalMockBackend::ClaimStarReward(StarRewardClaimRequest request) {
    return Refuse(AnswerTo(request), "Local mock uses the offline star-reward implementation", kLocalMock);
}

Task<ServerSweepResult> LocalMockBackend::RequestSweep(SweepRequest request) {
    return Refuse(ServerSweepResult{.requestId = request.requestId, .stageId = request.stageId},
                  "Local mock uses the offline sweep implementation");
}

}  // namespace qv
