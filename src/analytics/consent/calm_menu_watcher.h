// Waits for the moment to ask a consent question unprompted: the player qualifies, and the main menu has had nothing
// else on it for a while. One busy frame gives up the visit, until the menu loads or the game comes to the front again.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/scenes.h"

namespace qv {

class CalmMenuWatcher : public Component {
public:
    static constexpr const char* MainMenuScene = "MainMenu";
    static constexpr double AutomaticStateReadyTimeoutSeconds = 15;
    static constexpr double AutomaticCalmWindowSeconds = 3.5;

    struct Question {
        std::function<bool()> isDue;
        std::function<bool()> hasCompetition;
        Action ask;
    };

    // On a node of that name, kept across scenes.
    static Ref<CalmMenuWatcher> Create(std::string nodeName, Question question);

    void TrySchedule();
    void Cancel() { _routine.Stop(); }

private:
    void OnFirstFrame() override { TrySchedule(); }
    void OnApplicationPause(bool paused) override { paused ? Cancel() : TrySchedule(); }
    void OnApplicationFocus(bool focused) override { focused ? TrySchedule() : Cancel(); }
    void OnSceneLoaded();

    bool IsDue() const;
    bool MainMenuSurfaceIsBusy() const;
    Routine ShowAfterMenuSettles();

    Question _question;
    RoutineHandle _routine;
};

}  // namespace qv
