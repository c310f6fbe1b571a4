/*
 * Freezes the claimable milestones of an arena status into a projection, pays it into a profile,
 * and can take it back or compare it with a claim result. TryCreate demands that status and
 * profile agree; Apply then adds the rewards and moves the claim mask from prior to target, and
 * RollBack reverses that. ExactClaimResponseMatches accepts a result that grants exactly the
 * projected claim, and CanonicalAlreadyContainsTarget one that shows it was claimed earlier. Bit i
 * of a mask is milestone i.
 */
#include "events/rules/weekly_arena_progress_projection.h"

#include <limits>
#include <map>

#include "core/profile/player_profile.h"

namespace qv {
namespace {

namespace Projection = WeeklyArenaProgressInstantClaimProjection;

constexpr size_t kMaxEventIdLength = 40;
constexpr size_t kMaxItemIdLength = 80;
constexpr int kMaskLimit = 1 << 30;

// Currency keys are refused, so a row keyed "Gold" without its isGold flag cannot pass as an item.
bool IsItemKey(const std::string& key) {
    return !key.empty() && key.size() <= kMaxItemIdLength && !key.starts_with("HeroShard:") && key != "Gold" &&
           key != "Gems" && key != "Energy";
}

// The currency flags and the key have to agree, or the row is refused. A currency gets its type as
// its id and an item keeps its key, which is the form IsValidFrozenReward expects. `reward` is
// written only on success.
bool TryFreezeReward(const WeeklyArenaProgressMilestone& row, StarRewardGrant& reward) {
    std::string type;
    if (row.isGold) {
        if (row.isGems || row.rewardKey != "Gold") return false;
        type = "Gold";
    } else if (row.isGems) {
        if (row.rewardKey != "Gems") return false;
        type = "Gems";
    } else if (row.rewardKey == "Energy") {
        type = "Energy";
    } else {
        if (!IsItemKey(row.rewardKey)) return false;
        type = "Item";
    }
    reward = {.type = type,
              .id = type == "Item" ? row.rewardKey : type,
              .displayName = row.rewardKey,
              .amount = std::max(1, row.amount)};
    return true;
}

bool IsValidFrozenReward(const StarRewardGrant& reward) {
    if (reward.amount < 1) return false;
    if (reward.type == "Gold" || reward.type == "Gems" || reward.type == "Energy") return reward.id == reward.type;
    return reward.type == "Item" && IsItemKey(reward.id);
}

// Order does not matter but repeats do: a right-hand entry can be matched once, so two grants of
// 10 gold do not match one of 10 and one of 20. The display name is not compared.
bool RewardMultisetMatches(const std::vector<StarRewardGrant>& left, const std::vector<StarRewardGrant>& right) {
    if (left.size() != right.size()) return false;
    std::vector<bool> used(right.size());
    for (const StarRewardGrant& reward : left) {
        bool found = false;
        for (size_t index = 0; index < right.size() && !found; ++index) {
            if (!used[index] && right[index].amount == reward.amount && right[index].type == reward.type &&
                right[index].id == reward.id) {
                used[index] = found = true;
            }
        }
        if (!found) return false;
    }
    return true;
}

// Sums per currency and item, in 64 bits, so that repeated grants of one item are checked against
// its limit as a whole.
struct Totals {
    int64_t gold = 0;
    int64_t gems = 0;
    int64_t energy = 0;
    std::map<std::string, int64_t> items;
};

// On false the totals may be partly filled and must not be used.
bool TryTotal(const std::vector<StarRewardGrant>& rewards, Totals& totals) {
    for (const StarRewardGrant& reward : rewards) {
        if (reward.amount < 1) return false;
        int64_t* total = reward.type == "Gold"                         ? &totals.gold
                         : reward.type == "Gems"                       ? &totals.gems
                         : reward.type == "Energy"                     ? &totals.energy
                         : reward.type == "Item" && !reward.id.empty() ? &totals.items[reward.id]
                                                                       : nullptr;
        if (!total) return false;
        *total += reward.amount;
        // Energy and item counts are written back to the profile as int, so their sums have to fit
        // 32 bits; gold and gems are checked against the 64-bit limit in TryApplyRewards.
        if (*total > std::numeric_limits<int32_t>::max() && (reward.type == "Energy" || reward.type == "Item")) {
            return false;
        }
    }
    return true;
}

}  // namespace

int Projection::CountBits(int mask) {
    int count = 0;
    // Each turn clears the lowest set bit, so mask 0b1011 takes three turns. The unsigned type
    // keeps the subtraction defined for a negative mask.
    for (unsigned bits = static_cast<unsigned>(mask); bits != 0; bits &= bits - 1) ++count;
    return count;
}

// The masks are written in uppercase hex, so event "w1" with prior 1 and target 31 gives
// "arena_progress_w1_1_1F". The same claim gives the same id again, which lets IsValidJournal
// rebuild and compare it.
std::string Projection::BuildRequestId(const std::string& eventId, int prior, int target) {
    return fmt::format("arena_progress_{}_{:X}_{:X}", eventId, prior, target);
}

bool Projection::TryCreate(const PlayerProfile* profile, const std::string& owner, const WeeklyArenaEventStatus& status,
                           WeeklyArenaProgressProjection& projection, std::string& errorCode) {
    // Set up front for the plain refusals below; the two later refusals put their own code in its
    // place, and success clears it. `projection` is written only on success.
    errorCode = "reward_contract_invalid";
    const int count = static_cast<int>(status.progressMilestones.size());
    // The count is bounded before it is used as a shift. The shift refuses claim bits past the
    // last milestone: with five milestones, mask 32 leaves 1 and fails.
    if (!profile || !status.success || owner.empty() || owner != profile->playerId || status.eventId.empty() ||
        status.eventId.size() > kMaxEventIdLength || !status.progressEnabled || status.scoringVersion < 2 ||
        !(status.isActive || status.isClaimWindow) || !status.canClaimProgress || status.completedBattles < 0 ||
        status.progressGoal < 1 || count < 1 || count > MaxMilestones || status.progressClaimedMask < 0 ||
        (status.progressClaimedMask >> count) != 0) {
        return false;
    }
    int newBits = 0;
    int previous = 0;
    std::vector<StarRewardGrant> rewards;
    for (int index = 0; index < count; ++index) {
        const WeeklyArenaProgressMilestone& milestone = status.progressMilestones[index];
        const bool claimed = (status.progressClaimedMask >> index & 1) != 0;
        const bool earned = status.completedBattles >= milestone.requiredBattles;
        StarRewardGrant reward;
        // As `previous` starts at 0, the first milestone needs at least 1 battle and the
        // requirements must strictly rise, up to the goal. The row's own flags have to repeat what
        // the mask and the battle count say; one row that disagrees refuses the whole status.
        if (milestone.requiredBattles <= previous || milestone.requiredBattles > status.progressGoal ||
            milestone.amount < 1 || milestone.rewardKey.empty() || milestone.claimed != claimed ||
            milestone.earned != earned || milestone.claimable != (earned && !claimed) ||
            !TryFreezeReward(milestone, reward)) {
            return false;
        }
        previous = milestone.requiredBattles;
        if (milestone.claimable) {
            newBits |= 1 << index;
            rewards.push_back(reward);
        }
    }
    if (newBits == 0) {
        errorCode = "reward_not_claimable";
        return false;
    }
    // The profile has to hold the same event and the same claim mask as the status. It may be
    // ahead in battles but not behind.
    if ((profile->weeklyArenaEventProgressClaimMask >> count) != 0 ||
        profile->weeklyArenaEventProgressClaimMask != status.progressClaimedMask ||
        profile->weeklyArenaEventId != status.eventId ||
        profile->weeklyArenaEventCompletedBattles < status.completedBattles) {
        errorCode = "status_stale";
        return false;
    }
    // With milestone 0 claimed and milestones 1 and 2 newly earned, prior 1 and new bits 6 give
    // target 7, so one projection claims all that is claimable.
    const int target = status.progressClaimedMask | newBits;
    projection = {.ownerPlayerId = owner,
                  .requestId = BuildRequestId(status.eventId, status.progressClaimedMask, target),
                  .eventId = status.eventId,
                  .priorClaimedMask = status.progressClaimedMask,
                  .targetClaimedMask = target,
                  .completedBattles = status.completedBattles,
                  .rewards = rewards};
    errorCode.clear();
    return true;
}

// Rewards may come in another order, and a differing display name does not count as a mismatch.
bool Projection::ContractsMatch(const WeeklyArenaProgressProjection& left, const WeeklyArenaProgressProjection& right) {
    return left.ownerPlayerId == right.ownerPlayerId && left.requestId == right.requestId &&
           left.eventId == right.eventId && left.priorClaimedMask == right.priorClaimedMask &&
           left.targetClaimedMask == right.targetClaimedMask && left.completedBattles == right.completedBattles &&
           RewardMultisetMatches(left.rewards, right.rewards);
}

// Checks a projection against itself, without a profile or status. The target must add at least
// one bit and drop none, stay within bits 0 to 29, and carry one reward per added bit: prior 1 and
// target 7 need two. The rebuilt request id ties the event and both masks together.
bool Projection::IsValidJournal(const WeeklyArenaProgressProjection& projection, const std::string& owner) {
    const int prior = projection.priorClaimedMask;
    const int target = projection.targetClaimedMask;
    return !owner.empty() && owner == projection.ownerPlayerId && !projection.eventId.empty() &&
           projection.eventId.size() <= kMaxEventIdLength && prior >= 0 && prior < target && target < kMaskLimit &&
           (prior & ~target) == 0 && projection.completedBattles >= 0 &&
           projection.requestId == BuildRequestId(projection.eventId, prior, target) && !projection.rewards.empty() &&
           static_cast<int>(projection.rewards.size()) == CountBits(target & ~prior) &&
           std::ranges::all_of(projection.rewards, IsValidFrozenReward);
}

// Looser than IsValidJournal: the request id and the number of rewards are not checked, nor is the
// profile's current claim mask, which Apply compares itself.
bool Projection::ProfileOwnsProjection(const PlayerProfile& profile, const WeeklyArenaProgressProjection& projection) {
    const int prior = projection.priorClaimedMask;
    const int target = projection.targetClaimedMask;
    return !projection.ownerPlayerId.empty() && projection.ownerPlayerId == profile.playerId &&
           profile.weeklyArenaEventId == projection.eventId && prior >= 0 && prior < target && (prior & ~target) == 0 &&
           projection.completedBattles >= 0 && !projection.rewards.empty();
}

// The limits are checked before the first write, so false leaves the profile as it was.
bool Projection::TryApplyRewards(PlayerProfile& profile, const std::vector<StarRewardGrant>& rewards, bool reverse) {
    Totals totals;
    if (rewards.empty() || !TryTotal(rewards, totals)) return false;
    constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();
    if (!reverse) {
        // The room left is compared with the total, because adding first could itself overflow.
        if (profile.gold > std::numeric_limits<int64_t>::max() - totals.gold ||
            profile.gems > std::numeric_limits<int64_t>::max() - totals.gems ||
            int64_t{profile.energy} + totals.energy > kMax32) {
            return false;
        }
        for (const auto& [id, total] : totals.items) {
            if (int64_t{profile.GetItemCount(id)} + total > kMax32) return false;
        }
    }
    // Taking back stops at zero when part has been spent: with 30 gold left, reversing 500 leaves
    // 0, not -470.
    const auto change = [reverse](auto value, int64_t total) {
        return reverse ? std::max<int64_t>(0, value - total) : value + total;
    };
    profile.gold = change(profile.gold, totals.gold);
    profile.gems = change(profile.gems, totals.gems);
    profile.energy = static_cast<int>(change(int64_t{profile.energy}, totals.energy));
    for (const auto& [id, total] : totals.items) {
        profile.SetItemCount(id, static_cast<int>(change(int64_t{profile.GetItemCount(id)}, total)));
    }
    return true;
}

// The equal-mask test keeps a projection from paying twice, since after the first time the profile
// holds the target mask and no longer the prior one. TryApplyRewards has to stay last in the
// condition, because it changes the profile when it succeeds.
bool Projection::Apply(PlayerProfile& profile, const WeeklyArenaProgressProjection& projection) {
    if (!ProfileOwnsProjection(profile, projection) ||
        profile.weeklyArenaEventProgressClaimMask != projection.priorClaimedMask ||
        !TryApplyRewards(profile, projection.rewards, false)) {
        return false;
    }
    profile.weeklyArenaEventProgressClaimMask = projection.targetClaimedMask;
    profile.weeklyArenaEventCompletedBattles =
        std::max(profile.weeklyArenaEventCompletedBattles, projection.completedBattles);
    return true;
}

bool Projection::RollBack(PlayerProfile& profile, const WeeklyArenaProgressProjection& projection) {
    // Here too the rewards are changed by the last test, once the owner and the journal have
    // passed.
    if (profile.playerId != projection.ownerPlayerId || !IsValidJournal(projection, projection.ownerPlayerId) ||
        !TryApplyRewards(profile, projection.rewards, true)) {
        return false;
    }
    // A profile that has moved on to another event still loses the rewards, but its mask belongs
    // to that event and is left alone. The battle count is not lowered in either case.
    if (profile.weeklyArenaEventId == projection.eventId) {
        // Bits outside the target survive: with prior 1, target 7 and a current mask of 15, the
        // result is 1 | 8 = 9.
        profile.weeklyArenaEventProgressClaimMask =
            projection.priorClaimedMask | (profile.weeklyArenaEventProgressClaimMask & ~projection.targetClaimedMask);
    }
    return true;
}

// A null projection gives a default result. For currencies the id equals the type, so the drop
// keys come out as "Gold", "Gems" and "Energy", as DropMatches expects them.
WeeklyArenaProgressClaimResult Projection::BuildImmediateResult(const WeeklyArenaProgressProjection* projection) {
    WeeklyArenaProgressClaimResult result;
    if (!projection) return result;
    result.success = result.claimed = true;
    result.eventId = projection->eventId;
    result.completedBattles = projection->completedBattles;
    result.progressClaimedMask = projection->targetClaimedMask;
    for (const StarRewardGrant& reward : projection->rewards) {
        result.drops.push_back({.key = reward.id,
                                .amount = reward.amount,
                                .isGold = reward.type == "Gold",
                                .isGems = reward.type == "Gems"});
    }
    return result;
}

// Flags and key must both fit the reward. Energy has to come as a plain drop with the key
// "Energy"; a drop with isEnergy set is refused whatever its key.
bool Projection::DropMatches(const StarRewardGrant& reward, const ServerLootDrop& drop) {
    if (drop.amount != reward.amount || drop.amount < 1 || (drop.isGold && drop.isGems) || drop.isEnergy) return false;
    if (reward.type == "Gold") return drop.isGold && drop.key == "Gold";
    if (reward.type == "Gems") return drop.isGems && drop.key == "Gems";
    const bool plain = !drop.isGold && !drop.isGems;
    if (reward.type == "Energy") return plain && drop.key == "Energy";
    return reward.type == "Item" && plain && drop.key == reward.id;
}

// The result may report more battles than the projection, but its mask must equal the target, and
// its drops must pair off one to one with the rewards in any order.
bool Projection::ExactClaimResponseMatches(const WeeklyArenaProgressProjection& projection,
                                           const WeeklyArenaProgressClaimResult& result) {
    if (!result.success || !result.claimed || result.eventId.empty() || result.eventId != projection.eventId ||
        result.completedBattles < projection.completedBattles ||
        result.progressClaimedMask != projection.targetClaimedMask ||
        result.drops.size() != projection.rewards.size()) {
        return false;
    }
    std::vector<bool> used(result.drops.size());
    for (const StarRewardGrant& reward : projection.rewards) {
        bool found = false;
        for (size_t index = 0; index < result.drops.size() && !found; ++index) {
            if (!used[index] && DropMatches(reward, result.drops[index])) used[index] = found = true;
        }
        if (!found) return false;
    }
    return true;
}

// Covers a result that claims nothing new because the bits are already set. Further bits are
// allowed here, so target 7 is contained in a mask of 15, but a result that carries drops is
// refused.
bool Projection::CanonicalAlreadyContainsTarget(const WeeklyArenaProgressProjection& projection,
                                                const WeeklyArenaProgressClaimResult& result) {
    return result.success && !result.claimed && result.eventId == projection.eventId &&
           result.completedBattles >= projection.completedBattles &&
           (result.progressClaimedMask & projection.targetClaimedMask) == projection.targetClaimedMask &&
           result.drops.empty();
}

bool Projection::ContainsEnergy(const WeeklyArenaProgressProjection& projection) {
    return std::ranges::any_of(projection.rewards, [](const StarRewardGrant& reward) {
        return reward.type == "Energy" && reward.amount >= 1;
    });
}

}  // namespace qv
