/*
 * Runs the stage map's guide pointers, introductions and hero unlock popups as coroutines that
 * wait for their moment. Begin and the profile callback call small checks that decide whether
 * something is due and start its routine. The routine then waits for a ready button or a free
 * screen, tests its conditions again, and only then shows its popup. The selected chapter, the
 * tutorial step and the one popup are shared with other code and can change during any wait, which
 * is why conditions are read again after a co_await.
 */
#include "campaign/map/stage_select_guidance.h"

#include "analytics/analytics_tracker.h"
#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/log.h"
#include "base/time.h"
#include "campaign/campaign_context.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/map/chapter_browser.h"
#include "campaign/map/stage_button.h"
#include "campaign/map/stage_select_controller.h"
#include "campaign/map/stage_states.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "campaign/rules/stage_position.h"
#include "core/profile/player_profile.h"
#include "heroes/hero_auto_activation.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/early_retention_onboarding.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/hero_unlock_announcement.h"
#include "ui/common/overlay_registry.h"

namespace qv {
namespace {

using CampaignContext::IsHardCampaign;
using CampaignContext::SelectedChapter;

// Counted from the start of the routine, and applied only while the button of stage 2 is not
// ready.
constexpr double kStage2TargetLimitSeconds = 10;
constexpr double kDungeonIntroLimitSeconds = 20;
// Short, because the player has just been sent here and the map should react at once or not at
// all.
constexpr double kFocusLimitSeconds = 2.5;
constexpr float kPollSeconds = 0.2f;

bool AtStage2Step() { return TutorialState::Current() == TutorialState::STEP_GOTO_STAGE2; }
bool Stage2PointerIsDue() { return SelectedChapter() && SelectedChapter()->chapterNumber == 1 && AtStage2Step(); }
bool HeroUnlockPopupIsOpen() { return OverlayRegistry::IsOpen(OverlayKind::HeroUnlockPopup); }

bool DungeonIntroIsDue() {
    return DungeonWeeklyRotation::IsPrimaryDungeonChapter(SelectedChapter()) && DungeonOnboarding::IsIntroPending();
}

// The faction's Ascendant chapters do not count here, so the faction introduction stays on the
// core map.
bool OnCoreFactionMap() {
    const ChapterData* chapter = SelectedChapter();
    return chapter && chapter->restrictToFaction && FactionCampaignProgression::IsCoreChapter(chapter->chapterNumber);
}

// Lets the scene settle before an introduction looks at it.
Routine Settle() {
    co_await Frames(2);
    co_await RealSeconds(0.25f);
}

}  // namespace

StageSelectGuidance::StageSelectGuidance(StageSelectController& screen) : _screen(screen) {}

void StageSelectGuidance::OnEnable() {
    HeroUnlockAnnouncement::PendingChanged().Subscribe(this,
                                                       &StageSelectGuidance::RequestPendingHeroUnlockPresentation);
}

// The routines are stopped before the popups are hidden, so that none of them can put a guide up
// again while the map goes away.
void StageSelectGuidance::OnDisable() {
    HeroUnlockAnnouncement::PendingChanged().Unsubscribe(this);
    StopAllRoutines();
    TutorialPopup::HideIfSequenceStartsWith("faction_stage_intro", "scene_changed");
    // Nothing else hides it while the tutorial waits for stage 2, and it points at this map.
    TutorialPopup::HideIfSequenceStartsWith("stage2_pointer", "scene_changed");
}

// Calls the checks once for a freshly drawn map. Several may start a routine in the same frame;
// they do not queue, but look at the popup and the overlays themselves before they show anything.
void StageSelectGuidance::Begin() {
    MaybeShowStage2Pointer();
    MaybeStartEarlyRetentionFlow();
    MaybeShowGoHomePointer();
    HeroAutoActivation::CheckNow();
    RequestPendingHeroUnlockPresentation();
    MaybeShowDungeonIntro();
    MaybeShowFactionIntro();
    MaybeShowChapterAdvancePointer();
    MaybeFocusPendingStage();
}

// Repeats only the checks whose answer a new profile can change during the visit. The dungeon and
// faction introductions, the chapter arrow and the pending focus are started from Begin alone.
void StageSelectGuidance::OnAuthoritativeProfileApplied() {
    MaybeShowStage2Pointer();
    HeroAutoActivation::CheckNow();
    RequestPendingHeroUnlockPresentation();
    MaybeStartEarlyRetentionFlow();
    MaybeShowGoHomePointer();
}

// Returns a locked or hidden button too; null means that the map has no node for that stage.
Ref<Button> StageSelectGuidance::ButtonOf(int stageNumber) const {
    const StageButton* node = _screen.FindStageButton(stageNumber);
    return node ? node->button : nullptr;
}

Ref<Button> StageSelectGuidance::ReadyButtonOf(int stageNumber) const {
    const Ref<Button> button = ButtonOf(stageNumber);
    return button && button->IsInteractable() && button->GetNode().IsActiveInHierarchy() ? button : nullptr;
}

void StageSelectGuidance::MaybeShowStage2Pointer() {
    const ChapterData* chapter = SelectedChapter();
    Log::Info("[Stage2Pointer] check chapter={} step={}", chapter ? std::to_string(chapter->chapterNumber) : "null",
              TutorialState::Current());
    // The handle keeps a second check, such as the one after a profile update, from starting
    // another pointer. It also holds the reminder that follows the tutorial.
    if (IsHardCampaign() || !Stage2PointerIsDue() || _stage2PointerRoutine) return;
    Log::Info("[Stage2Pointer] conditions met - starting routine");
    _stage2PointerRoutine = StartRoutine(Stage2Pointer());
}

// Waits for the button of stage 2 and a free popup, then shows the guide. While the button is
// ready, only an open popup holds the loop; while it is not, the clock does. With no button at all
// the loop ends after 10 seconds and the failure is logged and tracked. If the step or chapter
// changes meanwhile, the routine ends without a report.
Routine StageSelectGuidance::Stage2Pointer() {
    co_await NextFrame();
    const Stopwatch waited;
    // Another overlay is waited out for as long as it takes; a missing target is not.
    while (Stage2PointerIsDue() &&
           (ReadyButtonOf(2) ? TutorialPopup::IsShowing() : waited.ElapsedSeconds() < kStage2TargetLimitSeconds))
        co_await NextFrame();
    if (!Stage2PointerIsDue()) co_return;

    // Looked up again, since the loop also ends when the time ran out.
    const Ref<Button> target = ReadyButtonOf(2);
    if (!target) {
        // Tells a node that exists but is locked or hidden from one that was never placed.
        const char* reason = ButtonOf(2) ? "stage2_target_not_ready" : "stage2_target_missing";
        Log::Warning("[Stage2Pointer] guided target unavailable: {}", reason);
        AnalyticsTracker::TrackTutorialRouting("stage_select", "stage_1_2", reason, false, TutorialState::Current());
        co_return;
    }
    Log::Info("[Stage2Pointer] showing Diza dialog pointer on stage 2");
    // The tutorial is completed even if this component is gone by then; only the reminder needs it
    // alive, hence the test of self. The reminder takes over the same handle, so the first pointer
    // cannot start beside it.
    ShowStage2Guide(target, [self = Ref<StageSelectGuidance>(this)] {
        TutorialState::Complete();
        if (self) self->_stage2PointerRoutine = self->StartRoutine(self->Stage2PointerAfterTheTutorial());
    });
}

// Both the first pointer and the later reminder use this guide. Only the first passes an
// onComplete, so a reminder does not complete the tutorial a second time.
void StageSelectGuidance::ShowStage2Guide(const Ref<Button>& target, Action onComplete) {
    TutorialPopup::ShowGuide("stage2_pointer",
                             {{.message = "Tap <color=#FFD64A>STAGE 2</color> to continue.",
                               .highlight = target,
                               .highlightSize = 280,
                               .subtleHighlight = true,
                               .emphasizedHighlight = true,
                               .advanceOnAction = "stage2_tap",
                               .requiredButton = target,
                               .dialogScale = 0.78f,
                               .dialogOffsetCanvas = {-170, -70},
                               .dimAmount = 0.58f,
                               .spotlightTargets = {Widget(target)}}},
                             std::move(onComplete));
}

// The tap on stage 2 ends the tutorial and opens the stage's popup. A new player who closes it instead of fighting
// (its CANCEL, its close, the back key) is shown the way to stage 2 again, for as long as the map is open and the
// stage is not cleared; the battle's start leaves the map, and any tap on a stage puts the guide away.
Routine StageSelectGuidance::Stage2PointerAfterTheTutorial() {
    // Read on each pass, so the reminder ends by itself once stage 2 is cleared, another chapter
    // is selected or the hard campaign is switched on.
    const auto owed = [] {
        const ChapterData* chapter = SelectedChapter();
        return chapter && chapter->chapterNumber == 1 && !IsHardCampaign() &&
               !StageStates::IsStageCompleted(*chapter, 2);
    };
    // An open guide counts as not free, which also keeps the loop from showing a second one over
    // its own.
    const auto free = [] {
        return !SceneLoader::IsLoading() && !TutorialPopup::IsShowing() && !OverlayRegistry::APopupHoldsTheScreen() &&
               !OverlayRegistry::AnyOpen({OverlayKind::StageRewardPreview, OverlayKind::SweepDialog});
    };
    while (owed()) {
        // Waiting comes first in the loop, so that the continue below can never spin within one
        // frame.
        co_await NextFrame();
        if (!free() || !ReadyButtonOf(2)) continue;
        // A battle's start leaves the map a frame after its popup closed.
        co_await Frames(2);
        // Everything is tested again after the two frames: the button may have been replaced and
        // the scene may have begun to load.
        const Ref<Button> target = ReadyButtonOf(2);
        if (owed() && free() && target) ShowStage2Guide(target);
    }
}

// A restart replaces the flow that is already running, so a profile update does not leave two of
// them side by side.
void StageSelectGuidance::MaybeStartEarlyRetentionFlow() {
    if (IsHardCampaign()) return;
    if (EarlyRetentionOnboarding::OwnsEarlyWindow() || EarlyRetentionOnboarding::HasPendingContinueRequest()) {
        // The button is handed over as a lookup, not as a value, so the flow can ask again after
        // the nodes change. It may get a locked button, and gets null once this component is gone.
        const auto stageThree = [self = Ref<StageSelectGuidance>(this)] { return self ? self->ButtonOf(3) : nullptr; };
        RestartRoutine(_earlyRetentionRoutine, EarlyRetentionOnboarding::RunOnStageMap(stageThree));
    }
}

// Gives way to the early retention flow when that owns the gear handoff, and to a running tutorial
// or popup.
void StageSelectGuidance::MaybeShowGoHomePointer() {
    if (!IsHardCampaign() && !EarlyRetentionOnboarding::ShouldOwnGearHandoff() && GearOnboarding::IsPending() &&
        !TutorialPopup::IsShowing() && !TutorialState::IsActive())
        StartRoutine(GoHomePointer());
}

Routine StageSelectGuidance::GoHomePointer() {
    co_await Frames(3);
    // Three frames are enough for another guide to open or for the gear step to be settled, so
    // both are tested again.
    if (TutorialPopup::IsShowing() || !GearOnboarding::IsPending()) co_return;
    const Widget home = _screen.Root()->FindDeep("Button_Home");
    if (!home || !home->IsActiveInHierarchy()) co_return Log::Warning("[GoHomePointer] Button_Home not found");
    TutorialPopup::ShowGuide(
        "go_home_pointer",
        {{.message = "Great work! Tap <color=#FFD64A>HOME</color> to head back and make your heroes stronger.",
          .highlight = home,
          .highlightSize = 200,
          .alsoAdvanceOnAction = "home_tap"}});
}

// Called on enable's subscription, from Begin and after a profile update. Each call starts the
// wait afresh, so a burst of unlocks leads to one presenter instead of several.
void StageSelectGuidance::RequestPendingHeroUnlockPresentation() {
    RestartRoutine(_heroUnlockRoutine, PresentHeroUnlocks());
}

// Tries about every 0.35 seconds until one unlock could be shown or none is pending, with no time
// limit. It ends after the first success; a further unlock needs a new request.
Routine StageSelectGuidance::PresentHeroUnlocks() {
    co_await RealSeconds(0.2f);
    while (HeroUnlockAnnouncement::HasPending()) {
        // Whatever paid the shards has its say first.
        const bool rewarding = OverlayRegistry::AnyOpen({OverlayKind::ChestOpenCinematic, OverlayKind::SweepDialog});
        // The tutorial blocks the celebration only on its way to stage 2, where a popup would
        // cover the target; its other steps do not.
        const bool busy = rewarding || HeroUnlockPopupIsOpen() || TutorialPopup::IsShowing() ||
                          (TutorialState::IsActive() && AtStage2Step());
        if (!busy && HeroUnlockAnnouncement::TryShowNext(Widget(this).RootCanvas())) co_return;
        co_await RealSeconds(0.35f);
    }
}

void StageSelectGuidance::MaybeShowDungeonIntro() {
    if (DungeonIntroIsDue()) StartRoutine(DungeonIntro());
}

// Waits until the week is up to date and other popups are gone, since the text depends on whether
// stage 1 can still be played. After 20 seconds it gives up for this visit, leaving the
// introduction pending.
Routine StageSelectGuidance::DungeonIntro() {
    co_await Settle();
    const Stopwatch waited;
    while (_screen.IsDungeonWeekRefreshPending() || HeroUnlockPopupIsOpen() || HeroUnlockAnnouncement::HasPending() ||
           TutorialPopup::IsShowing()) {
        if (waited.ElapsedSeconds() >= kDungeonIntroLimitSeconds) co_return;
        co_await RealSeconds(kPollSeconds);
    }
    const Widget stageOne = _screen.FindStageButton(1);
    // The chapter or the introduction's state may have changed during the wait, and the node of
    // stage 1 may be missing.
    if (!DungeonIntroIsDue() || !stageOne) co_return;

    const TutorialStep welcome{
        .message = "Welcome to the <color=#FFD64A>Crypt</color>! Its element changes each week, every stage can be "
                   "cleared once per rotation, and Dungeon battles cost <color=#FFD64A>no Energy</color>."};
    const TutorialStep start{.message = "Start at <color=#FFD64A>STAGE 1</color>. Reach the final boss to earn exactly "
                                        "<color=#FFD64A>one random Artifact</color>!",
                             .highlight = stageOne,
                             .highlightSize = 250,
                             .advanceOnAction = DungeonOnboarding::StageOneAction};
    const TutorialStep underway{.message = "You're already underway this week. Continue with your next open stage - "
                                           "the Crypt resets when the weekly element changes."};
    // The tap on stage 1 marks the introduction done by itself.
    const bool playable = DungeonWeeklyRotation::CanPlayStage(1);
    // When stage 1 is no longer playable there is no tap to wait for, so closing the guide marks
    // the introduction done instead.
    TutorialPopup::ShowGuide(DungeonOnboarding::kStageIntroSequence, {welcome, playable ? start : underway},
                             playable ? Action() : DungeonOnboarding::MarkIntroDone);
}

void StageSelectGuidance::MaybeShowFactionIntro() {
    if (OnCoreFactionMap() && FactionTalentOnboarding::IsFactionIntroPending()) StartRoutine(FactionIntro());
}

// Polls every 0.2 seconds without a time limit. It ends when the guide was shown, the player left
// the core faction map, or the onboarding moved on to another stage.
Routine StageSelectGuidance::FactionIntro() {
    using namespace FactionTalentOnboarding;
    co_await Settle();
    while (OnCoreFactionMap()) {
        // Captured anew on each pass and tested again just before use, so the guide is not
        // credited to an account that has since been switched.
        const std::optional<AccountFence> fence = TryCaptureFactionIntro();
        const Ref<Button> target = ReadyButtonOf(1);
        if (fence && target && PresentationSurfaceIsClear() && IsCurrent(*fence)) {
            NotifyPresentationStarted(*fence);
            TutorialPopup::ShowGuide("faction_stage_intro",
                                     {{.message = "Start at <color=#FFD64A>STAGE 1</color> and unlock stages in order. "
                                                  "A verified victory spends 1 War Order; a loss spends none.",
                                       .highlight = target,
                                       .highlightSize = 250,
                                       .advanceOnAction = StageOneAction,
                                       .requiredButton = target}});
            co_return;
        }
        // An unknown stage is treated as still pending, so a state that cannot be read for the
        // moment does not end the wait.
        if (TryGetCurrentStage().value_or(Stage::FactionIntroPending) != Stage::FactionIntroPending) co_return;
        co_await RealSeconds(kPollSeconds);
    }
}

void StageSelectGuidance::MaybeShowChapterAdvancePointer() {
    const std::optional<int> next = ChapterBrowser::Neighbour(SelectedChapter(), 1);
    if (next && StageStates::IsChapterCompleted(*SelectedChapter()) && GameServices::Player()->tutorialComplete)
        StartRoutine(ChapterAdvancePointer(*next));
}

// The expected chapter is passed in to notice a move during the delay. Started on chapter 3 it
// holds 4; if the player has gone on to chapter 4, the neighbour is 5 and the pointer is dropped.
Routine StageSelectGuidance::ChapterAdvancePointer(int nextChapter) {
    co_await RealSeconds(0.8f);
    const Ref<Button> arrow = _screen.chapterBrowser->nextButton;
    const bool stillHere = ChapterBrowser::Neighbour(SelectedChapter(), 1) == nextChapter;
    if (TutorialPopup::IsShowing() || !stillHere || !arrow->IsInteractable()) co_return;
    const bool faction = FactionCampaignProgression::IsFactionChapter(nextChapter);
    const std::string message =
        faction ? "Faction route cleared! Tap the arrow to enter the <color=#FFD64A>ASCENDANT AREA</color>."
                : fmt::format("Chapter cleared! Tap the arrow to march into <color=#FFD64A>CHAPTER {}</color>!",
                              nextChapter);
    // Separate names for the two arrows, so having seen one does not use up the other.
    TutorialPopup::ShowGuideOnce(faction ? "faction_area_advance_arrow" : "chapter_advance_arrow",
                                 {{.message = message, .highlight = arrow, .highlightSize = 140}});
}

void StageSelectGuidance::MaybeFocusPendingStage() {
    // Taken and cleared in one step, before the difficulty is looked at, so a request made for
    // this visit cannot fire on a later one.
    const int stageNumber = std::exchange(StageSelectController::PendingFocusStageNumber, 0);
    if (stageNumber > 0 && !IsHardCampaign()) StartRoutine(FocusStage(stageNumber));
}

// Opens the stage as a tap would, once its button is ready. The landing is tracked whether or not
// that worked: if stage 3 is still locked after 2.5 seconds, the event carries focused as false
// with a reason, and nothing is clicked.
Routine StageSelectGuidance::FocusStage(int stageNumber) {
    const Stopwatch waited;
    while (!ReadyButtonOf(stageNumber) && waited.ElapsedSeconds() < kFocusLimitSeconds) co_await NextFrame();
    const Ref<Button> button = ReadyButtonOf(stageNumber);
    EventBody landing{{"schema_version", 1},
                      {"stage_id", StagePosition{1, stageNumber}.Id()},
                      {"focused", static_cast<bool>(button)},
                      {"source", "gear_return_deeplink"}};
    if (!button) landing.Merge({{"reason", "stage_button_unavailable"}});
    AnalyticsTracker::Track("gear_handoff_landing", landing);
    if (button) button->Click();
}

}  // namespace qv
