// Mission claims survive a restart: each is journalled per account before it is projected, removed once it is settled,
// and resumed after the next boot while it is still valid.
#include <optional>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/mission_claim_transaction.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/upgrade_queue.h"
#include "platform/stored_record.h"

namespace qv::OptimisticUpgradeCoordinator {

// One claim as it is stored: enough to send it again under the same request id and to tell whether
// it still means the same thing. The fingerprint records what the claim was worth when it was
// made. A bundle has no mission id and counts as Daily.
struct DurableMissionIntent {
    std::string requestId;
    std::string missionId;
    std::string serverDay;
    std::string rewardFingerprint;
    bool bundle = false;
    MissionType missionType = MissionType::Daily;
    QV_RECORD(requestId, missionId, serverDay, rewardFingerprint, bundle, missionType)

    bool IsDayBound() const { return bundle || missionType == MissionType::Daily; }
    // A day-bound claim must name its day and an achievement must not, so an entry whose day
    // contradicts its type is rejected.
    bool IsValid() const {
        const bool knownType = missionType == MissionType::Daily || missionType == MissionType::Achievement;
        return !requestId.empty() && knownType && (!bundle || missionType == MissionType::Daily) &&
               (IsDayBound() ? !serverDay.empty() : serverDay.empty());
    }
    // Leaves out requestId, since the caller has already matched it.
    bool SamePayload(const DurableMissionIntent& other) const {
        return missionId == other.missionId && serverDay == other.serverDay &&
               rewardFingerprint == other.rewardFingerprint && bundle == other.bundle &&
               missionType == other.missionType;
    }
};

struct DurableMissionIntentJournal {
    std::vector<DurableMissionIntent> entries;
    QV_RECORD(entries)
};

namespace {

constexpr std::string_view MissionIntentPrefsPrefix = "optimistic_daily_mission_intents_v1_";
// At this size new claims are refused; older entries are not pushed out to make room.
constexpr size_t MaxDurableMissionIntents = 40;
// Spells out the amounts the bundle credits in MissionClaimTransaction: 2000 gold, 20 gems, 1
// shard and 3 ingots. Change both together, because a journalled bundle with another fingerprint
// is dropped on resume.
constexpr std::string_view DailyBundleRewardFingerprint =
    "daily_bundle_v2|Gold:2000|Gem:20|UpgradeMythrilShard:1|UpgradeSteelIngot:3";

// No value means nothing has been loaded yet, while an empty journal means the owner has no claims
// waiting. The journal belongs to the owner id below, and the two change together.
std::optional<DurableMissionIntentJournal> _missionIntentJournal;
std::string _loadedMissionIntentOwnerId;

// Only a hash of the player id enters the key. Changing the prefix, the salt text or the trimming
// would leave journals already stored under the old key unfound.
std::string MissionIntentPrefsKey(std::string_view ownerId) {
    return std::string(MissionIntentPrefsPrefix) +
           AnalyticsTracker::HashSensitiveTelemetryId("daily-mission-intents:" + Trim(ownerId));
}

// Joins everything that defines the mission's goal and reward, so a change to any of it gives a
// different string and Resume drops the old claim. Altering the format has the same effect on
// every mission claim already journalled. A missing mission or another type gives an empty string.
std::string MissionRewardFingerprint(const MissionData* mission) {
    if (!mission) return {};
    const std::string body =
        fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", mission->missionId, ToString(mission->trackEvent),
                    mission->goalAmount, ToString(mission->rewardType), mission->rewardAmount, mission->rewardItemKey,
                    mission->hasBonusReward ? "True" : "False", ToString(mission->bonusRewardType),
                    mission->bonusRewardAmount, mission->bonusRewardItemKey);
    if (mission->type == MissionType::Daily) return "daily_v2|" + body;
    if (mission->type == MissionType::Achievement)
        return "achievement_v1|" + body + "|" + mission->requiredAchievementMissionId;
    return {};
}

// Loads the journal at most once per owner and swaps it when the player id changes. Afterwards the
// journal holds a value in every case, which is why callers dereference it without a test.
void EnsureMissionIntentJournal(const PlayerProfile* profile) {
    const std::string ownerId = profile ? profile->playerId : std::string();
    if (_missionIntentJournal && _loadedMissionIntentOwnerId == ownerId) return;
    _loadedMissionIntentOwnerId = ownerId;
    // Set before the load, so a failed or absent record leaves an empty journal and not the former
    // owner's entries.
    _missionIntentJournal.emplace();
    if (ownerId.empty()) return;
    std::string error;
    // An unreadable journal is set aside, never overwritten by the next save.
    if (auto stored = LoadStoredRecord<DurableMissionIntentJournal>(MissionIntentPrefsKey(ownerId), &error)) {
        _missionIntentJournal = std::move(*stored);
    } else if (!error.empty()) {
        Log::Warning("[OptimisticUpgrade] Mission intent load failed: {}", error);
    }
}

// Writes the journal only while its owner is the signed-in player. An empty journal deletes the
// key instead of storing an empty record, and a failure of either kind ends in the same warning.
bool TrySaveMissionIntentJournal() {
    if (!_missionIntentJournal || _loadedMissionIntentOwnerId.empty()) return false;
    const auto player = GameServices::Player();
    // The account may have changed since the journal was loaded, so the owner is compared with the
    // live player on each save.
    if (!player || player->playerId != _loadedMissionIntentOwnerId) {
        Log::Warning("[OptimisticUpgrade] Refused to save Mission intents under another account.");
        return false;
    }
    const std::string key = MissionIntentPrefsKey(_loadedMissionIntentOwnerId);
    if (_missionIntentJournal->entries.empty()) {
        Prefs::DeleteKey(key);
        if (Prefs::Save()) return true;
    } else if (SaveStoredRecord(key, *_missionIntentJournal)) {
        return true;
    }
    Log::Warning("[OptimisticUpgrade] Mission intent save failed: {}", "the preference store could not be written");
    return false;
}

// Also sweeps out malformed entries.
bool RemoveMissionIntentInMemory(const std::string& requestId) {
    // True means that something was erased and the journal needs saving, which may be a swept
    // entry and not the one asked for.
    if (!_missionIntentJournal) return false;
    return std::erase_if(_missionIntentJournal->entries, [&](const DurableMissionIntent& entry) {
               return entry.requestId.empty() || (!requestId.empty() && entry.requestId == requestId);
           }) > 0;
}

// Answers true only when the claim is in the journal. Staging the same request again with the same
// payload succeeds without a second write, but the same id with another payload is refused, as one
// id must stand for one claim.
bool TryStageMissionIntent(const PlayerProfile* profile, const DurableMissionIntent& intent) {
    if (!profile || !intent.IsValid() || !IsCurrentProfile(profile)) return false;
    EnsureMissionIntentJournal(profile);
    for (const DurableMissionIntent& entry : _missionIntentJournal->entries) {
        if (entry.requestId != intent.requestId) continue;
        if (entry.SamePayload(intent)) return true;
        Log::Warning("[OptimisticUpgrade] Refused a mismatched Mission intent payload.");
        return false;
    }
    // With 40 entries held, the next new claim is refused here, before anything is shown to the
    // player.
    if (_missionIntentJournal->entries.size() >= MaxDurableMissionIntents) {
        Log::Warning("[OptimisticUpgrade] Mission intent journal is full; claim was not projected.");
        return false;
    }
    _missionIntentJournal->entries.push_back(intent);
    if (TrySaveMissionIntentJournal()) return true;
    // Takes the entry back out so that memory doesn't hold a claim the store never received.
    RemoveMissionIntentInMemory(intent.requestId);
    return false;
}

// Runs the steps shared by both kinds of claim in a fixed order: journal, queue, projection, pump.
// Journalling comes first so that a reward is never shown for a claim a restart would lose.
bool StageAndQueue(PlayerProfile& profile, const std::shared_ptr<MissionClaimTransaction>& transaction,
                   const DurableMissionIntent& intent, std::string_view failureLog) {
    if (!TryStageMissionIntent(&profile, intent)) return false;
    State().Pending.push_back(transaction);
    // Starts true because a throw skips the assignment; only a projection that returns false
    // counts as refused.
    bool projected = true;
    // A projection that throws leaves the claim journalled and queued: the server settles it.
    RunOrWarn(failureLog, [&] { projected = transaction->TryApplyProjection(); });
    // A refusal changed nothing in the profile, so the claim leaves both the queue and the
    // journal.
    if (!projected) {
        std::erase(State().Pending, transaction);
        ResolveMissionIntent(&profile, intent.requestId);
        return false;
    }
    ++State()._profileMutationVersion;
    StartPump();
    return true;
}

// Finds the shared pointer behind the reference, since a transaction must keep the profile alive.
// It is null if another object is the current player, which callers rule out first with
// IsCurrentProfile.
std::shared_ptr<PlayerProfile> CurrentPlayerOf(const PlayerProfile& profile) {
    const auto player = GameServices::Player();
    return player.get() == &profile ? player : nullptr;
}

}  // namespace

// The mission day comes from the profile's last daily reset, not from the device clock. An empty
// result means there is no usable day, and day-bound claims are then not queued.
std::string ResolveMissionServerDay(const PlayerProfile* profile) {
    if (!profile) return {};
    return MissionClaimTransaction::TryNormalizeMissionDay(profile->lastDailyResetUtc).value_or("");
}

// Checks the request and the achievement's prerequisite, then builds the transaction and its
// journal entry from the same values. Progress isn't tested here: an unfinished mission is turned
// away by the projection, and StageAndQueue then undoes the staging.
bool QueueMissionClaim(PlayerProfile& profile, const MissionData* mission, const std::string& requestId) {
    if (!IsCurrentProfile(&profile) || !mission || mission->missionId.empty() || requestId.empty() ||
        (mission->type != MissionType::Daily && mission->type != MissionType::Achievement) ||
        OwnsRequestIdInQueue(requestId)) {
        return false;
    }
    if (mission->type == MissionType::Achievement && !mission->requiredAchievementMissionId.empty() &&
        !profile.IsMissionClaimed(mission->requiredAchievementMissionId)) {
        return false;
    }
    // Achievements carry an empty day, as IsValid demands of them.
    const std::string claimDay = mission->type == MissionType::Daily ? ResolveMissionServerDay(&profile) : "";
    if (mission->type == MissionType::Daily && claimDay.empty()) return false;
    auto transaction =
        std::make_shared<MissionClaimTransaction>(CurrentPlayerOf(profile), *mission, requestId, claimDay, true);
    const DurableMissionIntent intent{requestId, mission->missionId, claimDay, MissionRewardFingerprint(mission),
                                      false,     mission->type};
    return StageAndQueue(profile, transaction, intent, "[OptimisticUpgrade] Mission projection failed: ");
}

// Needs only a current profile, a fresh request id and a known day. Whether all the dailies are
// claimed is left to the projection.
bool QueueDailyMissionBundle(PlayerProfile& profile, const std::string& requestId) {
    if (!IsCurrentProfile(&profile) || requestId.empty() || OwnsRequestIdInQueue(requestId)) return false;
    const std::string claimDay = ResolveMissionServerDay(&profile);
    if (claimDay.empty()) return false;
    auto transaction = std::make_shared<MissionClaimTransaction>(CurrentPlayerOf(profile), requestId, claimDay, true);
    const DurableMissionIntent intent{requestId,         "", claimDay, std::string(DailyBundleRewardFingerprint), true,
                                      MissionType::Daily};
    return StageAndQueue(profile, transaction, intent, "[OptimisticUpgrade] Daily Mission bundle projection failed: ");
}

// Drops a settled or refused claim from the journal. It is harmless to call twice, since a save
// follows only if something was removed.
void ResolveMissionIntent(const PlayerProfile* profile, const std::string& requestId) {
    if (!profile || requestId.empty()) return;
    EnsureMissionIntentJournal(profile);
    if (RemoveMissionIntentInMemory(requestId)) TrySaveMissionIntentJournal();
}

// Clears memory alone. The stored record stays, and the next call that needs the journal loads it
// again.
void ForgetMissionIntentJournal() {
    _missionIntentJournal.reset();
    _loadedMissionIntentOwnerId.clear();
}

namespace {

// The transaction that a journalled claim resumes as, or none when the claim no longer holds.
std::shared_ptr<MissionClaimTransaction> Resume(const std::shared_ptr<PlayerProfile>& profile,
                                                const DurableMissionIntent& entry) {
    // A bundle has no mission to look up, so its fixed fingerprint and its claimed state for the
    // day decide.
    if (entry.bundle) {
        if (entry.rewardFingerprint != DailyBundleRewardFingerprint ||
            MissionClaimTransaction::IsBundleClaimedForDay(profile.get(), entry.serverDay)) {
            return nullptr;
        }
        return std::make_shared<MissionClaimTransaction>(profile, entry.requestId, entry.serverDay, false);
    }
    // Compares the entry with the mission as it is defined now. The claim falls if the type, goal
    // or reward changed, if it is already claimed, if progress is short of the goal, or if the
    // prerequisite is unclaimed.
    const MissionData* mission = MissionDatabase::GetById(entry.missionId);
    if (!mission || mission->type != entry.missionType ||
        MissionRewardFingerprint(mission) != entry.rewardFingerprint || profile->IsMissionClaimed(mission->missionId) ||
        profile->GetMissionProgress(mission->missionId) < mission->goalAmount ||
        (mission->type == MissionType::Achievement && !mission->requiredAchievementMissionId.empty() &&
         !profile->IsMissionClaimed(mission->requiredAchievementMissionId))) {
        return nullptr;
    }
    // The final false turns off projection notices, because the caller announces the profile
    // change once for all resumed claims.
    return std::make_shared<MissionClaimTransaction>(profile, *mission, entry.requestId, entry.serverDay, false);
}

}  // namespace

// Rebuilds the queue from the journal against the profile just loaded. Each entry ends in one of
// three ways: removed as malformed, expired or no longer claimable; left for later; or projected
// and queued. Entries that are queued remain journalled until they are settled.
void ResumeDurableMissionClaimsAfterAuthoritativeBoot(std::shared_ptr<PlayerProfile> profile) {
    if (!IsCurrentProfile(profile.get())) return;
    EnsureMissionIntentJournal(profile.get());
    if (_missionIntentJournal->entries.empty()) return;
    const std::string today = ResolveMissionServerDay(profile.get());
    bool removed = false;
    bool queued = false;
    const auto remove = [&](const DurableMissionIntent& entry) {
        removed = RemoveMissionIntentInMemory(entry.requestId) || removed;
    };
    // Works on a copy, since remove erases from the journal while the loop runs.
    const std::vector<DurableMissionIntent> entries = _missionIntentJournal->entries;
    for (const DurableMissionIntent& entry : entries) {
        const bool knownType = entry.missionType == MissionType::Daily || entry.missionType == MissionType::Achievement;
        // Catches entries whose shape is wrong whatever the day. A daily without a day passes here
        // and falls at the comparison with today.
        if (entry.requestId.empty() || !knownType || (entry.bundle && entry.missionType != MissionType::Daily) ||
            (!entry.IsDayBound() && !entry.serverDay.empty())) {
            remove(entry);
            continue;
        }
        // Without a known day the claim can't be judged expired, so it is kept for a later call.
        if (entry.IsDayBound() && today.empty()) continue;
        // A claim made yesterday can't be redeemed today.
        if (entry.IsDayBound() && entry.serverDay != today) {
            remove(entry);
            continue;
        }
        // Already being handled in this session; projecting it again would credit the reward
        // twice.
        if (OwnsRequestIdInQueue(entry.requestId)) continue;
        const std::shared_ptr<MissionClaimTransaction> transaction = Resume(profile, entry);
        if (!transaction) {
            remove(entry);
            continue;
        }
        State().Pending.push_back(transaction);
        bool projected = true;
        RunOrWarn("[OptimisticUpgrade] Durable Mission projection failed: ",
                  [&] { projected = transaction->TryApplyProjection(); });
        if (!projected) {
            std::erase(State().Pending, transaction);
            remove(entry);
            continue;
        }
        ++State()._profileMutationVersion;
        queued = true;
    }
    // One save covers all removals, and one notification and pump start cover all queued claims.
    if (removed) TrySaveMissionIntentJournal();
    if (!queued) return;
    RaiseProfileChanged();
    StartPump();
}

// Confirms that a captured context still describes the live session: same profile, services,
// backend and player id. Callers repeat it after each wait, as the account can change meanwhile.
bool IsCurrentMissionDispatchContext(const MissionDispatchContext& context) {
    const PlayerProfile* profile = context.profile.get();
    if (!IsCurrentProfile(profile) || !context.services || context.services != GameServices::Instance() ||
        !context.backend || context.services->Backend() != context.backend || IsBlank(context.playerId) ||
        profile->playerId != context.playerId || context.backend->PlayerId() != context.playerId) {
        return false;
    }
    // A negative generation skips the sign-in and generation tests, leaving the identity tests
    // above to decide.
    if (AccountGenerationOf(context.backend.get()) < 0) return true;
    return context.backend->IsAuthenticated() &&
           AccountGenerationOf(context.backend.get()) == context.accountGeneration;
}

Task<bool> ReserveMissionLedgerDispatchAsync(MissionDispatchContext context) {
    QueueState& state = State();
    // The permit is held until this coroutine ends, including the delay, so reservations go
    // through one at a time and each sees the timestamp of the one before.
    const Gate::Permit permit = co_await state.MissionLedgerDispatchGate.Enter();
    if (!IsCurrentMissionDispatchContext(context)) co_return false;
    // Spacing applies only between dispatches of one account generation; another player or
    // generation goes ahead at once.
    if (state._lastMissionDispatchPlayerId == context.playerId &&
        state._lastMissionDispatchAccountGeneration == context.accountGeneration) {
        // The wait is what is left of the spacing: 400 ms after the last dispatch, it is the
        // spacing less 400. Fractions round up, so the wait is never cut short, and the cap keeps
        // it within one full spacing.
        const double remaining =
            LedgerDispatchSpacingMs - MonotonicElapsedMilliseconds(state._lastMissionDispatchTimestamp);
        if (remaining > 0)
            co_await Delay(static_cast<int>(std::ceil(std::min<double>(LedgerDispatchSpacingMs, remaining))));
    }
    if (!IsCurrentMissionDispatchContext(context)) co_return false;
    // Recorded after the wait, so the next caller counts from this reservation and not from when
    // it was requested.
    state._lastMissionDispatchPlayerId = context.playerId;
    state._lastMissionDispatchAccountGeneration = context.accountGeneration;
    state._lastMissionDispatchTimestamp = MonotonicNow();
    co_return true;
}

// Settles the head claim against a freshly fetched server profile. True means the snapshot was
// applied and the queue rebuilt; false means the head changed, the attempts ran out or the head is
// no mission claim.
Task<bool> ReconcileMissionAfterAuthoritativeServerIdleAsync(TransactionPtr head) {
    const auto mission = std::dynamic_pointer_cast<MissionClaimTransaction>(head);
    for (int attempt = 0; mission; ++attempt) {
        if (!IsStillHead(head)) co_return false;
        const std::shared_ptr<TrustedProfileSnapshot> snapshot = co_await FetchCanonicalSnapshotAsync();
        // The fetch suspends, so the head is checked again. From here to the return nothing
        // suspends, and the queue can be taken apart and rebuilt in one piece.
        if (!IsStillHead(head)) co_return false;
        if (snapshot && snapshot->success &&
            MissionClaimTransaction::HasUsableMissionDay(snapshot->lastDailyResetUtc) &&
            mission->CanEvaluateCanonicalOutcome()) {
            QueueState& state = State();
            // Skipping the first element relies on the head check above. The queue is emptied
            // before the snapshot lands, and each claim must then earn its place on the new
            // profile.
            const std::vector<TransactionPtr> tail(state.Pending.begin() + 1, state.Pending.end());
            state.Pending.clear();
            ApplyCanonicalSnapshot(*head->Profile(), *snapshot);
            // If the server's profile would still allow the claim, it wasn't granted: the head
            // returns to the front and is projected again. Otherwise its outcome is final and only
            // needs reporting.
            if (mission->CanReplayFromCanonicalProfile()) {
                state.Pending.push_back(head);
                if (!TryRebaseOwnedTransaction(*head)) {
                    std::erase(state.Pending, head);
                    head->OnRebaseRejected();
                }
            } else {
                head->OnCanonicalReconciled(mission->IsClaimConfirmedByCanonicalProfile(), "server_idle_terminal");
            }
            // The later claims follow the head, so they are rebased on a profile that already
            // includes its result.
            RebaseTailTransactions(head->Profile().get(), tail);
            ++state._profileMutationVersion;
            ArmSnapshotGuard(SnapshotGuardMs);
            RaiseProfileChanged();
            co_return true;
        }
        if (attempt + 1 >= MaxCanonicalRefreshAttempts) co_return false;
        // The pause grows with each attempt: 1.5 seconds, then 3.
        co_await Delay((attempt + 1) * 1500);
    }
    co_return false;
}

}  // namespace qv::OptimisticUpgradeCoordinator
