/*
 * Keeps the offline event's score, paid capacity and claimed milestones in the preference store,
 * under keys made of owner and event id. The recording methods raise the counters while an event
 * of their kind runs, and GetStatus hands them to the shared rules to work out what can be
 * claimed. Claim fixes the final balances in a plan stored under the request id before it touches
 * the profile. CommitClaim later sets the milestone bits and closes the plan, and until then a
 * repeated Claim finds the same plan and applies it again without adding twice.
 */
#include "backend/offline/local_limited_progress_event_state.h"

#include "base/clock.h"
#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "core/profile/profile_events.h"
#include "events/limited_progress_event_schedule.h"
#include "events/rules/limited_event_milestones.h"
#include "events/rules/limited_progress_event_progress.h"
#include "platform/stored_record.h"

namespace qv {
namespace {

using Kind = LimitedProgressEventKind;
using State = LocalLimitedProgressEventState;

constexpr int ValidMask = LimitedProgressEventCatalog::kAllMilestonesMask;
constexpr int kMaxPaidCapacity = LimitedProgressEventRules::MaxPaidCapacity;
constexpr int kPlanVersion = 1;

struct LocalItemTarget {
    std::string id;
    // The total to be held after the claim, not the size of the grant.
    int amount = 0;

    QV_RECORD(id, amount)
};

// The balances after the claim rather than what to add, so that applying it twice changes nothing.
struct LocalClaimPlan {
    int version = 0;
    std::string eventId;
    int targetMask = 0;
    std::string requestId;
    int64_t targetGold = 0;
    int64_t targetGems = 0;
    // Set by CommitClaim alone; while it is false, a repeated Claim still applies the plan.
    bool complete = false;
    std::vector<LocalItemTarget> itemTargets;
    // Kept so that a repeated claim can answer with the same list of rewards.
    std::vector<StarRewardGrant> rewards;

    QV_RECORD(version, eventId, targetMask, requestId, targetGold, targetGems, complete, itemTargets, rewards)
};

// Owner p1, event e7 and suffix score give limited_event_v1_p1_e7_score. Progress is found again
// by this exact text, so a change of format would lose sight of what is stored.
std::string Key(std::string_view owner, std::string_view eventId, std::string_view suffix) {
    return fmt::format("limited_event_v1_{}_{}_{}", OrElse(owner, "local"), OrElse(eventId, "none"), suffix);
}

// The word requests stands where the event id would, so a plan is looked up by request id alone
// and its event is checked after reading.
std::string RequestKey(std::string_view owner, std::string_view requestId) { return Key(owner, "requests", requestId); }

// A negative stored value counts as 0.
int ReadCounter(const std::string& key) { return std::max(0, Prefs::GetInt(key)); }

// Adds without overflow, then cuts to the cap: 95 plus 10 under a cap of 100 stores 100. The cap
// must not lie below the stored value, or the counter would fall.
void RaiseCounter(const std::string& key, int amount, int cap) {
    Prefs::SetInt(key, std::min(cap, SaturatingAdd(ReadCounter(key), amount)));
    Prefs::Save();
}

// Empty unless an event of this kind is running.
std::string ActiveEventId(Kind kind) {
    const LimitedProgressEventWindow window = LimitedProgressEventSchedule::Active(Clock::UtcNow());
    return window.kind == kind ? window.eventId : "";
}

// The claimed value is a set of bits, not an amount, so it is read as it stands instead of through
// ReadCounter.
LimitedProgressEventStatus Build(std::string_view owner, const LimitedProgressEventWindow& window, DateTime now) {
    const LimitedProgressEventRules::Progress progress{
        .eventId = window.eventId,
        .score = ReadCounter(Key(owner, window.eventId, "score")),
        .paidCapacity = ReadCounter(Key(owner, window.eventId, "paid_capacity")),
        .claimedMask = Prefs::GetInt(Key(owner, window.eventId, "claimed"))};
    return LimitedProgressEventRules::StatusOf(progress, window, now);
}

void AddToPlan(LocalClaimPlan& plan, const StarRewardGrant& reward, const PlayerProfile& profile) {
    plan.rewards.push_back(reward);
    if (reward.type == "Gold") {
        plan.targetGold += reward.amount;
    } else if (reward.type == "Gem") {
        plan.targetGems += reward.amount;
    } else {
        // Rewards for the same item must share one target. Holding 4 and granted 2 and then 3, the
        // player gets a target of 9; two separate targets of 6 and 7 would end at 7, because
        // applying a plan raises a count to its target.
        LocalItemTarget* target = FindBy(plan.itemTargets, &LocalItemTarget::id, reward.id);
        if (!target)
            target = &plan.itemTargets.emplace_back(LocalItemTarget{reward.id, profile.GetItemCount(reward.id)});
        target->amount = SaturatingAdd(target->amount, reward.amount);
    }
}

LocalClaimPlan BuildClaimPlan(const LimitedProgressEventClaimResult& claim, const PlayerProfile& profile) {
    LocalClaimPlan plan{.version = kPlanVersion,
                        .eventId = claim.eventId,
                        .targetMask = claim.targetMask,
                        .requestId = claim.requestId,
                        .targetGold = profile.gold,
                        .targetGems = profile.gems};
    for (const LimitedProgressEventMilestone& milestone : claim.milestones) {
        // Milestone indexes count from 1 and bits from 0, so a mask of 5 picks milestones 1 and 3.
        if ((claim.targetMask & (1 << (milestone.index - 1))) == 0) continue;
        for (const StarRewardGrant& reward : milestone.rewards) AddToPlan(plan, reward, profile);
    }
    return plan;
}

// Balances are raised to their targets and never lowered. With 100 gold and a grant of 50 the
// target is 150: a second run finds 150 and changes nothing, and a player who has reached 170
// meanwhile keeps it.
void ApplyClaimPlan(const LocalClaimPlan& plan, PlayerProfile& profile) {
    profile.gold = std::max(profile.gold, plan.targetGold);
    profile.gems = std::max(profile.gems, plan.targetGems);
    for (const auto& [id, amount] : plan.itemTargets) {
        const int held = profile.GetItemCount(id);
        // AddItem takes a difference, so 4 held against a target of 9 adds 5, and the next run
        // adds none.
        if (!id.empty() && held < amount) profile.AddItem(id, amount - held);
    }
}

// Nothing unless the text is a sound plan of this very request.
std::optional<LocalClaimPlan> TryReadClaimPlan(std::string_view text, std::string_view eventId, int targetMask,
                                               std::string_view requestId) {
    std::optional<LocalClaimPlan> plan = FromJsonText<LocalClaimPlan>(text);
    // The whole request has to match, so a request id used again for another event or another
    // choice of milestones does not pass.
    const bool matches = plan && plan->version == kPlanVersion && !eventId.empty() && plan->eventId == eventId &&
                         !requestId.empty() && plan->requestId == requestId && plan->targetMask == targetMask &&
                         LimitedProgressEventCatalog::IsValidMask(targetMask) && plan->targetGold >= 0 &&
                         plan->targetGems >= 0;
    return matches ? plan : std::nullopt;
}

// Works on its own copy of the claim, so a refusal still carries the event's status.
LimitedProgressEventClaimResult Refused(LimitedProgressEventClaimResult claim, const char* code, const char* message) {
    claim.success = false;
    claim.errorCode = code;
    claim.errorMessage = message;
    return claim;
}

// The profile's rules only say that a hero was upgraded; the device's events score it here.
[[maybe_unused]] const int kScoresHeroUpgrades =
    ProfileEvents::HeroUpgraded().Subscribe(kForever, &LocalLimitedProgressEventState::RecordAscensionUpgrade);

}  // namespace

LimitedProgressEventStatus State::GetStatus(std::string_view owner) {
    // Both windows are judged at this one moment, so an event cannot end between the two lookups.
    const DateTime now = Clock::UtcNow();
    LimitedProgressEventStatus previous = Build(owner, LimitedProgressEventSchedule::Previous(now), now);
    return previous.claimableMask != 0 ? previous : Build(owner, LimitedProgressEventSchedule::CurrentOrNext(now), now);
}

void State::RecordExpedition(std::string_view owner, std::string_view sourceId, int energySpent) {
    const std::string eventId = ActiveEventId(Kind::Expedition);
    if (eventId.empty() || energySpent < 1 || sourceId.empty()) return;
    const std::string sourcesKey = Key(owner, eventId, "energy_sources");
    // Sources are kept as lines of one string, so an id must not contain a line break, or it would
    // be read back as two.
    std::vector<std::string> sources = Split(Prefs::GetString(sourcesKey), '\n', EmptyParts::Drop);
    if (!AddUnique(sources, sourceId)) return;
    // Set before the score and saved together with it in RaiseCounter. A source is used up even
    // when the cap cuts its energy, so capacity bought later does not score it again.
    Prefs::SetString(sourcesKey, Join(sources, "\n"));
    // Paid capacity widens the allowance but not the goal. With an organic cap of 100, 50 paid and
    // a goal of 120, the score stops at 120; with nothing paid it stops at 100.
    const int allowance = SaturatingAdd(ExpeditionOrganicCap, ReadCounter(Key(owner, eventId, "paid_capacity")));
    RaiseCounter(Key(owner, eventId, "score"), energySpent, std::min(ExpeditionGoal, allowance));
}

void State::RecordAscension(std::string_view owner, int points) {
    const std::string eventId = ActiveEventId(Kind::Ascension);
    if (!eventId.empty() && points >= 1) RaiseCounter(Key(owner, eventId, "score"), points, AscensionGoal);
}

// Handler of the hero upgrade event subscribed above, so its parameters have to fit that event.
void State::RecordAscensionUpgrade(const PlayerProfile& profile, std::string_view action, int64_t goldSpent,
                                   int levelsGained) {
    RecordAscension(profile.playerId, LimitedProgressEventRules::AscensionPointsFor(action, goldSpent, levelsGained));
}

void State::RecordCommittedEnergyPack(const PlayerProfile& profile, std::string_view productId) {
    const int energy = LimitedProgressEventRules::PackCapacityFor(productId);
    const std::string eventId = ActiveEventId(Kind::Expedition);
    if (eventId.empty() || energy == 0) return;
    // No source id is kept here, so each call adds the capacity again; call it once for each
    // purchase.
    RaiseCounter(Key(profile.playerId, eventId, "paid_capacity"), energy, kMaxPaidCapacity);
}

LimitedProgressEventClaimResult State::Claim(std::string_view owner, PlayerProfile* profile, const std::string& eventId,
                                             int targetMask, const std::string& requestId) {
    // Starts from the event that GetStatus picks, so while the previous event has rewards left, a
    // new claim has to name that one.
    LimitedProgressEventClaimResult claim{GetStatus(owner)};
    claim.requestId = requestId;
    claim.targetMask = targetMask;
    const std::string key = RequestKey(owner, requestId);
    const std::string stored = Prefs::GetString(key);

    // Older versions kept only this note of a finished claim.
    if (stored == fmt::format("{}|{}", eventId, targetMask)) {
        // The profile is left untouched on this path.
        claim.alreadyProcessed = claim.claimed = true;
        return claim;
    }
    std::optional<LocalClaimPlan> plan;
    // First attempt under this request id. Each chosen bit must be claimable: with 6 claimable, a
    // choice of 3 leaves bit 1 over and is refused.
    if (stored.empty()) {
        // Without a request id the plan could never be committed, and its rewards could be claimed again.
        if (!profile || requestId.empty() || eventId != claim.eventId || targetMask < 1 ||
            (targetMask & ~claim.claimableMask) != 0) {
            return Refused(claim, "reward_not_claimable", "One or more selected rewards are not claimable");
        }
        plan = BuildClaimPlan(claim, *profile);
        // A repeat must find this plan instead of building another. From 100 gold and a grant of
        // 50 the target is 150; planned anew from a profile that already holds the 150, it would
        // become 200.
        SaveStoredRecord(key, *plan);
    } else {
        plan = TryReadClaimPlan(stored, eventId, targetMask, requestId);
        if (!plan) return Refused(claim, "request_mismatch", "Event reward request mismatch");
    }
    // A complete plan is in the profile already; applying it again would refund what has been spent since.
    if (profile && !plan->complete) ApplyClaimPlan(*plan, *profile);
    claim.rewards = plan->rewards;
    // Both stay false until the commit, even though the rewards are in the profile by now.
    claim.alreadyProcessed = claim.claimed = plan->complete;
    return claim;
}

bool State::CommitClaim(std::string_view owner, const std::string& eventId, int targetMask,
                        const std::string& requestId) {
    const std::string key = RequestKey(owner, requestId);
    std::optional<LocalClaimPlan> plan = TryReadClaimPlan(Prefs::GetString(key), eventId, targetMask, requestId);
    if (!plan) return false;
    const std::string claimedKey = Key(owner, eventId, "claimed");
    // Adds bits to those already claimed, 1 and 4 giving 5, so committing twice changes nothing.
    Prefs::SetInt(claimedKey, (Prefs::GetInt(claimedKey) | targetMask) & ValidMask);
    // Closed after the milestones are marked. The other way round, a stop in between could leave a
    // finished plan whose milestones can still be claimed under a new request id.
    plan->complete = true;
    SaveStoredRecord(key, *plan);
    return true;
}

}  // namespace qv
