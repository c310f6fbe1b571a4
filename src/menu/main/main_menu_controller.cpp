/*
 * Runs the main menu screen: button actions lead to other scenes or panels, while three routines
 * present new heroes and the two offers. Events of purchases, level-ups and hero announcements
 * restart the matching routine, because each one ends once it has presented or found nothing due.
 * OnEnable subscribes and OnDisable unsubscribes and stops the routines, but the very first start
 * of the offers belongs to OnFirstFrame, with _started telling the two cases apart. The upgrade
 * button is handled apart from the others, since its look and its action depend on ArtifactGate.
 */
#include "menu/main/main_menu_controller.h"

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "app/toast_manager.h"
#include "arena/main_menu_ranking_panel.h"
#include "core/profile/artifact_gate.h"
#include "economy/player_level_manager.h"
#include "gear/inventory_screen.h"
#include "heroes/hero_auto_activation.h"
#include "menu/main/menu_pointers.h"
#include "menu/main/menu_presentations.h"
#include "menu/main_menu_warmup_service.h"
#include "menu/notification_manager.h"
#include "offers/main_menu_event_hub.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/welcome_offer_manager.h"
#include "platform/store.h"
#include "progression/comeback_reward_banner.h"
#include "referral/referral_popup.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/hero_unlock_announcement.h"

namespace qv {
namespace {

constexpr Color kLockedFace{0.62f, 0.62f, 0.68f, 1};
constexpr Color kLockedIcon{0.7f, 0.7f, 0.76f, 1};

}  // namespace

QV_COMPONENT(MainMenuController);

void MainMenuController::OnEnable() {
    HeroUnlockAnnouncement::PendingChanged().Subscribe(this, &MainMenuController::RequestPendingHeroUnlockPresentation);
    Store::PurchaseCompleted().Subscribe(this, &MainMenuController::HandlePurchaseCompleted);
    WelcomeOfferManager::HeroChoiceResolved().Subscribe(this, &MainMenuController::RestartRuvavirOfferPresentation);
    // False on the first enable, when OnFirstFrame is still to come and starts the offers itself.
    // On a later enable this revives the routines that OnDisable stopped.
    if (_started) RestartSequentialOfferPresentation();
}

void MainMenuController::OnFirstFrame() {
    StartRoutine(MenuPointers::Run(this));
    HeroAutoActivation::CheckNow();
    RequestPendingHeroUnlockPresentation();
    _started = true;
    RestartSequentialOfferPresentation();

    const Widget canvas = Widget(this).RootCanvas();
    MainMenuEventHub::Ensure(canvas);
    ComebackRewardBanner::Ensure(canvas);
    upgradeButton->SetHandler(this, &MainMenuController::ShowUpgradeLockedHint);
    // Called once directly, since the subscription below only reports profiles applied from then
    // on.
    ShowUpgradeLock();

    GameServices::AuthoritativeProfileApplied().Subscribe(this, &MainMenuController::ShowUpgradeLock);
    PlayerLevelManager::OnLevelUpBatchCompleted().Subscribe(this, &MainMenuController::HandleLevelUpBatch);
    MainMenuWarmupService::EnsureRunning();
    NotificationManager::RefreshTrustedShopState();
    // Comes after the subscription to the level-up batch, so that a batch completed by this call
    // reaches HandleLevelUpBatch.
    PlayerLevelManager::ProcessPendingLevelUps();
}

void MainMenuController::OnDisable() {
    HeroUnlockAnnouncement::PendingChanged().Unsubscribe(this);
    Store::PurchaseCompleted().Unsubscribe(this);
    WelcomeOfferManager::HeroChoiceResolved().Unsubscribe(this);
    MenuPointers::HideForSceneChange();
    for (const RoutineHandle& routine : {_heroUnlockRoutine, _welcomeOfferRoutine, _ruvavirOfferRoutine}) {
        routine.Stop();
    }
}

// Reads the gate afresh and sets both states in full, so it can be called again whenever a profile
// is applied.
void MainMenuController::ShowUpgradeLock() {
    const bool locked = !ArtifactGate::IsUpgradeUnlocked();
    const Widget shortcut = upgradeButton;
    shortcut["Bg"].Tint(locked ? kLockedFace : kWhite);
    shortcut["Icon"].Tint(locked ? kLockedIcon : kWhite);
    shortcut["Lock"].Active(locked);
}

void MainMenuController::OnPlay() {
    // The action names here must equal those that the lessons in menu_pointers.cpp wait for, such
    // as "play_tap"; otherwise a tap would not advance the lesson.
    TutorialPopup::NotifyAction("play_tap");
    SceneLoader::GoToGameModes();
}

void MainMenuController::OnHeroes() {
    TutorialPopup::NotifyAction("heroes_tap");
    SceneLoader::GoToHeroCollection();
}

void MainMenuController::GoToShop() {
    TutorialPopup::NotifyAction("shop_tap");
    SceneLoader::GoToShop();
}

void MainMenuController::OpenInventory() {
    // Reported before the hide, so that a lesson waiting for this very tap can still count it.
    TutorialPopup::NotifyAction("inventory_tap");
    // A pointer that waits for a button of the menu would float over the inventory, with no way to dismiss it.
    TutorialPopup::Hide("dismissed");
    InventoryScreen::Open();
}

void MainMenuController::OnSummon() { SceneLoader::GoToSummon(); }
void MainMenuController::GoToEquipment() { SceneLoader::GoToEquipment(); }
void MainMenuController::GoToMissions() { SceneLoader::GoToMissions(); }
void MainMenuController::GoToBattlePass() { SceneLoader::GoToBattlePass(); }
void MainMenuController::GoToUpgrade() { SceneLoader::GoToUpgrade(); }
void MainMenuController::OpenRanking() { MainMenuRankingPanel::Show(); }
void MainMenuController::OpenInvite() { ReferralPopup::Show(); }

void MainMenuController::ShowUpgradeLockedHint() {
    // The gate is asked at the tap, not read from the button's look: the unlock may have come
    // after the last ShowUpgradeLock.
    if (ArtifactGate::IsUpgradeUnlocked()) return GoToUpgrade();
    ToastManager::Show(ArtifactGate::LockedHint);
}

void MainMenuController::RequestPendingHeroUnlockPresentation() {
    // Events can arrive while the menu is inactive, and a routine is started only on an active
    // one. Restarting through the stored handle keeps a single poller for each presentation.
    if (IsActiveAndEnabled()) RestartRoutine(_heroUnlockRoutine, MenuPresentations::HeroUnlock(this));
}

void MainMenuController::RestartSequentialOfferPresentation() {
    if (IsActiveAndEnabled()) RestartRoutine(_welcomeOfferRoutine, MenuPresentations::WelcomeOffer(this));
    // The ascension offer waits for the welcome offer, so both are judged anew together.
    RestartRuvavirOfferPresentation();
}

void MainMenuController::RestartRuvavirOfferPresentation() {
    if (IsActiveAndEnabled()) RestartRoutine(_ruvavirOfferRoutine, MenuPresentations::AscensionOffer(this));
}

void MainMenuController::HandleLevelUpBatch(const PlayerLevelUpSummary& summary) {
    // A batch that ends at level 2 looks for newly opened features to point at; one that ends at
    // level 1 does not. The offers restart either way, since their routines may have ended when
    // nothing was due.
    if (summary.newLevel > 1) StartRoutine(MenuPointers::Run(this));
    RestartSequentialOfferPresentation();
}

void MainMenuController::HandlePurchaseCompleted(const std::string& productId) {
    // A purchase can leave a hero to choose. PresentOffer looks for that choice first, but its
    // routine may have ended long before, so it is started again.
    if (productId == WelcomeOfferManager::kProductId) RestartSequentialOfferPresentation();
    if (productId == RuvavirAscensionOfferManager::kProductId) RestartRuvavirOfferPresentation();
}

}  // namespace qv
