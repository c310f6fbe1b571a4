// The popup's share of the armour lesson: pointing at the upgrade, and sending the player back to the campaign.
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "campaign/campaign_context.h"
#include "campaign/map/stage_select_controller.h"
#include "campaign/rules/chapter_data.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/profile/player_profile.h"
#include "gear/gear_upgrade_popup.h"
#include "tutorial/early_retention_onboarding.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/tutorial_popup.h"

namespace qv {
namespace {

// The same stage is also written into the guide's name and message, the tracked destination, and
// the chapter 1 and stage 3 that FinishGearUpgradeDoneGuidance selects, so a change here has to be
// made there too.
constexpr const char* kNextStageId = "1-3";
// Diza speaks smaller, so that she finds room clear of the piece's name, picture and stats.
constexpr float kDialogScale = 0.7f;

void TrackGuidance(const char* action, const char* destination) {
    AnalyticsTracker::Track("progression_guidance", {{"action", action},
                                                     {"guide_id", "resume_campaign_after_first_gear"},
                                                     {"stage_id", kNextStageId},
                                                     {"destination", destination}});
}

// The guide outlives scenes, so it must not call a popup that is gone.
Action WhileAlive(Ref<GearUpgradePopup> popup, void (GearUpgradePopup::*method)()) {
    return [popup, method] {
        if (popup) (popup.Get()->*method)();
    };
}

}  // namespace

std::vector<Widget> GearUpgradePopup::ThePiece() const {
    // The name stands for its whole parent widget, and the rest are listed one by one.
    return {Widget(itemNameText).Parent(), itemIcon, levelText, primaryStatText, secondaryStatText};
}

Routine GearUpgradePopup::GearUpgradeButtonPointerRoutine() {
    co_await RealSeconds(0.45f);
    // The popup may have been closed, or the lesson finished, during the wait, so both are tested
    // after it.
    if (!GearOnboarding::IsPending() || !IsShown()) co_return;
    TutorialPopup::ShowGuide("gear_upgrade_button_pointer",
                             {{.message = "Now tap the <color=#63D66B>+1 LEVEL</color> button to power up this gear!",
                               .highlight = upgradeButton,
                               .highlightSize = 240,
                               .advanceOnAction = "gear_upgraded",
                               .dialogScale = kDialogScale,
                               .keepInView = ThePiece()}},
                             WhileAlive(this, &GearUpgradePopup::ShowGearUpgradeDoneMessage));
}

void GearUpgradePopup::ShowGearUpgradeDoneMessage() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // Without a profile, or once the stage is cleared or the hero owned, there is nothing to send
    // the player back for, so praise is all that is shown.
    if (!profile || profile->IsStageCleared(kNextStageId) || profile->OwnsHero(HeroShardEconomy::DEDADEV)) {
        TutorialPopup::ShowGuide("gear_upgrade_done",
                                 {{.message = "Nicely done! Better gear makes your squad ready for "
                                              "tougher enemies. Keep upgrading as you progress!"}});
        return;
    }
    // The early onboarding gets the first chance. If it takes the upgrade over, the return prompt
    // is never armed, and an ordinary close leads nowhere.
    if (EarlyRetentionOnboarding::TryHandleSuccessfulGearUpgrade(root, WhileAlive(this, &GearUpgradePopup::Hide))) {
        return;
    }

    const ChapterData* chapter = CampaignContext::SelectedChapter();
    // Armed before the guide appears, so that the first tap on the close button already counts as
    // an answer to it.
    _gearReturnPromptArmed = true;
    _resumeCampaignRequested = false;
    TrackGuidance("shown", chapter && chapter->chapterNumber == 1 ? "stage_select" : "game_modes");
    TutorialPopup::ShowGuide("gear_return_to_1_3",
                             {{.message = "Great upgrade! Tap <color=#FFD64A>CLOSE</color> to return to the campaign "
                                          "and clear <color=#FFD64A>Stage 1-3</color> to recruit Dedadev.",
                               .highlight = closeButton,
                               .highlightSize = 190,
                               .alsoAdvanceOnAction = "gear_popup_closed",
                               .handOffsetCanvas = {30, -40},
                               .dialogScale = kDialogScale,
                               .keepInView = ThePiece()}},
                             WhileAlive(this, &GearUpgradePopup::FinishGearUpgradeDoneGuidance));
}

void GearUpgradePopup::OnCloseClicked() {
    // Disarming before Hide matters: Hide would otherwise see the prompt as armed and take the
    // guide down as "goal_met", with no resume.
    const bool wasArmed = std::exchange(_gearReturnPromptArmed, false);
    Hide();
    if (!wasArmed) return;
    // The request must be set before the guide hears of the close, because the guide's end runs
    // FinishGearUpgradeDoneGuidance, which reads it. Set later, the same tap would be tracked as
    // "dismissed" and the player would stay.
    _resumeCampaignRequested = true;
    TutorialPopup::NotifyAction("gear_popup_closed");
}

void GearUpgradePopup::FinishGearUpgradeDoneGuidance() {
    // True only when the player closed the popup with the prompt armed. Taking the value also
    // clears it, so one close cannot send the player off twice.
    const bool resume = std::exchange(_resumeCampaignRequested, false);
    _gearReturnPromptArmed = false;
    TrackGuidance(resume ? "resume" : "dismissed", resume ? "stage_select_1_3" : "stay");
    if (!resume) return;
    // If the chapter cannot be loaded, the earlier selection stands and the player still goes to
    // the stage screen.
    if (const ChapterData* first = ChapterData::LoadStory(1)) CampaignContext::SelectChapter(first);
    // Stored before the scene change, so that it is in place when the next screen starts.
    StageSelectController::PendingFocusStageNumber = 3;
    SceneLoader::GoToStageSelect();
}

}  // namespace qv
