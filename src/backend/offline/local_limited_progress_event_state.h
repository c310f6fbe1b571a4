// The offline expedition, scored by energy spent, and ascension, scored by upgrades. The owner is the offline
// account's player id.
//
// A claim has two phases, so that its rewards arrive exactly once even if the game stops in between: Claim stores a
// plan and applies it to the profile, the caller saves the profile, and CommitClaim marks the milestones.
#pragma once

#include <string>
#include <string_view>

#include "core/records/limited_event_records.h"
#include "events/rules/limited_progress_event_progress.h"

namespace qv {

struct PlayerProfile;

class LocalLimitedProgressEventState {
public:
    static constexpr int ExpeditionGoal = LimitedProgressEventRules::ExpeditionGoal;
    static constexpr int ExpeditionOrganicCap = LimitedProgressEventRules::ExpeditionOrganicCap;
    static constexpr int AscensionGoal = LimitedProgressEventRules::AscensionGoal;

    // The event that ended last while it has something left to claim, else the current or next one.
    static LimitedProgressEventStatus GetStatus(std::string_view owner);

    // Each scores only while its own event runs. A source scores once.
    static void RecordExpedition(std::string_view owner, std::string_view sourceId, int energySpent);
    static void RecordAscension(std::string_view owner, int points);
    static void RecordAscensionUpgrade(const PlayerProfile& profile, std::string_view action, int64_t goldSpent,
                                       int levelsGained);
    static void RecordCommittedEnergyPack(const PlayerProfile& profile, std::string_view productId);

    static LimitedProgressEventClaimResult Claim(std::string_view owner, PlayerProfile* profile,
                                                 const std::string& eventId, int targetMask,
                                                 const std::string& requestId);
    // False when no such claim was planned.
    static bool CommitClaim(std::string_view owner, const std::string& eventId, int targetMask,
                            const std::string& requestId);
};

}  // namespace qv
