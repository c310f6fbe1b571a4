// Which overlays hold the screen, so that an automatic popup can wait its turn without knowing the other features.
//
//     OverlayRegistry::Join(this, OverlayKind::AccountRecoveryPopup);                     // for as long as it exists
//     OverlayRegistry::Join(this, OverlayKind::SettingsPanel, [this] { return IsShown(); });
//     if (OverlayRegistry::AnyOpen({OverlayKind::TutorialPopup, OverlayKind::Roulette})) return;
#pragma once

#include <functional>
#include <initializer_list>

#include "base/lifetime.h"

namespace qv {

// Those named Pending are not on screen yet, but queued to be.
enum class OverlayKind {
    AccountRecoveryPopup,
    AscensionOfferPopup,
    Chat,
    ChestOpenCinematic,
    ChestPreview,
    ComebackClaimPopup,
    ConfirmPopup,
    DailyRewardPopup,
    DailyRewardSequence,
    EventHubPopup,
    GemPass,
    HeroUnlockPending,
    HeroUnlockPopup,
    InventoryScreen,
    NativePermissionSheet,
    NetworkPopup,
    PlayerLevelPending,
    PlayerLevelPopup,
    RankingPanel,
    ReferralPopup,
    Roulette,
    SettingsPanel,
    StageRewardPreview,
    SweepDialog,
    TutorialPopup,
    VersionUpdatePopup,
    WelcomeOfferPopup,
};

namespace OverlayRegistry {

// The entry ends with its owner. Without a test it counts as open until then.
void Join(Owner owner, OverlayKind kind, std::function<bool()> isOpen = {});

bool IsOpen(OverlayKind kind);
bool AnyOpen(std::initializer_list<OverlayKind> kinds);
bool AnyOpenExcept(std::initializer_list<OverlayKind> ignored);

// Only one popup stands on the screen at a time, and the next opens once it has closed. A question or a system message
// (a confirmation, the network or update notice) is answered first: a guide steps aside for it, and what the game
// hands the player waits for it.
bool AQuestionIsOpen();
// ...and what opens by itself waits too for what the game hands the player (a level, a hero, the day's reward, an
// offer), open or queued to be.
bool APopupHoldsTheScreen();

}  // namespace OverlayRegistry
}  // namespace qv
