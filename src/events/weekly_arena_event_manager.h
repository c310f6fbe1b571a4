// The client's side of the weekly arena clash: the player's status, the event's board, the rank reward's claim and the
// participation milestones, and the profile's event fields after each accepted arena win. Status reads and claims are
// bounded and fenced to the account that started them. The last successful status is kept as the trusted status, with
// a revision that every change of it advances, from which the claim outbox builds instant milestone claims.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/event.h"
#include "core/records/weekly_event_records.h"
#include "engine/async/task.h"
#include "events/weekly_arena_event_schedule.h"

namespace qv {

class IBackendService;
struct LadderAttackResult;
struct LadderPage;
struct PlayerProfile;

class WeeklyArenaEventManager {
public:
    static constexpr int RequestTimeoutMs = 15000;

    static WeeklyArenaEventWindow CurrentWindow();
    // Never absent; a failure is a record.
    static Task<WeeklyArenaEventStatus> GetStatus();
    static Task<LadderPage> GetLeaderboard(std::string eventId, int startRank, int count);
    // The backend grants the reward; this only asks.
    static Task<WeeklyArenaEventClaimResult> ClaimReward(std::string eventId);
    static Task<WeeklyArenaProgressClaimResult> ClaimProgress(std::string eventId);

    // The server's event fields of an accepted ladder attack replace the profile's.
    static void RecordAcceptedResult(const LadderAttackResult& result, IBackendService& backend,
                                     PlayerProfile& profile);
    // Moves the profile to this event. Nothing carries over from another week.
    static bool EnsureActiveProfileEvent(PlayerProfile& profile, std::string_view eventId);

    // For the claim outbox.
    static bool TryGetTrustedProgressSnapshot(std::string_view eventId, WeeklyArenaEventStatus& status,
                                              int64_t& revision);
    static bool IsTrustedProgressContextCurrent(std::string_view playerId, std::string_view eventId, int64_t revision);
    static void ApplyConfirmedProgressClaim(std::string_view playerId, const WeeklyArenaProgressClaimResult& result);
    static void NotifyInstantProgressProjectionRejected(const std::string& playerId, const std::string& eventId,
                                                        int targetMask, const std::string& message);
    // (playerId, eventId, targetMask, message), raised as one call: a handler that throws ends the raise.
    static Event<const std::string&, const std::string&, int, const std::string&>& InstantProgressProjectionRejected();

    // What screens are given: the status with the milestones that the outbox is still settling marked as claimed.
    static WeeklyArenaEventStatus BuildPresentedStatus(const WeeklyArenaEventStatus& trusted,
                                                       std::string_view playerId);
    static void ReconcileMilestones(WeeklyArenaEventStatus& status);
    static int64_t TrustedStatusRevision();
};

}  // namespace qv
