/*
 * Prices the steps between levels and takes the payment for them. Step holds the price of one
 * level, Between adds the steps up, and both the affordability check and Pay rely on that sum, so
 * what is shown and what is charged agree. Pay changes tomes and gold but stores no level.
 */
#include "economy/rules/tome_upgrade.h"

#include "base/format.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/rules/skill_upgrade_rules.h"

namespace qv {

// Both levels are the same and nothing is marked as spent, so a refusal reads as no change.
UpgradeResult UpgradeResult::Refused(int level, std::string errorMessage) {
    return {.newLevel = level, .previousLevel = level, .errorMessage = std::move(errorMessage)};
}

UpgradeResult UpgradeResult::ServerOnly() { return Refused(0, "Server verification required"); }

TomeCost TomePrices::Step(int currentLevel) const {
    // The last level has no step out of it, so it costs nothing, as does a level below 1.
    if (currentLevel < 1 || currentLevel >= kMaxLevel) return {};
    return {1, currentLevel * goldPerStep};
}

TomeCost TomePrices::Between(int fromLevel, int toLevel) const {
    TomeCost total;
    // The target itself is not paid for. At 5000 gold a step, going from 2 to 4 pays for leaving 2
    // and 3: two tomes and 25,000 gold.
    for (int level = std::max(fromLevel, 1); level < std::min(toLevel, kMaxLevel); ++level) {
        const TomeCost step = Step(level);
        total.tomeCost += step.tomeCost;
        total.goldCost += step.goldCost;
    }
    return total;
}

int TomePrices::MaxAffordableLevel(const PlayerProfile& profile, int level, ItemCategory tome) const {
    const int tomes = profile.GetItemCount(ToString(tome));
    int reached = Clamp(level, 1, kMaxLevel);
    for (; reached < kMaxLevel; ++reached) {
        // The price is summed from the starting level each time. With three tomes and 20,000 gold
        // at 5000 a step, level 3 costs 15,000 in all and level 4 costs 30,000, so the answer from
        // level 1 is 3.
        const TomeCost cost = Between(level, reached + 1);
        if (tomes < cost.tomeCost || profile.gold < cost.goldCost) break;
    }
    return reached;
}

UpgradeResult TomePrices::Pay(PlayerProfile& profile, int level, int targetLevel, ItemCategory tome) const {
    if (level >= kMaxLevel) return UpgradeResult::Refused(level, "Already at max level");
    if (level >= targetLevel) return UpgradeResult::Refused(level, "Target level must be higher");

    const auto [tomes, gold] = Between(level, targetLevel);
    const int held = profile.GetItemCount(ToString(tome));
    if (held < tomes) {
        const std::string kind = ToLower(SkillUpgradeManager::GetTomeLabel(tome));
        return UpgradeResult::Refused(level, fmt::format("Not enough {} tomes (need {}, have {})", kind, tomes, held));
    }
    if (profile.gold < gold) {
        const std::string have = refusalNamesGoldHeld ? ", have " + Grouped(profile.gold) : "";
        return UpgradeResult::Refused(level, fmt::format("Not enough gold (need {}{})", Grouped(gold), have));
    }
    // The tomes go first, so that a failed removal leaves the gold untouched.
    if (!profile.RemoveItem(ToString(tome), tomes)) return UpgradeResult::Refused(level, "Could not spend tomes");

    profile.gold -= gold;
    return {.success = true,
            .newLevel = std::min(targetLevel, kMaxLevel),
            .previousLevel = level,
            .tomesSpent = tomes,
            .goldSpent = gold};
}

}  // namespace qv
