// The claim outbox's storage: one outbox and one memory of refused request ids for each account.
#include "economy/optimistic_claim_outbox.h"

#include <algorithm>

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/strings.h"
#include "campaign/chapter_star_reward_manager.h"
#include "core/profile/player_profile.h"
#include "economy/rules/economy_request_rules.h"
#include "events/rules/weekly_arena_progress_projection.h"
#include "platform/prefs.h"
#include "platform/stored_record.h"

namespace qv::OptimisticClaimCoordinator {
namespace {

// Holds the pending claims and the refused request ids of the signed-in account, in memory and in
// the preferences store. EnsureLoaded and EnsureRejectionsLoaded compare the owner they last
// loaded for with the backend's player and load again when the two differ. Changes go into the
// shared CoordinatorState first and are then written as a whole by SaveOutbox and SaveRejections,
// which refuse to write for another account. ResetForAccountChange empties that state and raises
// the generation by which running coroutines notice the change.
constexpr const char* kLogTag = "[OptimisticClaim] ";

std::string OutboxKey(std::string_view owner) { return ScopedOutboxPrefsPrefix + std::string(owner); }
std::string RejectedKey(std::string_view owner) { return ScopedRejectedPrefsPrefix + std::string(owner); }

// A trusted profile shows what the server holds now, so a refusal that depended on the player's state may be wrong.
void ForgetPassingRejections() { State().passingRejectedIds.clear(); }

void ListenForTrustedProfiles() {
    // The static initialiser runs once per process, so repeated calls of EnsureLoaded do not
    // subscribe again.
    static const bool listening = [] {
        GameServices::AuthoritativeProfileApplied().Subscribe(kForever, &ForgetPassingRejections);
        return true;
    }();
    (void)listening;
}

// An outbox that an older version kept under one key for whoever was signed in.
std::string AdoptLegacyOutbox(const std::string& owner) {
    const std::string text = Prefs::GetString(OutboxPrefsKey);
    const std::string legacyOwner = Prefs::GetString(LegacyOutboxOwnerPrefsKey);
    if (text.empty()) return {};
    if (legacyOwner.empty()) {
        Log::Warning("{}Discarding ownerless legacy outbox; canonical profile will reconcile it.", kLogTag);
    } else if (legacyOwner != owner) {
        // Leaves before the deletes below, so the old keys stay in place until their own owner
        // signs in.
        return {};
    } else {
        // The copy under the owner's key is written before the old keys go. ReadOutbox depends on
        // it, because it loads the record from that key and uses the returned text just to see
        // whether there is anything to load.
        Prefs::SetString(OutboxKey(owner), text);
    }
    Prefs::DeleteKey(OutboxPrefsKey);
    Prefs::DeleteKey(LegacyOutboxOwnerPrefsKey);
    Prefs::Save();
    return legacyOwner.empty() ? std::string() : text;
}

OutboxModel ReadOutbox(const std::string& owner) {
    std::string text = Prefs::GetString(OutboxKey(owner));
    if (text.empty()) text = AdoptLegacyOutbox(owner);
    if (IsBlank(text)) return {};
    std::string error;
    // What cannot be read is kept aside, never overwritten by the next save.
    std::optional<OutboxModel> model = LoadStoredRecord<OutboxModel>(OutboxKey(owner), &error);
    if (!model) {
        Log::Warning("{}Outbox load failed, starting empty: {}", kLogTag, error);
        return {};
    }
    // The rest of the code reads entries without testing for null, so null ones must not get past
    // this point.
    std::erase(model->entries, nullptr);
    // The profile of this run never held these projections.
    for (const auto& entry : model->entries) entry->projectionApplied = false;
    return *std::move(model);
}

// Stores the ordered list, not the set: trimming needs to know which id is oldest, and the set can
// be rebuilt from the list. Passing refusals are left out.
void SaveRejections() {
    const CoordinatorState& state = State();
    if (!state.loadedRejectedOwnerId || state.loadedRejectedOwnerId->empty() ||
        *state.loadedRejectedOwnerId != CurrentOwnerId())
        return;
    if (!SaveStoredRecord(RejectedKey(*state.loadedRejectedOwnerId), RejectedModel{state.rejectedOrder}))
        Log::Warning("{}Rejection memo save failed: the store could not be written", kLogTag);
}

// Counts entries whose projection this run has applied, and answers false for a profile that is
// not the current player's own object.
template <class Test>
bool AnyProjected(const PlayerProfile* profile, Test test) {
    GameServices* services = GameServices::Instance();
    if (!profile || !services || services->CurrentPlayer().get() != profile) return false;
    EnsureLoaded();
    const auto& entries = State().outbox->entries;
    return std::ranges::any_of(entries, [&](const auto& entry) { return entry->projectionApplied && test(*entry); });
}

bool IsDailyEnergy(const ClaimEntry& entry) {
    return entry.kind == "daily_reward" && entry.rewardType == "Energy" && entry.rewardAmount > 0;
}

bool GrantsEnergy(const std::vector<StarRewardGrant>& grants) {
    return std::ranges::any_of(grants, [](const auto& grant) { return grant.type == "Energy" && grant.amount > 0; });
}

bool ArenaMilestonesGrantEnergy(const ClaimEntry& entry) {
    if (entry.kind != "weekly_arena_progress" || !entry.weeklyArenaProgressProjection.HasValue()) return false;
    // The projection is kept as JSON inside the entry; one that cannot be parsed counts as
    // granting no energy.
    const auto projection = FromJson<WeeklyArenaProgressProjection>(entry.weeklyArenaProgressProjection);
    return projection && GrantsEnergy(projection->rewards);
}

bool OwesEnergy(const ClaimEntry& entry) {
    if (IsDailyEnergy(entry) || ArenaMilestonesGrantEnergy(entry) || GrantsEnergy(entry.frozenRewards)) return true;
    if (entry.kind != "star_chapter") return false;
    // A star_chapter entry whose frozen rewards name no energy is judged by the reward list for
    // its tier and threshold.
    const auto rewards = ChapterStarRewardManager::GetRewards(entry.tier, entry.threshold, 30);
    return std::ranges::any_of(rewards, [](const ChapterStarReward& reward) {
        return reward.type == ChapterStarRewardType::Energy && reward.amount > 0;
    });
}

}  // namespace

// The one shared instance. ResetForAccountChange assigns into it, so references stay valid across
// a reset, while their contents do not.
CoordinatorState& State() {
    static CoordinatorState state;
    return state;
}

std::string CurrentOwnerId() {
    GameServices* services = GameServices::Instance();
    if (!services || !services->Backend()) return {};
    return services->Backend()->PlayerId();
}

bool IsServerBackend() {
    GameServices* services = GameServices::Instance();
    return services && services->Backend() && !services->Backend()->IsOffline();
}

// Afterwards the outbox holds a value, which callers rely on when they dereference it. Without a
// signed-in player it is an empty one that SaveOutbox refuses to write.
void EnsureLoaded() {
    ListenForTrustedProfiles();
    CoordinatorState& state = State();
    const std::string owner = CurrentOwnerId();
    if (state.outbox && state.loadedOwnerId == owner) return;
    state.loadedOwnerId = owner;
    state.outbox = owner.empty() ? OutboxModel{} : ReadOutbox(owner);
}

// A false result leaves the change in memory, so a caller that needs the claim on disk must take
// the entry out again itself.
bool SaveOutbox() {
    CoordinatorState& state = State();
    if (!state.outbox || !state.loadedOwnerId || state.loadedOwnerId->empty()) return false;
    // Refuses instead of reloading, since a reload would put the other account's list in place of
    // the unsaved changes.
    if (*state.loadedOwnerId != CurrentOwnerId()) {
        Log::Warning("{}Refusing to save an outbox under a different account.", kLogTag);
        return false;
    }
    const std::string key = OutboxKey(*state.loadedOwnerId);
    const std::string text = ToJsonText(*state.outbox);
    Prefs::SetString(key, text);
    if (!Prefs::Save()) {
        Log::Warning("{}Outbox save failed: the store could not be written", kLogTag);
        return false;
    }
    if (Prefs::GetString(key) != text) {
        Log::Warning("{}Outbox verification failed after save.", kLogTag);
        return false;
    }
    return true;
}

// A request id that is already present keeps its first entry and is not saved again, but the drain
// is started either way. The outbox holds its own copy, so later changes to the argument do not
// reach it.
void Enqueue(const ClaimEntry& entry) {
    if (entry.requestId.empty()) return;
    EnsureLoaded();
    if (!FindEntry(entry.requestId)) {
        State().outbox->entries.push_back(std::make_shared<ClaimEntry>(entry));
        SaveOutbox();
    }
    DrainAsync();
}

// Changes memory alone; the caller must call SaveOutbox, or the claim is lost at the next start.
void Append(const ClaimEntry& entry) {
    if (entry.requestId.empty()) return;
    EnsureLoaded();
    if (!FindEntry(entry.requestId)) State().outbox->entries.push_back(std::make_shared<ClaimEntry>(entry));
}

// Returns the live entry, so changes through the pointer change the outbox. It does not load, and
// gives null before the first EnsureLoaded.
std::shared_ptr<ClaimEntry> FindEntry(std::string_view requestId) {
    const CoordinatorState& state = State();
    if (!state.outbox) return nullptr;
    for (const auto& entry : state.outbox->entries) {
        if (entry->requestId == requestId) return entry;
    }
    return nullptr;
}

// Does not save. A drain waiting on the removed entry notices by comparing the head with its own
// pointer.
void RemoveEntries(std::string_view requestId) {
    if (State().outbox)
        std::erase_if(State().outbox->entries, [&](const auto& e) { return e->requestId == requestId; });
}

// Needs no save, because ReadOutbox clears the flag on load anyway.
void MarkProjectionApplied(std::string_view requestId) {
    if (requestId.empty()) return;
    if (const auto entry = FindEntry(requestId)) entry->projectionApplied = true;
}

void EnsureRejectionsLoaded() {
    CoordinatorState& state = State();
    const std::string owner = CurrentOwnerId();
    if (state.loadedRejectedOwnerId == owner) return;
    // Recorded before the read, so a memo that fails to load is not read again on each call for
    // the same owner.
    state.loadedRejectedOwnerId = owner;
    state.rejectedRequestIds.clear();
    state.rejectedOrder.clear();
    state.passingRejectedIds.clear();
    if (owner.empty()) return;
    std::string error;
    const std::optional<RejectedModel> stored = LoadStoredRecord<RejectedModel>(RejectedKey(owner), &error);
    if (!stored && !error.empty()) Log::Warning("{}Rejection memo load failed: {}", kLogTag, error);
    if (!stored) return;
    for (const std::string& id : stored->ids) {
        // Keeps the set and the list in step by skipping empty and repeated ids: a, b, a loads as
        // a, b.
        if (!id.empty() && state.rejectedRequestIds.insert(id).second) state.rejectedOrder.push_back(id);
    }
}

// Sorts a refusal three ways: a failure made on the device is dropped, a passing one goes into
// memory, and the rest are stored so that the same request is not shown again after a restart.
void RememberRejection(std::string_view requestId, std::string_view errorCode) {
    if (requestId.empty() || EconomyRequestRules::IsClientMadeFailure(errorCode)) return;
    EnsureRejectionsLoaded();
    CoordinatorState& state = State();
    const std::string id(requestId);
    if (EconomyRequestRules::IsPassingRefusal(errorCode)) {
        state.passingRejectedIds.insert(id);
        return;
    }
    if (!state.rejectedRequestIds.insert(id).second) return;
    state.rejectedOrder.push_back(id);
    // The oldest ids go first, and from both containers; an id left in the set alone would be
    // refused until the next load yet be missing from the store.
    while (state.rejectedOrder.size() > MaxRememberedRejections) {
        state.rejectedRequestIds.erase(state.rejectedOrder.front());
        state.rejectedOrder.erase(state.rejectedOrder.begin());
    }
    SaveRejections();
}

bool IsKnownRejected(std::string_view requestId) {
    if (requestId.empty()) return false;
    EnsureRejectionsLoaded();
    const std::string id(requestId);
    return State().rejectedRequestIds.contains(id) || State().passingRejectedIds.contains(id);
}

// Reading clears the flag, so one refusal leads to one refresh.
bool ConsumeRejectionRefresh() { return std::exchange(State().rejectionNeedsRefresh, false); }

std::vector<StarRewardGrant> CloneFrozenRewards(const std::vector<StarRewardGrant>& rewards) { return rewards; }

void RequestTrustedRefresh() {
    if (GameServices* services = GameServices::Instance()) services->RequestTrustedProfileRefreshAfterProgression();
}

bool HasPendingClaims() {
    EnsureLoaded();
    return !State().outbox->entries.empty();
}

// The profile must be the current player's object and carry the backend's player id, or the answer
// would describe another account's outbox.
bool HasPendingDailyMarketGiftClaim(const PlayerProfile* profile) {
    GameServices* services = GameServices::Instance();
    if (!profile || !services || services->CurrentPlayer().get() != profile) return false;
    if (profile->playerId.empty() || profile->playerId != CurrentOwnerId()) return false;
    EnsureLoaded();
    return std::ranges::any_of(State().outbox->entries, [](const auto& e) { return e->kind == "daily_market_gift"; });
}

// Does not load the outbox, so it answers false until EnsureLoaded has run for the current
// account.
bool OwnsRequestId(std::string_view requestId) {
    const CoordinatorState& state = State();
    if (requestId.empty() || !state.outbox || !state.loadedOwnerId || state.loadedOwnerId->empty() ||
        *state.loadedOwnerId != CurrentOwnerId())
        return false;
    return FindEntry(requestId) != nullptr;
}

bool OwnsDailyRewardRequestId(std::string_view requestId) {
    return OwnsRequestId(requestId) && FindEntry(requestId)->kind == "daily_reward";
}

bool HasPendingEnergyCredit(const PlayerProfile* profile) { return AnyProjected(profile, OwesEnergy); }

bool HasPendingDailyEnergyCredit(const PlayerProfile* profile) { return AnyProjected(profile, IsDailyEnergy); }

void ResetForAccountChange() {
    CoordinatorState& state = State();
    // The counter has to outlive the reset. A drain begun at generation 4 then sees 5 and stops;
    // with a counter back at 0, an old run could pass for a current one. Clearing the draining
    // flag lets the next account start its own drain.
    const int generation = state.accountGeneration + 1;
    state = CoordinatorState{};
    state.accountGeneration = generation;
    ResetDispatchLedgers();
}

}  // namespace qv::OptimisticClaimCoordinator
