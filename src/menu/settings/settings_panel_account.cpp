// The settings that act on the player's account.
#include "app/account_reset.h"
#include "app/boot/boot_controller.h"
#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "menu/settings/account_change.h"
#include "menu/settings/account_recovery_popup.h"
#include "menu/settings/delete_account_dialog.h"
#include "menu/settings/settings_panel.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/element_onboarding.h"
#include "tutorial/energy_onboarding.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/onboarding_gate.h"
#include "tutorial/relic_boss_onboarding.h"
#include "tutorial/shop_onboarding.h"
#include "tutorial/skill_onboarding.h"
#include "tutorial/tutorial_hints.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/change_name_dialog.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/localization_manager.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using LocalizationManager::Get;

// Used for the two refusals over a pending purchase; the other toasts here pass no duration.
constexpr float kRefusalSeconds = 4;

// ReplayTutorial runs these in this order, before its one Prefs::Save. An onboarding that should
// play again after a reset needs its own entry here.
constexpr void (*kReplayResets[])() = {
    GearOnboarding::ResetForTutorialReplay,
    ArenaOnboarding::ResetForTutorialReplay,
    DungeonOnboarding::ResetForTutorialReplay,
    FactionTalentOnboarding::ResetForTutorialReplay,
    ShopOnboarding::ResetForTutorialReplay,
    SkillOnboarding::ResetForTutorialReplay,
    RelicBossOnboarding::ResetForTutorialReplay,
    ElementOnboarding::ResetForTutorialReplay,
    EnergyOnboarding::ResetForTutorialReplay,
    OnboardingGate::ResetForTutorialReplay,
    TutorialHints::ResetAll,
};

// The dialog's texts are the keys that start so.
void ConfirmDestructive(const std::string& keyPrefix, Action onConfirm) {
    // The prefix carries its own separator: "account.sign_out_" looks up "account.sign_out_title",
    // "account.sign_out_body" and "account.sign_out_confirm". The cancel label is shared.
    ConfirmPopup::Show({.title = Get(keyPrefix + "title"),
                        .message = Get(keyPrefix + "body"),
                        .confirmLabel = Get(keyPrefix + "confirm"),
                        .cancelLabel = Get("common.cancel"),
                        .onConfirm = std::move(onConfirm),
                        .destructive = true});
}

// StepAsideWhile takes these three as its test of whether a popup is still open: it counts as open
// for as long as its instance exists.
bool NameDialogIsOpen() { return ChangeNameDialog::Instance() != nullptr; }
bool AccountPopupIsOpen() { return AccountRecoveryPopup::Instance() != nullptr; }
bool DeletionDialogIsOpen() { return DeleteAccountDialog::Instance() != nullptr; }

}  // namespace

void SettingsPanel::OnChangeName() {
    // The dialog is shown before the panel steps aside, so that the test handed over already finds
    // an instance. The other way round, it could report a closed popup at once.
    ChangeNameDialog::Show();
    StepAsideWhile(NameDialogIsOpen);
}

void SettingsPanel::OnAccount() {
    AccountRecoveryPopup::Show();
    StepAsideWhile(AccountPopupIsOpen);
}

void SettingsPanel::OnUserId() {
    const auto player = GameServices::Player();
    // An empty id is treated like a missing player, so the clipboard keeps what it had.
    if (!player || player->playerId.empty()) return Toast::Show("No Player ID to copy (not signed in).");
    Clipboard::SetText(player->playerId);
    Toast::Show("Player ID copied: " + player->playerId);
}

// The free summon, like the free chest, is a gift of the first play and is not given again.
void SettingsPanel::OnResetTutorial() {
    // ReplayTutorial looks the player up again, because the popup may be confirmed much later than
    // it was opened.
    if (!GameServices::Player()) return;
    ConfirmPopup::Show({.title = Get("settings.replay_title"),
                        .message = Get("settings.replay_body"),
                        .confirmLabel = Get("settings.replay_confirm"),
                        .cancelLabel = Get("common.cancel"),
                        .onConfirm = [] { ReplayTutorial(); }});
}

void SettingsPanel::ReplayTutorial() {
    const auto player = GameServices::Player();
    if (!player) return;
    player->tutorialComplete = false;
    player->tutorialStep = TutorialState::STEP_ACTIVE;
    // The profile fields and all the resets are in place before either save, and both saves come
    // before the battle is routed to.
    for (const auto reset : kReplayResets) reset();
    Prefs::Save();
    GameServices::SavePlayer();
    Toast::Show("Tutorial reset — starting Battle 1-1. One-time rewards stay claimed.");
    // A failed route undoes nothing: the reset is already saved, and only the second toast tells
    // the player to restart.
    if (!BootController::TryRouteToTutorialBattle()) {
        Toast::Show("Could not start tutorial battle - restart the app to retry");
    }
}

void SettingsPanel::OnSignOut() {
    // The checks run from the temporary to the lasting obstacle: a pending purchase, no backend,
    // then an account without a recovery email. That last one is led to the account popup instead
    // of being signed out.
    if (AccountChange::MustWaitForEconomy()) {
        return Toast::Show("A purchase is still being completed. Please wait before signing out.", kRefusalSeconds);
    }
    const auto backend = AccountChange::RecoveryBackend();
    if (!backend) return Toast::Show(Get("account.unavailable"));
    if (!backend->HasRecoveryEmail()) {
        Toast::Show(Get("account.protect_before_signout"));
        return OnAccount();
    }
    ConfirmDestructive("account.sign_out_", [backend] {
        // The sign-out comes before the restart. The services are looked up only on confirmation,
        // and without them the restart is skipped.
        backend->SignOutLocal();
        if (GameServices* services = GameServices::Instance()) services->RestartForAccountChange();
    });
}

void SettingsPanel::OnDeleteAccount() {
    if (_deleteInProgress) return;
    // The popup can be answered after the panel is gone, so the callback holds a Ref and tests it
    // instead of using the bare pointer.
    ConfirmDestructive("privacy.delete_", [panel = Ref<SettingsPanel>(this)] {
        if (panel) panel->DeleteAccountConfirmed();
    });
}

Task<> SettingsPanel::DeleteAccountConfirmed() {
    // Tested again because a deletion may have started between opening the popup and confirming
    // it.
    if (_deleteInProgress) co_return;
    if (AccountChange::MustWaitForEconomy()) {
        Toast::Show(Get("privacy.delete_wait_economy"), kRefusalSeconds);
        co_return;
    }
    // A protected account is deleted only with its password, which the dialog asks for and sends.
    const auto recovery = AccountChange::RecoveryBackend();
    if (recovery && recovery->HasRecoveryEmail()) co_return AskForDeletionPassword();
    // Set before the wait below, so that another tap during the request is turned away by the flag
    // as well as by the disabled button.
    _deleteInProgress = true;
    deleteAccountButton.Interactable(false);
    Toast::Show(Get("privacy.deleting"));
    const AccountDeletionResult deletion = co_await AccountReset::WipeAndRestartAsync(std::string());
    // After a deletion the flag stays set and the button disabled. If the panel died during the
    // wait, its members must not be touched, so this test comes before any use of them.
    if (deletion.deleted || !IsAlive()) co_return;

    // Released on failure so that the player can try again; the password path below takes both the
    // flag and the button back for itself.
    _deleteInProgress = false;
    if (deleteAccountButton) deleteAccountButton.Interactable(true);
    // A device that did not know its account was protected learns it from the service.
    if (!deletion.refusal.empty()) co_return AskForDeletionPassword();
    Toast::Show(Get("privacy.delete_failed"));
}

void SettingsPanel::AskForDeletionPassword() {
    // Held until the dialog's callback releases it. Both callers arrive with the flag clear.
    _deleteInProgress = true;
    deleteAccountButton.Interactable(false);
    DeleteAccountDialog::Show([panel = Ref<SettingsPanel>(this)] {
        if (!panel) return;
        panel->_deleteInProgress = false;
        // Tested apart from the panel, since the button's widget may be gone while the panel still
        // exists.
        if (panel->deleteAccountButton) panel->deleteAccountButton.Interactable(true);
    });
    StepAsideWhile(DeletionDialogIsOpen);
}

}  // namespace qv
