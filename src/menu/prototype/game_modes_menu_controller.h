// A mock-up of the game-modes menu, for trying out mode lists. It reads no player state and loads no scene: Enter only
// writes a log line. It sits on a copy of the template "GameModesBody".
#pragma once

#include "engine/ui/ui.h"
#include "menu/game_modes/hub_mode.h"

namespace qv::prototype {

class ModeTabView : public Component {
public:
    void Setup(const HubMode& mode, Action onClick);
    void SetSelected(bool selected);
    const std::string& ModeId() const { return _modeId; }

private:
    std::string _modeId;
    bool _crimson = false;
};

class GameModesMenuController : public Component {
public:
    std::vector<HubMode> modes;

    void Populate();
    void SelectMode(const std::string& modeId);
    void StepChapter(int direction);
    void OnEnter();
    void SetLocked(const std::string& modeId, bool locked);

    QV_RECORD(modes)

private:
    void OnFirstFrame() override;
    void SetUpTab(ModeTabView& tab, const HubMode& mode);
    void RefreshChapter(const HubMode& mode);
    const HubMode* Selected() const;

    std::vector<Ref<ModeTabView>> _tabs;
    std::string _selectedId;
    int _chapterIndex = 0;
};

}  // namespace qv::prototype
