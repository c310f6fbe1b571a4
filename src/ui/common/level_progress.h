// The player's name, level and experience as the headers show them.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

struct LevelProgress {
    std::string name;  // "HERO" for a player without one
    int level = -1;
    int64_t experience = 0;
    int64_t toNext = 0;
    bool maxed = false;

    float Fraction() const;
    // Takes over the current player's values; true when there is a player and they differ.
    bool Refresh();

    bool operator==(const LevelProgress&) const = default;
};

}  // namespace qv
