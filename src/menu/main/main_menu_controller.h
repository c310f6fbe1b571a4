// The main menu, which every feature returns to. It leads the scene's buttons to their screens, and presents new
// heroes, offers and onboarding pointers whenever the screen is free.
#pragma once

#include "engine/scene_file/component_type.h"

namespace qv {

struct PlayerLevelUpSummary;

class MainMenuController : public Component {
public:
    Ref<Button> playButton;
    Ref<Button> heroesButton;
    Ref<Button> shopButton;
    Ref<Button> upgradeButton;  // has no action in the scene, which would bypass its lock
    QV_RECORD(playButton, heroesButton, shopButton, upgradeButton)

    void OnPlay();
    void OnHeroes();
    void OnSummon();
    void GoToEquipment();
    void GoToMissions();
    void GoToBattlePass();
    void GoToShop();
    void GoToUpgrade();
    void OpenRanking();
    void OpenInventory();
    void OpenInvite();
    // Opens the forge instead, once that is unlocked.
    void ShowUpgradeLockedHint();
    QV_ACTIONS(OnPlay, OnHeroes, OnSummon, GoToEquipment, GoToMissions, GoToBattlePass, GoToShop, OpenRanking,
               OpenInventory, OpenInvite)

    void RequestPendingHeroUnlockPresentation();
    void RestartSequentialOfferPresentation();
    void RestartRuvavirOfferPresentation();

private:
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnDisable() override;
    void ShowUpgradeLock();
    void HandleLevelUpBatch(const PlayerLevelUpSummary& summary);
    void HandlePurchaseCompleted(const std::string& productId);

    RoutineHandle _heroUnlockRoutine;
    RoutineHandle _welcomeOfferRoutine;
    RoutineHandle _ruvavirOfferRoutine;
    bool _started = false;
};

}  // namespace qv
