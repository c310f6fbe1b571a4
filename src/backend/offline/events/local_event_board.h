// The offline leaderboard of one kind of weekly event: for each event id, forty generated players who never score, and
// the player, whose score lives in the profile. The profile may be null wherever it is a pointer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/offline/local_board.h"
#include "backend/offline/local_profile_store.h"
#include "events/rules/weekly_event_standing.h"
#include "events/weekly_event_calendar.h"

namespace qv {

// What one arena attack scored, kept so that its ticket never scores again.
struct AcceptedResultReceipt {
    std::string ticket;
    std::string eventId;
    std::string ownerPlayerId;
    std::string targetPlayerId;
    bool attackerWon = false;
    int opponentRank = 0;
    int scoringVersion = 0;
    int pointsAwarded = 0;
    int score = 0;  // after this attack
    bool bountyAlreadyClaimedToday = false;
    bool progressAdded = false;
    int completedBattles = 0;

    QV_RECORD(ticket, eventId, ownerPlayerId, targetPlayerId, attackerWon, opponentRank, scoringVersion, pointsAwarded,
              score, bountyAlreadyClaimedToday, progressAdded, completedBattles)
};

struct LocalEventBoard {
    struct Store {
        std::string eventId;
        std::vector<StatRow> rows;
        std::vector<AcceptedResultReceipt> acceptedResults;  // only the arena clash has any

        QV_RECORD(eventId, rows, acceptedResults)
    };

    // The player's place in one event.
    struct Standing {
        int score = 0;
        int rank = 0;
        bool alreadyClaimed = false;
    };

    // A rank to pay, or the reason why there is none.
    struct Verdict {
        int rank = 0;
        bool alreadyClaimed = false;
        std::string message;
    };

    const char* prefKeyPrefix;
    const char* botIdPrefix;
    NameTable names;
    const WeeklyEventCalendar& (*calendar)();
    std::string PlayerProfile::* profileEventId;
    int PlayerProfile::* profileScore;
    std::string PlayerProfile::* lastClaimedId;

    Store Load(const std::string& eventId) const;
    void Save(const Store& store) const;
    // An empty event id means the current event.
    LadderPage GetPage(const std::string& eventId, int startRank, int count, const PlayerProfile* profile) const;
    // Lasts until the next page, which shows the profile's score again.
    bool Submit(const std::string& eventId, int score, const PlayerProfile* profile) const;
    Standing GetStanding(const std::string& eventId, const PlayerProfile* profile) const;
    Verdict JudgeClaim(const std::string& eventId, const PlayerProfile* profile) const;

    // The fields that the status of every weekly event has.
    template <class Status>
    Status GetStatus(const WeeklyEventWindow& window, const char* title, const PlayerProfile* profile) const {
        const Standing standing = GetStanding(window.eventId, profile);
        Status status;
        WeeklyEventStanding::Fill(status, window, title, standing.score, standing.rank, standing.alreadyClaimed);
        return status;
    }

    // Pays the rank reward of `Tiers` once.
    template <class Result, class Tiers>
    Result Claim(const std::string& eventId, const std::shared_ptr<PlayerProfile>& profile) const {
        const Verdict verdict = JudgeClaim(eventId, profile.get());
        Result result{.success = verdict.alreadyClaimed, .errorMessage = verdict.message, .eventId = eventId};
        result.reward = Tiers::ForRank(verdict.rank, eventId);
        if (!result.reward) return result;
        Tiers::Grant(*profile, *result.reward);
        (*profile).*lastClaimedId = eventId;
        LocalProfileStore::SaveThroughBackend(profile);
        result.success = result.claimed = true;
        return result;
    }
};

}  // namespace qv
