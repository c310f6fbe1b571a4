// Opens the login reward popups: by itself once the day's state is known and the screen is free, or when asked.
#pragma once

#include <string>

#include "engine/scene/component.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

class DailyRewardPopupUI;

class DailyRewardSequencePresenter : public Component {
public:
    std::string popup7DayPrefab;
    std::string popup30DayPrefab;
    QV_RECORD(popup7DayPrefab, popup30DayPrefab)
    QV_ACTIONS(ShowSequence, ShowSequenceForce, ShowCurrentTrackForce)

    void ShowSequence();
    // Both popups, whatever there is to claim.
    void ShowSequenceForce();
    // The popup of the track that has a reward waiting, or the 7-day one.
    void ShowCurrentTrackForce();
    static bool AutomaticSurfaceIsBusy();

private:
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnDisable() override;
    void Update() override;

    void LoadTemplates();
    void Bind();
    void OnStateRefreshCompleted();
    void QueueAutomaticShow();
    Routine AutomaticShow();
    void ShowSequenceInternal(bool force, bool onlyCurrentTrack = false);
    void Show7Day();
    void Show30DayStep();
    Task<> Show30DayOnceResolvedAsync();
    void Open30DayIfNeeded();
    Task<> ShowSequenceForceAsync(bool onlyCurrentTrack);
    Ref<DailyRewardPopupUI> MakePopup(const std::string& key);

    Ref<DailyRewardPopupUI> _instance7;
    Ref<DailyRewardPopupUI> _instance30;
    bool _bound = false;
    bool _automaticRefreshResolved = false;
    bool _started = false;
    bool _manualSequenceInFlight = false;
    RoutineHandle _automaticShowRoutine;
    bool _forceShow = false;
    float _nextDayCheck = 0;
    bool _skip30Day = false;
};

}  // namespace qv
