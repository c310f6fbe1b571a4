// The invitations screen against a scripted server: the live board and a claim that the server later refuses, binding
// a friend's code, and the states of a program that is not open.
#include "referral/referral_popup.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "engine/host/window.h"
#include "engine/render/text/text_layout.h"
#include "engine/scene/scenes.h"
#include "engine/ui/text.h"
#include "menu/menu_fixture.h"
#include "platform/device.h"
#include "referral/referral_manager.h"
#include "referral/rules/referral_board.h"
#include "support/test_time.h"
#include "support/tracked_events.h"
#include "ui/common/localization_manager.h"
#include "ui/common/toast.h"

namespace qv::test {
namespace {

constexpr const char* kFriend = "RI1-0123456789ABCDEF01234567";

// The server is scripted before the menu opens, since the screen reads its program and board on
// opening. Later tests replace these answers and then open the screen or retry.
class ReferralPopupTest : public MenuTest {
protected:
    ReferralPopupTest() {
        GoOnline();
        backend->On(&IReferralBackend::GetReferralProgramAsync).Answer(Program());
        backend->On(&IReferralBackend::GetReferralOverviewAsync).Answer(Board());
    }
    // An inviter with a code. The limits of level 10 and 7 days appear in the text for a player
    // whose code is still locked.
    static ReferralProgramResult Program() {
        return {.success = true,
                .enabled = true,
                .canInvite = true,
                .status = "active",
                .referralCode = "QVABCD2345",
                .maxFinalRewardsPerReferrer = 1,
                .referrerMinLevel = 10,
                .referrerMinAccountAgeDays = 7,
                .milestones = ReferralBoard::PreviewMilestones()};
    }
    // The name holds markup to show that a player's text is drawn as typed. The friend is level 6
    // with one active day and two account days, and of the milestones only level_5 can be claimed.
    static ReferralOverviewResult Board() {
        ReferralInviteeStatus friendRow{.inviteeReference = kFriend,
                                        .displayName = "<b>Rook</b>",
                                        .playerLevel = 6,
                                        .verifiedActiveDays = 1,
                                        .accountAgeDays = 2};
        for (const auto& milestone : ReferralBoard::PreviewMilestones()) {
            friendRow.milestones.push_back(
                {.id = milestone.id, .eligible = milestone.id == "level_5", .definition = milestone});
        }
        return {.success = true, .enabled = true, .maxFinalRewardsPerReferrer = 1, .invitees = {friendRow}};
    }
    // The window is sized before the menu opens, and the half second gives the board time to
    // arrive and settle before a test looks for its text.
    void OpenInvites(WindowSize size = {1920, 1080}) {
        game.Resize(size);
        OpenMenu();
        Press("Invite");
        game.Wait(0.5);
    }
    void ShotAtBothSizes(const std::string& name) { ExpectReadableInSmallWindows(name); }
};

TEST_F(ReferralPopupTest, AClaimShowsItsRewardAtOnceAndARefusalTakesItBack) {
    TrackedEvents events;
    OpenInvites();
    EXPECT_TRUE(events.Count("referral_surface_opened") > 0);
    EXPECT_TRUE(Sees("<b>Rook</b>"));  // a name as it was typed
    EXPECT_TRUE(Sees("<b>Rook</b>  \xE2\x80\xA2  NEXT REWARD"));
    EXPECT_TRUE(Sees("1 / 5"));
    // One day is a day, wherever a count of days is written.
    EXPECT_TRUE(
        Sees("Reach level 5  \xE2\x80\xA2  Play on 1 verified day  \xE2\x80\xA2  Account age: 1 day  \xE2\x80\xA2  "
             "Level 6  \xE2\x80\xA2  1 verified day  \xE2\x80\xA2  2 account days"));
    ShotAtBothSizes("referral_live");
    // A desktop has no share sheet: the invite goes to the clipboard, with the code.
    Press("SHARE INVITE");
    EXPECT_TRUE(Sees("Invite copied. You can paste it into any message."));
    EXPECT_EQ(events.Last("referral_invite_shared")["delivery"].AsString(), "clipboard");
    EXPECT_THAT(Clipboard::Text(), testing::StartsWith("Join me in Quorvane! Install the game, open Invite, and enter "
                                                       "code QVABCD2345."));

    auto& claim = backend->On(&IReferralBackend::ClaimReferralMilestoneAsync);
    // With the server silent, the gold and the message that follow must come from the claim's own
    // projection.
    claim.Hang();
    const int64_t gold = profile->gold;
    Press("CLAIM");
    EXPECT_TRUE(Sees("Reward received: 5,000 Gold"));
    EXPECT_EQ(profile->gold, gold + 5000);
    // The reward is shown, but the claim is still owed to the server. As long as it is pending it
    // can be taken back.
    EXPECT_TRUE(OptimisticClaimCoordinator::HasPendingReferralClaims());
    Press("OK");
    EXPECT_TRUE(Sees("CLAIMED"));
    ShotAtBothSizes("referral_claimed");

    ASSERT_TRUE(StepUntil([&] { return claim.Calls() == 1; }, 10));
    const ReferralClaimRequest sent = claim.LastRequest();
    EXPECT_EQ(sent.inviteeReference, kFriend);
    EXPECT_EQ(sent.milestoneId, "level_5");
    // The refusal repeats the request's id, friend and milestone so that it counts as the answer
    // to this very claim.
    claim.Release({.requestId = sent.requestId,
                   .inviteeReference = sent.inviteeReference,
                   .milestoneId = sent.milestoneId,
                   .errorCode = "milestone_not_reached"});
    game.Wait(1);
    // Exactly the projected 5,000 are taken back, which returns the balance to what it was before
    // the tap.
    EXPECT_EQ(profile->gold, gold);
    EXPECT_FALSE(OptimisticClaimCoordinator::HasPendingReferralClaims());
    // The reward had already been announced, so the player has to be told why it went away.
    EXPECT_TRUE(Sees("Your friend has not reached this reward yet."));
    EXPECT_TRUE(events.Count("reward_projection_rollback") > 0);
}

TEST_F(ReferralPopupTest, TheNextMilestonesBarShowsItsShareAndTheTitleStandsClearOfTheMedallion) {
    ReferralOverviewResult board = Board();
    board.invitees[0].milestones[0].claimed = true;  // level 10 is next: level 6 of 10, 1 of 2 days, 2 of 2
    backend->On(&IReferralBackend::GetReferralOverviewAsync).Answer(board);
    OpenInvites();
    // Two shapes of window, wide and 4:3, because the layout is scaled differently in each and the
    // checks must hold in both.
    for (const WindowSize size : {WindowSize{1920, 1080}, {1024, 768}}) {
        game.Resize(size);
        game.Wait(0.2);
        const Node* track = Scenes::Find("ProgressTrack");
        const Node* fill = Scenes::Find("ProgressTrack/Fill");
        ASSERT_TRUE(track && fill);
        // World rectangles are in the window's pixels and local ones in layout units. Their ratio
        // turns a margin in layout units into pixels at the current size.
        const float scale = track->WorldRect().width / track->LocalRect().width;
        // A fill with the right width but no height would be invisible, so the height is checked
        // as well.
        EXPECT_GT(fill->WorldRect().height, 0.5f * scale);
        // The parts stand at 6/10 = 0.6, 1/2 = 0.5 and 2/2 = 1, and the bar shows the least of
        // them: half the track, less an inset of 4 units.
        EXPECT_NEAR(fill->WorldRect().width, 0.5f * track->WorldRect().width - 4 * scale, 1);
        // The first letter of the title on its band, not only its box, begins to the right of the medallion.
        const Node* title = Scenes::Find("TitleBand/Title");
        // The bounds of the letters themselves, in the title's local units. Taking away the local
        // left edge and scaling gives the place in the window where the first letter begins.
        const Rect glyphs = title->GetComponent<Text>()->Typeset().Bounds();
        const float glyphsLeft = title->WorldRect().x + (glyphs.x - title->LocalRect().x) * scale;
        EXPECT_GT(glyphsLeft, Scenes::Find("Frame/FriendsMedallion")->WorldRect().Right() + 2 * scale);
    }
}

TEST_F(ReferralPopupTest, TheDanishBoardAndCodePanelsFitAtTheSmallWindows) {
    ReferralProgramResult program = Program();
    // Opens the entry for a friend's code, which the second picture needs.
    program.canBindReferral = true;
    backend->On(&IReferralBackend::GetReferralProgramAsync).Answer(program);
    // Set before the menu opens, so that its labels are built in Danish and the Danish button
    // names below can be found.
    LocalizationManager::SetLanguage(AppLanguage::Danish);
    OpenMenu();
    // The two escapes are the UTF-8 bytes of é. The second one ends at the r because that is not a
    // hexadecimal digit.
    Press("Invit\xC3\xA9r");
    EXPECT_TRUE(Sees("BELØNNINGSBRÆTTET"));
    ShotAtBothSizes("referral_live_da");
    Press("JEG HAR EN KODE");
    ShotAtBothSizes("referral_bind_editor_da");
    // The language is shared by the whole process, so it is put back for the tests that run after
    // this one.
    LocalizationManager::SetLanguage(AppLanguage::English);
}

TEST_F(ReferralPopupTest, AFriendsCodeIsReadAsTypedAndLinkedAfterItsIndexIsReady) {
    ReferralProgramResult program = Program();
    // The player may not invite yet and has no code, but can still enter someone else's.
    program.canInvite = false;
    program.referralCode.clear();
    program.canBindReferral = true;
    backend->On(&IReferralBackend::GetReferralProgramAsync).Answer(program);
    backend->On(&IReferralBackend::GetReferralOverviewAsync).Answer({.success = true, .enabled = true});
    OpenInvites();
    EXPECT_TRUE(Sees("Your invite code unlocks at level 10 after 7 account days."));
    EXPECT_TRUE(Sees("No friends have joined with your code yet. Share it to get started!"));
    // Without a code, sharing and copying are gray and say why, and put nothing on the clipboard.
    Clipboard::SetText("");
    for (const char* button : {"ShareButton", "CopyButton"}) {
        EXPECT_EQ(Widget(Scenes::Find(button)).With<Image>().GetSprite().Name(), "button_gray") << button;
        // Lets the message from the previous button fade. Otherwise the check after the tap could
        // pass on the old message.
        game.Wait(3);
        EXPECT_FALSE(Toast::IsShowing());
        game.Tap(std::string("@") + button);
        game.Wait(0.2);
        EXPECT_TRUE(Toast::IsShowing()) << button;
    }
    EXPECT_EQ(Clipboard::Text(), "");

    Press("I HAVE A CODE");
    Press("USE CODE");  // nothing typed yet
    EXPECT_TRUE(Sees("Enter a valid invite code."));
    // An empty field is refused before the question is asked, so no confirmation opens.
    EXPECT_FALSE(Sees("USE INVITE CODE?"));
    game.Tap("@CodeInput");
    // Letters are raised to capitals, the hyphen is kept and the "!" is dropped, which gives
    // QVAB-CD both in the field and in the request.
    game.Type("qvab-c!d");
    EXPECT_TRUE(Sees("QVAB-CD"));
    ShotAtBothSizes("referral_bind_editor");

    auto& bind = backend->On(&IReferralBackend::BindReferralAsync);
    // The first bind finds the index not ready and the second succeeds. The player taps once, and
    // the repeat is the manager's work.
    bind.AnswerOnce({.indexPending = true, .errorCode = "index_pending", .retryAfterMs = 10});
    bind.Answer({.success = true, .bound = true, .programVersion = 1, .rewardPolicyVersion = 1});
    // This program is scripted before the bind is sent, so that the read after linking already
    // shows the inviter.
    program.canBindReferral = false;
    program.hasReferrer = true;
    program.referrerDisplayName = "Marla";
    backend->On(&IReferralBackend::GetReferralProgramAsync).Answer(program);
    // Opens the question and sends nothing yet, because a link cannot be changed later.
    Press("USE CODE");
    EXPECT_TRUE(Sees("Use code QVAB-CD? A referral can only be linked once and cannot be changed later."));
    TrackedEvents events;
    // The button in the question has the same label as the one behind it, so the path through
    // ButtonRow picks the right one.
    Press("@ButtonRow/USE CODE");
    // Long enough for the first answer, the pause of at least 250 ms and the second sending.
    game.Wait(1);
    ASSERT_EQ(bind.Calls(), 2);
    EXPECT_EQ(bind.Request(0).requestId, bind.Request(1).requestId);  // the same request, sent again
    EXPECT_EQ(bind.Request(0).referralCode, "QVAB-CD");
    EXPECT_TRUE(Sees("Code linked. Your inviter earns rewards as you play."));
    EXPECT_TRUE(Sees("Invited by Marla"));
    EXPECT_TRUE(events.Count("referral_code_linked") > 0);
    ShotAtBothSizes("referral_linked");
}

TEST_F(ReferralPopupTest, ACodeThatHasBoundItsPlayersIsRefusedForGood) {
    ReferralProgramResult program = Program();
    program.canBindReferral = true;
    backend->On(&IReferralBackend::GetReferralProgramAsync).Answer(program);
    // The server gives both a code and an English sentence. The Danish screen has to go by the
    // code, or it would show the English words.
    backend->On(&IReferralBackend::BindReferralAsync)
        .Answer({.errorCode = "referrer_cap_reached", .errorMessage = "This invite code has reached its limit."});
    LocalizationManager::SetLanguage(AppLanguage::Danish);
    OpenMenu();
    Press("Invit\xC3\xA9r");
    Press("JEG HAR EN KODE");
    game.Tap("@CodeInput");
    game.Type("QVFULL2345");
    Press("BRUG KODE");
    // Confirms the question that the first press opened; its button carries the same label.
    Press("@ButtonRow/BRUG KODE");
    game.Wait(1);
    EXPECT_TRUE(Sees("Denne invitationskode har nået sin grænse."));
    // The general "try again" text would mislead here, since trying this code again cannot help.
    EXPECT_FALSE(Sees("Vennefremskridt er midlertidigt utilgængeligt. Prøv igen."));
    ShotAtBothSizes("referral_code_cap_da");
    LocalizationManager::SetLanguage(AppLanguage::English);
}

TEST_F(ReferralPopupTest, AProgramThatIsNotOpenSaysWhyAndARetryAsksAgain) {
    // Neither a success nor a status, only an error code: the screen shows the unavailable state
    // and offers a retry.
    backend->On(&IReferralBackend::GetReferralProgramAsync).Answer({.errorCode = "retryable"});
    OpenInvites();
    EXPECT_TRUE(Sees("TEMPORARILY UNAVAILABLE"));
    EXPECT_TRUE(Sees("Referral progress is temporarily unavailable. Please try again."));
    ShotAtBothSizes("referral_unavailable");

    // A status written in any case that says the program is being prepared reads as coming soon, without a retry.
    backend->On(&IReferralBackend::GetReferralProgramAsync).Answer({.success = true, .status = "Config_Pending"});
    // The retry has to ask the server again and not reuse the failed answer, or the new status
    // would not be seen.
    Press("RETRY");
    game.Wait(0.5);
    EXPECT_TRUE(Sees("INVITATIONS COMING SOON"));
    EXPECT_TRUE(Sees("Invites are being prepared. The reward roadmap is ready below; no code can be linked yet."));
    // Waiting for a program to open is not a failure, so no retry is offered.
    EXPECT_FALSE(Sees("RETRY"));
    game.Back();
    EXPECT_EQ(ReferralPopup::Current(), nullptr);  // the back key closes the invitations
}

TEST_F(ReferralPopupTest, AValidCodeTypedWhileSignedOutAsksToSignIn) {
    // Only the sign-in is missing; the code below is well formed, so the message must speak of
    // signing in.
    backend->authenticated = false;
    const ReferralBindResult answer = Await(ReferralManager::BindAsync("QVABCD2345"));
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.errorMessage, "Sign in to link an invite code.");
    // The form of the code is checked before the sign-in, so a malformed one gets its own message
    // even while signed out.
    EXPECT_EQ(Await(ReferralManager::BindAsync("!!")).errorMessage, "Enter a valid invite code.");
    // Both refusals are decided on the device, and no bind reaches the server.
    EXPECT_EQ(backend->On(&IReferralBackend::BindReferralAsync).Calls(), 0);
}

}  // namespace
}  // namespace qv::test
