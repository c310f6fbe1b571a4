// The texts of the sweep's setup view: estimates of what a number of battles will pay.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

struct SweepTarget;

struct SweepForecast {
    struct Slot {
        std::string value;
        std::string label;
        std::string icon = {};
        bool drops = true;
    };

    Slot gold;
    Slot xp;
    Slot materials;
    Slot shards;

    static SweepForecast For(const SweepTarget& target, int count);
};

namespace SweepText {

std::string Subhead(const SweepTarget& target);
// 9,999 and then 10K.
std::string FormatNumber(int64_t number);
std::string FormatPower(int power);
// An inventory key that has no short name stays as it is.
std::string ShortMaterialKeyName(const std::string& key);

}  // namespace SweepText
}  // namespace qv
