// Every mission of the game: the "Missions" assets completed by the achievement tiers, in their one order. The game's
// mission database and the service both read it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "progression/rules/mission_data.h"

namespace qv {

class MissionCatalogue {
public:
    // The assets of the folder, extended and sorted.
    static MissionCatalogue LoadFromAssets(std::string_view folder = "Missions");
    // From definitions made in code, sorted the same way and extended unless told not to.
    static MissionCatalogue FromMissions(std::vector<MissionData> missions, bool extendAchievements = true);

    const std::vector<const MissionData*>& All() const { return _sorted; }
    const MissionData* GetById(std::string_view missionId) const;
    std::vector<const MissionData*> GetByType(MissionType type) const;
    std::vector<std::string> GetDailyMissionIds() const;

private:
    void Build(bool extendAchievements);

    std::vector<std::unique_ptr<MissionData>> _owned;
    std::vector<const MissionData*> _sorted;
};

}  // namespace qv
