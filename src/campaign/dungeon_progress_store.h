// Dungeon clears and stars count only in the week they were earned. This keeps each account's current week on the
// device and wipes the profile's dungeon progress when the week has changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct PlayerProfile;
struct StageStarRecord;

namespace DungeonProgressStore {

inline constexpr std::string_view PREF_KEY = "dungeon_progress_v1";

bool IsDungeonStageId(std::string_view stageId);
// The week that the server last reported, or else the calendar's.
int ResolveWeek(const PlayerProfile& profile);
std::string KeyFor(const PlayerProfile& profile);

// Progress that the stored record shows to be an earlier week's is dropped from the profile first.
void SaveFromProfile(PlayerProfile& profile);
void EnsureWeekAndRestore(PlayerProfile& profile);
void PurgeProfile(PlayerProfile& profile);
// Only ever adds, and only progress of the current week.
void MergeTrustedCurrentWeek(PlayerProfile& profile, int trustedWeek, const std::vector<std::string>& trustedCleared,
                             const std::vector<StageStarRecord>& trustedStars);

}  // namespace DungeonProgressStore
}  // namespace qv
