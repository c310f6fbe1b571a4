/*
 * Holds one process-wide mission catalogue together with a flat list of pointers to its missions.
 * The readers go through EnsureLoaded, so the first of them loads the assets unless SetCatalogue
 * has already supplied a catalogue. Lookups scan the flat list in catalogue order and return
 * pointers from it.
 */
#include "progression/mission_database.h"

#include <optional>

#include "app/game_services.h"
#include "progression/rules/achievement_tier_catalog.h"

namespace qv {
namespace {

struct State {
    // Empty until the first load or SetCatalogue; its being set is what makes EnsureLoaded return
    // early.
    std::optional<MissionCatalogue> loaded;
    std::vector<const MissionData*> all;
};

State& Loaded() {
    static State state;
    return state;
}

}  // namespace

void MissionDatabase::EnsureLoaded() {
    State& state = Loaded();
    if (state.loaded) return;
    state.loaded = MissionCatalogue::LoadFromAssets();
    state.all = state.loaded->All();
}

// Builds the catalogue from copies of the missions and skips null entries. Pointers obtained from
// the former catalogue must not be kept across this call.
void MissionDatabase::SetCatalogue(std::vector<const MissionData*> missions) {
    std::vector<MissionData> copies;
    for (const MissionData* mission : missions) {
        if (mission) copies.push_back(*mission);
    }
    State& state = Loaded();
    state.loaded = MissionCatalogue::FromMissions(std::move(copies), false);
    // Refilled together with the catalogue, since the list's former pointers came from the one
    // just replaced.
    state.all = state.loaded->All();
}

const MissionCatalogue& MissionDatabase::Catalogue() {
    EnsureLoaded();
    return *Loaded().loaded;
}

const std::vector<const MissionData*>& MissionDatabase::GetAll() {
    EnsureLoaded();
    return Loaded().all;
}

const MissionData* MissionDatabase::GetById(std::string_view missionId) {
    for (const MissionData* mission : GetAll()) {
        if (mission->missionId == missionId) return mission;
    }
    return nullptr;
}

std::vector<const MissionData*> MissionDatabase::GetByType(MissionType type) {
    std::vector<const MissionData*> missions;
    for (const MissionData* mission : GetAll()) {
        if (mission->type == type) missions.push_back(mission);
    }
    return missions;
}

std::vector<std::string> MissionDatabase::GetDailyMissionIds() { return Catalogue().GetDailyMissionIds(); }

std::vector<const MissionData*> MissionDatabase::GetVisibleByType(MissionType type, const PlayerProfile& profile) {
    if (type != MissionType::Achievement) return GetByType(type);
    // Which achievement tier is current depends on the player, so the profile is passed on; the
    // other types ignore it.
    return AchievementTierCatalog::GetVisibleAchievements(GetAll(), &profile, GameServices::IsOffline());
}

}  // namespace qv
