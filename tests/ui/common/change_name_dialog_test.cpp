/*
 * Opens the rename dialog on a signed-in profile and scripts the backend's replies to follow a
 * name from typing to its result. The fixture counts requests through rename and finished dialogs
 * through closings, which together tell a refused name, a success, a cancel and a dropped answer
 * apart. The last test covers the headers that display the profile and lead to the dialog.
 */
#include "ui/common/change_name_dialog.h"

#include "core/records/account_records.h"
#include "economy/rules/player_level_data.h"
#include "engine/ui/ui.h"
#include "support/signed_in_game_test.h"
#include "ui/common/player_profile_widget.h"
#include "ui/common/user_level_banner.h"

namespace qv {
namespace {

class ChangeNameDialogTest : public test::SignedInGameTest {
protected:
    ChangeNameDialogTest() { profile->displayName = "Ana"; }

    // The field starts with the current name and typing appends to it, so with "Ana" in the
    // profile the suffix "stasia" submits "Anastasia".
    void Submit(const std::string& suffix) {
        ChangeNameDialog::Show([this] { ++closings; });
        game.Tap("@InputBg");
        game.Type(suffix);
        game.Tap("Save");
    }

    test::ScriptedOperation<ChangeNameResult, std::string>& rename =
        backend->On(&IBackendService::TryChangeDisplayName);
    int closings = 0;
};

TEST_F(ChangeNameDialogTest, OnlyAValidNewNameIsSent) {
    // An empty suffix leaves "Ana" unchanged and "!" makes "Ana!"; both must be stopped before the
    // backend is called.
    Submit("");
    Submit("!");
    EXPECT_EQ(rename.Calls(), 0);
}

TEST_F(ChangeNameDialogTest, ATakenNameOffersOthersWhichAreSentAtOnce) {
    // The first request gets this refusal and later ones get the echoing answer below, so the
    // tapped suggestion comes back as the final name.
    rename.AnswerOnce({.errorCode = "Taken", .errorMessage = "That name is taken."});
    rename.AnswerWith([](std::string name) { return ChangeNameResult{.success = true, .finalName = name}; });
    Submit("stasia");
    EXPECT_EQ(rename.LastRequest(), "Anastasia");
    EXPECT_TRUE(Sees("That name is taken."));
    Shot("change_name");
    game.Tap("@Sug2");
    game.Wait(0.3);
    EXPECT_TRUE(Sees("Welcome, " + rename.LastRequest() + "!"));
    EXPECT_EQ(closings, 1);
    EXPECT_FALSE(ChangeNameDialog::Instance());
}

TEST_F(ChangeNameDialogTest, AFaultLeavesItUsable) {
    rename.Throw();
    Submit("bel");
    EXPECT_TRUE(Sees("Network error. Try again."));
    game.Tap("Cancel");
    EXPECT_EQ(closings, 1);
}

TEST_F(ChangeNameDialogTest, AnAnswerForAnotherAccountIsDroppedSilently) {
    rename.Hang();
    Submit("bel");
    // While a request is pending, Cancel must not close the dialog, so "Saving..." is still there
    // when the account changes.
    game.Tap("Cancel");
    EXPECT_TRUE(Sees("Saving..."));
    SwitchAccount("player-2");
    rename.Release({.success = true, .finalName = "Anabel"});
    game.Wait(0.5);
    EXPECT_FALSE(ChangeNameDialog::Instance());
    EXPECT_FALSE(Sees("Welcome"));
    // The dialog goes away without its closing callback, because that callback belongs to the
    // account that has left.
    EXPECT_EQ(closings, 0);
}

TEST_F(ChangeNameDialogTest, TheHeadersFollowTheProfileAndTheNameOpensTheDialog) {
    const Widget root = Widget::Overlay("Canvas", 0);
    auto& header = root.With<PlayerProfileWidget>();
    header.playerNameText = root.Add("Name").Centered({80, 30}).Text("");
    header.xpText = root.Add("Xp").Top({400, 30}).Text("");
    auto& banner = root.With<UserLevelBanner>();
    banner.xpValueText = root.Add("BannerXp").Bottom({400, 30}).Text("");
    profile->experience = 120;
    game.Wait(0.1);
    const int64_t toNext = PlayerLevelDatabase::GetActive()->XpToNext(1, profile->xpCurveVersion);
    EXPECT_EQ(header.playerNameText->GetText(), "ANA");
    EXPECT_EQ(header.xpText->GetText(), "120 / " + std::to_string(toNext) + " XP");

    // At the top level there is no next threshold to count towards, so the banner shows MAX in
    // place of a fraction.
    profile->playerLevel = PlayerLevelDatabase::GetActive()->maxLevel;
    game.Tap("1100,570");
    EXPECT_EQ(banner.xpValueText->GetText(), "MAX");
    EXPECT_TRUE(Sees("Choose Your Name"));
}

}  // namespace
}  // namespace qv
