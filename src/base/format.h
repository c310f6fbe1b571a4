// Numbers as players and logs read them, the same in every locale.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

// 1234567 is "1,234,567".
std::string Grouped(int64_t value);
// Exactly `decimals` places, a half rounding away from zero: Fixed(2.25, 1) is "2.3".
std::string Fixed(double value, int decimals);
// At most `decimals` places: 2.50 is "2.5" and 2.0 is "2".
std::string Decimal(double value, int decimals);
// An amount where there is little room, never more than it is: in full below 10,000 ("9,999"), then whole thousands
// ("23K" for 23,956) and millions to two places ("2.25M"), each cut down rather than rounded up.
std::string ShortAmount(int64_t value);
// A fraction in whole percents, a half to even: 0.25 is "25%".
std::string Percent(float fraction);
// "True" or "False", as log lines and analytics texts spell them.
const char* BoolText(bool value);

}  // namespace qv
