// How the missions screen writes a mission's numbers and its achievement tier.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

struct MissionData;

namespace MissionDisplay {

// 1,500 is "1.5K", 250,000 "250K", 20,000,000 "20M"; below 1,000 the number with separators. A value that rounds up
// to a thousand of its unit is written in the next one, so 999,500 is "1M".
std::string FormatCompactNumber(int64_t value);
// One decimal below 100, none from there on.
std::string FormatScaled(double value);
// "1.5K / 3K"; both in full when they differ but read the same in compact form.
std::string FormatProgressValue(int64_t current, int64_t goal);
// I to V; any other tier as its number.
std::string ToRoman(int number);
// The coloured badge after an achievement's title, empty for a daily mission or a tier without a series.
std::string BuildTierBadge(const MissionData& mission, bool claimed);

}  // namespace MissionDisplay
}  // namespace qv
