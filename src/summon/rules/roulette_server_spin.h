// A spin as the service rolls it: the client's request is checked against the player's state and this week's
// rotation, then rolled with the device's own rules, and the answer describes what changed.
#pragma once

#include "base/date_time.h"
#include "core/records/roulette_records.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::RouletteManager {

// The onboarding spin of a client that had no trusted rotation yet: a free X1 on the first legacy rotation.
inline constexpr int ORRERY_ONBOARDING_FALLBACK_SCHEMA_VERSION = 5;

// The rotation in force at `now`, written into the profile, so that the answer's snapshot makes it the trusted one.
// True when that changed the profile.
bool AdoptCalendarRotation(PlayerProfile& profile, DateTime now);

// Either a refusal (`success` false, a code the client knows, nothing changed) or the rolled spin, the profile
// changed. The trusted snapshot is the caller's to add.
RouletteSpinResult RollServerSpin(PlayerProfile& profile, const RouletteSpinRequest& request, DateTime now);

}  // namespace qv::RouletteManager
