// The offline arena clash: it scores each accepted attack once, counts battles towards the participation milestones,
// and pays both kinds of reward. The profile may be null wherever it is a pointer.
#pragma once

#include <memory>
#include <string>

#include "core/records/arena_records.h"
#include "core/records/weekly_event_records.h"

namespace qv {

struct PlayerProfile;

class LocalWeeklyArenaEventStats {
public:
    static WeeklyArenaEventStatus GetStatus(PlayerProfile* profile);
    static LadderPage GetPage(const std::string& eventId, int startRank, int count, const PlayerProfile* profile);
    static bool Submit(const std::string& eventId, int score, const PlayerProfile* profile);
    // Marks each opponent with the points that a win would bring, and whether today's bounty on them is still open.
    static void DecorateLadderPage(LadderPage& page, const PlayerProfile* profile, int arenaChallengeRulesVersion);

    // Fills the result's event fields. False when it does not agree with the ticket's event or with its own earlier
    // receipt. The caller saves the profile.
    static bool RecordAcceptedResult(PlayerProfile& profile, LadderAttackResult& result,
                                     const std::string& targetPlayerId, const std::string& resultTicket,
                                     const std::string& authorizedEventId, int authorizedScoringVersion);

    static WeeklyArenaEventClaimResult Claim(const std::string& eventId, const std::shared_ptr<PlayerProfile>& profile);
    static WeeklyArenaProgressClaimResult ClaimProgress(const std::string& eventId,
                                                        const std::shared_ptr<PlayerProfile>& profile);
};

}  // namespace qv
