// What every answer that changed the profile carries back: the server's copy of the player's economy and progression,
// in the form that the game merges with `PlayerProfile::ApplyTrustedSnapshot`.
#pragma once

#include <string>

#include "base/date_time.h"
#include "base/json.h"
#include "core/profile/trusted_profile_snapshot.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::service {

// The server's profile owns gear, equipment, skill and leader levels from this version on.
inline constexpr int kServerGearDataVersion = 3;
inline constexpr int kServerTalentDataVersion = 1;
inline constexpr int kTrustedSnapshotVersion = 1;

TrustedProfileSnapshot TrustedSnapshotOf(const PlayerProfile& profile, DateTime now);
Json TrustedSnapshotJson(const PlayerProfile& profile, DateTime now);

// Raises the revision that the game compares snapshots by; every function that changes the profile calls it once.
void AdvanceRevision(PlayerProfile& profile);

// A random text of 32 lower-case hexadecimal digits, from the system's secure source.
std::string NewOpaqueId();
// The seed of a fight's chances that an approval carries: 64 random bits from the same source, as decimal text.
std::string NewFightSeed();

}  // namespace qv::service
