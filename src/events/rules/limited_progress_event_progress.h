// A player's standing in the limited expedition and ascension events, scored and claimed by the same rules on the
// device and on the service: the expedition by energy spent, the ascension by hero upgrades, each only while its own
// event runs, and each milestone's rewards once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/record.h"
#include "core/records/limited_event_records.h"
#include "events/limited_progress_event_schedule.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::LimitedProgressEventRules {

inline constexpr int ExpeditionGoal = 2800;
inline constexpr int ExpeditionOrganicCap = 2800;
inline constexpr int AscensionGoal = 2250000;
inline constexpr int MaxPaidCapacity = 1200;
inline constexpr TimeSpan ClaimGrace = TimeSpan::FromHours(24);

// What is kept of one player in one event.
struct Progress {
    std::string eventId;
    int score = 0;
    int paidCapacity = 0;
    int claimedMask = 0;
    std::vector<std::string> energySources;  // each spend of energy scores once

    QV_RECORD(eventId, score, paidCapacity, claimedMask, energySources)
};

LimitedProgressEventStatus StatusOf(const Progress& progress, const LimitedProgressEventWindow& window, DateTime now);

// Points for an upgrade of a hero, 0 for an action that the ascension does not count.
int AscensionPointsFor(std::string_view action, int64_t goldSpent, int levelsGained);
// True when the energy scored; the source's second spend, or one outside the expedition, scores nothing.
bool AddExpeditionEnergy(Progress& progress, std::string_view sourceId, int energySpent);
void AddAscensionPoints(Progress& progress, int points);
// The expedition's energy allowance that an energy pack of the shop adds (600 or 1,200), 0 for any other product.
int PackCapacityFor(std::string_view productId);
// True when the pack widened the allowance, which stops at MaxPaidCapacity.
bool AddPaidCapacity(Progress& progress, std::string_view productId);

// The rewards of the milestones in `targetMask`, in milestone order.
std::vector<StarRewardGrant> RewardsOf(const LimitedProgressEventStatus& status, int targetMask);
// Refused unless every milestone of a non-empty mask is claimable in this very event.
bool CanClaim(const LimitedProgressEventStatus& status, const std::string& eventId, int targetMask);
void Grant(PlayerProfile& profile, const std::vector<StarRewardGrant>& rewards);

}  // namespace qv::LimitedProgressEventRules
