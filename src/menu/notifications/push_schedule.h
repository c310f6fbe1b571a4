// One account's pending notifications, at most one of each kind. Two that would fire within a minute of each other
// are settled by priority, and one that is planned again unchanged stays in place, also across restarts.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "menu/notifications/push_kinds.h"

namespace qv {

class PushSchedule {
public:
    // Takes up what is stored for the player. With a blank id nothing is stored.
    explicit PushSchedule(std::string playerId = {});

    void Schedule(const PushKind& kind, int delaySeconds);
    void Cancel(const PushKind& kind);
    void CancelAll();
    void DeleteStored() const;
    bool IsPending(const PushKind& kind) const { return Find(kind) != nullptr; }

    static void ClearTray();
    // Outside 9:00 to 21:00 local time, the next 10:00.
    static DateTime ClampToDaytime(DateTime utc);

private:
    struct ScheduledPush {
        PushKind kind;
        DateTime fireAtUtc;
        std::string titleFingerprint;
        std::string bodyFingerprint;
    };

    const ScheduledPush* Find(const PushKind& kind) const;
    // False when a neighbour of at least its priority keeps the slot.
    bool ResolveConflicts(const ScheduledPush& wanted);
    std::string StorageKey(const PushKind& kind) const;
    void Persist(const ScheduledPush& push) const;
    void Restore(const PushKind& kind);

    std::string _playerId;
    std::vector<ScheduledPush> _scheduledPushes;
    std::map<int, int> _suppressedScheduleConflicts;  // who last suppressed whom, by id
};

}  // namespace qv
