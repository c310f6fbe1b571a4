// A server that does what the test tells it to, and remembers what it was asked.
//
//     auto& summon = backend->On(&IBackendService::RequestSummon);
//     summon.Hang();
//     ...
//     summon.Release({.success = true, .requestId = summon.LastRequest().requestId});
//
// It starts signed in. Unless scripted, the start-up operations and saving succeed, and everything else answers an
// empty record, which is a failure.
#pragma once

#include <any>
#include <deque>
#include <functional>
#include <stdexcept>
#include <tuple>

#include "backend/backend_service.h"

namespace qv::test {

// One backend method under script, with a record of what it was asked. A call takes the oldest
// queued answer if there is one, else the standing behaviour, else a default Result. Setting a new
// behaviour leaves queued answers, the record and calls that already hang alone: after Hang, one
// call and then Answer, that call still waits for Release.
template <class Result, class... Args>
class ScriptedOperation {
public:
    // Each of these four holds for every later call.
    void Answer(Result result) { _behaviour = Answering(std::move(result)); }
    // The function runs inside Call, so an exception from it leaves Call directly, where Throw
    // puts one in the task. Each call runs a fresh copy of the behaviour, so a counter captured by
    // value starts again: [n = 0]() mutable { return ++n; } answers 1 every time. Capture such
    // state by reference.
    void AnswerWith(std::function<Result(Args...)> answer) {
        _behaviour = [answer](Args... args) { return FromResult<Result>(answer(args...)); };
    }
    void Throw(std::string message = "scripted fault") {
        _behaviour = [message](Args...) {
            const CompletionSource<Result> source;
            source.TrySetException(std::runtime_error(message));
            return source.GetTask();
        };
    }
    void Hang() {
        // Captures this, so the operation must not move once this is set. Each call adds a source
        // of its own: three calls need three Releases.
        _behaviour = [this](Args...) { return _hanging.emplace_back().GetTask(); };
    }
    void Cancel() {
        _behaviour = [](Args...) {
            const CompletionSource<Result> source;
            source.TrySetCanceled();
            return source.GetTask();
        };
    }
    // Gives no task at all, as a backend that cannot send.
    void GiveNoTask() {
        // Differs from an unscripted call, which gets a finished task with a default result.
        _behaviour = [](Args...) { return Task<Result>(); };
    }

    // Queues an answer for one call, ahead of the standing behaviour.
    void AnswerOnce(Result result) { _queued.push_back(Answering(std::move(result))); }

    // Answers the oldest hanging call. Its caller resumes in the next frame.
    void Release(Result result) {
        // With no call hanging, at(0) throws std::out_of_range, so a Release that comes too early
        // stops the test here.
        _hanging.at(0).TrySetResult(std::move(result));
        _hanging.pop_front();
    }

    int Calls() const { return static_cast<int>(_calls.size()); }
    // Calls are numbered from 0, and an index out of range throws. The reference points into a
    // vector that the next Call may reallocate, so copy what must outlive it.
    const std::tuple<Args...>& Arguments(int call) const { return _calls.at(call); }
    // The first argument of a call.
    const auto& Request(int call) const { return std::get<0>(Arguments(call)); }
    // Before the first call this asks for index -1, which becomes a huge unsigned number, and at()
    // throws. It does not compile for an operation without arguments, whose tuple has no element
    // 0.
    const auto& LastRequest() const { return Request(Calls() - 1); }

    Task<Result> Call(Args... args) {
        // Recorded before the behaviour runs, so an AnswerWith function already finds its own call
        // in LastRequest, and a call that hangs or faults counts too.
        _calls.emplace_back(args...);
        // A copy, because an AnswerWith function may script this same operation anew, which would
        // otherwise destroy the function while it runs.
        Behaviour behaviour = _behaviour;
        if (!_queued.empty()) {
            behaviour = std::move(_queued.front());
            _queued.pop_front();
        }
        // The default depends on the type: false for bool, null for a shared pointer, an empty
        // vector or optional.
        return behaviour ? behaviour(args...) : FromResult(Result{});
    }

private:
    using Behaviour = std::function<Task<Result>(Args...)>;

    static Behaviour Answering(Result result) {
        // The lambda keeps its result and hands out a copy, so a standing answer serves any number
        // of calls. Copies of a shared pointer still lead to one object.
        return [result = std::move(result)](Args...) { return FromResult<Result>(result); };
    }

    Behaviour _behaviour;
    std::deque<Behaviour> _queued;
    std::deque<CompletionSource<Result>> _hanging;
    std::vector<std::tuple<Args...>> _calls;
};

class ScriptedBackend : public IBackendService, public IReferralBackend {
public:
    ScriptedBackend();

    // Finds the operation for a method, or adds an unscripted one on first use, so test and
    // override reach the same one whichever comes first. Pass the interface's method:
    // &ScriptedBackend::RequestSummon has another pointer type and would get an operation that no
    // override calls.
    template <class Interface, class Result, class... Args>
    ScriptedOperation<Result, Args...>& On(Task<Result> (Interface::*method)(Args...)) {
        // A local type of a function template, so each interface and signature has its own Entry,
        // and the any_cast below gives null for entries of other signatures.
        struct Entry {
            decltype(method) key;
            ScriptedOperation<Result, Args...> operation;
        };
        for (std::any& stored : _operations) {
            Entry* entry = std::any_cast<Entry>(&stored);
            // The cast alone is not enough: BeginBattle and SubmitBattleResult differ in result
            // type, but SubmitWeeklyBossEventScore and SubmitWeeklyRelicEventScore match in full,
            // and only the key separates them.
            if (entry && entry->key == method) return entry->operation;
        }
        return std::any_cast<Entry&>(_operations.emplace_back(Entry{method})).operation;
    }

    std::string playerId = "player-1";
    // Set by the test alone; a login, scripted to succeed or fail, does not change it.
    bool authenticated = true;
    // Makes the game follow its offline rules.
    bool offline = false;
    // What LoadPlayerProfile answers unless scripted.
    std::shared_ptr<PlayerProfile> profile;

    // These three return plain values, not tasks, so On cannot script them; the fields above do.
    bool IsOffline() const override { return offline; }
    bool IsAuthenticated() const override { return authenticated; }
    std::string PlayerId() const override { return playerId; }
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
    // A default argument follows the static type of the object, so this one serves calls made
    // through ScriptedBackend, not those through the interface.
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
    // A deque, because adding at its end leaves the other elements in place. References from On
    // and the pointer that Hang captures rely on that; a vector would break both when it grows.
    std::deque<std::any> _operations;
};

}  // namespace qv::test
