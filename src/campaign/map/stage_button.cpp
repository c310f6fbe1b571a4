/*
 * Fills in a stage node and carries a tap on it through to the reward preview or the hero select
 * screen. Setup stores the stage that the later steps read, so it has to run before a tap can lead
 * anywhere. OnClick passes a chain of gates (dungeon week, closed stage, energy), records the
 * choice in CampaignContext and clears the arena and raid contexts. A chapter intro or boss dialog
 * may then play, and its callback brings control to ContinueAfterStory.
 */
#include "campaign/map/stage_button.h"

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "app/toast_manager.h"
#include "arena/pvp_context.h"
#include "base/log.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/map/dungeon_week_sync.h"
#include "campaign/map/stage_select_dressing.h"
#include "campaign/map/stage_states.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/power/hard_campaign_balance.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "economy/energy_redirect_dialog.h"
#include "engine/scene_file/component_type.h"
#include "prep/reward_preview_popup.h"
#include "raid/raid_context.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/story/story_trigger.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/locked_button.h"

namespace qv {
namespace {

namespace Tiers = CampaignDifficultyProgression;

// True when the out-of-energy dialog is up. Dungeons are free, and faction stages spend war orders.
bool TryShowCampaignEnergyRedirect(const ChapterData* chapter) {
    const auto player = GameServices::Player();
    if (!chapter || !player || DungeonWeeklyRotation::IsDungeonChapter(chapter) || chapter->restrictToFaction ||
        FactionCampaignProgression::IsFactionChapter(chapter->chapterNumber))
        return false;
    // Regeneration is ticked before the comparison below, so the energy it grants counts towards
    // this tap.
    EnergyManager::TickRegen(*player, true);
    // The hard tier has one flat cost, while other stages are priced by the chapter's gameplay
    // number, which is not necessarily its chapterNumber.
    const int required = StageStates::IsOnHardTier(chapter)
                             ? HardCampaignBalance::EnergyCost
                             : EnergyManager::StageCost(chapter->GameplayChapterNumber());
    // Being short of energy does not stop the tap by itself: if the dialog declines to show, this
    // is false and OnClick goes on.
    return player->energy < required && EnergyRedirectDialog::TryShowForStageSelect(required);
}

}  // namespace

QV_COMPONENT(StageButton);

// Called again on a live node whenever states are refreshed, so each part is set for both outcomes
// instead of just being switched on.
void StageButton::Setup(const StageData* data, int chapterNumber, int stageNumber, bool unlocked, bool completed) {
    _data = data;
    _chapterNumber = chapterNumber;
    _stageNumber = stageNumber;

    Widget(stageNumberText).SetText(StageStates::StageLabel(chapterNumber, stageNumber));
    if (backgroundImage)
        backgroundImage->SetColor(!unlocked ? lockedColor : completed ? completedColor : unlockedColor);
    lockedIcon.Active(!unlocked);
    completedIcon.Active(unlocked && completed);
    ShowStars(completed);
    if (button) {
        button->SetHandler(this, &StageButton::OnClick);
        LockedButton::Explain(
            Widget(button->GetNode()), !unlocked,
            unlocked ? "" : StageStates::LockedReason(CampaignContext::SelectedChapter(), stageNumber));
    }
    // Has to come last: it redresses the frame and hides the plain icons and star text that were
    // set above.
    CampaignStagePolish::PolishStageButton(*this, chapterNumber, stageNumber, unlocked, completed);
}

void StageButton::ShowStars(bool completed) {
    // Made on first use when the template has none, then kept for later calls.
    if (!starsText) {
        starsText = Widget(this).Add("Stars").AlongBottom(30, 8).Text(
            "", {.size = 22, .bold = true, .color = {1, 0.85f, 0.3f, 1}});
    }
    const int stars = StageStates::StarsOf(_chapterNumber, _stageNumber);
    // With 2 stars, indices 0 and 1 give bright marks and index 2 a grey one.
    const auto sign = [stars](int index) { return index < stars ? "*" : "<color=#444444>*</color>"; };
    Widget(starsText).SetText(fmt::format("{} {} {}", sign(0), sign(1), sign(2))).Active(completed);
}

bool StageButton::IsBossEncounter() const { return _data && _data->HasBossEncounter(); }

void StageButton::OnClick() {
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    // Tested before onboarding is notified, so a tap refused here does not advance a guide.
    if (DungeonWeekSync::RefuseWhilePending(GetNode())) return;
    NotifyOnboarding(chapter);
    // The order decides which message appears: a closed dungeon stage gets its toast before energy
    // is looked at. Nothing has been selected yet, so a refusal leaves the campaign context as it
    // was.
    if (!_data || RefuseClosedDungeonStage(chapter) || TryShowCampaignEnergyRedirect(chapter)) return;

    Log::Info("[StageButton] Selected stage {}",
              Tiers::SupportsChapter(chapter)
                  ? Tiers::BuildBattleStageId(Tiers::ActiveTier(), _chapterNumber, _stageNumber)
                  : StagePosition{_chapterNumber, _stageNumber}.Id());
    CampaignContext::SelectStage(_data);
    // An arena match or a raid whose squad screen was left by another way than its own buttons (the shop, say) ends
    // with the choice of a stage, as a relic boss's selection does. A raid attempt waiting to be settled stays.
    PvPContext::Clear();
    RaidContext::Clear();
    PlayStoryThenContinue(chapter);
}

void StageButton::NotifyOnboarding(const ChapterData* chapter) const {
    // Includes the null check on chapter that the first two branches rely on. A node without stage
    // data does not count as a first stage.
    const bool firstStage = chapter && _stageNumber == 1 && _data;
    if (firstStage && chapter->restrictToFaction && FactionCampaignProgression::IsCoreChapter(chapter->chapterNumber) &&
        FactionTalentOnboarding::IsFactionIntroPending()) {
        FactionTalentOnboarding::NotifyStageOneSelected(chapter, 1);
    } else if (firstStage && DungeonWeeklyRotation::IsPrimaryDungeonChapter(chapter) &&
               DungeonWeeklyRotation::CanPlayStage(1) && DungeonOnboarding::IsIntroPending()) {
        DungeonOnboarding::NotifyStageOneSelected();
    } else if (_chapterNumber == 1 && _stageNumber == 2 && !Tiers::IsHardActive() &&
               (TutorialState::Current() == TutorialState::STEP_GOTO_STAGE2 ||
                TutorialPopup::IsAwaitingAction("stage2_pointer", "stage2_tap"))) {
        // The tutorial's step, or its guide shown again after the stage's popup was closed.
        TutorialPopup::NotifyAction("stage2_tap");
    } else {
        // Any other tap puts away the popup that is up, since its step was not the one taken.
        TutorialPopup::Hide("stage_tapped");
    }
}

bool StageButton::RefuseClosedDungeonStage(const ChapterData* chapter) const {
    if (!DungeonWeeklyRotation::IsDungeonChapter(chapter) || DungeonWeeklyRotation::CanPlayStage(_stageNumber))
        return false;
    // CanPlayStage is false both for a locked dungeon and for a spent stage, so the unlock state
    // picks the message.
    ToastManager::Show(DungeonWeeklyRotation::IsUnlocked() ? "Already cleared this week - resets with the new element."
                                                           : StageStates::DungeonLockedReason(*chapter));
    return true;
}

void StageButton::PlayStoryThenContinue(const ChapterData* chapter) {
    // A trigger with nothing to play continues before it has answered, and so reads false.
    const auto played = std::make_shared<bool>(false);
    // The map may be rebuilt while a story plays, which destroys this node; the Ref then reads as
    // null and nothing more happens.
    const Action onward = [self = Ref<StageButton>(this), played] {
        if (self) self->ContinueAfterStory(*played);
    };
    // Stage 1-1 is the tutorial's.
    const int firstStoryStage = _chapterNumber == 1 ? 2 : 1;
    // Chapter 1 plays its intro at stage 2, other chapters at stage 1. The hard tier skips intros,
    // but the boss dialog below is tried on both tiers.
    if (_stageNumber == firstStoryStage && !Tiers::IsHardActive() && chapter && !chapter->configuredStagesOnly) {
        *played = StoryTrigger::TryPlayChapterIntro(_chapterNumber, onward);
    } else if (_stageNumber == Tiers::LastStage) {
        *played = StoryTrigger::TryPlayBossDialog(_chapterNumber, _stageNumber, onward);
    } else {
        onward();
    }
}

void StageButton::ContinueAfterStory(bool storyJustPlayed) {
    // A story may have run since OnClick made this choice, so it is made again before the next
    // screen opens.
    CampaignContext::SelectStage(_data);
    // After a story the player goes straight to hero select, as also happens when the scene has no
    // preview popup.
    RewardPreviewPopup* preview = storyJustPlayed ? nullptr : RewardPreviewPopup::Instance();
    if (!preview) return SceneLoader::GoToHeroSelect();
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    preview->Show(_data, chapter ? chapter->GameplayChapterNumber() : _chapterNumber, _stageNumber);
}

}  // namespace qv
