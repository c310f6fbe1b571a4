// The two roads to one spin result: rolled here on the device, or rolled by the server and applied here.
#pragma once

#include <optional>

#include "summon/roulette_manager.h"
#include "summon/rules/roulette_spin_result.h"

namespace qv::RouletteManager {

inline constexpr int ORRERY_SCHEMA_VERSION = 7;
inline constexpr int ORRERY_ROTATION_SCHEMA_VERSION = 6;
inline constexpr int ORRERY_LEGACY_SCHEMA_VERSION = 5;
inline constexpr int ORRERY_REWARD_POLICY_SCHEMA_VERSION = 5;

// Rolls, charges and grants one spin for the current player on the active rotation; nothing when it is refused, and
// then nothing was charged. Saving the profile is the caller's.
std::optional<SpinResult> Spin(Stake stake);
// The same for a given profile and rotation, as the service rolls it.
std::optional<SpinResult> Spin(PlayerProfile& profile, Stake stake, const RotationMetadata& rotation);

// Makes the server's answer the truth here and describes it; nothing when it cannot be shown (the trusted snapshot
// may already have been merged by then).
std::optional<SpinResult> ApplyAuthoritativeResult(const RouletteSpinResult* server, PlayerProfile* profile);
// Describes an answer whose snapshot the profile took already, as the economy's recovery applies it: nothing changes.
std::optional<SpinResult> DescribeRecoveredResult(const RouletteSpinResult& server, const PlayerProfile& profile);

}  // namespace qv::RouletteManager
