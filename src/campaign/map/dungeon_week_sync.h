// Keeps a dungeon's map in step with the rotation week that the backend says the player's progress belongs to. It
// notices a rollover, fetches a fresh profile, backs off while the server lags the clock, and holds no widgets.
#pragma once

#include <string>

#include "core/profile/profile_records.h"
#include "engine/scene/component.h"

namespace qv {

struct PlayerProfile;

class DungeonWeekSync : public Component {
public:
    // What the banner says; nothing when the message is empty.
    struct Status {
        std::string message;
        bool retryAvailable = false;
    };

    Event<Status> StatusChanged;
    Event<bool> InteractionBlockedChanged;
    // The profile now holds another week's stages.
    Event<> WeekChanged;
    // At the end of every refresh that succeeds.
    Event<> Refreshed;

    // Before the map is drawn: puts this week's progress back into the profile.
    void RestoreWeek();
    // Starts a refresh if the week on show is not the clock's.
    void RefreshIfStale();
    void RetryDungeonWeekRefresh();
    bool IsDungeonWeekRefreshPending() const { return _refreshInFlight || _interactionBlocked; }
    // True, with a toast, while the map that holds the node is pending.
    static bool RefuseWhilePending(const Node& onMap);

private:
    void Update() override;

    Task<> RefreshDungeonAfterRollover(int expectedWeek);
    Task<bool> FetchAndAdopt(int expectedWeek);
    void AdoptWeekOf(PlayerProfile& profile, int expectedWeek);
    bool ForgetAccount();
    void ShowDungeonSyncFailure(std::string message);
    void SetDungeonInteractionBlocked(bool blocked);
    void CheckAgainIn(double seconds);

    int _renderedWeek = kNoWeek;  // any negative value means no week
    double _nextCheck = 0;
    bool _refreshInFlight = false;
    bool _interactionBlocked = false;
    int _mismatchProbeCount = 0;
};

}  // namespace qv
