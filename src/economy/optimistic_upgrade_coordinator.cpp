// The queue itself: its entry points, queries, binding to an account and settlement barrier. The pump is in
// upgrade_pump.cpp and the reconciliation in upgrade_reconciliation.cpp.
#include "economy/optimistic_upgrade_coordinator.h"

#include <limits>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "backend/server_session.h"
#include "base/log.h"
#include "base/time.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/rules/upgrade_queue_rules.h"
#include "economy/skill_upgrade_manager.h"
#include "economy/upgrade_queue.h"
#include "economy/upgrade_transactions.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/skill_onboarding.h"

namespace qv::OptimisticUpgradeCoordinator {
namespace {

// Shows upgrades of gear, skills, leader abilities and heroes on the current player's profile at
// once and queues them for the server. A request passes the same gates in order: the profile must
// be the current one, no reward claim may be pending, and the transaction's projection must apply;
// only then is it enqueued, saved and the pump started. One shared QueueState ties the rest
// together: queries read its pending list, binding to another player keeps or clears that list,
// and the barriers wait for it to become empty.
constexpr const char* kSyncing = "Your reward is syncing. Try the upgrade again shortly.";
constexpr const char* kAtMax = "Already at max level";

std::shared_ptr<PlayerProfile> CurrentPlayer() {
    GameServices* services = GameServices::Instance();
    return services ? services->CurrentPlayer() : nullptr;
}

// The outbox settles first: a claim and an upgrade must never race on the same balances.
bool RefuseWhileClaimsSync() {
    // The refused request still starts the drain, so that a later try has a chance to find the
    // outbox empty.
    if (!OptimisticClaimCoordinator::HasPendingClaims()) return false;
    OptimisticClaimCoordinator::DrainAsync();
    return true;
}

// Expects a transaction whose projection is already on the profile. The save comes after the push,
// so the saved queue contains it, and the raised version marks any snapshot fetched earlier as
// outdated.
void Enqueue(TransactionPtr transaction) {
    State().Pending.push_back(std::move(transaction));
    ++State()._profileMutationVersion;
    SaveDurableUpgrades();
}

// A listener's exception is logged and goes no further, so the caller finishes its own steps.
// ResetForAccountChange, for one, still raises the settled event when a screen fails on the
// profile change.
void Raise(Event<>& event) {
    try {
        event.RaiseOrThrow();
    } catch (const std::exception& fault) {
        Log::Exception(fault);
    }
}

// Clearing the running flag also releases a caller that waits in AwaitPumpStopped. The pending
// list is left alone, because BeginProfile may keep it while ResetForAccountChange empties it.
void AdvanceGeneration(const PlayerProfile* profile, std::string playerId) {
    QueueState& state = State();
    state._boundProfile = profile;
    state._pumpRunning = false;
    ++state._pumpGeneration;
    state._boundPlayerId = std::move(playerId);
}

UpgradeResult RefusedUpgrade(int level, std::string message) {
    return {.newLevel = level, .previousLevel = level, .errorMessage = std::move(message)};
}

// The projection goes first: when it is refused, nothing has been queued or saved, and the
// unchanged level goes back with the transaction's own message. The levels and costs of a success
// are read from the transaction after projecting. `notice` may be null, as it is for leader
// upgrades.
template <class Transaction>
UpgradeResult QueueTomeUpgrade(std::shared_ptr<Transaction> transaction, int level, void (*notice)()) {
    if (!transaction->TryApplyProjection()) return RefusedUpgrade(level, transaction->ErrorMessage);
    Enqueue(transaction);
    if (notice) notice();
    StartPump();
    return {.success = true,
            .newLevel = transaction->NewLevel,
            .previousLevel = transaction->PreviousLevel,
            .tomesSpent = transaction->TomesSpent,
            .goldSpent = transaction->GoldSpent};
}

}  // namespace

QueueState& State() {
    static QueueState state;
    return state;
}

// A second on, so that no real moment reads as the unset 0.
double MonotonicNow() { return Time::RealtimePrecise() + 1; }

// An unset start (0) or one that lies ahead of the clock counts as infinitely long ago, so a wait
// or guard measured from it reads as expired instead of lasting forever. From 11.0 to 11.25 it
// gives 250.
double MonotonicElapsedMilliseconds(double started) {
    const double now = MonotonicNow();
    if (started <= 0 || started > now) return std::numeric_limits<double>::max();
    return (now - started) * 1000;
}

// Compares the object's address, not the player id: another copy of the same player's profile is
// refused, since an upgrade projected on it would not show in the game.
bool IsCurrentProfile(const PlayerProfile* profile) {
    const GameServices* services = GameServices::Instance();
    return profile && services && services->CurrentPlayer().get() == profile;
}

// A backend without a server session, or none at all, gives -1.
int64_t AccountGenerationOf(const IBackendService* backend) {
    const auto* server = dynamic_cast<const IServerSession*>(backend);
    return server ? server->AccountGeneration() : -1;
}

void RaiseProfileChanged() { Raise(ProfileChanged()); }
void RaiseQueueSettled() { Raise(QueueSettled()); }

bool OwnsRequestIdInQueue(const std::string& requestId) {
    if (requestId.empty()) return false;
    for (const TransactionPtr& transaction : State().Pending) {
        if (transaction->RequestId() == requestId) return true;
    }
    return false;
}

GearUpgradeResult QueueGearUpgrade(PlayerProfile& profile, const OwnedGearData& gear, int targetLevel) {
    if (!IsCurrentProfile(&profile) || gear.instanceId.empty()) return {.errorMessage = "Invalid gear upgrade"};
    if (RefuseWhileClaimsSync()) return {.errorCode = "reward_syncing", .errorMessage = kSyncing};
    const OwnedGearData* owned = profile.GetGearByInstanceId(gear.instanceId);
    // The profile's own record wins over the caller's copy, whose level may lag behind upgrades
    // that are already projected.
    const int level = owned ? owned->level : gear.level;
    // Counts the steps still to take, with the target capped at the maximum. Owned level 4 and
    // target 7 give 3 steps; a target of 4 or less gives none and is refused, as is gear at the
    // maximum.
    const int levels = std::min(targetLevel, GearUpgradeManager::MAX_GEAR_LEVEL) - level;
    if (levels < 1) return {.previousLevel = level, .newLevel = level, .errorMessage = kAtMax};

    // The transaction gets the shared pointer, since the reference alone could not keep the
    // profile alive while it is queued. IsCurrentProfile has just established that both are the
    // same object.
    auto transaction = std::make_shared<GearTransaction>(CurrentPlayer(), gear.instanceId, levels);
    if (!transaction->TryApplyProjection())
        return {.previousLevel = level, .newLevel = level, .errorMessage = transaction->ErrorMessage};
    Enqueue(transaction);
    GearOnboarding::NotifyUpgradePerformed();
    StartPump();
    return {.success = true,
            .previousLevel = transaction->PreviousLevel,
            .newLevel = transaction->NewLevel,
            .goldSpent = transaction->GoldSpent,
            .materialsSpent = transaction->MaterialRows()};
}

UpgradeResult QueueSkillUpgrade(PlayerProfile& profile, std::string_view heroId, int skillIndex,
                                ItemCategory requestedTome, int targetLevel) {
    if (!IsCurrentProfile(&profile) || heroId.empty() || skillIndex < 0 || skillIndex > 2)
        return {.errorMessage = "Invalid skill upgrade"};
    if (RefuseWhileClaimsSync()) return {.errorMessage = kSyncing};
    // The level already includes queued upgrades, because each projection changes the profile at
    // once. A second request therefore counts on from the first.
    const int level = profile.GetSkillLevel(heroId, skillIndex);
    const int levels = std::min(targetLevel, SkillUpgradeManager::MAX_SKILL_LEVEL) - level;
    if (levels < 1) return RefusedUpgrade(level, kAtMax);
    return QueueTomeUpgrade(
        std::make_shared<SkillTransaction>(CurrentPlayer(), std::string(heroId), skillIndex, requestedTome, levels),
        level, &SkillOnboarding::NotifyUpgradePerformed);
}

UpgradeResult QueueLeaderUpgrade(PlayerProfile& profile, std::string_view heroId, Rarity fallbackRarity,
                                 int targetLevel) {
    if (!IsCurrentProfile(&profile) || heroId.empty()) return {.errorMessage = "Invalid leader upgrade"};
    if (RefuseWhileClaimsSync()) return {.errorMessage = kSyncing};
    const int level = profile.GetLeaderAbilityLevel(heroId);
    const int levels = std::min(targetLevel, TomePrices::kMaxLevel) - level;
    if (levels < 1) return RefusedUpgrade(level, kAtMax);
    return QueueTomeUpgrade(
        std::make_shared<LeaderTransaction>(CurrentPlayer(), std::string(heroId), fallbackRarity, levels), level,
        nullptr);
}

HeroProgressionResult QueueHeroProgression(PlayerProfile& profile, std::string_view heroId, std::string_view heroName,
                                           std::string_view action) {
    const bool knownAction = action == "level_up" || action == "level_max" || action == "star_up";
    if (!IsCurrentProfile(&profile) || heroId.empty() || !knownAction) return {.errorMessage = "Invalid hero upgrade"};
    // Every refusal below echoes the action and the hero, so the caller can tell which request it
    // answers. An invalid request above returns without them.
    const HeroProgressionResult refusal{
        .action = std::string(action), .heroId = std::string(heroId), .heroName = std::string(heroName)};
    if (RefuseWhileClaimsSync()) {
        HeroProgressionResult syncing = refusal;
        syncing.errorCode = "reward_syncing";
        syncing.errorMessage = kSyncing;
        return syncing;
    }
    // No level is capped here, unlike for gear and tomes: whether the hero can take the step is
    // left to the projection.
    auto transaction = std::make_shared<HeroProgressionTransaction>(CurrentPlayer(), std::string(heroId), heroName,
                                                                    std::string(action));
    if (!transaction->TryApplyProjection()) {
        HeroProgressionResult refused = refusal;
        refused.errorMessage = transaction->ErrorMessage;
        return refused;
    }
    Enqueue(transaction);
    StartPump();
    return transaction->ImmediateResult();
}

int GetHeroLevelGoldCost(int currentLevel) { return UpgradeQueueRules::HeroLevelGoldCost(currentLevel); }

bool IsTerminalBusinessError(std::string_view errorCode) {
    return UpgradeQueueRules::IsTerminalBusinessError(errorCode);
}

// Tries the hero table by id first and the server's naming second. Only when both fail does the
// caller's tome count, and then in normalized form.
ItemCategory ResolveCanonicalTome(std::string_view heroId, ItemCategory fallback) {
    const HeroData* hero = HeroDatabase::GetById(heroId);
    if (!hero) hero = HeroDatabase::ResolveServerHero(heroId);
    return hero ? SkillUpgradeManager::GetRequiredTome(hero->rarity) : SkillUpgradeManager::NormalizeTomeType(fallback);
}

bool HasPending() { return !State().Pending.empty(); }
// A pause with nothing queued does not count, so an idle queue never holds up a fight.
bool IsRecoveryPaused() { return State()._pumpPausedForConnectivity && HasPending(); }
int64_t ProfileMutationVersion() { return State()._profileMutationVersion; }

bool HasPendingEnergyCredit(const PlayerProfile* profile) {
    if (!profile) return false;
    for (const TransactionPtr& transaction : State().Pending) {
        if (transaction->Profile().get() == profile && transaction->EnergyCredit() >= 1) return true;
    }
    return false;
}

bool OwnsRequestId(std::string_view requestId) { return OwnsRequestIdInQueue(std::string(requestId)); }

// Binding the same object with the same player id again changes nothing. A null profile never
// takes that shortcut: it unbinds and empties the queue.
void BeginProfile(std::shared_ptr<PlayerProfile> profile) {
    QueueState& state = State();
    std::string playerId = profile ? profile->playerId : std::string();
    if (profile && profile.get() == state._boundProfile && playerId == state._boundPlayerId) return;
    // The first transaction stands for the whole queue: its upgrades are kept when it belongs to
    // this very profile object. Otherwise they were projected on another object and are dropped.
    const bool keep = profile && !state.Pending.empty() && state.Pending.front()->Profile() == profile;
    const bool dropped = !keep && !state.Pending.empty();
    AdvanceGeneration(profile.get(), std::move(playerId));
    if (!keep) state.Pending.clear();
    state._pumpPausedForConnectivity = false;
    ++state._profileMutationVersion;
    // Barriers that wait on the dropped transactions would otherwise sit until their timeout. A
    // kept queue starts the pump again, since the new generation has just marked it as not
    // running.
    if (dropped) {
        RaiseQueueSettled();
    } else if (!state.Pending.empty()) {
        StartPump();
    }
}

// Forgets everything tied to the former account: the queue, the dispatch times, the snapshot guard
// and the mission journal. Whether anything was queued is noted before the clearing, because only
// then does the settled event have waiters to wake.
void ResetForAccountChange() {
    QueueState& state = State();
    const bool held = !state.Pending.empty();
    AdvanceGeneration(nullptr, {});
    state.Pending.clear();
    state._lastUpgradeDispatchTimestamp = 0;
    state._lastMissionDispatchTimestamp = 0;
    state._lastMissionDispatchPlayerId.clear();
    state._pumpPausedForConnectivity = false;
    state._snapshotGuardUntilTimestamp = 0;
    ForgetMissionIntentJournal();
    // The smallest value cannot be mistaken for the -1 that AccountGenerationOf gives for a
    // backend without a session.
    state._lastMissionDispatchAccountGeneration = std::numeric_limits<int64_t>::min();
    ++state._profileMutationVersion;
    RaiseProfileChanged();
    if (held) RaiseQueueSettled();
}

void ResumePendingAfterConnectivity() {
    State()._pumpPausedForConnectivity = false;
    if (HasPending()) StartPump();
}

namespace {

// True means only that the queue is empty, which it also is after BeginProfile or an account
// change dropped it; it does not prove that the server confirmed the upgrades.
Task<bool> WaitForQueueSettled(int limitMs, std::string operation) {
    const CompletionSource<bool> settled;
    const Lifetime listening;
    QueueSettled().Subscribe(listening, [settled] {
        // The queue is checked again because an upgrade may have been added by the time the event
        // arrives. The event can come more than once, hence the Try form.
        if (!HasPending()) settled.TrySetResult(true);
    });
    co_await WhenAny(settled.GetTask(), Delay(limitMs));
    // The queue decides, not which task finished first, so a settlement that coincides with the
    // timeout still counts.
    if (!HasPending()) co_return true;
    Log::Warning("[OptimisticUpgrade] Settlement barrier timed out for {}; continuing against server authority.",
                 operation);
    AnalyticsTracker::Track("economy_settlement_timeout",
                            {{"operation", operation},
                             {"timeout_ms", limitMs},
                             {"pending_count", static_cast<int>(State().Pending.size())}});
    co_return false;
}

}  // namespace

Task<bool> WaitForSettlementAsync(int timeoutMs, std::string operation) {
    if (!HasPending()) return FromResult(true);
    // Keeps the wait between a quarter of a second and a minute: 0 becomes 250, and 90,000 becomes
    // 60,000.
    return WaitForQueueSettled(std::clamp(timeoutMs, 250, 60'000), operation.empty() ? "economy" : operation);
}

Task<bool> WaitForSettlementBeforeFightAsync(std::string operation) {
    if (!HasPending()) return FromResult(true);
    if (IsRecoveryPaused()) return FromResult(false);
    const int queued = static_cast<int>(State().Pending.size());
    // Each queued transaction adds one dispatch interval to the allowance, but the called function
    // still cuts the total at its one-minute limit.
    return WaitForSettlementAsync(DefaultSettlementBarrierTimeoutMs + LedgerDispatchSpacingMs * queued,
                                  std::move(operation));
}

namespace {

Task<bool> AwaitPumpStopped(int limitMs) {
    const double started = MonotonicNow();
    while (State()._pumpRunning && MonotonicElapsedMilliseconds(started) < limitMs) co_await Delay(50);
    co_return !State()._pumpRunning;
}

}  // namespace

// Pausing comes before waiting, and the pause stays on afterwards, even on a timeout;
// ResumePendingAfterConnectivity lifts it. An empty queue is neither paused nor waited for. True
// says that the pump stands still, not that the queue is empty.
Task<bool> QuiesceForAuthoritativeRecoveryAsync(int timeoutMs) {
    if (!HasPending()) return FromResult(true);
    State()._pumpPausedForConnectivity = true;
    return AwaitPumpStopped(std::clamp(timeoutMs, 250, 15'000));
}

std::vector<std::string> ApplyCanonicalSnapshot(PlayerProfile& profile, const TrustedProfileSnapshot& snapshot) {
    QueueState& state = State();
    const std::pair energyBefore(profile.energy, profile.maxEnergy);
    // The flag must be cleared on both ways out. Left set after an exception, it would report a
    // snapshot in progress from then on.
    state._applyingCanonicalSnapshot = true;
    std::vector<std::string> newHeroIds;
    try {
        newHeroIds = profile.ApplyTrustedSnapshot(snapshot, true, false);
    } catch (...) {
        state._applyingCanonicalSnapshot = false;
        throw;
    }
    state._applyingCanonicalSnapshot = false;
    // Energy listeners hear of it only if the amount or the maximum really changed, which is why
    // both were noted before applying.
    if (std::pair(profile.energy, profile.maxEnergy) != energyBefore) EnergyManager::NotifyAuthoritativeChanged();
    return newHeroIds;
}

Event<>& ProfileChanged() {
    static Event<> event;
    return event;
}

Event<>& QueueSettled() {
    static Event<> event;
    return event;
}

}  // namespace qv::OptimisticUpgradeCoordinator
