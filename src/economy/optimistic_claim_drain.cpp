// The claim outbox's drain: one run at a time sends the head of the outbox, paced by family and backed off after a
// failure, and raises OutboxSettled when it finds the outbox empty.
#include <array>
#include <limits>
#include <optional>

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/time.h"
#include "economy/optimistic_claim_outbox.h"
#include "economy/rules/economy_request_rules.h"
#include "progression/comeback_reward_manager.h"
#include "progression/daily_reward_manager.h"
#include "referral/referral_manager.h"

namespace qv::OptimisticClaimCoordinator {
namespace {

namespace Rules = EconomyRequestRules;

// Sends stored claims to the service one at a time from the front of the outbox. DrainAsync takes
// the draining flag, RunPassesAsync paces and settles the head entry, and Finish refreshes
// dependent state and announces an empty outbox. The account generation and owner id captured at
// the start are compared again around the waits in the loop, so a run stops once the account has
// changed. WaitForSettlementAsync starts a drain and polls until the outbox is empty, the account
// changes or its time runs out.
constexpr const char* kLogTag = "[OptimisticClaim] ";
constexpr int kBarrierPollMs = 50;

// Families that are paced apart from each other. The values index the array in Ledgers, so Count
// must stay last.
enum class Ledger {
    Star,
    BattlePass,
    DailyReward,
    DailyMarketGift,
    ComebackReward,
    LimitedProgress,
    WeeklyArena,
    Referral,
    Count
};

// The real time of each family's last dispatch.
std::array<std::optional<double>, static_cast<size_t>(Ledger::Count)>& Ledgers() {
    static std::array<std::optional<double>, static_cast<size_t>(Ledger::Count)> ledgers;
    return ledgers;
}

// The three star kinds share one slot, so a star_boss claim straight after a star_chapter claim is
// paced against it. A kind without a line here falls into the battle pass slot.
Ledger LedgerOf(std::string_view kind) {
    if (kind == "star_chapter" || kind == "star_hard_chapter" || kind == "star_boss") return Ledger::Star;
    if (kind == "daily_reward") return Ledger::DailyReward;
    if (kind == "daily_market_gift") return Ledger::DailyMarketGift;
    if (kind == "comeback_reward") return Ledger::ComebackReward;
    if (kind == "limited_progress_event") return Ledger::LimitedProgress;
    if (kind == "weekly_arena_progress") return Ledger::WeeklyArena;
    if (kind == "referral_milestone") return Ledger::Referral;
    return Ledger::BattlePass;
}

double MonotonicElapsedMilliseconds(const std::optional<double>& since) {
    const double now = Time::RealtimePrecise();
    if (!since || now < *since) return std::numeric_limits<double>::max();
    return (now - *since) * 1000;
}

Task<> PaceLedgerFamilyAsync(std::string kind) {
    std::optional<double>& last = Ledgers()[static_cast<size_t>(LedgerOf(kind))];
    co_await Delay(Rules::ClaimPacingWaitMs(MonotonicElapsedMilliseconds(last)));
    // Stamped after the wait and before the send, so the spacing runs from one dispatch to the
    // next and does not depend on how long the service takes.
    last = Time::RealtimePrecise();
}

// The generation catches a reset even if the same player signs in again; the owner id catches a
// changed player before the reset has run.
bool IsCurrent(int generation, const std::string& owner) {
    return State().accountGeneration == generation && CurrentOwnerId() == owner;
}

// True takes the entry out of the outbox, false keeps it at the head for another attempt.
Task<bool> SettleOneAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                          std::string owner) {
    if (!entry) co_return true;
    const std::string& kind = entry->kind;
    if (kind == "star_chapter" || kind == "star_hard_chapter" || kind == "star_boss")
        co_return co_await SettleStarAsync(services, entry, generation, owner);
    if (kind == "daily_reward") co_return co_await SettleDailyRewardAsync(services, entry, generation, owner);
    if (kind == "daily_market_gift") co_return co_await SettleDailyMarketGiftAsync(services, entry, generation, owner);
    if (kind == "comeback_reward") co_return co_await SettleComebackRewardAsync(services, entry, generation, owner);
    if (kind == "weekly_arena_progress")
        co_return co_await SettleWeeklyArenaProgressAsync(services, entry, generation, owner);
    if (kind == "limited_progress_event")
        co_return co_await SettleLimitedProgressEventAsync(services, entry, generation, owner);
    if (kind == "referral_milestone") co_return co_await SettleReferralAsync(services, entry, generation, owner);
    // An unknown kind counts as finished, so it leaves the queue instead of blocking the entries
    // behind it.
    if (kind != "battle_pass") co_return true;
    try {
        co_return co_await SettleBattlePassAsync(services, entry, generation, owner);
    } catch (const std::exception& fault) {
        if (IsCurrent(generation, owner)) Log::Warning("{}Settle threw (will retry): {}", kLogTag, fault.what());
        co_return false;
    }
}

void RefreshSettledStates(int generation, const std::string& owner) {
    CoordinatorState& state = State();
    if (state.dailyRewardStateRefreshPending && IsCurrent(generation, owner)) {
        // Cleared before the call, so a refresh requested while the call runs stays pending for a
        // later drain.
        state.dailyRewardStateRefreshPending = false;
        DailyRewardManager::CheckAndAdvanceAsync();
    }
    if (state.dailyMarketGiftStateRefreshPending && IsCurrent(generation, owner)) {
        state.dailyMarketGiftStateRefreshPending = false;
        NotifyDailyMarketGiftStateChanged();
    }
    if (IsCurrent(generation, owner)) {
        ReferralManager::RefreshAfterInstantClaimsSettled(owner);
        ComebackRewardManager::RefreshAfterInstantClaimsSettled(owner);
    }
}

// A run that pauses or uses up its passes with entries left raises nothing. An outbox that was
// empty from the start still raises the event, but without the profile refresh, which needs at
// least one settled entry.
void Finish(int generation, const std::string& owner, bool settledAny) {
    const bool empty = State().outbox && State().outbox->entries.empty();
    if (!empty) return;
    if (settledAny && IsCurrent(generation, owner)) RequestTrustedRefresh();
    RefreshSettledStates(generation, owner);
    OutboxSettled().RaiseReporting(
        [](const std::exception& fault) { Log::Warning("{}OutboxSettled handler threw: {}", kLogTag, fault.what()); });
}

// False when the run must stop without finishing: the account changed, or someone else took the head meanwhile.
Task<bool> RunPassesAsync(int generation, std::string owner, std::shared_ptr<bool> settledAny) {
    // One pass is one attempt at the head, so a retry uses up a pass just as a new entry does.
    for (int pass = 0; pass < MaxPassesPerDrain; ++pass) {
        if (!IsCurrent(generation, owner)) co_return false;
        if (!State().outbox || State().outbox->entries.empty()) co_return true;
        // The copied pointer keeps the entry alive across the waits below, even if the outbox is
        // replaced meanwhile.
        const std::shared_ptr<ClaimEntry> entry = State().outbox->entries.front();
        co_await PaceLedgerFamilyAsync(entry->kind);
        if (!IsCurrent(generation, owner)) co_return false;
        const bool settled = co_await SettleOneAsync(GameServices::Instance(), entry, generation, owner);
        if (!IsCurrent(generation, owner)) co_return false;
        auto& entries = State().outbox->entries;
        if (settled) {
            // Other code may have removed the entry during the wait. Comparing pointers keeps the
            // erase below from dropping a claim that was not settled here.
            if (entries.empty() || entries.front() != entry) co_return false;
            entries.erase(entries.begin());
            *settledAny = true;
            SaveOutbox();
            continue;
        }
        ++entry->attempts;
        SaveOutbox();
        // The count is not reset, so the next drain makes one more attempt at this entry and, if
        // that fails, pauses again at once. Entries behind it wait as well.
        if (entry->attempts >= MaxAttemptsBeforeIdle) {
            Log::Warning("{}Pausing retries (resumes on next kick): {}", kLogTag, entry->requestId);
            co_return true;
        }
        co_await Delay(Rules::ClaimRetryDelayMs(entry->attempts));
    }
    co_return true;
}

}  // namespace

void ResetDispatchLedgers() { Ledgers().fill(std::nullopt); }

void ReapplyStoredProjections(GameServices* services, const std::string& ownerId) {
    if (!State().outbox) return;
    // The loop walks the live list, so ReapplyStarPresentation must not add or remove entries.
    for (const std::shared_ptr<ClaimEntry>& entry : State().outbox->entries) {
        if (LedgerOf(entry->kind) == Ledger::Star) ReapplyStarPresentation(services, *entry, ownerId);
    }
}

Task<> DrainAsync() {
    GameServices* services = GameServices::Instance();
    if (!services || !services->Backend() || !services->CurrentPlayer() || services->Backend()->IsOffline()) co_return;
    const std::string owner = services->Backend()->PlayerId();
    if (owner.empty()) co_return;
    EnsureLoaded();
    if (State().loadedOwnerId != owner) co_return;
    // Done before the draining test, so a call made while another drain runs still brings the star
    // projections back.
    ReapplyStoredProjections(services, owner);
    if (State().draining) co_return;
    // Nothing suspends between the test and this line, so a second call cannot slip in between
    // them.
    State().draining = true;
    const int generation = State().accountGeneration;
    // A drain of an account that is gone leaves the flag to the drain of the next.
    const ScopeExit release([generation] {
        if (State().accountGeneration == generation) State().draining = false;
    });
    const auto settledAny = std::make_shared<bool>(false);
    if (co_await RunPassesAsync(generation, owner, settledAny)) Finish(generation, owner, *settledAny);
}

// True means that the outbox is empty, not that the claims were accepted, since refused ones leave
// it too. A negative timeout counts as zero, and an empty outbox still gives true then.
Task<bool> WaitForSettlementAsync(int timeoutMs) {
    const int limitMs = std::max(0, timeoutMs);
    EnsureLoaded();
    const int generation = State().accountGeneration;
    const std::string owner = State().loadedOwnerId.value_or("");
    if (owner.empty()) co_return false;
    // Not awaited. If a drain is already running, this call returns early and the loop below
    // watches the other one's progress.
    DrainAsync();
    const Stopwatch waited;
    while (true) {
        // Must come before HasPendingClaims, which loads the outbox of the current account; an
        // empty outbox of the next player would otherwise pass for a settled one.
        if (State().accountGeneration != generation || CurrentOwnerId() != owner) co_return false;
        if (!HasPendingClaims()) co_return true;
        // Tested once per poll, so the wait can overrun: with a limit of 120 the tests fall near
        // 0, 50, 100 and 150 ms, and the last one gives up.
        if (waited.ElapsedSeconds() * 1000 >= limitMs) co_return false;
        co_await Delay(kBarrierPollMs);
    }
}

Event<>& OutboxSettled() {
    static Event<> event;
    return event;
}

Event<>& DailyMarketGiftStateChanged() {
    static Event<> event;
    return event;
}

void NotifyDailyMarketGiftStateChanged() {
    if (!DailyMarketGiftStateChanged().HasListeners()) return;
    DailyMarketGiftStateChanged().RaiseReporting([](const std::exception& fault) {
        Log::Warning("{}Daily Market state handler threw: {}", kLogTag, fault.what());
    });
}

}  // namespace qv::OptimisticClaimCoordinator
