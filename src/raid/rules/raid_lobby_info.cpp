/*
 * Turns a raid status into what the lobby shows: ranking rows, state and button texts, the
 * progress card, the claim button's state and the reward chips. The functions hold no state of
 * their own and take the current time as nowTicks. Those that take the status by pointer accept
 * null; those that take a reference need a loaded one. ProgressText picks the tiers once with
 * RewardTiersFor and hands the same list to EarnedTiers and NextTierHint, so that the count and
 * the hint agree. Every state but Idle counts as a raid under way, Cooldown included.
 */
#include "raid/rules/raid_lobby_info.h"

#include <algorithm>

#include "base/collections.h"
#include "base/math.h"
#include "raid/rules/raid_entry_rules.h"
#include "raid/rules/raid_result_texts.h"
#include "raid/rules/raid_rewards.h"

namespace qv::RaidLobbyInfo {

std::string DamagePlaceholder(const RaidStatusView* status) {
    if (!status) return "Waiting for current raid status...";
    return status->contributions.empty() ? "No attacks yet." : "";
}

// Sorts a copy, so the status keeps its own order. The sort is not stable: players with equal
// damage may come in either order, yet still get different ranks.
std::vector<DamageRow> DamageRows(const RaidStatusView& status) {
    std::vector<RaidContributionRecord> sorted = status.contributions;
    std::ranges::sort(sorted, std::ranges::greater(), &RaidContributionRecord::totalDamage);
    // Stays empty when the player has no contribution. The check on mine below then keeps a row
    // with an empty playerId from being marked as the player's.
    const std::string mine = status.myContribution ? status.myContribution->playerId : "";
    std::vector<DamageRow> rows;
    for (const RaidContributionRecord& contribution : sorted) {
        if (Count(rows) == kMaxDamageRows) break;
        // The rank is read before the row is added, so the first row gets 0 + 1 = 1. A player
        // ranked below the limit gets no row at all.
        rows.push_back({.rank = Count(rows) + 1,
                        .name = contribution.playerName.empty() ? "Member" : contribution.playerName,
                        .damage = contribution.totalDamage,
                        .mine = !mine.empty() && contribution.playerId == mine});
    }
    return rows;
}

// Null, idle and no contribution all give 0, so callers need no check of their own. A negative
// total is also raised to 0.
int64_t DamageForDisplay(const RaidStatusView* status) {
    if (!status || status->state == RaidState::Idle || !status->myContribution) return 0;
    return std::max<int64_t>(0, status->myContribution->totalDamage);
}

std::vector<RaidRewardTier> RewardTiersFor(const RaidStatusView* status, const RaidBossDefinition* boss,
                                           RaidDifficulty selected) {
    const bool underWay = status && status->state != RaidState::Idle;
    // The snapshot wins over the boss's present tiers, since a raid pays what was fixed at its
    // start. An unavailable or empty snapshot falls through to the boss.
    if (underWay && status->rewardSnapshotAvailable && !status->rewardTierSnapshot.empty())
        return status->rewardTierSnapshot;
    if (!boss) return {};
    // The difficulty selected in the lobby counts only before a raid; once one runs, its own
    // difficulty decides, whatever is selected.
    const RaidDifficulty shown = underWay ? status->difficultyTier : selected;
    return boss->RewardTiersFor(shown == RaidDifficulty::Hard ? RaidDifficulty::Hard : RaidDifficulty::Normal);
}

namespace {

// Pending rewards come first because they can be claimed without a guild, so neither joining nor
// the wait matters to them.
std::string NoGuildStateText(const RaidStatusView& s, const std::string& next) {
    if (s.HasPendingRaidClaims()) return "Your former guild raid rewards are ready to claim.";
    if (s.raidParticipationEligible) return "Join a guild to summon Duzezo.";
    return "Join a guild when your raid cadence reopens.\nAvailable in " + next;
}

// Gives nothing, not even the lead, when the name is empty, so no dangling "Started by" is left in
// the text.
std::string StartedBy(const RaidStatusView& s, const char* lead) {
    return s.startedByName.empty() ? "" : lead + s.startedByName;
}

}  // namespace

std::string StateText(const RaidStatusView& s, int64_t nowTicks) {
    const auto countdown = [nowTicks](int64_t target) { return RaidEntryRules::FormatCountdown(target, nowTicks); };
    const std::string next = countdown(s.nextRaidEligibleAtUtcTicks);
    const bool eligible = s.raidParticipationEligible;
    // Must come before the switch: without a guild the raid's state is not what the player needs
    // to read.
    if (s.noGuild) return NoGuildStateText(s, next);
    switch (s.state) {
        case RaidState::Idle:
            return eligible ? "No active raid.\nThe guild leader may summon Duzezo."
                            : "No active raid.\nYour next raid becomes available in " + next;
        case RaidState::Preparing:
            if (!eligible) {
                return "<b>PREPARING</b>\n<size=80%><color=#FFD36A>Your account is committed to another raid for " +
                       next + ".</color></size>";
            }
            return "<b>PREPARING</b> · Attacks open in " + countdown(s.prepEndsUtcTicks) +
                   "\n<size=80%><color=#C7B6BE>" + StartedBy(s, "Started by ") + "</color></size>";
        case RaidState::Active:
            // The pool can be empty while the state is still Active. Asked before eligibility, so
            // that an account bound elsewhere also reads of the victory.
            if (s.BossDefeated()) return "Duzezo is slain! Claim your rewards.";
            if (!eligible) {
                return "<color=#FF5A5A><b>RAID ACTIVE</b></color>\n<size=80%><color=#FFD36A>Your account is committed "
                       "to another raid. Available in " +
                       next + ".</color></size>";
            }
            return "<color=#FF5A5A><b>RAID ACTIVE</b></color>\n<size=80%><color=#C7B6BE>Attacks close in " +
                   countdown(s.activeEndsUtcTicks) + StartedBy(s, " · Started by ") + "</color></size>";
        case RaidState::Cooldown:
            return std::string(s.BossDefeated() ? "Victory! Duzezo has fallen." : "Attack window closed.") +
                   "\n<size=80%><color=#C7B6BE>Next summon " + countdown(s.cooldownEndsUtcTicks) +
                   (eligible ? "" : " · Account ready " + next) + "</color></size>";
    }
    return {};
}

// Picks the moment at which the state text goes stale. For an eligible account that is the end of
// the present phase; for a committed one it is whichever comes first, the phase's end or the
// account's release.
int64_t CountdownTargetTicks(const RaidStatusView* status) {
    if (!status) return 0;
    const int64_t next = status->nextRaidEligibleAtUtcTicks;
    const bool eligible = status->raidParticipationEligible;
    int64_t base = 0;
    switch (status->state) {
        case RaidState::Cooldown: base = status->cooldownEndsUtcTicks; break;
        case RaidState::Active: base = status->activeEndsUtcTicks; break;
        case RaidState::Preparing: base = status->prepEndsUtcTicks; break;
        // An idle raid has no phase that ends, so only the account's own wait can be counted down.
        case RaidState::Idle: return eligible ? 0 : next;
    }
    if (eligible) return std::max<int64_t>(base, 0);
    // With a phase ending at 500 and the account free at 300, the result is 300. A value of 0 or
    // below means not set, so it must not win the minimum; the next line then takes the other one.
    if (base > 0 && next > 0) return std::min(base, next);
    return base > 0 ? base : next;
}

// The reasons are matched as exact strings. An unknown or empty one gives "ATTACK", so that label
// alone does not prove that attacking is allowed.
std::string AttackButtonLabel(const RaidStatusView* status, const std::string& reason, int64_t nowTicks) {
    if (reason == "attempt_submission_pending") return "SAVING ATTEMPT";
    if (reason == "participation_cadence") {
        return "AVAILABLE IN " +
               RaidEntryRules::FormatCountdown(status ? status->nextRaidEligibleAtUtcTicks : 0, nowTicks);
    }
    if (reason == "no_attempts_remaining") return "NO PARTIES LEFT";
    if (reason == "personal_damage_cap_reached") return "DAMAGE CAP REACHED";
    return "ATTACK";
}

int EarnedTiers(const RaidStatusView& status, const std::vector<RaidRewardTier>& tiers) {
    if (status.state != RaidState::Idle && status.rewardSnapshotAvailable)
        return std::clamp(status.myEarnedTiers, 0, Count(tiers));
    return RaidRewards::TiersUnlockedForDamage(tiers, DamageForDisplay(&status));
}

// Shown and enabled as soon as something can be claimed, whatever the value of claiming. With
// nothing to claim, the button stays visible but disabled while a claim runs, and is hidden
// otherwise.
ClaimAction ClaimActionFor(const RaidStatusView& status, const std::vector<RaidRewardTier>& tiers, bool claiming) {
    if (status.HasPendingRaidClaims()) return {true, true};
    const int earned = EarnedTiers(status, tiers);
    const std::optional<RaidContributionRecord>& mine = status.myContribution;
    // A contributor whose damage reached no tier is still owed the kill bonus.
    if (status.BossDefeated() && mine && mine->totalDamage > 0 && !mine->killBonusClaimed) return {true, true};
    if (earned < 1) return {claiming, false};
    // tiersClaimed is a running count, so 2 claimed of 3 earned leaves one to collect. Earned
    // tiers without a contribution record count as unclaimed.
    if (!mine || mine->tiersClaimed < earned) return {true, true};
    return {claiming, false};
}

namespace {

using RaidResultTexts::Short;

// While idle this previews the cap of the selected difficulty, if the boss is known. In all other
// cases the status's own cap holds, raised to 0 if negative.
int64_t PersonalCapForDisplay(const ProgressInputs& in) {
    if (!in.status) return 0;
    if (in.status->state != RaidState::Idle || !in.boss) return std::max<int64_t>(0, in.status->personalDamageCap);
    return in.boss->PersonalCycleDamageCapFor(in.selected);
}

// Gives one note at most, the most pressing first: a quarantined result, a pending save, an
// account bound elsewhere, then the notice before a first attack. Needs a status, which
// ProgressText has checked.
std::string Note(const ProgressInputs& in) {
    const RaidStatusView& s = *in.status;
    const auto countdown = [&](int64_t target) { return RaidEntryRules::FormatCountdown(target, in.nowTicks); };
    if (in.quarantined) return "<color=#FFD36A>Saved result needs review - choose RETRY SAVE.</color>";
    if (in.pending) return "<color=#FFD36A>Saving previous attempt...</color>";
    if (!s.raidParticipationEligible)
        return "<color=#FFD36A>Another raid frees this account in " + countdown(s.nextRaidEligibleAtUtcTicks) +
               ".</color>";
    // Shown only while the choice is still open: no contribution yet and no release time set for
    // the account.
    if (s.state == RaidState::Active && !s.myContribution && s.nextRaidEligibleAtUtcTicks <= 0)
        return "<color=#C7B6BE>First attack locks you to this raid for 72h.</color>";
    return "";
}

}  // namespace

// Two Duzoror shards and three of Zure give "2x Duzoror + 3x Zure". The separator appears only
// when both parts do, and hero shards without a hero id are left out.
std::string TierHeroShardSummary(const RaidRewardTier& tier) {
    std::string summary;
    if (tier.duzororShards > 0) summary = std::to_string(tier.duzororShards) + "x Duzoror";
    if (tier.featuredHeroShards > 0 && !tier.featuredHeroId.empty()) {
        summary +=
            (summary.empty() ? "" : " + ") + std::to_string(tier.featuredHeroShards) + "x " + tier.featuredHeroId;
    }
    return summary;
}

std::string NextTierHint(const std::vector<RaidRewardTier>& tiers, int64_t damage) {
    for (const RaidRewardTier& tier : tiers) {
        // A threshold equal to the damage is reached, as in TiersUnlockedForDamage. The first tier
        // above it is taken, so the tiers must be in ascending order: with 100 and 500, damage 100
        // points to 500.
        if (tier.damageThreshold <= damage) continue;
        const std::string shards = TierHeroShardSummary(tier);
        return "\nNext: " + tier.label + " (" + Short(tier.damageThreshold) + ")" +
               (shards.empty() ? "" : "  ->  " + shards);
    }
    return tiers.empty() ? "" : "\nAll tiers unlocked!";
}

std::string ProgressText(const ProgressInputs& in) {
    if (!in.status) return "";
    const RaidStatusView& s = *in.status;
    // Must precede the plain no-guild text, which would otherwise hide rewards that can still be
    // claimed.
    if (s.noGuild && s.HasPendingRaidClaims()) {
        return "<b>PENDING RAID REWARDS</b>   " + std::to_string(s.PendingRaidClaimCount()) +
               "\nEarned rewards remain yours after leaving a guild.";
    }
    if (s.noGuild) return "<b>NO GUILD</b>\nJoin a guild to fight Duzezo.";
    const int64_t damage = DamageForDisplay(&s);
    const int64_t cap = PersonalCapForDisplay(in);
    // While a raid runs, the status's own remainder is used. While idle the damage shown is 0, so
    // the remainder equals the whole previewed cap.
    const int64_t left = s.state != RaidState::Idle ? s.personalDamageRemaining : std::max<int64_t>(0, cap - damage);
    const std::vector<RaidRewardTier> tiers = RewardTiersFor(&s, in.boss, in.selected);
    std::string text = "<b>YOUR DAMAGE</b>   <color=#FFD36A><b>" + Short(damage) + "</b></color>\nTiers " +
                       std::to_string(EarnedTiers(s, tiers)) + "/" + std::to_string(tiers.size()) + "   ·   Parties " +
                       std::to_string(s.myAttemptsRemaining) + "/" + std::to_string(s.maxAttempts);
    // A cap of 0 means there is none to show, so the line is dropped instead of reading as
    // reached.
    if (cap >= 1) {
        text += "\nCap " + Short(damage) + " / " + Short(cap) +
                (left > 0 ? "   ·   " + Short(left) + " left" : "   ·   <color=#FFD36A>reached</color>");
    }
    text += NextTierHint(tiers, damage);
    if (const std::string note = Note(in); !note.empty()) text += "\n<size=80%>" + note + "</size>";
    return text;
}

std::string HpBarText(int64_t remaining, int64_t full) {
    // Also keeps the division below from dividing by zero.
    if (full < 1) return "";
    remaining = std::clamp<int64_t>(remaining, 0, full);
    const double fraction = std::clamp(static_cast<double>(remaining) / static_cast<double>(full), 0.0, 1.0);
    // The percentage is rounded, so 1 left of 1000 reads 0% although the boss still stands; the
    // exact state shows in the first number.
    return Short(remaining) + " / " + Short(full) + "   (" + std::to_string(RoundToInt(fraction * 100)) + "%)";
}

Color HpBarColor(float fraction) {
    constexpr Color kRed{0.85f, 0.25f, 0.2f, 1};
    constexpr Color kAmber{0.95f, 0.75f, 0.2f, 1};
    constexpr Color kGreen{0.3f, 0.8f, 0.35f, 1};
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    // Each half of the range is stretched to 0..1: 0.25 lies halfway from red to amber, 0.75
    // halfway from amber to green. Both halves give amber at 0.5, so the colour does not jump.
    return f < 0.5f ? Lerp(kRed, kAmber, f * 2) : Lerp(kAmber, kGreen, (f - 0.5f) * 2);
}

// The order of the chips is fixed: gold, items, Duzoror shards, hero shards. The shard chips
// follow the same conditions as TierHeroShardSummary, so the two agree on which shards a tier
// pays.
std::vector<RewardChip> ChipsOf(const RaidRewardTier& tier) {
    using RaidResultTexts::Short;
    std::vector<RewardChip> chips{{.kind = ChipKind::Gold, .amount = Short(tier.gold)}};
    for (const RaidItemReward& item : tier.items)
        chips.push_back(
            {.kind = ChipKind::Item, .category = item.category, .amount = "x" + std::to_string(item.amount)});
    if (tier.duzororShards > 0)
        chips.push_back({.kind = ChipKind::DuzororShards, .amount = "x" + std::to_string(tier.duzororShards)});
    if (tier.featuredHeroShards > 0 && !tier.featuredHeroId.empty()) {
        chips.push_back({.kind = ChipKind::HeroShards,
                         .heroId = tier.featuredHeroId,
                         .amount = "x" + std::to_string(tier.featuredHeroShards)});
    }
    return chips;
}

std::string ThresholdLine(const RaidRewardTier& tier) { return RaidResultTexts::Short(tier.damageThreshold) + " dmg"; }

}  // namespace qv::RaidLobbyInfo
