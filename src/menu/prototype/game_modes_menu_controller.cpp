/*
 * Fills a sidebar with one tab for each entry of modes and shows the selected one in a detail
 * panel. The selection is kept as an id and looked up in modes at each use, so it outlasts changes
 * to the list. Tab clicks and SetLocked lead to SelectMode, which redraws the panel and starts at
 * the first chapter, while StepChapter redraws only the chapter part through RefreshChapter.
 */
#include "menu/prototype/game_modes_menu_controller.h"

#include "base/collections.h"
#include "base/log.h"
#include "base/math.h"
#include "engine/scene_file/component_type.h"

namespace qv::prototype {

QV_COMPONENT(GameModesMenuController);

namespace {

constexpr Color subNormal{0.62f, 0.69f, 0.83f};
constexpr Color subSelected{0.62f, 0.82f, 1};
constexpr Color subCrimson{0.91f, 0.54f, 0.63f};
constexpr Color enterTextDisabled{0.29f, 0.32f, 0.38f};

}  // namespace

// May run again on a tab already in use, as SetLocked does. It leaves the tab unselected, so the
// caller has to restore the highlight.
void ModeTabView::Setup(const HubMode& mode, Action onClick) {
    _modeId = mode.id;
    _crimson = mode.crimsonTab;
    const Widget tab = Widget(this).Button(this, std::move(onClick));
    tab["Icon"].Icon(mode.icon);
    tab["Name"].SetText(mode.displayName);
    tab["Subtitle"].SetText(mode.ShownSubtitle());
    SetSelected(false);
}

void ModeTabView::SetSelected(bool selected) {
    const Widget tab(this);
    // Selection wins over crimson, in the background as in the subtitle's tint.
    tab["Background"].Sliced(selected ? "ui/row_selected" : _crimson ? "ui/button_red" : "ui/row");
    tab["SelectDiamond"].Active(selected);
    tab["Subtitle"].Tint(selected ? subSelected : _crimson ? subCrimson : subNormal);
}

void GameModesMenuController::OnFirstFrame() {
    const Widget detail = Widget(this)["Detail"];
    detail["ChapterSelector/Previous"].Button(this, [this] { StepChapter(-1); });
    detail["ChapterSelector/Next"].Button(this, [this] { StepChapter(1); });
    detail["EnterButton"].Button(this, &GameModesMenuController::OnEnter);
    Populate();
    // Modes filled in after this point show up only once Populate and SelectMode are called.
    if (!modes.empty()) SelectMode(modes.front().id);
}

// Rebuilds the tabs from modes but highlights none; SelectMode does that.
void GameModesMenuController::Populate() {
    const Widget sidebar = Widget(this)["Sidebar"];
    sidebar->DestroyChildren();
    _tabs.clear();
    for (const HubMode& mode : modes)
        SetUpTab(*_tabs.emplace_back(sidebar.AddTemplate("GameModeTab").With<ModeTabView>()), mode);
}

void GameModesMenuController::SetUpTab(ModeTabView& tab, const HubMode& mode) {
    // The id is captured by value, because the reference to the mode would dangle once the list is
    // changed.
    tab.Setup(mode, [this, id = mode.id] { SelectMode(id); });
}

const HubMode* GameModesMenuController::Selected() const { return FindBy(modes, &HubMode::id, _selectedId); }

void GameModesMenuController::SelectMode(const std::string& modeId) {
    // Stored before the lookup, so an unknown id leaves tabs and panel as they were, while
    // StepChapter and OnEnter then find no mode and do nothing.
    _selectedId = modeId;
    const HubMode* mode = Selected();
    if (!mode) return;
    for (const auto& tab : _tabs) tab->SetSelected(tab->ModeId() == modeId);

    const Widget detail = Widget(this)["Detail"];
    // A mode without art keeps the picture of the mode shown before.
    if (!mode->detailArt.empty()) detail["ArtArea/DetailArt"].Image(mode->detailArt);
    detail["Title"].SetText(mode->displayName);
    detail["Subtitle"].SetText(mode->ShownSubtitle());
    detail["Description"].SetText(mode->description);
    detail["LockBanner"].Active(mode->locked && !mode->lockNote.empty())["LockNote"].SetText(mode->lockNote);
    for (Node* slot : detail["Rewards/Slots"]->Children()) {
        // The number of slots in the template sets the limit. With four slots and two icons, slots
        // 2 and 3 are hidden; icons beyond the last slot are not shown.
        const int index = slot->SiblingIndex();
        const std::string icon = index < Count(mode->rewardIcons) ? mode->rewardIcons[index] : "";
        Widget(slot).Active(!icon.empty())["Icon"].Icon(icon);
    }

    // Reset before the refresh, since the index left by a mode with more chapters could lie past
    // the end here.
    _chapterIndex = 0;
    detail["ChapterSelector"].Active(!mode->chapters.empty());
    if (!mode->chapters.empty()) RefreshChapter(*mode);

    const Widget enter = detail["EnterButton"].Interactable(!mode->locked);
    enter["Bg"].Sliced(mode->locked ? "ui/button_gray" : "ui/button_blue");
    enter["Label"].SetText(mode->locked ? "Locked" : "Enter").Tint(mode->locked ? enterTextDisabled : kWhite);
}

// Needs at least one chapter and _chapterIndex within the list; it checks neither.
void GameModesMenuController::RefreshChapter(const HubMode& mode) {
    const Widget selector = Widget(this)["Detail/ChapterSelector"];
    selector["Caption"].SetText(fmt::format("Chapter {}", mode.chapters[_chapterIndex].number));
    selector["Name"].SetText(mode.chapters[_chapterIndex].name);
    selector["Previous"].Interactable(_chapterIndex > 0);
    selector["Next"].Interactable(_chapterIndex < Count(mode.chapters) - 1);
    selector["PageDots"]->DestroyChildren();
    for (int i = 0; i < Count(mode.chapters); ++i) {
        selector["PageDots"].Add("Dot").Size({16, 16}).Image(i == _chapterIndex ? "ui/circle" : "ui/ring");
    }
}

void GameModesMenuController::StepChapter(int direction) {
    const HubMode* mode = Selected();
    if (!mode || mode->chapters.empty()) return;
    // Stops at both ends without wrapping: with three chapters, a step of 1 from index 2 stays at
    // 2.
    _chapterIndex = Clamp(_chapterIndex + direction, 0, Count(mode->chapters) - 1);
    RefreshChapter(*mode);
}

void GameModesMenuController::OnEnter() {
    const HubMode* mode = Selected();
    if (!mode || mode->locked) return;
    Log::Info("Enter mode: {}{}", mode->id,
              mode->chapters.empty() ? "" : fmt::format(" chapter {}", mode->chapters[_chapterIndex].number));
}

void GameModesMenuController::SetLocked(const std::string& modeId, bool locked) {
    HubMode* mode = FindBy(modes, &HubMode::id, modeId);
    if (!mode) return;
    mode->locked = locked;
    for (const auto& tab : _tabs) {
        if (tab->ModeId() == modeId) SetUpTab(*tab, *mode);
    }
    // Setting up the tab cleared its highlight, and the panel's banner and button depend on the
    // lock. Selecting again renews them all, and also goes back to the first chapter.
    if (_selectedId == modeId) SelectMode(modeId);
}

}  // namespace qv::prototype
