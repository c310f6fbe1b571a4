// Finds out, at launch and at each return to the foreground, whether a notification brought the player here. It also
// reports those that arrive while the game runs.
#pragma once

#include <optional>
#include <string>

#include "engine/scene/component.h"

namespace qv {

struct LocalNotification;

class PushOpenWatcher : public Component {
public:
    void OnAccountBound(const std::string& playerId);
    void OnBackground() { _openQueryArmed = true; }
    void OnForeground();
    void Reset();

private:
    struct Query {
        bool coldLaunch = false;
        bool classify = true;  // tells the comeback reward what kind of open this was
    };

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnReceived(const LocalNotification& notification);
    void OnJournalHasRoom();
    void Start(Query query);
    void Defer(Query query);
    Routine ReportRespondedNotificationRoutine(Query query);
    Routine ReportRespondedNotificationCore(Query query);
    void ReportTap(const LocalNotification& notification, const std::string& playerId, Query query);
    static void ReportOrganicOpen(Query query);

    bool _openQueryArmed = false;
    bool _running = false;
    std::optional<Query> _deferred;
    std::optional<Query> _whenJournalHasRoom;
};

}  // namespace qv
