/*
 * Copies mission definitions into heap records that the catalogue owns, lets the tier catalogue
 * extend them when asked, and keeps a second list of plain pointers in sorted order for the
 * lookups. Both factories end in Build, so a catalogue is sorted before it is handed out. Moving a
 * catalogue keeps the pointers good, because the records themselves stay where they are.
 */
#include "progression/rules/mission_catalogue.h"

#include <algorithm>

#include "base/data_assets.h"
#include "progression/rules/achievement_tier_catalog.h"

namespace qv {

MissionCatalogue MissionCatalogue::LoadFromAssets(std::string_view folder) {
    MissionCatalogue catalogue;
    for (const MissionData* asset : DataAssets::LoadAll<MissionData>(folder)) {
        catalogue._owned.push_back(std::make_unique<MissionData>(*asset));
    }
    catalogue.Build(true);
    return catalogue;
}

MissionCatalogue MissionCatalogue::FromMissions(std::vector<MissionData> missions, bool extendAchievements) {
    MissionCatalogue catalogue;
    for (MissionData& mission : missions) catalogue._owned.push_back(std::make_unique<MissionData>(std::move(mission)));
    catalogue.Build(extendAchievements);
    return catalogue;
}

// The extension works on _owned itself and so must run before the pointers are collected; a record
// added afterwards would be missing from _sorted.
void MissionCatalogue::Build(bool extendAchievements) {
    if (extendAchievements) AchievementTierCatalog::Extend(_owned);
    _sorted.clear();
    for (const auto& mission : _owned) _sorted.push_back(mission.get());
    std::ranges::sort(_sorted, AchievementTierCatalog::Compare);
}

const MissionData* MissionCatalogue::GetById(std::string_view missionId) const {
    for (const MissionData* mission : _sorted) {
        if (mission->missionId == missionId) return mission;
    }
    return nullptr;
}

std::vector<const MissionData*> MissionCatalogue::GetByType(MissionType type) const {
    std::vector<const MissionData*> missions;
    for (const MissionData* mission : _sorted) {
        if (mission->type == type) missions.push_back(mission);
    }
    return missions;
}

std::vector<std::string> MissionCatalogue::GetDailyMissionIds() const {
    std::vector<std::string> ids;
    for (const MissionData* mission : GetByType(MissionType::Daily)) ids.push_back(mission->missionId);
    return ids;
}

}  // namespace qv
