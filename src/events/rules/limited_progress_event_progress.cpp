/*
 * Derives an event's status from a player's kept progress, adds score and energy allowance to that
 * progress, and settles what a claim pays. StatusOf fills the milestone flags and claimableMask,
 * CanClaim tests a requested mask against it, RewardsOf turns the mask into grants, and Grant adds
 * them to a profile. Nothing here writes a claim back into Progress::claimedMask, so the caller
 * has to record it or the same milestones stay claimable.
 */
#include "events/rules/limited_progress_event_progress.h"

#include <algorithm>

#include "base/math.h"
#include "core/profile/player_profile.h"
#include "events/rules/limited_event_milestones.h"

namespace qv::LimitedProgressEventRules {
namespace {

using Kind = LimitedProgressEventKind;
constexpr int ValidMask = LimitedProgressEventCatalog::kAllMilestonesMask;

// Indexes count from 1, so milestone 1 owns bit 0. An index of 0 would shift by -1, which is
// undefined in C++.
int Bit(const LimitedProgressEventMilestone& milestone) { return 1 << (milestone.index - 1); }

}  // namespace

LimitedProgressEventStatus StatusOf(const Progress& progress, const LimitedProgressEventWindow& window, DateTime now) {
    const bool isAscension = window.kind == Kind::Ascension;
    const DateTime claimUntil = window.endUtc + ClaimGrace;
    // Score counts from the start until 24 hours after the end, with that last instant excluded.
    // Outside this span it reads 0, so no milestone is earned or claimable, though claimedMask is
    // still reported.
    const bool canEarn = window.startUtc <= now && now < claimUntil;
    // Progress kept for another event reads as no score, no paid capacity and no claims; the
    // stored record itself is not changed.
    const bool same = progress.eventId == window.eventId;
    const int score = canEarn && same ? std::max(0, progress.score) : 0;
    LimitedProgressEventStatus status{
        .success = true,
        .eventId = window.eventId,
        .eventKind = LimitedProgressEventCatalog::Get(window.kind).wireKind,
        .startUtcMs = window.startUtc.UnixMilliseconds(),
        .endUtcMs = window.endUtc.UnixMilliseconds(),
        .serverUtcMs = now.UnixMilliseconds(),
        .isActive = window.IsActive(now),
        .isUpcoming = now < window.startUtc,
        .isClaimWindow = canEarn && !window.IsActive(now),
        .claimUntilUtcMs = claimUntil.UnixMilliseconds(),
        .score = score,
        .goal = isAscension ? AscensionGoal : ExpeditionGoal,
        .organicScore = isAscension ? score : std::min(ExpeditionOrganicCap, score),
        .organicCap = isAscension ? AscensionGoal : ExpeditionOrganicCap,
        .paidScoreCapacity = same ? std::max(0, progress.paidCapacity) : 0,
        .claimedMask = same ? progress.claimedMask & ValidMask : 0,
        .milestones = LimitedEventMilestones(window.kind),
    };
    // For an expedition score of 900 with claimedMask 1, milestones 1 to 3 (150, 400, 800) are
    // earned and the first is claimed, so claimableMask becomes 2 + 4 = 6.
    for (LimitedProgressEventMilestone& milestone : status.milestones) {
        milestone.earned = score >= milestone.requiredScore;
        milestone.claimed = (status.claimedMask & Bit(milestone)) != 0;
        milestone.claimable = milestone.earned && !milestone.claimed;
        if (milestone.claimable) status.claimableMask |= Bit(milestone);
    }
    return status;
}

// A skill upgrade of 2 levels for 12,000 gold gives 2 * 25,000 + 12,000 = 62,000 points. Without a
// level gained the gold earns nothing, and a talent upgrade scores by levels alone.
int AscensionPointsFor(std::string_view action, int64_t goldSpent, int levelsGained) {
    struct Rate {
        std::string_view action;
        int64_t perLevel;
        int64_t perGold;
    };
    static constexpr Rate kRates[] = {{"level_up", 0, 1},
                                      {"level_max", 0, 1},
                                      {"skill_upgrade", 25000, 1},
                                      {"leader_upgrade", 50000, 1},
                                      {"talent_upgrade", 75000, 0}};
    const auto rate =
        std::find_if(std::begin(kRates), std::end(kRates), [&](const Rate& entry) { return entry.action == action; });
    if (rate == std::end(kRates) || levelsGained < 1) return 0;
    return SaturateToInt(rate->perLevel * levelsGained + rate->perGold * std::max(0, SaturateToInt(goldSpent)));
}

bool AddExpeditionEnergy(Progress& progress, std::string_view sourceId, int energySpent) {
    if (energySpent < 1 || sourceId.empty()) return false;
    auto& sources = progress.energySources;
    if (std::find(sources.begin(), sources.end(), sourceId) != sources.end()) return false;
    // The source is recorded before the cap is applied, so a spend that arrives with the score
    // already at its cap still uses up its id and returns true.
    sources.emplace_back(sourceId);
    const int allowance = SaturatingAdd(ExpeditionOrganicCap, std::max(0, progress.paidCapacity));
    // From 2,700, a spend of 200 stops at 2,800. The saturating sums keep a huge spend from
    // wrapping to a negative score.
    progress.score =
        std::min(std::min(ExpeditionGoal, allowance), SaturatingAdd(std::max(0, progress.score), energySpent));
    return true;
}

void AddAscensionPoints(Progress& progress, int points) {
    if (points >= 1) progress.score = std::min(AscensionGoal, SaturatingAdd(std::max(0, progress.score), points));
}

int PackCapacityFor(std::string_view productId) {
    if (productId == "com.quorvane.pack.energy.600") return 600;
    if (productId == "com.quorvane.pack.energy.1200") return 1200;
    return 0;
}

// An unknown product adds 0 and so returns false. Two packs of 600 fill the 1,200 allowed, and a
// third changes nothing and returns false too.
bool AddPaidCapacity(Progress& progress, std::string_view productId) {
    const int before = std::max(0, progress.paidCapacity);
    progress.paidCapacity = std::min(MaxPaidCapacity, SaturatingAdd(before, PackCapacityFor(productId)));
    return progress.paidCapacity != before;
}

// Does not look at the claimable flags, so the mask has to pass CanClaim first.
std::vector<StarRewardGrant> RewardsOf(const LimitedProgressEventStatus& status, int targetMask) {
    std::vector<StarRewardGrant> rewards;
    for (const LimitedProgressEventMilestone& milestone : status.milestones)
        if (targetMask & Bit(milestone))
            rewards.insert(rewards.end(), milestone.rewards.begin(), milestone.rewards.end());
    return rewards;
}

// With claimableMask 6, a target of 4 passes, while 5 is refused because its bit 0 lies outside.
bool CanClaim(const LimitedProgressEventStatus& status, const std::string& eventId, int targetMask) {
    return !eventId.empty() && eventId == status.eventId && targetMask >= 1 &&
           (targetMask & ~status.claimableMask) == 0;
}

// Grants with no amount, and items with no id, are skipped. Gems are recognised by the type "Gem"
// as the limited milestone tables spell it; the "Gems" type of the arena projection would end up
// in AddItem here.
void Grant(PlayerProfile& profile, const std::vector<StarRewardGrant>& rewards) {
    for (const StarRewardGrant& reward : rewards) {
        if (reward.amount <= 0) continue;
        if (reward.type == "Gold") {
            profile.gold += reward.amount;
        } else if (reward.type == "Gem") {
            profile.gems += reward.amount;
        } else if (!reward.id.empty()) {
            profile.AddItem(reward.id, reward.amount);
        }
    }
}

}  // namespace qv::LimitedProgressEventRules
