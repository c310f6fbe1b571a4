/*
 * Builds one tab per mode and keeps the tabs, the detail panel and the Enter button in step with
 * two values, the selected id and the chapter index. A change of mode goes through ShowMode, which
 * rechecks the locks, settles both values and then redraws; a chapter step redraws the detail
 * panel alone. The refresh methods take no arguments and read the mode through Selected, so both
 * values must be right before they run. The last refresh hands the target to the button router,
 * which does the actual scene change.
 */
#include "menu/game_modes/qv_game_modes_pro_menu_controller.h"

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"
#include "menu/game_modes/hub_rewards.h"
#include "menu/game_modes/qv_game_modes_pro_button_router.h"
#include "menu/game_modes/qv_game_modes_pro_mode_tab_view.h"
#include "prep/hero_portrait_carousel.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/locked_button.h"
#include "ui/common/top_bar.h"

namespace qv {

QV_COMPONENT(QVGameModesProMenuController);

namespace {

constexpr Color kLockedArtTint{0.76f, 0.79f, 0.86f};
constexpr Color kDotSelected{0.46f, 0.85f, 1};
constexpr Color kDotLoot{0.96f, 0.3f, 0.32f};
constexpr Color kDotUnlocked{0.75f, 0.65f, 0.35f, 0.85f};
constexpr Color kDotLocked{0.45f, 0.44f, 0.5f, 0.55f};
constexpr float kRewardSwapSeconds = 0.85f;

// Heights in the detail panel, which move to make room for the lock banner and the chapter stepper.
struct VerticalLayout {
    float rewards;
    float lockBanner;
    float chapterSelector;
};

constexpr VerticalLayout kWithoutChapters{-270, -40, -300};
constexpr VerticalLayout kOpenWithChapters{-100, -40, -280};
// A locked mode with chapters moves its rewards from -100 to -135 and its banner from -40 to 4, so
// the distance between them grows from 60 to 139.
constexpr VerticalLayout kLockedWithChapters{-135, 4, -284};

void SetY(const Widget& widget, float y) { widget.Position({widget->Position().x, y}); }

void ShowRewardSlot(const Widget& root, const HubRewardSlot& slot) {
    root.Active(!slot.icons.empty());
    // Also runs for a hidden slot, so the carousel is handed the empty list instead of keeping the
    // previous mode's pictures.
    const Widget icon = root["Icon"].Size({slot.size, slot.size}).Scale(1);
    auto& carousel = icon.With<HeroPortraitCarousel>();
    carousel.targetImage = icon;
    carousel.swapInterval = kRewardSwapSeconds;
    carousel.SetPortraits(slot.icons);
}

}  // namespace

// Tabs are created in the order of modes, so that _tabs[i] belongs to modes[i]. RefreshTabs relies
// on this, so modes must not be reordered or resized afterwards.
void QVGameModesProMenuController::OnCreate() {
    TopBar::Wire(Widget(this)["TopBar"], "Game Modes", this, SceneLoader::GoToMainMenu);
    for (const ModeData& mode : modes) {
        const Widget tab = _sidebar.AddTemplate("GameModeTab");
        // Capitalises the first letter: "campaign" gives "ModeTab_Campaign". An id must not be
        // empty, since substr(1) throws on an empty string.
        tab.Named("ModeTab_" + ToUpper(mode.id.substr(0, 1)) + mode.id.substr(1));
        // The id is captured by value because the handler outlives the loop variable.
        tab.Button(this, [this, id = mode.id] { SelectMode(id); });
        _tabs.push_back(tab);
    }
    _chapterSelector["Previous"].Button(this, [this] { StepChapter(-1); });
    _chapterSelector["Next"].Button(this, [this] { StepChapter(1); });
    GameServices::AuthoritativeProfileApplied().Subscribe(this,
                                                          &QVGameModesProMenuController::OnAuthoritativeProfileApplied);
}

// An id selected before the first frame wins over the default. Going through SelectMode means the
// opening selection is reported to the tutorial as well.
void QVGameModesProMenuController::OnFirstFrame() { SelectMode(OrElse(_selectedId, defaultModeId)); }

// Before the first selection there is nothing to redraw. If factions is on show, everything is
// refreshed, which also puts the chapter back to its initial one; otherwise only the factions lock
// and the tabs change, and the player's place in the detail panel is kept. ShowMode is used
// instead of SelectMode so that the tutorial is not told of a selection the player did not make.
void QVGameModesProMenuController::OnAuthoritativeProfileApplied() {
    if (_selectedId.empty()) return;
    if (Selected().Is("factions")) return ShowMode(_selectedId);
    for (ModeData& mode : modes) {
        if (mode.Is("factions")) mode.RefreshLock();
    }
    RefreshTabs();
}

const HubMode& QVGameModesProMenuController::Selected() const {
    const ModeData* mode = FindBy(modes, &ModeData::id, _selectedId);
    // An empty or unknown id falls back to the first mode. At least one mode must exist, as at(0)
    // throws on an empty list.
    return mode ? *mode : modes.at(0);
}

void QVGameModesProMenuController::SelectMode(const std::string& modeId) {
    ShowMode(modeId);
    // Uses _selectedId and not modeId, because ShowMode may have replaced an unknown id with the
    // first mode's.
    TutorialPopup::NotifyAction(_selectedId + "_selected");
}

void QVGameModesProMenuController::StepChapter(int direction) {
    if (Selected().chapters.empty()) return;
    // Steps stop at the ends and do not wrap: with five chapters, +1 from index 4 stays at 4. The
    // refresh and the tutorial notice still follow.
    _chapterIndex = Clamp(_chapterIndex + direction, 0, Count(Selected().chapters) - 1);
    RefreshDetail();
    TutorialPopup::NotifyAction(_selectedId + "_selected");
}

void QVGameModesProMenuController::SetLocked(const std::string& modeId, bool locked) {
    if (ModeData* mode = FindBy(modes, &ModeData::id, modeId)) mode->locked = locked;
    // Reselecting redraws everything, even when another mode's lock was changed, and returns the
    // shown mode to its initial chapter.
    SelectMode(_selectedId);
}

void QVGameModesProMenuController::ShowMode(const std::string& modeId) {
    for (ModeData& mode : modes) mode.RefreshLock();
    _selectedId = modeId;
    // Selected resolves an unknown id to the first mode, and its real id is stored back. Without
    // this no tab would match in RefreshTabs. The chapter index comes after it, since it depends
    // on the settled mode.
    _selectedId = Selected().id;
    _chapterIndex = Selected().InitialChapterIndex();
    RefreshTabs();
    RefreshDetail();
}

void QVGameModesProMenuController::RefreshTabs() {
    for (size_t i = 0; i < modes.size(); ++i) {
        _tabs[i]->Apply(modes[i]);
        _tabs[i]->SetSelected(modes[i].id == _selectedId);
    }
}

std::vector<Widget> QVGameModesProMenuController::DetailSummary() const {
    return {_detail["Title"], _detail["Subtitle"], _detail["Description"], _chapterSelector};
}

std::vector<Widget> QVGameModesProMenuController::Frame() const { return {Widget(this)["TopBar"], _sidebar}; }

void QVGameModesProMenuController::RefreshDetail() {
    const ModeData& mode = Selected();
    // A mode without chapters gets a blank chapter, so the art and description below fall back to
    // the mode's own.
    const HubChapter chapter = mode.chapters.empty() ? HubChapter{} : mode.chapters[_chapterIndex];
    const Sprite art = Assets::LoadSprite(OrElse(chapter.detailArt, mode.detailArt));
    const Widget picture = _detail["ArtArea/DetailArt"].Image(art, mode.locked ? kLockedArtTint : kWhite);
    // The ratio needs a loaded sprite, so a missing picture leaves the aspect untouched.
    if (art) picture.Aspect(art.Size().x / art.Size().y, AspectMode::CoverParent);
    _detail["ArtArea/LockedArtOverlay"].Active(mode.locked);
    _detail["Title"].SetText(mode.displayName);
    _detail["Subtitle"].SetText(mode.ShownSubtitle());
    _detail["Description"].SetText(IsBlank(chapter.description) ? mode.description : chapter.description);
    _detail["LockBanner"].Active(mode.locked && !IsBlank(mode.lockNote))["LockNote"].SetText(mode.lockNote);

    RefreshChapters();
    RefreshRewards();
    ApplyVerticalLayout();
    RefreshEnter();
}

void QVGameModesProMenuController::RefreshChapters() {
    const ModeData& mode = Selected();
    _chapterSelector.Active(!mode.chapters.empty());
    if (mode.chapters.empty()) return;
    mode.RememberChapter(_chapterIndex);
    const HubChapter& chapter = mode.chapters[_chapterIndex];
    _chapterSelector["Caption"].SetText(
        fmt::format("{} {}", mode.Is("dungeons") ? "Dungeon" : "Chapter", chapter.number));
    _chapterSelector["Name"].SetText(chapter.name);
    _chapterSelector["Previous"].Interactable(_chapterIndex > 0);
    _chapterSelector["Next"].Interactable(_chapterIndex < Count(mode.chapters) - 1);
    _chapterSelector["ChapterLootBadge"].Active(mode.HasClaimableStarRewards(_chapterIndex));

    const Widget dots = _chapterSelector["PageDots"];
    // Dots are rebuilt at each refresh, since the number of chapters differs between modes and a
    // dot's colour depends on the selection.
    dots->DestroyChildren();
    for (int i = 0; i < Count(mode.chapters); ++i) {
        // The first match wins. A selected chapter with unclaimed star rewards therefore gets the
        // selected colour, and the loot badge above shows its rewards instead. Index 0 counts as
        // unlocked without asking the mode.
        const Color color = i == _chapterIndex                    ? kDotSelected
                            : mode.HasClaimableStarRewards(i)     ? kDotLoot
                            : i == 0 || mode.IsChapterUnlocked(i) ? kDotUnlocked
                                                                  : kDotLocked;
        dots.Add("Dot")
            .Size({18, 18})
            .Image(i == _chapterIndex ? "ui/diamond" : "ui/circle", color)
            .Scale(i == _chapterIndex ? 1.3f : 0.8f);
    }
}

void QVGameModesProMenuController::RefreshRewards() {
    const ModeData& mode = Selected();
    const auto slots = HubRewardsFor(mode, mode.chapters.empty() ? nullptr : &mode.chapters[_chapterIndex]);
    const Widget row = _detail["Rewards/Slots"];
    // Slots are matched to the row's children by position, so the scene's row needs a child for
    // each of the four slots.
    for (int i = 0; i < Count(slots); ++i) ShowRewardSlot(row->Child(i), slots[i]);
}

void QVGameModesProMenuController::ApplyVerticalLayout() {
    const ModeData& mode = Selected();
    // Without chapters the lock makes no difference to the heights.
    const VerticalLayout& layout = mode.chapters.empty() ? kWithoutChapters
                                   : mode.locked         ? kLockedWithChapters
                                                         : kOpenWithChapters;
    SetY(_detail["Rewards"], layout.rewards);
    SetY(_detail["LockBanner"], layout.lockBanner);
    SetY(_chapterSelector, layout.chapterSelector);
}

void QVGameModesProMenuController::RefreshEnter() {
    const ModeData& mode = Selected();
    const bool chapterOpen = mode.IsChapterUnlocked(_chapterIndex);
    // Three things must hold: the mode is open, it names a scene, and the shown chapter is
    // unlocked. Everything on the button follows this one value, while the hint below depends on
    // the chapter alone: a locked mode with an open chapter reads LOCKED without a hint.
    const bool enabled = !mode.locked && !IsBlank(mode.sceneName) && chapterOpen;

    const Widget enter = Widget(enterButton);
    enter["Bg"].Sliced(enabled ? "ui/button_ornate_green" : "ui/button_ornate_dark");
    enter["Halo"].Active(enabled);
    enter["LockIcon"].Active(!enabled);
    enter["Label"]
        .SetText(enabled ? "Enter" : "LOCKED")
        .Tint(enabled ? kWhite : Color{1, 0.88f, 0.58f})
        .Position({enabled ? 0 : 22, 2});
    enter["EnterLockHint"].Active(!chapterOpen).SetText(chapterOpen ? "" : mode.ChapterLockHint(_chapterIndex));

    // The router acts on whatever was written here last, so a change of mode, chapter or lock must
    // end in this method to reach the button.
    auto& router = enter.With<QVGameModesProButtonRouter>();
    router.targetSceneName = mode.sceneName;
    router.targetChapterAssetPath = mode.chapters.empty() ? "" : mode.ResolveChapterAssetPath(_chapterIndex);
    router.locked = !enabled;
    // The dark face is the button's own; a tap on it tells what opens the mode or the chapter.
    LockedButton::Explain(enter, !enabled, mode.EnterLockedReason(_chapterIndex));
}

}  // namespace qv
