// The generator and the text hash behind the offline boards and the daily market. Their values are fixed for good: any
// change would give other opponents on every device.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qv {

// Knuth's subtractive generator.
class SeededRandom {
public:
    explicit SeededRandom(int seed);

    double Sample();                   // 0 … 1, below 1
    int Next(int beyond);              // 0 … beyond - 1
    int Next(int lowest, int beyond);  // lowest … beyond - 1

private:
    static constexpr int kSize = 55;

    std::array<int32_t, kSize + 1> _state{};  // counted from 1
    int _first = 0;
    int _second = 21;
};

// Over the text's UTF-16 units.
int TextHash(std::string_view text);

}  // namespace qv
