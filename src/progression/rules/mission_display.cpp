/*
 * Turns mission numbers and achievement tiers into display text with functions that keep no state.
 * Progress text builds on the compact form, the badge on the Roman numerals.
 */
#include "progression/rules/mission_display.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/format.h"
#include "progression/rules/mission_data.h"

namespace qv {
std::string MissionDisplay::FormatScaled(double value) {
    return std::abs(value) >= 100 ? Decimal(value, 0) : Decimal(value, 1);
}

std::string MissionDisplay::FormatCompactNumber(int64_t value) { return ShortAmount(value); }

std::string MissionDisplay::FormatProgressValue(int64_t current, int64_t goal) {
    const std::string compactCurrent = FormatCompactNumber(current);
    const std::string compactGoal = FormatCompactNumber(goal);
    // Compact text can hide a gap: 1,510 of 1,540 would read 1.5K on both sides and look finished,
    // so the full figures are written.
    if (current >= goal || compactCurrent != compactGoal) return compactCurrent + " / " + compactGoal;
    return Grouped(current) + " / " + Grouped(goal);
}

std::string MissionDisplay::ToRoman(int number) {
    static constexpr std::array kNumerals{"I", "II", "III", "IV", "V"};
    if (number >= 1 && number <= static_cast<int>(kNumerals.size())) return kNumerals[number - 1];
    return std::to_string(number);
}

std::string MissionDisplay::BuildTierBadge(const MissionData& mission, bool claimed) {
    if (mission.type != MissionType::Achievement || mission.achievementSeriesId.empty()) return {};
    const int tier = std::max(1, mission.achievementTier);
    // A count below the tier is raised to it: tier 3 with a count of 1 reads 3/3.
    const int count = std::max(mission.achievementTierCount, tier);
    if (tier >= count && claimed) return "  <size=20><color=#8BE39B><b>MAX TIER · CLAIMED</b></color></size>";
    return "  <size=20><color=#F2D56B><b>TIER " + ToRoman(tier) + " · " + std::to_string(tier) + "/" +
           std::to_string(count) + "</b></color></size>";
}

}  // namespace qv
