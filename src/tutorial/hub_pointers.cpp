/*
 * Points the player at a mode of the hub with guide steps: at its tab if another mode is selected,
 * then at ENTER. Run goes once through the table of modes and then keeps trying the factions until
 * their pointer shows or their stage is known to be a different one. Each ENTER step gets a
 * routine on the mode's tab, if there is one, that hides the step while the hub shows something
 * else and brings it back afterwards. The hub, its tabs and its button are looked up anew for each
 * question, as they can be gone by the next frame.
 */
#include "tutorial/hub_pointers.h"

#include <functional>

#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/strings.h"
#include "engine/scene/scenes.h"
#include "menu/game_modes/qv_game_modes_pro_menu_controller.h"
#include "menu/game_modes/qv_game_modes_pro_mode_tab_view.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/onboarding_gate.h"
#include "tutorial/overlay/target_geometry.h"
#include "tutorial/tutorial_popup.h"

namespace qv::HubPointers {
namespace {

using Hub = QVGameModesProMenuController;
using Tab = QVGameModesProModeTabView;
using OnboardingGate::Beat;
namespace Factions = FactionTalentOnboarding;

constexpr float kTabRing = 300;
constexpr float kEnterRing = 260;
constexpr float kRetrySeconds = 0.2f;
constexpr const char* kFactionsMode = "factions";
constexpr const char* kDungeonsMode = "dungeons";
// Small enough for the box to find room between the dungeon's details, the bar and the tabs.
constexpr float kBesideTheDetailScale = 0.65f;

// One row of the table. The enterMessage serves when the mode is already selected,
// enterAfterTabMessage when the tab step came first. The ids are also built upon: the arena's
// steps run as "arena_mode_pointer_tab" and "arena_mode_pointer_enter", and the first of them ends
// on the action "arena_selected".
struct ModePointer {
    const char* modeId;
    bool (*isDue)();
    Beat beat;
    const char* sequenceId;
    const char* tabMessage;
    const char* enterAfterTabMessage;
    const char* enterMessage;
    const char* enterAction;
    bool speaksBesideTheDetail = false;  // smaller, clear of the mode's details and of the hub's bar and tabs
};

// The order is the priority, since a row that shows its guide keeps the later ones from showing
// theirs. Callbacks and routines hold references to these rows across frames, so the table must
// keep its static lifetime.
constexpr ModePointer kModePointers[] = {
    {"roulette", OnboardingGate::IsRouletteIntroPending, Beat::Roulette, "roulette_mode_pointer",
     "There it is! Tap the <color=#FFD64A>SUMMON</color> tab — your first summon is FREE!",
     "Now tap <color=#FFD64A>ENTER</color> to open Summon!",
     "Tap <color=#FFD64A>ENTER</color> to claim your FREE Summon!", "roulette_opened"},
    {"arena", ArenaOnboarding::IsIntroPending, Beat::Arena, "arena_mode_pointer",
     "The <color=#FFD64A>ARENA</color> is open! Tap its tab to challenge other players.",
     "Tap <color=#FFD64A>ENTER</color> to step into the Arena!",
     "Tap <color=#FFD64A>ENTER</color> to step into the Arena!", "arena_entered"},
    {"dungeons", DungeonOnboarding::IsIntroPending, Beat::Dungeon, "dungeon_mode_pointer",
     "A new weekly challenge is open! Tap the <color=#FFD64A>DUNGEONS</color> tab.",
     "Now tap <color=#FFD64A>ENTER</color> to descend into the Crypt!",
     "Tap <color=#FFD64A>ENTER</color> to descend into the Crypt!", "dungeons_entered", true},
};

Tab* FindHubModeTab(std::string_view modeId) {
    for (Tab* tab : Scenes::FindComponents<Tab>()) {
        if (EqualsIgnoreCase(tab->modeId, modeId)) return tab;
    }
    return nullptr;
}

bool IsHubModeSelected(std::string_view modeId) {
    const Hub* hub = Scenes::FindComponent<Hub>();
    return hub && EqualsIgnoreCase(hub->SelectedModeId(), modeId);
}

Ref<Button> FindHubEnterButton() {
    const Hub* hub = Scenes::FindComponent<Hub>();
    // Null both without a hub and while its button is not live. The watch below takes either as
    // its end.
    return hub && TargetGeometry::IsLive(hub->enterButton) ? hub->enterButton : nullptr;
}

// The title and description of the mode that ENTER opens, the chapter selector, and the hub's own bar and tabs.
std::vector<Widget> KeptInView() {
    const Hub* hub = Scenes::FindComponent<Hub>();
    if (!hub) return {};
    std::vector<Widget> widgets = hub->DetailSummary();
    for (const Widget& widget : hub->Frame()) widgets.push_back(widget);
    return widgets;
}

void ShowEnterStep(const ModePointer& mode, const char* message, const Ref<Button>& enter) {
    TutorialStep step{
        .message = message, .highlight = enter, .highlightSize = kEnterRing, .advanceOnAction = mode.enterAction};
    if (mode.speaksBesideTheDetail) {
        step.dialogScale = kBesideTheDetailScale;
        // Gathered for each showing, because the step is built anew whenever it comes back.
        step.keepInView = KeptInView();
    }
    TutorialPopup::ShowGuide(fmt::format("{}_enter", mode.sequenceId), {step});
}

bool ShowsTheFirstDungeon() {
    const Hub* hub = Scenes::FindComponent<Hub>();
    // The chapter index says something about a dungeon only while the dungeons are the selected
    // mode, so both are tested.
    return hub && IsHubModeSelected(kDungeonsMode) && hub->SelectedChapterIndex() == 0;
}

// What an ENTER step needs to stay true to its words while the hub stays open.
struct EnterStepWatch {
    std::string sequence;
    std::string hideReason;
    // Asked once a frame. When it turns false the watch ends and leaves the popup as it is.
    std::function<bool()> isOwed;
    std::function<bool()> showsItsMode;
    std::function<bool()> showAgain;  // false while the step cannot show yet
};

// ENTER opens whatever the hub shows, so a step that names a mode gives way while another mode is shown and comes back
// with its own, for as long as its lesson is owed.
Routine KeepTheEnterStepOnItsMode(EnterStepWatch watch) {
    // True while the step is away because this routine hid it, which tells that apart from a step
    // that has ended. If the player leaves the arena's ENTER step for another mode, this turns
    // true and the step is hidden; back on the arena, showAgain restores it and this turns false.
    // The watch is a copy, as the routine outlives the caller's temporary.
    bool waiting = false;
    while (watch.isOwed()) {
        co_await NextFrame();
        if (!FindHubEnterButton()) co_return;
        if (!watch.showsItsMode()) {
            // Has to be read before the hide below, after which the sequence no longer shows. The
            // first operand keeps the answer through further frames spent on the other mode.
            waiting = waiting || TutorialPopup::IsShowingSequence(watch.sequence);
            TutorialPopup::HideIfSequenceStartsWith(watch.sequence, watch.hideReason);
        } else if (waiting && !TutorialPopup::IsShowing()) {
            // Reached only once no other popup is up, so a returning step does not push one aside.
            // A refusal keeps the routine waiting, and it asks again on the next frame.
            waiting = !watch.showAgain();
        } else if (!waiting && !TutorialPopup::IsShowingSequence(watch.sequence)) {
            // The right mode is shown and this routine hid nothing, so the step has been completed
            // or replaced and there is nothing left to watch.
            co_return;
        }
    }
}

// The dungeon lesson goes into the first dungeon, the Crypt, and its pointer says so: it waits while another dungeon
// is shown too.
void ShowHubEnterPointer(const ModePointer& mode, const char* message) {
    const Ref<Button> enter = FindHubEnterButton();
    Tab* tab = FindHubModeTab(mode.modeId);
    // The hub may have closed while the tab step was up, as this also runs after that step.
    if (!enter) return;
    ShowEnterStep(mode, message, enter);
    // The watch runs on the tab. Without one the step still shows, but does not follow the
    // selected mode.
    if (!tab) return;
    const bool dungeon = EqualsIgnoreCase(mode.modeId, kDungeonsMode);
    const std::string modeId = mode.modeId;
    // If the dungeons are selected with chapter index 1, the step shown above is hidden by the
    // watch on the next frame and returns once the index is 0.
    tab->StartRoutine(KeepTheEnterStepOnItsMode({
        .sequence = fmt::format("{}_enter", mode.sequenceId),
        .hideReason = dungeon ? "another_dungeon_shown" : "another_mode_shown",
        .isOwed = mode.isDue,
        .showsItsMode =
            dungeon ? std::function<bool()>(ShowsTheFirstDungeon) : [modeId] { return IsHubModeSelected(modeId); },
        .showAgain =
            [&mode, message = std::string(message)] {
                // Looked up again rather than captured, so that the ring goes round the button
                // that is live at that moment.
                const Ref<Button> enter = FindHubEnterButton();
                if (enter) ShowEnterStep(mode, message.c_str(), enter);
                return true;
            },
    }));
}

void MaybeShowModePointer(const ModePointer& mode) {
    const Tab* tab = FindHubModeTab(mode.modeId);
    if (TutorialPopup::IsShowing() || !tab || !OnboardingGate::CanIntroduce(mode.beat) || !mode.isDue()) return;
    // Comes after isDue has passed. It uses up the run's allowance, yet isDue stays true for the
    // roulette, now the active beat, and the watch on its ENTER step depends on that.
    if (mode.beat == Beat::Roulette) OnboardingGate::NotifyBeatStarted(mode.beat);  // the others are not deferred
    // A tab that is already selected needs no pointing at, so the lesson starts at ENTER with the
    // message that does not follow on from a tab step.
    if (IsHubModeSelected(mode.modeId)) return ShowHubEnterPointer(mode, mode.enterMessage);
    TutorialPopup::ShowGuide(fmt::format("{}_tab", mode.sequenceId),
                             {{.message = mode.tabMessage,
                               .highlight = tab,
                               .highlightSize = kTabRing,
                               .advanceOnAction = fmt::format("{}_selected", mode.modeId)}},
                             [&mode] { ShowHubEnterPointer(mode, mode.enterAfterTabMessage); });
}

// Asked before the tab step and again before ENTER, because the account, the mode's lock or the
// popups on screen can change in between.
bool CanPointAtFactions(const AccountFence& fence) {
    const Hub* hub = Scenes::FindComponent<Hub>();
    const auto leadsToFactions = [](const Hub::ModeData& mode) {
        return EqualsIgnoreCase(mode.id, kFactionsMode) && !mode.locked &&
               mode.sceneName == SceneLoader::SCENE_FACTIONS;
    };
    return hub && AnyOf(hub->modes, leadsToFactions) && Factions::IsCurrent(fence) &&
           Factions::PresentationSurfaceIsClear();
}

bool TryShowFactionHubEnterPointer(const AccountFence& fence) {
    const Ref<Button> enter = FindHubEnterButton();
    // Each of these can change while the hub is open, so false means not yet: callers try again
    // later.
    if (!CanPointAtFactions(fence) || !IsHubModeSelected(kFactionsMode) || !enter || !enter->IsInteractable()) {
        return false;
    }
    // Only past all the tests, so that a failed try does not report a presentation that was never
    // shown.
    Factions::NotifyPresentationStarted(fence);
    TutorialPopup::ShowGuide("faction_mode_pointer_enter",
                             {{.message = "Now tap <color=#FFD64A>ENTER</color> to open the War Table.",
                               .highlight = enter,
                               .highlightSize = kEnterRing,
                               .advanceOnAction = Factions::HubEnteredAction,
                               .requiredButton = enter}});
    return true;
}

// Shows the factions' ENTER step and keeps it on the factions while the hub stays open.
bool PointAtTheFactionsEnter(const AccountFence& fence) {
    Tab* tab = FindHubModeTab(kFactionsMode);
    if (!TryShowFactionHubEnterPointer(fence)) return false;
    if (tab) {
        // Here showAgain passes on a failure, unlike in the table's modes, so the watch keeps
        // waiting while ENTER is not yet interactable.
        tab->StartRoutine(KeepTheEnterStepOnItsMode({
            .sequence = "faction_mode_pointer_enter",
            .hideReason = "another_mode_shown",
            .isOwed = [fence] { return Factions::IsCurrent(fence); },
            .showsItsMode = [] { return IsHubModeSelected(kFactionsMode); },
            .showAgain = [fence] { return TryShowFactionHubEnterPointer(fence); },
        }));
    }
    return true;
}

// Bridges the time between the end of the tab step and the moment ENTER can be used, with a try
// every 0.2 seconds, and gives up once the fence is no longer current. The fence is a copy because
// the routine suspends.
Routine ShowFactionHubEnterPointerWhenReady(AccountFence fence) {
    while (Factions::IsCurrent(fence) && !PointAtTheFactionsEnter(fence)) co_await RealSeconds(kRetrySeconds);
}

bool MaybeShowFactionModePointer() {
    const std::optional<AccountFence> fence = Factions::TryCaptureFactionIntro();
    const Ref<Tab> tab = FindHubModeTab(kFactionsMode);
    if (!fence || !CanPointAtFactions(*fence)) return false;
    // The mode being unlocked in the hub's list is not enough: the step requires this very button,
    // so it must be there and take a press.
    if (!tab || tab->locked || !tab->button || !tab->button->IsInteractable()) return false;
    // May still be false, for instance while ENTER is not interactable, and then Run tries again.
    if (IsHubModeSelected(kFactionsMode)) return PointAtTheFactionsEnter(*fence);

    Factions::NotifyPresentationStarted(*fence);
    const auto pointAtEnter = [tab, fence] {
        // The tab is tested again because the hub may have closed while the step was up.
        if (tab) tab->StartRoutine(ShowFactionHubEnterPointerWhenReady(*fence));
    };
    TutorialPopup::ShowGuide(
        "faction_mode_pointer_tab",
        {{.message = "Tap <color=#FFD64A>FACTIONS</color>. These elite campaigns unlock permanent hero Talents.",
          .highlight = tab,
          .highlightSize = kTabRing,
          .advanceOnAction = Factions::HubSelectedAction,
          .requiredButton = tab->button}},
        pointAtEnter);
    return true;
}

}  // namespace

Routine Run() {
    for (const ModePointer& mode : kModePointers) MaybeShowModePointer(mode);
    // Access to the factions may arrive with the server's profile, so an unknown stage is worth waiting on.
    constexpr Factions::Stage kOwed = Factions::Stage::FactionIntroPending;
    // The pointer is tried before the stage is read. With no stage known the loop goes on as if
    // the introduction were pending; a known stage other than that ends it.
    while (!MaybeShowFactionModePointer() && Factions::TryGetCurrentStage().value_or(kOwed) == kOwed) {
        co_await RealSeconds(kRetrySeconds);
    }
}

}  // namespace qv::HubPointers
