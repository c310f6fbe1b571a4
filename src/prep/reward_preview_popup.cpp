/*
 * Fills the popup that shows what a stage pays and acts on its buttons. Show and ShowForBoss each
 * record one kind of target and clear the other, so `_stage` and `_boss` are never both set. Both
 * then hand a RewardPreview to Open, which rebuilds the boxes, the action row and the panel size.
 * The battle and sweep buttons act later on the recorded target, which is held by raw pointer and
 * so must outlive its use here.
 */
#include "prep/reward_preview_popup.h"

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/format.h"
#include "base/log.h"
#include "campaign/campaign_context.h"
#include "campaign/map/stage_select_controller.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "prep/battle_choice.h"
#include "prep/hero_portrait_carousel.h"
#include "prep/preview/reward_preview.h"
#include "prep/sweep_dialog.h"
#include "ui/common/back_key.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/popup_frame.h"
#include "ui/common/reward_box_ui.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr int kStarsToSweep = 3;
constexpr float kItemSwapSeconds = 0.9f;
constexpr Vec2 kPanelSize{1140, 700};
constexpr int kBoxesThatFit = 5;
constexpr float kBoxPitch = 202;
constexpr float kWarOrderNoticeRoom = 76;

void AddBox(const Widget& row, const RewardBox& content) {
    const Widget box = row.AddTemplate("RewardPreviewBox").Named(content.name);
    box["Count"].SetText(content.count);
    box["Label"].SetText(content.label);
    box["Frame/Window"].Stretch(content.portraits ? 12 : 22);
    box["Frame/Window/Icon"].Tint(content.tint);

    std::vector<Sprite> icons, frames;
    for (const std::string& key : content.icons) icons.push_back(Assets::LoadSprite(key));
    for (const Rarity rarity : content.frames) frames.push_back(RewardBoxUI::FrameSpriteForRarity(rarity));
    // An empty list has no front element, so the frame is set here only when the content names
    // one.
    if (!frames.empty()) box["Frame"].Sliced(frames.front());
    HeroPortraitCarousel& carousel = box.With<HeroPortraitCarousel>();
    if (!content.portraits) carousel.swapInterval = kItemSwapSeconds;
    carousel.SetPortraits(icons, frames);
}

// Without a profile or a stage id the sweep stays hidden. Otherwise the stars decide: 2 give
// false, 3 give true.
bool CanSweep(const std::string& stageId, const Widget& battleButton) {
    const auto player = GameServices::Player();
    if (!player) Log::Info("[Sweep] profile null — hiding");
    if (!player || stageId.empty()) return false;
    const int stars = player->GetStarsForStage(stageId);
    const bool show = stars >= kStarsToSweep;
    Log::Info("[Sweep] stage={} stars={} confirmBtn={} → show={}", stageId, stars, battleButton->Name(),
              BoolText(show));
    return show;
}

// Without a StageSelectController in the scene this is false, so a battle is not held up.
bool IsDungeonRefreshing() {
    const auto* map = Scenes::FindComponent<StageSelectController>();
    return BattleChoice::IsDungeon() && map && map->IsDungeonWeekRefreshPending();
}

}  // namespace

QV_COMPONENT(RewardPreviewPopup);

RewardPreviewPopup* RewardPreviewPopup::Instance() {
    // Hide leaves the popup inactive, and a search of active components alone would then miss it.
    return Scenes::FindComponent<RewardPreviewPopup>(Inactive::Include);
}

void RewardPreviewPopup::OnCreate() {
    OverlayRegistry::Join(this, OverlayKind::StageRewardPreview, [this] { return IsActiveAndEnabled(); });
    cancelButton->SetHandler(this, &RewardPreviewPopup::Hide);
    if (_panel) PopupFrame::CloseButton(_panel, [this] { Hide(); }).Named("CloseX");
    BackKey::Join(this, [this] { Hide(); });
    confirmButton->SetHandler(this, &RewardPreviewPopup::OnConfirmClicked);
    _sweepButton.Button(this, &RewardPreviewPopup::OnSweepClicked);
}

void RewardPreviewPopup::Show(const StageData* stage, int chapterNumber, int stageNumber) {
    _stage = stage;
    _boss = nullptr;
    // Drops the action of an earlier boss, with whatever it captured.
    _onConfirm = {};
    _chapterNum = chapterNumber;
    _stageNum = stageNumber;
    const RewardPreview preview = RewardPreview::ForStage(stage, chapterNumber, stageNumber);
    Open(preview);
    PreviewGuidance::TrackPreviewed(preview, chapterNumber, stageNumber);
}

void RewardPreviewPopup::ShowForBoss(const BossDefinition* boss, int stage, Action onConfirm) {
    // Returns before any field changes, so a popup that is already open keeps its target.
    if (!boss) return Log::Error("[RewardPreview] ShowForBoss called with null boss");
    _stage = nullptr;
    _boss = boss;
    _onConfirm = std::move(onConfirm);
    _chapterNum = 0;
    _stageNum = stage;
    Open(RewardPreview::ForBoss(*boss, stage));
}

void RewardPreviewPopup::Hide() { Widget(this).Hidden(); }

void RewardPreviewPopup::Open(const RewardPreview& preview) {
    Widget(this).Active(true).ToFront();
    // Kept for OnConfirmClicked, which reports the battle under the same advice.
    _guidanceId = preview.guidanceId;
    titleText->SetText(preview.title);
    descriptionText->SetText(preview.powerLine);
    SetRewardsHeader(preview.header);
    _boxes->DestroyChildren();
    for (const RewardBox& box : preview.boxes) AddBox(_boxes, box);
    ShowActionRow(preview);
    // The width follows the boxes in the row: seven are two too many, so the panel grows by 2 ×
    // 202 to 1544. With three, max turns -2 into 0 and the width stays 1140.
    const int extraBoxes = std::max(0, _boxes->ChildCount() - kBoxesThatFit);
    _panel.Size(kPanelSize + Vec2{extraBoxes * kBoxPitch, preview.usesWarOrder ? kWarOrderNoticeRoom : 0});
}

// Text and spacing are both set on every opening, because the last preview may have left its
// advice here.
void RewardPreviewPopup::SetRewardsHeader(const std::string& contextual) {
    _rewardsHeaderText->SetText(contextual.empty() ? "REWARDS" : contextual);
    _rewardsHeaderText->Edit().spacing = contextual.empty() ? 8 : 0.4f;
}

void RewardPreviewPopup::ShowActionRow(const RewardPreview& preview) {
    _sweepButton.Active(CanSweep(preview.sweepStageId, confirmButton));

    const bool costsEnergy = preview.energyCost > 0;
    _energyChip.Active(costsEnergy)["Cost"].SetText(std::to_string(preview.energyCost));
    // The margins make room for the energy chip, and are reset for a free stage since the same
    // button is reused.
    confirmButtonText->Edit().margins = costsEnergy ? Insets{16, 0, 110, 0} : Insets{};
    confirmButtonText->SetText(preview.cleared ? "CLEARED" : "BATTLE");
    confirmButton->SetInteractable(!preview.cleared);

    _factionOrderNotice.Active(preview.usesWarOrder);
}

void RewardPreviewPopup::OnConfirmClicked() {
    // Checked at the tap, since a refresh may begin while the popup is open. The popup stays up
    // for another try.
    if (IsDungeonRefreshing()) return Toast::Show("Dungeon rotation is refreshing. Please try again.", 2.5f);
    if (_boss) {
        Hide();
        // Runs a copy, because the action may open this popup again and replace `_onConfirm`
        // meanwhile. Hiding first keeps such a reopened popup visible.
        if (const Action confirm = _onConfirm) confirm();
    } else if (_stage) {
        PreviewGuidance::TrackBattle(_guidanceId, *_stage, _chapterNum, _stageNum);
        // The selection must be made before the scene changes, as the launch later reads the stage
        // from CampaignContext.
        CampaignContext::SelectStage(_stage);
        Hide();
        SceneLoader::GoToHeroSelect();
    }
}

void RewardPreviewPopup::OnSweepClicked() {
    if (!_boss && !_stage) return;
    Hide();
    if (_boss) {
        // For a boss, `_stageNum` holds the boss stage that ShowForBoss was given.
        SweepDialog::ShowForBoss(_boss, _stageNum);
    } else {
        SweepDialog::Show(_stage, _chapterNum, _stageNum);
    }
}

}  // namespace qv
