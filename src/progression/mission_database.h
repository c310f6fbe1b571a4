// The game's missions: the catalogue of "Missions", loaded on first use, and what each tab of the missions screen
// shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "progression/mission_tracker.h"
#include "progression/rules/mission_catalogue.h"

namespace qv {

struct PlayerProfile;

namespace MissionDatabase {

void EnsureLoaded();
// Replaces the catalogue. The definitions must outlive it.
void SetCatalogue(std::vector<const MissionData*> missions);
// The loaded missions, extended and ordered; null only before anything was loaded or set.
const MissionCatalogue& Catalogue();
const std::vector<const MissionData*>& GetAll();
const MissionData* GetById(std::string_view missionId);
std::vector<const MissionData*> GetByType(MissionType type);
std::vector<std::string> GetDailyMissionIds();
// Achievements: one current tier per series; every other type as it is.
std::vector<const MissionData*> GetVisibleByType(MissionType type, const PlayerProfile& profile);

}  // namespace MissionDatabase

}  // namespace qv
