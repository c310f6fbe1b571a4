#include "progression/rules/mission_display.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/format.h"
#include "progression/rules/mission_data.h"

namespace qv {
namespace {

struct Unit {
    int64_t size;
    const char* suffix;
};

constexpr std::array kUnits{Unit{1'000'000, "M"}, Unit{1'000, "K"}};

// The text FormatScaled would give, rounded as it rounds, for deciding whether it reaches the next unit.
double RoundedLikeScaled(double value) {
    const double magnitude = std::abs(value);
    return magnitude >= 100 ? std::round(magnitude) : std::round(magnitude * 10) / 10;
}

}  // namespace

std::string MissionDisplay::FormatScaled(double value) {
    return std::abs(value) >= 100 ? Decimal(value, 0) : Decimal(value, 1);
}

std::string MissionDisplay::FormatCompactNumber(int64_t value) {
    const double magnitude = std::abs(static_cast<double>(value));
    for (std::size_t i = 0; i < kUnits.size(); ++i) {
        const Unit unit = kUnits[i];
        if (magnitude <= static_cast<double>(unit.size) - 1) continue;
        const double scaled = static_cast<double>(value) / static_cast<double>(unit.size);
        // 999.5K would read "1000K": the next unit up says it better.
        if (i > 0 && RoundedLikeScaled(scaled) >= 1000) {
            const Unit larger = kUnits[i - 1];
            return FormatScaled(static_cast<double>(value) / static_cast<double>(larger.size)) + larger.suffix;
        }
        return FormatScaled(scaled) + unit.suffix;
    }
    return Grouped(value);
}

std::string MissionDisplay::FormatProgressValue(int64_t current, int64_t goal) {
    const std::string compactCurrent = FormatCompactNumber(current);
    const std::string compactGoal = FormatCompactNumber(goal);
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
    const int count = std::max(mission.achievementTierCount, tier);
    if (tier >= count && claimed) return "  <size=20><color=#8BE39B><b>MAX TIER · CLAIMED</b></color></size>";
    return "  <size=20><color=#F2D56B><b>TIER " + ToRoman(tier) + " · " + std::to_string(tier) + "/" +
           std::to_string(count) + "</b></color></size>";
}

}  // namespace qv
