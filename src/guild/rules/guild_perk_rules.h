// How a guild's perks raise the gold and player XP that a victory or a sweep pays, the same on the device and on the
// service.
#pragma once

#include <cstdint>

namespace qv::GuildPerkRules {

// Gold is rounded in single precision with ties to even, XP in double with ties away from zero. Nothing below 1, and
// no percent below 1, changes.
int ApplyPercent(int amount, int percent);
int64_t ApplyPercent(int64_t amount, int percent);

}  // namespace qv::GuildPerkRules
