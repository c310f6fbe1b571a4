#include "raid/rules/raid_lobby_info.h"

#include <algorithm>

#include "base/collections.h"
#include "raid/rules/raid_entry_rules.h"
#include "raid/rules/raid_result_texts.h"
#include "raid/rules/raid_rewards.h"

namespace qv::RaidLobbyInfo {

std::string DamagePlaceholder(const RaidStatusView* status) {
    if (!status) return "Waiting for current raid status...";
    return status->contributions.empty() ? "No attacks yet." : "";
}

std::vector<DamageRow> DamageRows(const RaidStatusView& status) {
    std::vector<RaidContributionRecord> sorted = status.contributions;
    std::ranges::sort(sorted, std::ranges::greater(), &RaidContributionRecord::totalDamage);
    const std::string mine = status.myContribution ? status.myContribution->playerId : "";
    std::vector<DamageRow> rows;
    for (const RaidContributionRecord& contribution : sorted) {
        if (Count(rows) == kMaxDamageRows) break;
        rows.push_back({.rank = Count(rows) + 1,
                        .name = contribution.playerName.empty() ? "Member" : contribution.playerName,
                        .damage = contribution.totalDamage,
                        .mine = !mine.empty() && contribution.playerId == mine});
    }
    return rows;
}

int64_t DamageForDisplay(const RaidStatusView* status) {
    if (!status || status->state == RaidState::Idle || !status->myContribution) return 0;
    return std::max<int64_t>(0, status->myContribution->totalDamage);
}

std::vector<RaidRewardTier> RewardTiersFor(const RaidStatusView* status, const RaidBossDefinition* boss,
                                           RaidDifficulty selected) {
    const bool underWay = status && status->state != RaidState::Idle;
    if (underWay && status->rewardSnapshotAvailable && !status->rewardTierSnapshot.empty())
        return status->rewardTierSnapshot;
    if (!boss) return {};
    const RaidDifficulty shown = underWay ? status->difficultyTier : selected;
    return boss->RewardTiersFor(shown == RaidDifficulty::Hard ? RaidDifficulty::Hard : RaidDifficulty::Normal);
}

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

ClaimAction ClaimActionFor(const RaidStatusView& status, const std::vector<RaidRewardTier>& tiers, bool claiming) {
    if (status.HasPendingRaidClaims()) return {true, true};
    const int earned = EarnedTiers(status, tiers);
    const std::optional<RaidContributionRecord>& mine = status.myContribution;
    // A contributor whose damage reached no tier is still owed the kill bonus.
    if (status.BossDefeated() && mine && mine->totalDamage > 0 && !mine->killBonusClaimed) return {true, true};
    if (earned < 1) return {claiming, false};
    if (!mine || mine->tiersClaimed < earned) return {true, true};
    return {claiming, false};
}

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
