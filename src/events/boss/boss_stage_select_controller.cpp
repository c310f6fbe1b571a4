/*
 * Runs the stage selection of one relic boss. OnCreate takes the boss from BossContext and builds
 * the header, grid, top bar and star rewards in that order; without a boss it goes straight back.
 * Each enabling subscribes to profile updates, and an update rebuilds the grid and the stars,
 * because stage states are worked out only while building. A tap on a stage writes the boss and
 * stage back to BossContext and moves on to hero selection, after the reward popup if there is
 * one.
 */
#include "events/boss/boss_stage_select_controller.h"

#include <fmt/format.h>

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/log.h"
#include "base/strings.h"
#include "campaign/map/stage_button.h"
#include "campaign/stars/star_reward_track.h"
#include "engine/scene_file/component_type.h"
#include "events/boss/boss_card.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"
#include "events/boss/rules/boss_stage_progress.h"
#include "prep/reward_preview_popup.h"

namespace qv {
namespace {

constexpr float kTopBarHeight = 130;

bool IsSmallGrid(int stages) { return stages <= 10; }

// The node of the popup that sits directly under the canvas.
Widget TopLevelOf(const Widget& node, const Widget& canvas) {
    // Climbs until the parent is the canvas. A node outside that canvas ends at its own topmost
    // ancestor.
    Widget level = node;
    while (level && level.Parent() && level.Parent() != canvas) level = level.Parent();
    return level;
}

}  // namespace

QV_COMPONENT(BossStageSelectController);

void BossStageSelectController::OnCreate() {
    _boss = BossContext::SelectedBoss();
    if (!_boss) {
        Log::Warning("[BossStageSelect] no boss selected");
        // Leaves before anything is built. _boss stays null, which the later callbacks test before
        // they rebuild.
        OnBack();
        return;
    }
    if (backButton) backButton->OnClick().Subscribe(this, &BossStageSelectController::OnBack);
    ShowHeader();
    BuildGrid();
    SetupTopBar();
    RebuildStarRewards();
}

void BossStageSelectController::OnEnable() {
    // Drops any earlier subscription first, so that enabling twice can't make one profile update
    // rebuild the grid twice.
    GameServices::AuthoritativeProfileApplied().Unsubscribe(_subscription);
    _subscription = GameServices::AuthoritativeProfileApplied().Subscribe(
        this, &BossStageSelectController::OnAuthoritativeProfileApplied);
    // OnCreate builds the first time; a later enabling catches up with what changed while disabled.
    if (_boss && stageGridContent && stageGridContent->ChildCount() > 0) {
        BuildGrid();
        RebuildStarRewards();
    }
}

void BossStageSelectController::OnDisable() {
    GameServices::AuthoritativeProfileApplied().Unsubscribe(_subscription);
    _subscription = 0;
}

void BossStageSelectController::OnAuthoritativeProfileApplied() {
    if (!IsActiveAndEnabled() || !_boss) return;
    // A failed refresh is logged and stops here, so that it doesn't reach whoever announced the
    // profile.
    try {
        BuildGrid();
        RebuildStarRewards();
    } catch (const std::exception& fault) {
        Log::Warning("[BossStageSelect] Late profile refresh failed: {}", fault.what());
    }
}

void BossStageSelectController::OnBack() {
    // Both ways out, back and home, drop the choice; only a confirmed stage keeps it for the
    // battle.
    BossContext::Clear();
    SceneLoader::GoToBosses();
}

void BossStageSelectController::OnHome() {
    BossContext::Clear();
    SceneLoader::GoToMainMenu();
}

bool BossStageSelectController::IsCleared(int stage) const {
    return BossStageProgress::IsCleared(_boss, GameServices::Player().get(), stage);
}

Widget BossStageSelectController::Canvas() const {
    // The back button's canvas is preferred over the controller's own, as the controller's node
    // need not sit under the same canvas.
    return backButton ? Widget(backButton).RootCanvas() : Widget(this).RootCanvas();
}

void BossStageSelectController::ShowHeader() const {
    if (bossPortraitImage && !_boss->portrait.empty()) {
        Widget(bossPortraitImage).Icon(_boss->portrait);
        bossPortraitImage->SetEnabled(true);
    }
    if (bossNameText) {
        bossNameText->SetText(ToUpper(_boss->displayName));
        bossNameText->SetColor(kWhite);
    }
    if (bossTitleText) {
        bossTitleText->SetText(_boss->title);
        bossTitleText->SetColor({1, 0.93f, 0.78f, 1});
    }
    if (nameFlagImage) {
        // Without a flag for the tier the scene's own image stays as it is.
        if (const Sprite flag = BossCard::LoadFlagSpriteForTier(_boss->dropTier)) {
            nameFlagImage->SetSprite(flag);
            nameFlagImage->SetColor(kWhite);
        }
    }
}

void BossStageSelectController::BuildGrid() {
    if (!stageGridContent || !_boss) {
        Log::Warning("[BossStageSelect] no grid content");
        return;
    }
    const int stages = BossStageProgress::StageCount(_boss);
    const bool small = IsSmallGrid(stages);
    // BuildGrid runs again on every refresh. Without this flag the grid would shift by another 70
    // or 130 units each time.
    if (!_stageGridOffsetApplied) {
        _stageGridOffsetApplied = true;
        stageGridContent.Position(stageGridContent->Position() + Vec2{0, small ? 70.0f : 130.0f});
    }
    if (stageGridContent->GetComponent<GridLayout>()) {
        // Five columns take 5 * 145 + 4 * 20 = 805 units in a small grid and 5 * 120 + 4 * 14 =
        // 656 in a large one, whose smaller cells make room for more rows.
        const float cell = small ? 145 : 120;
        const float spacing = small ? 20 : 14;
        stageGridContent.Grid({.cell = {cell, cell}, .spacing = {spacing, spacing}, .columns = 5, .align = Align::Top});
    }
    for (Node* child : stageGridContent->Children()) {
        // Hidden before it is destroyed, so an old button is out of sight as soon as the new ones
        // are added.
        Widget(child).Active(false);
        Widget(child).Destroy();
    }
    if (stageButtonPrefab.empty()) stageButtonPrefab = "StageButton";
    const Color tint = BossCard::RarityTint(_boss->dropTier);
    for (int stage = 1; stage <= stages; ++stage) AddStageButton(stage, tint);
}

void BossStageSelectController::AddStageButton(int stage, Color tint) {
    // With stages 1 to 3 cleared, stage 4 is open and stage 5 locked. Stage 1 has no predecessor
    // and is open from the start.
    const bool unlocked = stage == 1 || IsCleared(stage - 1);
    const bool cleared = IsCleared(stage);
    Widget copy = stageGridContent.AddTemplate(stageButtonPrefab);
    // A template that can't be created yields an empty widget, and the button built in code takes
    // its place. The steps below treat both alike.
    if (!copy) copy = AddFallbackStageButton(stage, unlocked, cleared, tint);
    copy->SetName(fmt::format("Stage_{}", stage));
    if (StageButton* button = copy->GetComponent<StageButton>()) {
        if (button->stageNumberText) {
            // Behind the lock the number would show through.
            Widget(button->stageNumberText).SetText(std::to_string(stage)).Active(unlocked);
        }
        if (button->backgroundImage) {
            // Locked is tested first, so a stage marked as cleared behind an uncleared one still
            // looks locked. The completed icon below follows the same rule.
            button->backgroundImage->SetColor(!unlocked ? button->lockedColor
                                              : cleared ? button->completedColor
                                                        : button->unlockedColor);
        }
        if (button->lockedIcon) button->lockedIcon.Active(!unlocked);
        if (button->completedIcon) button->completedIcon.Active(cleared && unlocked);
        CampaignStagePolish::BuildBossStageStarRow(copy, _boss, stage, cleared);
    }
    if (Button* control = copy->GetComponent<Button>()) {
        control->SetInteractable(unlocked);
        // The stage is captured by value, so each button keeps its own number after the loop has
        // moved on.
        control->SetHandler(this, [this, stage] { OnStageClicked(stage); });
    }
}

void BossStageSelectController::OnStageClicked(int stage) {
    // The callback copies the boss and the stage instead of capturing the controller, so it
    // doesn't depend on this object when the popup runs it.
    const BossDefinition* boss = _boss;
    const auto confirm = [boss, stage] {
        // The context must be filled before the scene changes, since the next scenes take the
        // choice from there. Until this runs it holds what it held before.
        BossContext::Select(boss, stage);
        SceneLoader::GoToHeroSelect();
    };
    if (RewardPreviewPopup* popup = RewardPreviewPopup::Instance()) {
        popup->ShowForBoss(boss, stage, confirm);
    } else {
        confirm();
    }
}

// Runs after ShowHeader and takes over part of its work: the bar shows the boss's name, so the
// header's name plate is hidden.
void BossStageSelectController::SetupTopBar() {
    const Widget canvas = Canvas();
    if (!canvas) return;
    const Widget bar = topBarPrefab.empty() ? Widget() : canvas.AddTemplate(topBarPrefab);
    if (!bar) {
        // The scene's own back button stays, so that a tap still leads back.
        Log::Warning("[BossStageSelect] topBarPrefab not assigned - shared top bar missing.");
        return;
    }
    if (bossNameText) {
        // The plate is the name's direct parent. If that is the canvas itself, hiding it would
        // blank the whole screen, so it is left alone.
        if (const Widget plate = Widget(bossNameText).Parent(); plate && plate != canvas) plate.Active(false);
    }
    // Hidden only now that the bar exists and brings a back button of its own.
    if (backButton) Widget(backButton).Active(false);

    bar->SetName("TopBar");
    bar.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Position({0, 0}).Size({0, kTopBarHeight});
    // The last sibling draws on top, so the bar covers the scene's content.
    bar->SetAsLastSibling();
    if (const Widget title = bar.Find("Button_Back/Text_Title")) title.SetText(ToUpper(_boss->displayName));
    if (Button* back = bar.Find("Button_Back")->GetComponent<Button>()) {
        back->SetHandler(this, &BossStageSelectController::OnBack);
    }
    if (Button* home = bar.Find("Button_Home")->GetComponent<Button>()) {
        home->SetHandler(this, &BossStageSelectController::OnHome);
    }
    if (bar.Find("ResourceBar")) Layout::Update();
    // The bar has just become the topmost child, so the popup's branch is raised above it again;
    // otherwise the bar would cover an open popup.
    if (RewardPreviewPopup* popup = RewardPreviewPopup::Instance())
        TopLevelOf(Widget(popup), canvas)->SetAsLastSibling();
}

void BossStageSelectController::RebuildStarRewards() const {
    if (stageGridContent && _boss) CampaignStagePolish::BuildBossStarRewards(stageGridContent.RootCanvas(), _boss);
}

}  // namespace qv
