/*
 * Runs the stage map screen: it builds the nodes of the selected chapter and keeps them in step
 * with chapter browsing, difficulty, profile updates, the dungeon week and the screen's shape. A
 * new chapter or tier goes through RebuildForSelectedChapter, which replaces the nodes. Smaller
 * changes go through RefreshStageStates, which updates them in place. Most methods take a selected
 * chapter for granted, so the entry points that can run without one check for it first.
 */
#include "campaign/map/stage_select_controller.h"

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/log.h"
#include "base/strings.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/map/campaign_difficulty_toggle.h"
#include "campaign/map/dungeon_week_sync.h"
#include "campaign/map/progression_hint.h"
#include "campaign/map/stage_button.h"
#include "campaign/map/stage_map_placement.h"
#include "campaign/map/stage_select_back_helper.h"
#include "campaign/map/stage_select_dressing.h"
#include "campaign/map/stage_select_guidance.h"
#include "campaign/map/stage_select_safe_area.h"
#include "campaign/map/stage_states.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/stars/star_reward_track.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "prep/reward_preview_popup.h"
#include "ui/common/top_bar.h"

namespace qv {
namespace {

using CampaignContext::SelectedChapter;

std::string TitleOf(const ChapterData& chapter) {
    const std::string& name = chapter.stageSelectTitleOverride;
    // The name is upper-cased whether it is an override or made here, as in "HARD · CHAPTER 3".
    return (StageStates::IsOnHardTier(&chapter) ? "HARD · " : "") +
           ToUpper(IsBlank(name) ? fmt::format("Chapter {}", chapter.chapterNumber) : name);
}

// Shared by building and refreshing, so both judge a stage by the same rules.
void SetUpNode(StageButton& node, const ChapterData& chapter, int stage) {
    node.Setup(chapter.StageAt(stage), chapter.chapterNumber, stage, StageStates::IsStageUnlocked(chapter, stage),
               StageStates::IsStageCompleted(chapter, stage));
}

}  // namespace

QV_COMPONENT(StageSelectController);

void StageSelectController::OnFirstFrame() {
    // Wired before the chapter check, and the check returns before anything subscribes.
    TopBar::Wire(
        topBar, "", this, [this] { OnBack(); }, [this] { Widget(this).With<StageSelectBackHelper>().GoHome(); });
    if (!SelectedChapter()) {
        Log::Warning("[StageSelect] No chapter selected — going back");
        return OnBack();
    }
    GameServices::AuthoritativeProfileApplied().Subscribe(this, &StageSelectController::OnAuthoritativeProfileApplied);
    chapterBrowser->Navigated.Subscribe(this, &StageSelectController::RebuildForSelectedChapter);
    // The tier is settled before building, because the title and the nodes depend on it.
    CampaignContext::EnsureDifficultyIsStillAvailable(GameServices::Player().get());
    _guidance = &GetNode().AddComponent<StageSelectGuidance>(*this);
    AddDungeonWeekSync();

    // The week is restored before the nodes are built, so they start from it. The staleness check
    // follows, when there are nodes for its events to refresh, and the guidance begins last, when
    // there are nodes to point at.
    _dungeonSync->RestoreWeek();
    RebuildForSelectedChapter();
    _dungeonSync->RefreshIfStale();
    _guidance->Begin();
}

void StageSelectController::Update() {
    // Runs each frame but goes on only when the size or safe area differs from what FollowScreen
    // last recorded.
    if (!SelectedChapter() || (Screen::Size() == _layoutScreenSize && Screen::SafeArea() == _layoutSafeArea)) return;
    // The star track is scaled to the width that it finds when it is built.
    Layout::Update();
    CampaignStagePolish::BuildStageSelectStarRewards(Root(), SelectedChapter());
    FollowScreen();
}

void StageSelectController::FollowScreen() {
    // Recorded here, so a rebuild also counts as having followed the screen and Update does not
    // repeat the work.
    _layoutScreenSize = Screen::Size();
    _layoutSafeArea = Screen::SafeArea();
    CampaignStagePolish::RefreshStageSelectLayout(*this, *SelectedChapter());
    // Pins the browser to the safe area's right edge: a right edge of 2300 on a 2400 wide screen
    // gives 0.958. The floor of 1 avoids dividing by zero.
    chapterBrowser->GetNode().SetAnchor({GetValidStageSelectSafeArea().Right() / std::max(Screen::Width(), 1.f), 1});
    if (_difficultyToggle) _difficultyToggle->RefreshPlacement();
}

// The nodes must exist before the map is dressed, and FollowScreen comes last because it positions
// what the earlier steps made. Pointers to old nodes are no longer valid after this.
void StageSelectController::RebuildForSelectedChapter() {
    const ChapterData& chapter = *SelectedChapter();
    topBar["Button_Back/Text_Title"].SetText(TitleOf(chapter));
    BuildStageButtons();
    UpdateProgressionHint();
    CampaignStagePolish::PolishStageSelect(*this, chapter);
    chapterBrowser->Refresh();
    RefreshDifficultyToggle();
    FollowScreen();
}

void StageSelectController::BuildStageButtons() {
    const ChapterData& chapter = *SelectedChapter();
    // Clears the route dashes as well, since they live in the same container; the layout pass
    // makes them again.
    stageContainer->DestroyChildren();
    for (int stage = 1; stage <= StageStates::NodeCount(chapter); ++stage) {
        const Widget node = stageContainer.AddTemplate(stageButtonPrefab).Named(fmt::format("Stage_{}", stage));
        SetUpNode(node.With<StageButton>(), chapter, stage);
    }
}

void StageSelectController::RefreshStageStates() {
    // Inactive nodes are included so that none keeps an old state. Each node supplies its own
    // stage number, and the rest is worked out again from the chapter.
    for (StageButton* node : stageContainer->GetComponentsInChildren<StageButton>(Inactive::Include))
        SetUpNode(*node, *SelectedChapter(), node->StageNumber());
}

// Null when no node has that number. The result lasts until the next rebuild.
StageButton* StageSelectController::FindStageButton(int stageNumber) const {
    for (StageButton* node : stageContainer->GetComponentsInChildren<StageButton>(Inactive::Include)) {
        if (node->StageNumber() == stageNumber) return node;
    }
    return nullptr;
}

void StageSelectController::RefreshDifficultyToggle() {
    // The toggle is made at the first chapter that supports tiers and then kept, so later chapters
    // just refresh it.
    if (_difficultyToggle) {
        _difficultyToggle->Refresh();
    } else if (CampaignDifficultyProgression::SupportsChapter(SelectedChapter())) {
        _difficultyToggle = CampaignDifficultyToggle::Ensure(this, false, [this] { RebuildForSelectedChapter(); });
    }
}

void StageSelectController::UpdateProgressionHint() {
    const ProgressionHint hint = ProgressionHint::For(*SelectedChapter());
    progressionHintText->SetText(hint.text);
    progressionHintText->SetColor(hint.textColor);
    progressionHintBg->SetColor(hint.background);
    // This method runs on each rebuild and refresh, so the same guide can be reported here many
    // times.
    if (hint.guide) ProgressionHint::TrackGuidanceShownOnce(*hint.guide);
}

void StageSelectController::OnAuthoritativeProfileApplied() {
    if (!IsActiveAndEnabled() || !SelectedChapter()) return;
    // Read before the check below, which may change the tier. A changed tier affects title, nodes
    // and dressing alike, so it takes a full rebuild.
    const bool wasHard = CampaignContext::IsHardCampaign();
    CampaignContext::EnsureDifficultyIsStillAvailable(GameServices::Player().get());
    if (wasHard != CampaignContext::IsHardCampaign()) {
        RebuildForSelectedChapter();
    } else {
        // The nodes stay, since a guide may be pointing at one.
        RefreshStageStates();
        chapterBrowser->Refresh();
        CampaignStagePolish::BuildStageSelectStarRewards(Root(), SelectedChapter());
        UpdateProgressionHint();
        RefreshDifficultyToggle();
    }
    // Told last, when the nodes are up to date, whether they were refreshed or replaced.
    _guidance->OnAuthoritativeProfileApplied();
}

void StageSelectController::OnBack() {
    // Also reached from OnFirstFrame when no chapter is selected.
    ChapterBrowser::DismissAdvancePointer();
    SceneLoader::Load(StageSelectBackHelper::ReturnScene());
}

// Subscribes before OnFirstFrame restores or refreshes the week, so events raised by those calls
// are heard.
void StageSelectController::AddDungeonWeekSync() {
    DungeonWeekSync& sync = GetNode().AddComponent<DungeonWeekSync>();
    _dungeonSync = &sync;
    sync.StatusChanged.Subscribe(this, [this](const DungeonWeekSync::Status& status) {
        ShowDungeonSyncStatus(status.message, status.retryAvailable);
    });
    sync.InteractionBlockedChanged.Subscribe(this, &StageSelectController::SetDungeonInteractionBlocked);
    sync.WeekChanged.Subscribe(this, &StageSelectController::RefreshStageStates);
    sync.Refreshed.Subscribe(this, [this] {
        CampaignStagePolish::RefreshStageSelectDungeonState(*this, *SelectedChapter());
        UpdateProgressionHint();
    });
    // A plain status message leaves the button disabled, so the disabled tint is white to keep its
    // colours from fading.
    dungeonSyncStatus.Button(&sync, &DungeonWeekSync::RetryDungeonWeekRefresh).Tints({.disabled = kWhite});
}

bool StageSelectController::IsDungeonWeekRefreshPending() const {
    // False until the sync component has been added.
    return _dungeonSync && _dungeonSync->IsDungeonWeekRefreshPending();
}

void StageSelectController::ShowDungeonSyncStatus(const std::string& message, bool retryAvailable) {
    // An empty message hides the strip. Red means that a retry is offered, and just then does the
    // strip take taps; otherwise it does not catch them.
    dungeonSyncStatus.Active(!message.empty())
        .ToFront()
        .SetText(message)
        .Tint(retryAvailable ? Color{0.48f, 0.16f, 0.12f, 0.96f} : Color{0.14f, 0.1f, 0.28f, 0.96f})
        .CatchTaps(retryAvailable)
        .Interactable(retryAvailable);
}

void StageSelectController::SetDungeonInteractionBlocked(bool blocked) {
    // The reward panel may be absent, hence the check in the loop. Blocking whole groups leaves
    // each button's own state alone, so unblocking has nothing to restore.
    for (const Widget& target : {stageContainer, Root().Find(CampaignStagePolish::kDungeonRewardPanel)}) {
        if (target) target.Group(1, !blocked).With<CanvasGroup>().SetInteractable(!blocked);
    }
    // An open preview belongs to a stage chosen before the block, so it is closed; unblocking does
    // not bring it back.
    if (RewardPreviewPopup* preview = RewardPreviewPopup::Instance(); preview && blocked) preview->Hide();
}

}  // namespace qv
