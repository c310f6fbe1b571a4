/*
 * Sets up the boss selection scene, replacing the authored card list with a generated command
 * centre, and turns a choice of boss into a change of scene. Setup loads the boss data first,
 * hides the old header and list, builds the view, and then starts the introduction if it is still
 * pending, since that needs the built rows. A chosen boss passes the level check and is stored in
 * BossContext before the stage selection scene is loaded.
 */
#include "events/boss/bosses_controller.h"

#include <fmt/format.h>

#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "engine/scene_file/component_type.h"
#include "events/boss/boss_context.h"
#include "events/boss/boss_database.h"
#include "events/boss/rules/boss_definition.h"
#include "events/boss/rules/boss_stage_progress.h"
#include "tutorial/relic_boss_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr const char* kFirstBossRow = "BossCard_IceGolem";
// The introduction's step waits for this action and OnBossSelected sends it, so both must use the
// same text.
constexpr const char* kFirstBossSelectedAction = "frostspire_selected";
constexpr float kBackButtonX = 346;

// Tests the root itself before its descendants and returns an empty widget for an empty root or no
// match, so callers can test the result directly.
Widget FindDescendant(const Widget& root, std::string_view name) {
    if (!root) return {};
    if (root->Name() == name) return root;
    for (Node* node : root->Descendants()) {
        if (node->Name() == name) return Widget(node);
    }
    return {};
}

}  // namespace

QV_COMPONENT(BossesController);

// No profile, or a stored level of 0 or less, counts as level 1.
int BossesController::CurrentPlayerLevel() {
    const auto player = GameServices::Player();
    return player ? std::max(1, player->playerLevel) : 1;
}

void BossesController::OnCreate() {
    BossDatabase::EnsureLoaded();
    const Widget canvas = FindCanvas();
    TidyHeader(canvas);
    if (backButton) backButton->OnClick().Subscribe(this, &BossesController::OnBack);
    if (homeButton) homeButton->OnClick().Subscribe(this, &BossesController::OnHome);
    BuildCommandCenter(canvas);
    if (RelicBossOnboarding::IsIntroPending()) StartRoutine(MaybeShowFrostspireIntro());
}

Widget BossesController::FindCanvas() const {
    return cardContent ? cardContent.RootCanvas() : Widget(this).RootCanvas();
}

void BossesController::TidyHeader(const Widget& canvas) const {
    if (titleText) Widget(titleText).Active(false);
    if (const Widget banner = FindDescendant(canvas, "TitleBanner")) banner.Active(false);
    if (const Widget back = FindDescendant(canvas, "Button_Back")) {
        back.Position({kBackButtonX, back->Position().y});
    }
}

void BossesController::BuildCommandCenter(const Widget& canvas) {
    if (!canvas) {
        Log::Warning("[BossesController] no canvas for command center");
        return;
    }
    if (const Widget overlay = canvas.Find("DarkOverlay")) overlay.Active(false);
    if (cardContent) {
        // Climbs from the card content to its nearest ancestor with a ScrollView and hides that
        // one, which hides the cards inside it too; scroll views further out stay as they are.
        for (Widget node = cardContent.Parent(); node; node = node.Parent()) {
            if (node->GetComponent<ScrollView>()) {
                node.Active(false);
                break;
            }
        }
    }

    std::vector<const BossDefinition*> bosses;
    const auto& all = BossDatabase::AllBosses();
    if (all.empty()) Log::Warning("[BossesController] BossDatabase missing");
    for (const BossDefinition* boss : all) {
        if (boss && boss->isActive) bosses.push_back(boss);
    }
    _commandCenterView = BossCommandCenterLayout::Build(canvas, bosses, CurrentPlayerLevel(),
                                                        [this](const BossDefinition* boss) { OnBossSelected(boss); });
    const Widget topBar = canvas.Find("TopBar");
    if (_commandCenterView && _commandCenterView->Root() && topBar) {
        // The view takes the top bar's place among its siblings and the bar then goes last, so the
        // bar comes after the view.
        _commandCenterView->Root()->SetSiblingIndex(topBar->SiblingIndex());
        topBar->SetAsLastSibling();
    }
}

Routine BossesController::MaybeShowFrostspireIntro() {
    co_await Frames(2);
    // Asked again after the wait, because choosing the first boss in those two frames already
    // marks the introduction done.
    if (!RelicBossOnboarding::IsIntroPending()) co_return;
    const Widget searchRoot = _commandCenterView ? _commandCenterView->Root() : cardContent;
    const Widget row = FindDescendant(searchRoot, kFirstBossRow);
    // Leaving here keeps the introduction pending, so a later visit can try again.
    if (!row) co_return;

    std::vector<TutorialStep> steps{
        {.message = "This is <color=#FFD64A>Frostspire</color> - your first Relic Boss. Beat it for "
                    "<color=#7CC6FF>Relic Shards</color>, the material you need to upgrade your relics!",
         .highlight = row,
         .highlightSize = 340,
         .alsoAdvanceOnAction = kFirstBossSelectedAction}};
    TutorialPopup::SetSpeakerName("Diza");
    AnalyticsTracker::TrackOnboardingBeatStarted("RelicBoss", 0);
    TutorialPopup::ShowSequence(std::move(steps), TutorialPopup::DizaPortrait(), {}, IntroSequenceId);
    RelicBossOnboarding::MarkIntroDone();
}

void BossesController::OnBossSelected(const BossDefinition* boss) {
    const int level = CurrentPlayerLevel();
    if (boss && level < boss->requiredPlayerLevel) {
        Toast::Show(BossStageProgress::LockedReason(*boss), 2.2f);
        return;
    }
    if (boss && boss->bossId == RelicBossOnboarding::FirstBossId) {
        TutorialPopup::NotifyAction(kFirstBossSelectedAction);
        // Covers a player who chooses the boss before the popup has appeared.
        RelicBossOnboarding::MarkIntroDone();
    }
    BossContext::Select(boss, 0);
    SceneLoader::GoToBossStageSelect();
}

void BossesController::OnBack() { SceneLoader::GoToMainMenu(); }
void BossesController::OnHome() { SceneLoader::GoToMainMenu(); }

}  // namespace qv
