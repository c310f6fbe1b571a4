// The game-modes hub: a tab for each mode, the selected mode's details, and the button that enters it.
// The modes and the widgets are in assets/scenes/QV_GameModes_Pro.json.
#pragma once

#include "engine/ui/ui.h"
#include "menu/game_modes/hub_mode.h"

namespace qv {

class QVGameModesProModeTabView;

class QVGameModesProMenuController : public Component {
public:
    using ModeData = HubMode;

    std::vector<ModeData> modes;
    std::string defaultModeId = "campaign";
    Ref<Button> enterButton;

    const std::string& SelectedModeId() const { return _selectedId; }
    int SelectedChapterIndex() const { return _chapterIndex; }
    // An unknown id selects the first mode.
    void SelectMode(const std::string& modeId);
    void StepChapter(int direction);
    // A mode with a lock rule takes that rule's answer again at once.
    void SetLocked(const std::string& modeId, bool locked);
    // The selected mode's title, subtitle and description, and the chapter selector.
    std::vector<Widget> DetailSummary() const;
    // The bar along the top and the column of tabs.
    std::vector<Widget> Frame() const;

    QV_RECORD(modes, defaultModeId, enterButton, _sidebar, _detail, _chapterSelector)

private:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnAuthoritativeProfileApplied();
    const ModeData& Selected() const;

    void ShowMode(const std::string& modeId);
    void RefreshTabs();
    void RefreshDetail();
    void RefreshChapters();
    void RefreshRewards();
    void RefreshEnter();
    void ApplyVerticalLayout();

    Widget _sidebar;
    Widget _detail;
    Widget _chapterSelector;
    std::vector<Ref<QVGameModesProModeTabView>> _tabs;
    std::string _selectedId;
    int _chapterIndex = 0;
};

}  // namespace qv
