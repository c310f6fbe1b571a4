#include "base/format.h"

#include <fmt/format.h>

#include <cmath>

#include "base/math.h"

namespace qv {

std::string Grouped(int64_t value) {
    std::string text = std::to_string(value);
    const int firstDigit = value < 0 ? 1 : 0;
    for (int at = static_cast<int>(text.size()) - 3; at > firstDigit; at -= 3) text.insert(at, ",");
    return text;
}

std::string Fixed(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // The nudge lets a float that prints as 1.15 but is stored a hair lower round as it reads.
    const double rounded = std::round(value * scale + std::copysign(1e-5, value)) / scale;
    return fmt::format("{:.{}f}", rounded == 0 ? 0.0 : rounded, decimals);
}

std::string Decimal(double value, int decimals) {
    std::string text = Fixed(value, decimals);
    if (decimals == 0) return text;
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string ShortAmount(int64_t value) {
    // In whole numbers, so that no division of a double can lift 999,999 to a thousand thousands.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (magnitude < 10'000) return Grouped(value);
    const char* sign = value < 0 ? "-" : "";
    if (magnitude < 1'000'000) return fmt::format("{}{}K", sign, magnitude / 1000);
    const uint64_t hundredths = magnitude / 10'000;
    std::string decimals = fmt::format("{:02}", hundredths % 100);
    decimals.erase(decimals.find_last_not_of('0') + 1);
    return fmt::format("{}{}{}{}M", sign, hundredths / 100, decimals.empty() ? "" : ".", decimals);
}

std::string Percent(float fraction) { return fmt::format("{}%", RoundToInt(fraction * 100)); }

const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace qv
