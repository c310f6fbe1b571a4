// Online, by taps: a guest protects the account with an address and the code that the service mails to it; on another
// device the player signs in with them and plays the same account, forgets the password there and sets a new one
// with a mailed code, which ends every session of the account and cuts every device linked before it: the first
// device is asked to sign in with the address and the new password, and plays on. Signing out ends the session on
// the service. A reset while the first device plays sends it back to the start, which asks the same.
// A start that finds the service down pauses, and goes on once it is back.
#include <fstream>

#include "app/connectivity_monitor.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "core/records/shop_records.h"
#include "economy/durable_pending_economy.h"
#include "engine/scene/scenes.h"
#include "engine/ui/input_field.h"
#include "journeys/journey_steps.h"
#include "journeys/online_journey.h"
#include "service/mail_folder.h"
#include "service/store/store.h"
#include "support/service_http.h"
#include "support/test_log.h"
#include "support/test_time.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

class OnlineAccount : public test::OnlineJourney {
protected:
    OnlineAccount() : OnlineJourney(KeepingGameTime{}) {}

    // Past the tutorial, today's login rewards taken, so that their popups keep out of the way.
    static void Veteran(PlayerProfile& player) {
        test::Steps::PastTheTutorial(player, 8, 7);
        const std::string today = Clock::UtcNow().DayKey();
        player.daily7DayLastLoginUtc = player.daily30DayLastLoginUtc = today;
        player.daily7DayCurrentDay = player.daily7DayLastClaimedDay = std::max(1, player.daily7DayCurrentDay);
        player.daily30DayCurrentDay = std::max({1, player.daily30DayCurrentDay, player.daily30DayLastClaimedDay});
        player.daily30DayLastClaimedDay = player.daily30DayCurrentDay;
    }
    void ToTheAccountScreen() {
        ToTheMenu();
        TapAndWait("@SettingsButton", 0.5);
        TapAndWait("Account", 0.5);
    }
    void TypeInto(const std::string& field, const std::string& text) {
        game.Tap(field);
        game.Type(text);
    }
    // The code of the newest mail to the address, once it is there.
    std::string MailedCode(size_t mails) {
        const std::vector<std::string> all = test::WaitForMails(serviceFolder.Path(), mails);
        return all.size() >= mails ? test::CodeIn(all.back()) : "";
    }
    std::string CodeFile() const { return serviceFolder.Path() + "/code"; }

    TempFolder otherDevice;
};

TEST_F(OnlineAccount, AProtectedAccountIsRecoveredOnAnotherDeviceAndItsPasswordSetAgain) {
    MakeAccountOnTheService([](PlayerProfile& player) {
        Veteran(player);
        player.gold = 4321;
    });
    const std::string veteranId = PlayerId();
    PlayOnline();
    const auto askForACode = [&] {
        ToTheAccountScreen();
        EXPECT_TRUE(Sees("Protect this guest account so your progress can be recovered on another device."));
        TypeInto("@EmailInput", "Ada@Example.org");
        TypeInto("@PasswordInput", "secret12");
        TapAndWait("@ActionButton", 2);
        EXPECT_TRUE(Sees("Code sent. Check your inbox and spam folder."));
        EXPECT_TRUE(Sees("Enter the code that we sent to ada@example.org to finish protecting this account."));
    };
    // Killed while the code is on its way: the account is not protected, and the next launch asks again.
    Launch(askForACode, Ending::Kill);
    const std::string firstCode = MailedCode(1);
    Launch(
        [&] {
            askForACode();
            Shot("account_confirm_code");
            TypeInto("@CodeInput", firstCode == "000000" ? "111111" : "000000");
            TapAndWait("@ActionButton", 2);
            EXPECT_TRUE(Sees("That code is wrong or has expired. Ask for a new one."));
            Scenes::Find("CodeInput")->GetComponent<InputField>()->SetText("");
            // A newer mail went out, and the first one's code still works for its hour.
            EXPECT_FALSE(MailedCode(2).empty());
            TypeInto("@CodeInput", firstCode);
            TapAndWait("@ActionButton", 2);
            EXPECT_TRUE(Sees("Account protected. Keep your email and password safe."));
            Shot("account_protected");
            // A purchase is still being completed as the game is killed: the journal keeps it for this account.
            const ShopPurchaseRequest purchase{.requestId = "purchase-in-flight-1", .itemId = "no_such_pack"};
            DurablePendingEconomy::Put("shop", "purchase", purchase.itemId, purchase.requestId, ToJsonText(purchase));
            EXPECT_TRUE(DurablePendingEconomy::HasBlockingPending());
        },
        Ending::Kill);

    // Another device: a guest of its own, until it signs in with the address.
    UseDataFolder(otherDevice.Path());
    MakeAccountOnTheService(Veteran);
    PlayOnline();
    Launch([&] {
        ToTheAccountScreen();
        game.Tap("@Tab_1");
        TypeInto("@EmailInput", "ada@example.org");
        TypeInto("@PasswordInput", "wrong-one");
        TapAndWait("@ActionButton", 2);
        EXPECT_TRUE(Sees("Email or password is incorrect."));
        TapAndWait("@Tab_2", 0.5);
        TapAndWait("@ActionButton", 2);
        EXPECT_TRUE(Sees("Recovery email sent. Check your inbox and spam folder."));
        TypeInto("@CodeInput", MailedCode(3));
        TypeInto("@PasswordInput", "newsecret34");
        Shot("account_reset_password");
        TapAndWait("@ActionButton", 2);
        EXPECT_TRUE(Sees("Password changed. Sign in with your new password."));
        TypeInto("@PasswordInput", "newsecret34");
        TapAndWait("@ActionButton", 0.5);
        game.UntilScene("MainMenu", 40);
        game.Wait(2);
        EXPECT_EQ(Player().playerId, veteranId);
        EXPECT_EQ(Player().gold, 4321);
    });

    // The reset cut the first device's link, which may as well have been a thief's: it is not made a new guest, but
    // asked to sign in with the address and the new password, which the purchase that its journal still holds does not
    // hold back: no account is bound yet. A kill there loses nothing.
    UseDataFolder("");
    PlayOnline();
    const auto askedToSignIn = [&] {
        test::ExpectError("[PlayFab] Login failed");
        Boot();
        game.UntilText("This account's password was changed. Sign in with its email and new password to play it on "
                       "this device.");
        EXPECT_EQ(Scenes::Find("EmailInput")->GetComponent<InputField>()->GetText(), "ada@example.org");
    };
    Launch(
        [&] {
            askedToSignIn();
            TapAndWait("@CloseButton", 0.5);
            EXPECT_TRUE(Sees("This device was signed out because the account's password was changed. Sign in with "
                             "its email and new password."));
            Shot("account_device_link_cut_paused");
        },
        Ending::Kill);
    Launch([&] {
        askedToSignIn();
        Shot("account_device_link_cut");
        TypeInto("@PasswordInput", "secret12");
        TapAndWait("@ActionButton", 2);
        EXPECT_TRUE(Sees("Email or password is incorrect.")) << "the old password";
        Scenes::Find("PasswordInput")->GetComponent<InputField>()->SetText("");
        TypeInto("@PasswordInput", "newsecret34");
        TapAndWait("@ActionButton", 0.5);
        game.UntilScene("MainMenu", 40);
        game.Wait(2);
        EXPECT_EQ(Player().playerId, veteranId);
        EXPECT_EQ(Player().gold, 4321);
        EXPECT_TRUE(test::StepUntil([] { return !DurablePendingEconomy::HasBlockingPending(); }, 20))
            << "the account's own recovery settles the purchase once it is bound";
    });
    Launch([&] {
        ToTheMenu();
        EXPECT_EQ(Player().playerId, veteranId) << "linked again with the new password";
    });
    UseDataFolder(otherDevice.Path());

    // Signing out leaves the device a new guest, and the old session no longer opens the account.
    Launch([&] {
        ToTheMenu();
        EXPECT_EQ(Player().playerId, veteranId) << "the device stays linked across launches";
        TapAndWait("@SettingsButton", 0.5);
        TapAndWait("@Button_SignOut", 0.5);
        TapAndWait("@ButtonRow/SIGN OUT", 1);
        game.UntilScene("Battle", 40);
        EXPECT_NE(Player().playerId, veteranId);
    });

    // The password is reset once more while the first device plays: its next call finds its session ended and its
    // link cut, and it goes back to the start, which asks the player to sign in.
    UseDataFolder("");
    Launch([&] {
        ToTheMenu();
        // The address has had its three mails at once; its next comes ten minutes on.
        Clock::Advance(TimeSpan::FromMinutes(11));
        ShowTheServiceTheTime(Clock::UtcNow());
        test::ServiceHttp elsewhere(service.Port(), "127.0.0.9");
        ASSERT_TRUE(elsewhere.Post("/v1/account/recovery-email", Json::Object({{"Email", "ada@example.org"}})).Ok());
        const std::string code = MailedCode(4);
        ASSERT_EQ(code.size(), 8u);
        ASSERT_TRUE(
            elsewhere
                .Post("/v1/account/reset-password",
                      Json::Object({{"Email", "ada@example.org"}, {"Code", code}, {"Password", "thirdsecret56"}}))
                .Ok());
        test::ExpectError("[PlayFab] Login failed");
        game.UntilText("This account's password was changed. Sign in with its email and new password to play it on "
                       "this device.",
                       60);
        EXPECT_EQ(Scenes::ActiveName(), "Boot");
    });
}

// A protected account is deleted only with its password: a wrong one is said so and deletes nothing, a kill after it
// loses nothing, and the right one deletes the account on the service and starts the device again as a new guest.
TEST_F(OnlineAccount, AProtectedAccountIsDeletedOnlyWithItsPassword) {
    MakeAccountOnTheService([](PlayerProfile& player) {
        Veteran(player);
        player.gold = 4321;
    });
    const std::string veteranId = PlayerId();
    PlayOnline();
    const auto askTheDeletion = [&] {
        TapAndWait("@Button_DeleteAccount", 0.5);
        TapAndWait("@ButtonRow/Delete", 1);
        EXPECT_TRUE(Sees("This account is protected. Enter its password to delete it for good."));
    };
    Launch(
        [&] {
            ToTheAccountScreen();
            TypeInto("@EmailInput", "ada@example.org");
            TypeInto("@PasswordInput", "secret12");
            TapAndWait("@ActionButton", 2);
            TypeInto("@CodeInput", MailedCode(1));
            TapAndWait("@ActionButton", 2);
            ASSERT_TRUE(Sees("Account protected. Keep your email and password safe."));
            TapAndWait("@CloseButton", 0.5);
            askTheDeletion();
            TypeInto("@PasswordInput", "wrong-one");
            TapAndWait("@DeleteButton", 2);
            EXPECT_TRUE(Sees("That password is incorrect."));
            Shot("account_delete_password");
            test::ExpectError("deletion was not verified");
        },
        Ending::Kill);
    Launch([&] {
        ToTheMenu();
        EXPECT_EQ(Player().playerId, veteranId);
        EXPECT_EQ(Player().gold, 4321);
        TapAndWait("@SettingsButton", 0.5);
        askTheDeletion();
        TypeInto("@PasswordInput", "secret12");
        TapAndWait("@DeleteButton", 1);
        game.UntilScene("Battle", 40);
        EXPECT_NE(Player().playerId, veteranId);
    });
    service.Terminate();
    EXPECT_FALSE(service::OpenStore({serviceFolder.Path(), ""})->BeginRead()->FindAccount(veteranId));
}

// A launch that finds the service down pauses its start, says so at each retry, and goes on once the service answers
// again, and the lost connection ends with it.
TEST_F(OnlineAccount, AStartWithTheServiceDownGoesOnOnceItIsBackAndTheLostConnectionEnds) {
    MakeAccountOnTheService(Veteran);
    service.Kill();
    PlayOnline();
    Launch([&] {
        test::TrackedEvents events;
        test::ExpectError("Login failed");
        Boot();
        game.UntilText("STARTUP PAUSED", 30);
        EXPECT_TRUE(ConnectivityMonitor::IsOffline());
        game.Tap("RETRY");
        game.UntilText("The game servers are still out of reach.", 10);
        Shot("online_start_service_down");
        // The monitor checks again while the start stays paused, and finds no one signed in to ask with.
        game.Wait(10);

        const test::ServiceOfThisLaunch back(service);
        game.Tap("RETRY");
        game.UntilScene("MainMenu", 30);
        game.Wait(5);
        Shot("online_start_service_back");
        EXPECT_FALSE(Sees("STARTUP PAUSED"));
        EXPECT_FALSE(Sees("Connection lost"));
        EXPECT_FALSE(ConnectivityMonitor::IsOffline()) << "the service answered the start";
        EXPECT_EQ(events.Count("connectivity_lost"), 1);
        EXPECT_EQ(events.Count("connectivity_restored"), 1);
        EXPECT_EQ(GameServices::SignedInPlayerId(), PlayerId());
    });
}

}  // namespace
}  // namespace qv
