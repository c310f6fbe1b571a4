// The game's source of chance and of new ids. With a seed, every run draws the same values.
#pragma once

#include <cstdint>
#include <string>

#include "base/geometry.h"

namespace qv {

class Random {
public:
    static void Seed(uint64_t seed);

    static float Value();                      // 0 … 1, below 1
    static int Range(int lowest, int beyond);  // below `beyond`; `lowest` when the range is empty
    static float Range(float lowest, float highest);
    static Vec2 InsideUnitCircle();

    // One item of a list that is not empty.
    template <class List>
    static const auto& Pick(const List& list) {
        return list[Range(0, static_cast<int>(std::size(list)))];
    }
};

// Ids have a stream of their own, so that making one never changes a roll.
class Guid {
public:
    static std::string New();        // 32 lower-case hex digits
    static std::string NewDashed();  // 8-4-4-4-12
    // For an id that acts as a credential: always from the system's secure source.
    static std::string NewSecret();
};

}  // namespace qv
