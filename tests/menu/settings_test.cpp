/*
 * Drives the settings panel and the popups it opens, from volumes and switches to account recovery
 * and deletion. The journey tests boot the real game, and one of them relaunches it to see what
 * was kept; the others start from a signed-in player on the menu. Account tests sign in to a
 * scripted backend, set its answers before the tap that sends the request, then check both the
 * text shown and the arguments sent. Where an action ends the session, the test waits for the Boot
 * scene or the welcome text.
 */
#include "analytics/analytics_consent.h"
#include "app/app_urls.h"
#include "app/game_services.h"
#include "backend/account_recovery_backend.h"
#include "base/data_assets.h"
#include "base/format.h"
#include "engine/audio/audio.h"
#include "engine/scene/scenes.h"
#include "menu/energy_notification_manager.h"
#include "menu/menu_fixture.h"
#include "menu/settings/account_recovery_popup.h"
#include "menu/settings/delete_account_dialog.h"
#include "menu/settings/settings_panel.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "tutorial/shop_onboarding.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/overlay_registry.h"

namespace qv::test {
namespace {

// Each account request goes to a scripted operation of its own, which records its arguments and
// gives the answer, failure or exception that the test chose. Signing out is only counted. None of
// the operations changes the address, so a test that protects an account must set it itself.
class RecoveryBackend : public ScriptedBackend, public IAccountRecoveryBackend {
public:
    ScriptedOperation<AccountRecoveryResult, std::string, std::string> link, confirm, signIn;
    ScriptedOperation<AccountRecoveryResult, std::string> recover;
    ScriptedOperation<AccountRecoveryResult, std::string, std::string, std::string> reset;
    // Empty for a guest; an address makes the account count as protected.
    std::string email;
    int signOuts = 0;

    std::string RecoveryEmail() const override { return email; }
    Task<AccountRecoveryResult> LinkRecoveryEmail(std::string to, std::string secret) override {
        return link.Call(to, secret);
    }
    Task<AccountRecoveryResult> SignInWithEmail(std::string to, std::string secret) override {
        return signIn.Call(to, secret);
    }
    Task<AccountRecoveryResult> ConfirmRecoveryEmail(std::string to, std::string code) override {
        return confirm.Call(to, code);
    }
    Task<AccountRecoveryResult> SendRecoveryEmail(std::string to) override { return recover.Call(to); }
    Task<AccountRecoveryResult> ResetPassword(std::string to, std::string code, std::string secret) override {
        return reset.Call(to, code, secret);
    }
    void SignOutLocal() override { ++signOuts; }
    // A deletion answers as the service would for the password that it carries.
    Task<AccountDeletionResult> DeleteAccount(std::string password) override {
        // The password is recorded before it is judged, so refused attempts show up in the list as
        // well. Only the accepted password goes on to DeleteMyAccount, whose call count therefore
        // leaves out empty and wrong ones. The refusal is overwritten on each call.
        passwords.push_back(password);
        refusal = password.empty() ? "password_required" : password == "secret12" ? "" : "wrong_password";
        if (refusal.empty()) co_return {.deleted = co_await DeleteMyAccount()};
        co_return {.refusal = refusal};
    }
    std::vector<std::string> passwords;  // given for each deletion
    std::string refusal;
};

class SettingsTest : public MenuTest {
protected:
    void OpenSettings() {
        OpenMenu();
        Press("@SettingsButton");
    }

    void OpenSettingsOnline() {
        // Signing out, signing in and deletion can restart the game at Boot; an empty scene of
        // that name lets the tests see the change without a real boot. Signing in comes before the
        // menu is loaded, so the panel opens on an online account.
        Scenes::Register("Boot", [] {});
        SignIn(server, profile);
        OpenSettings();
    }

    std::shared_ptr<RecoveryBackend> server = std::make_shared<RecoveryBackend>();
};

using SettingsJourney = GameTest;

TEST_F(SettingsJourney, VolumesAndDanishApplyAtOnceAndSurviveAKill) {
    const auto openSettings = [&] { game.Run("until-scene MainMenu 30 \n wait 1 \n tap @SettingsButton \n wait 0.3"); };
    Launch(
        [&] {
            Boot();
            game.Run("until-scene Battle 30 \n set tutorialComplete true \n set tutorialStep 100");
            for (const char* stage : {"1-1", "1-2", "1-3"})
                GameServices::Player()->ApplyVerifiedStageProgress(stage, 3);
            // The save is awaited so that the finished tutorial and the stages are stored before
            // the menu is loaded and the launch is killed.
            Await(GameServices::SavePlayer());
            game.Load("MainMenu");
            openSettings();
            const float musicBefore = Audio::MusicVolume();
            // A tap in the middle of the slider sets 0.5. The setting was 0.7 before, so the
            // audible volume must fall by the ratio 0.5 to 0.7, whatever other factor it is scaled
            // by.
            game.Run("tap @Row_Music/Slider \n tap Language \n wait 0.4");
            EXPECT_NEAR(SettingsPanel::GetMusicVolume(), 0.5f, 0.02f);
            EXPECT_NEAR(Audio::MusicVolume() / musicBefore, 0.5f / 0.7f, 0.03f);
            EXPECT_TRUE(Sees("Indstillinger"));
            EXPECT_TRUE(Sees("Daglig Bonus"));
            Shot("danish");
        },
        Ending::Kill);
    Launch([&] {
        Boot();
        openSettings();
        EXPECT_TRUE(Sees("Lydeffekter"));
        // The labels show tenths: 0.5 reads as 5, and the untouched effects volume reads as 10.
        EXPECT_EQ(SettingsPanel::Instance()->musicVolumeLabel->GetText(), "5");
        EXPECT_EQ(SettingsPanel::Instance()->sfxVolumeLabel->GetText(), "10");
    });
}

TEST_F(SettingsJourney, DeletingTheAccountStartsANewGame) {
    Boot();
    // The gold marks the old account: a new game that still had 7777 would have kept its data.
    game.Run("until-text Welcome 30 \n set tutorialComplete true \n set tutorialStep 100 \n set gold 7777");
    game.Run("load MainMenu \n wait 1 \n tap @SettingsButton \n wait 0.5 \n tap @Button_DeleteAccount \n wait 0.5");
    game.Tap("@ButtonRow/Delete");
    game.UntilText("Welcome to Quorvane!");
    EXPECT_NE(GameServices::Player()->gold, 7777);
}

TEST_F(SettingsTest, SwitchesFlipTheirSettingsAndTheBackKeyCloses) {
    EnergyNotificationManager::OnProfileLoaded(profile);
    OpenSettings();
    EXPECT_TRUE(OverlayRegistry::IsOpen(OverlayKind::SettingsPanel));
    EXPECT_FALSE(game.Sees("Ad measurement")) << "a desktop has no attribution service";
    const std::pair<std::string, bool (*)()> switches[] = {{"Row_PushAlarm", EnergyNotificationManager::IsEnabled},
                                                           {"Row_Vibration", SettingsPanel::IsVibrationOn},
                                                           {"Row_Analytics", AnalyticsConsent::IsOptedIn}};
    // Each switch is compared with its own value from before the tap, so the test does not depend
    // on the defaults. The On object must be found exactly when the setting is on.
    for (const auto& [row, isOn] : switches) {
        const bool before = isOn();
        Press("@" + row + "/Toggle");
        EXPECT_NE(isOn(), before) << row;
        EXPECT_EQ(Scenes::Find(row + "/Toggle/On") != nullptr, isOn()) << row;
    }
    game.Back();
    EXPECT_FALSE(OverlayRegistry::IsOpen(OverlayKind::SettingsPanel));
}

TEST_F(SettingsTest, TheBackKeyClosesADialogThatThePanelOpenedBeforeThePanel) {
    // The dialog lies above the panel, so the first back key must take only the dialog and leave
    // the panel registered as open; the second closes the panel.
    OpenSettings();
    Press("@Button_DeleteAccount");
    game.Back();
    EXPECT_FALSE(ConfirmPopup::Instance());
    EXPECT_TRUE(OverlayRegistry::IsOpen(OverlayKind::SettingsPanel));
    game.Back();
    EXPECT_FALSE(OverlayRegistry::IsOpen(OverlayKind::SettingsPanel));
}

// One popup at a time: the panel steps aside for the name dialog and the account popup, whose frames would stand on
// its own, and is back when they close, by their own close or by the back key.
TEST_F(SettingsTest, ThePanelStepsAsideForAPopupOfItsOwnAndComesBackWhenItCloses) {
    const struct {
        const char* button;
        const char* title;
        const char* close;
    } popups[] = {{"Change Name", "Choose Your Name", "Cancel"}, {"Account", "ACCOUNT & RECOVERY", "Close"}};
    OpenSettings();
    for (const auto& [button, title, close] : popups) {
        SCOPED_TRACE(button);
        // Both ways of closing are tried on each popup in turn, without reopening the panel, so a
        // panel that failed to return would also break the next round.
        for (const bool byBack : {false, true}) {
            Press(button);
            ASSERT_TRUE(Sees(title));
            Shot(fmt::format("settings_aside_{}", button));
            EXPECT_FALSE(Sees("Settings")) << "the panel's ribbon stands beside the popup's";
            EXPECT_FALSE(Sees("Replay Tutorial"));
            byBack ? game.Back() : Press(close);
            // The back key, unlike Press, brings no wait from the fixture, so this gives the panel
            // time to return.
            game.Wait(0.2);
            EXPECT_FALSE(Sees(title));
            EXPECT_TRUE(Sees("Settings"));
            EXPECT_TRUE(OverlayRegistry::IsOpen(OverlayKind::SettingsPanel));
        }
    }
    game.Back();
    EXPECT_FALSE(OverlayRegistry::IsOpen(OverlayKind::SettingsPanel));
}

TEST_F(SettingsTest, WithoutAPlayerIdNothingIsCopied) {
    OpenSettings();
    Press("User ID");
    EXPECT_TRUE(Sees("Player ID copied: player-1"));
    profile->playerId.clear();
    Press("User ID");
    EXPECT_TRUE(Sees("No Player ID to copy"));
    // The clipboard still holds the id from the first copy: a failed copy must not overwrite it
    // with an empty text.
    EXPECT_EQ(Clipboard::Text(), "player-1");
}

TEST_F(SettingsTest, ReplayingTheTutorialAsksFirstAndRepeatsTheLessonsWithoutTheirGifts) {
    // An empty battle scene, so that the replay has somewhere to go and no real battle changes the
    // profile before it is checked.
    Scenes::Register("Battle", [] {});
    profile->tutorialComplete = true;
    profile->tutorialStep = 100;
    profile->rouletteFreeSpinUsed = true;
    Prefs::SetBool("tut_shop_chest_done", true);  // taken before the profile kept it
    OpenSettings();
    Press("Replay Tutorial");
    EXPECT_TRUE(Sees("One-time rewards stay claimed"));
    Press("Cancel");
    EXPECT_EQ(Scenes::ActiveName(), "MainMenu");
    EXPECT_TRUE(profile->tutorialComplete);

    Press("Replay Tutorial");
    Press("REPLAY");
    EXPECT_EQ(Scenes::ActiveName(), "Battle");
    // Only the lesson's progress is reset, from step 100 to 1. The flags of gifts already taken
    // stay set, and the chest known only from the preference is now marked in the profile too, so
    // a replay cannot give it again.
    EXPECT_FALSE(profile->tutorialComplete);
    EXPECT_EQ(profile->tutorialStep, 1);
    EXPECT_TRUE(profile->rouletteFreeSpinUsed) << "the first summon is not free again";
    EXPECT_TRUE(profile->shopTutorialChestClaimed) << "nor is the shop's first chest";
    EXPECT_TRUE(ShopOnboarding::IsDone());
}

TEST_F(SettingsTest, AFailedDeletionCanBeTriedAgainButARunningOneCannot) {
    GoOnline();
    auto& deletion = backend->On(&IBackendService::DeleteMyAccount);
    // The deletion hangs, so the second press on the button comes while the first request is
    // running; it must not bring up the confirmation again.
    deletion.Hang();
    OpenSettings();
    Press("@Button_DeleteAccount");
    Press("Delete");
    Press("@Button_DeleteAccount");
    EXPECT_FALSE(game.Sees("This cannot be undone"));
    // The error is announced before the release because the release is what causes it. The false
    // answer means not deleted, after which the button must work again.
    ExpectError("deletion was not verified");
    deletion.Release(false);
    game.UntilText("Account deletion failed.");
    Press("@Button_DeleteAccount");
    EXPECT_TRUE(Sees("This cannot be undone"));
}

// The shipped game names no outside pages, so it offers none; a deployment that names one gets its button.
TEST_F(SettingsTest, OnlyPagesThatTheDeploymentHasGetAButton) {
    OpenSettings();
    for (const char* link : {"Rate", "Privacy", "Terms", "Help & Feedback"}) EXPECT_FALSE(Sees(link)) << link;
    EXPECT_TRUE(Sees("Replay Tutorial"));
    game.Back();

    // The addresses are provided while the panel is closed, and opening it again builds the
    // buttons from them. Only the privacy page is named, so Terms must still be absent.
    DataAssets::Provide(AppUrls::kSettingsKey, AppUrls{.PRIVACY_POLICY = "https://quorvane.example/privacy"});
    OpenSettings();
    EXPECT_FALSE(Sees("Terms"));
    Press("Privacy");
    ASSERT_FALSE(Links::Recorded().empty());
    EXPECT_EQ(Links::Recorded().back(), "https://quorvane.example/privacy");
    EXPECT_FALSE(Sees("This is not in the game yet."));
}

TEST_F(SettingsTest, OfflineThereIsNoSigningOutOrIn) {
    OpenSettings();
    Press("Sign Out");
    EXPECT_TRUE(Sees("unavailable while playing offline"));
    // Lets the first message go away; otherwise the next check for the same text could be met by
    // it.
    game.Wait(4);
    Press("Account");
    Press("PROTECT ACCOUNT");
    EXPECT_TRUE(Sees("unavailable while playing offline"));
}

TEST_F(SettingsTest, AGuestMustProtectTheAccountBeforeSigningOut) {
    OpenSettingsOnline();
    // With no recovery address the player is a guest, so this opens the form for protecting the
    // account instead of signing out.
    Press("Sign Out");
    server->link.Hang();
    game.Run("tap @EmailInput \n type a@b.dk \n tap @PasswordInput \n type secret1 \n tap @ActionButton");
    Press("@CloseButton");
    ASSERT_TRUE(AccountRecoveryPopup::Instance()) << "it stays while the request runs";
    EXPECT_EQ(server->link.Arguments(0), std::tuple(std::string("a@b.dk"), std::string("secret1")));
    server->link.Release(AccountRecoveryResult::Ok("a@b.dk"));
    game.UntilText("Code sent.");
    EXPECT_TRUE(Sees("Enter the code that we sent to a@b.dk to finish protecting this account."));
    EXPECT_FALSE(Sees("Password (6+ characters)")) << "the code's step asks for the code alone";
    // The first confirmation fails and the later ones succeed. The code stays in its field after
    // the failure, so pressing the button again sends the same code, which is what the arguments
    // of the second call show.
    server->confirm.AnswerOnce(AccountRecoveryResult::Fail("InvalidCode", "That code is wrong or has expired."));
    game.Run("tap @CodeInput \n type 12345678 \n tap @ActionButton");
    EXPECT_TRUE(Sees("That code is wrong or has expired."));
    server->confirm.Answer(AccountRecoveryResult::Ok("a@b.dk"));
    Press("@ActionButton");
    // The scripted confirmation does not change what RecoveryEmail returns, so the address is set
    // here; the first tab and the sign-out below depend on it.
    server->email = "a@b.dk";
    game.UntilText("Account protected.");
    EXPECT_EQ(server->confirm.Arguments(1), std::tuple(std::string("a@b.dk"), std::string("12345678")));
    EXPECT_EQ(Scenes::Find("PasswordInput")->GetComponent<InputField>()->GetText(), "");
    Press("@Tab_0");
    EXPECT_TRUE(Sees("This device is protected as a@b.dk."));

    Press("@CloseButton");
    Press("@Button_SignOut");
    // Now that the account is protected, the button asks for confirmation, and only the confirming
    // press signs out.
    EXPECT_EQ(server->signOuts, 0);
    Press("@ButtonRow/SIGN OUT");
    EXPECT_EQ(server->signOuts, 1);
    game.UntilScene("Boot");
}

TEST_F(SettingsTest, AForgottenPasswordIsSetAgainWithTheMailedCode) {
    OpenSettingsOnline();
    Press("Account");
    Press("@Tab_2");
    server->recover.Answer(AccountRecoveryResult::Ok("a@b.dk"));
    game.Run("tap @EmailInput \n type A@b.dk \n tap @ActionButton");
    game.UntilText("Recovery email sent.");
    EXPECT_TRUE(Sees("Enter the code that we sent to a@b.dk and choose a new password."));
    EXPECT_TRUE(Sees("New password (6+ characters)"));
    server->reset.Answer(AccountRecoveryResult::Ok("a@b.dk"));
    game.Run("tap @CodeInput \n type 87654321 \n tap @PasswordInput \n type newsecret \n tap @ActionButton");
    game.UntilText("Password changed.");
    EXPECT_EQ(server->reset.Arguments(0),
              std::tuple(std::string("a@b.dk"), std::string("87654321"), std::string("newsecret")));
    // A changed password does not sign the player in: the popup moves to the sign-in form with the
    // address kept.
    EXPECT_EQ(Scenes::Find("EmailInput")->GetComponent<InputField>()->GetText(), "a@b.dk");
    EXPECT_TRUE(Sees("Sign in to recover an existing Quorvane account on this device."));

    Press("@Tab_2");
    EXPECT_FALSE(Sees("Code from the email")) << "the tab starts again from the address";
    EXPECT_TRUE(Sees("We will send password-reset instructions to your email address."));
}

TEST_F(SettingsTest, OnlyASignInThatLeftTheOldAccountRestartsTheGame) {
    server->email = "a@b.dk";
    OpenSettingsOnline();
    Press("Account");
    // An exception gives the general message, and a refusal gives the text that came with it. Both
    // leave the player in the menu with the popup open, so the same button can be pressed again.
    server->signIn.Throw();
    Press("@ActionButton");
    EXPECT_TRUE(Sees("The account request failed."));
    server->signIn.Answer(AccountRecoveryResult::Fail("InvalidCredentials", "Email or password is incorrect."));
    Press("@ActionButton");
    EXPECT_TRUE(Sees("Email or password is incorrect."));
    EXPECT_EQ(Scenes::ActiveName(), "MainMenu");

    // This is a failure as well, but its code says that a restart is required, so the popup closes
    // and the game goes to Boot. The decision hangs on the code and not on success.
    server->signIn.Answer(AccountRecoveryResult::Fail("SignInTimedOutRestartRequired", "Timed out."));
    Press("@ActionButton");
    game.UntilScene("Boot");
    EXPECT_FALSE(AccountRecoveryPopup::Instance());
}

// A stolen ticket alone does not delete a protected account: the deletion asks for its password, says what was wrong
// and lets the player try again or cancel; a device that did not know its account was protected asks once the service
// says so.
TEST_F(SettingsTest, AProtectedAccountIsDeletedOnlyWithItsPassword) {
    server->email = "a@b.dk";
    OpenSettingsOnline();
    auto& deletion = server->On(&IBackendService::DeleteMyAccount);
    deletion.AnswerWith([&] { return true; });
    ExpectError("deletion was not verified");
    Press("@Button_DeleteAccount");
    Press("@ButtonRow/Delete");
    ASSERT_TRUE(DeleteAccountDialog::Instance());
    EXPECT_TRUE(server->passwords.empty()) << "nothing is sent before the password";
    EXPECT_TRUE(Sees("This account is protected. Enter its password to delete it for good."));
    Shot("settings_aside_deletion");
    EXPECT_FALSE(Sees("Settings")) << "one popup at a time: the panel steps aside for the dialog";
    // An empty password is turned down by the dialog itself. It sends nothing, which the list of
    // passwords at the end confirms: wrong1 comes first there.
    Press("@DeleteButton");
    EXPECT_TRUE(Sees("Enter the account's password to delete it."));
    game.Run("tap @PasswordInput \n type wrong1 \n tap @DeleteButton");
    game.UntilText("That password is incorrect.");
    EXPECT_EQ(Scenes::Find("PasswordInput")->GetComponent<InputField>()->GetText(), "");
    // The scripted service never gives this refusal, so its text is checked directly.
    server->refusal = "too_many_attempts";
    EXPECT_EQ(DeleteAccountDialog::RefusalText(server->refusal),
              "Too many attempts. Wait a few minutes and try again.");
    Press("@CancelButton");
    EXPECT_FALSE(DeleteAccountDialog::Instance());
    EXPECT_EQ(Scenes::ActiveName(), "MainMenu");
    EXPECT_TRUE(Sees("Settings")) << "and is back when it closes";

    // Without the address the device takes the account for unprotected and sends the deletion with
    // an empty password. The service answers password_required, and that answer opens the dialog.
    server->email.clear();
    server->refusal.clear();
    Press("@Button_DeleteAccount");
    Press("@ButtonRow/Delete");
    game.UntilText("This account is protected.");
    ASSERT_TRUE(DeleteAccountDialog::Instance()) << "the service said that it is protected";
    game.Run("tap @PasswordInput \n type secret12 \n tap @DeleteButton");
    game.UntilScene("Boot");
    // Three attempts were sent, but only the one with the right password reached the deletion
    // itself. The empty entry between the two typed ones is the attempt made before the device
    // knew of the protection.
    EXPECT_EQ(deletion.Calls(), 1);
    EXPECT_EQ(server->passwords, (std::vector<std::string>{"wrong1", "", "secret12"}));
}

}  // namespace
}  // namespace qv::test
