// The offline boss rush and relic hunt. Their managers add points to the profile; these rank them and pay the rank
// reward. The profile may be null.
#pragma once

#include <memory>
#include <string>

#include "core/records/arena_records.h"
#include "core/records/weekly_event_records.h"

namespace qv {

struct PlayerProfile;

class LocalWeeklyBossEventStats {
public:
    static WeeklyBossEventStatus GetStatus(PlayerProfile* profile);
    static LadderPage GetPage(const std::string& eventId, int startRank, int count, const PlayerProfile* profile);
    static bool Submit(const std::string& eventId, int score, const PlayerProfile* profile);
    static WeeklyBossEventClaimResult Claim(const std::string& eventId, const std::shared_ptr<PlayerProfile>& profile);
};

class LocalWeeklyRelicEventStats {
public:
    static WeeklyRelicEventStatus GetStatus(PlayerProfile* profile);
    static LadderPage GetPage(const std::string& eventId, int startRank, int count, const PlayerProfile* profile);
    static bool Submit(const std::string& eventId, int score, const PlayerProfile* profile);
    static WeeklyRelicEventClaimResult Claim(const std::string& eventId, const std::shared_ptr<PlayerProfile>& profile);
};

}  // namespace qv
