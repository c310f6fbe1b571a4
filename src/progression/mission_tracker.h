// Counts what the player does towards the daily missions and achievements.
#pragma once

#include "base/date_time.h"
#include "base/event.h"
#include "engine/async/task.h"
#include "progression/rules/mission_event.h"

#include <string>
#include <string_view>

namespace qv {

struct MissionClaimResult;
struct MissionData;
struct MissionStateResult;
struct PlayerProfile;

namespace MissionTracker {

// Counted on the device only with the offline backend; otherwise the server counts.
void OnEvent(MissionEvent event, int amount);
void ApplyLocalEvent(MissionEvent event, int amount);
// Reports what a confirmed claim granted, for the player who claimed it.
void TrackServerRewards(const MissionClaimResult& result, std::string_view source, std::string_view sourceId,
                        std::string_view ownerPlayerId);
// The sigil balance follows the inventory's sigils.
void SyncOrrerySigilBalance(PlayerProfile& profile);
// Offline: the day's reset; online: the server's mission state, applied when nothing changed meanwhile.
Task<bool> RefreshFromServerAsync();
// Offline the reward is granted at once; online the upgrade queue takes the claim.
Task<bool> TryClaimAsync(const MissionData* mission);
Task<bool> TryClaimBundleAsync();
bool ApplyServerState(PlayerProfile& profile, const MissionStateResult& result, bool applyTrustedSnapshot);
// The server's time, from the clock that came with its last mission state.
bool TryGetTrustedServerUtc(const PlayerProfile& profile, DateTime& serverUtc);
// The online mission day ("yyyy-MM-dd"), empty when the profile has none.
std::string TrustedMissionDay(const PlayerProfile& profile);
// Hears every report, whoever counts it.
Event<MissionEvent, int>& Reported();

}  // namespace MissionTracker
}  // namespace qv
