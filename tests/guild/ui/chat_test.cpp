// The chat overlay: where it opens, what it says offline, and whose messages it keeps.
#include "guild/ui/chat_controller.h"
#include "guild/ui/ugc_terms_gate.h"
#include "platform/prefs.h"
#include "support/signed_in_game_test.h"
#include "ui/common/overlay_registry.h"

namespace qv::test {
namespace {

class ChatTest : public SignedInGameTest {
protected:
    ChatTest() {
        profile->tutorialComplete = true;
        profile->tutorialStep = 100;
    }
    void OpenFromTheMenu() {
        ChatController::Bootstrap();  // as the game's start does
        game.Load("MainMenu");
        game.Wait(2);
        game.Tap("Community");
        game.Wait(0.5);
    }
};

TEST_F(ChatTest, OfflineTheCommunityButtonOpensAChatThatSaysItNeedsTheServer) {
    OpenFromTheMenu();
    ASSERT_TRUE(ChatController::IsOpen());
    EXPECT_TRUE(OverlayRegistry::AnyOpen({OverlayKind::Chat}));  // popups that open by themselves wait
    EXPECT_TRUE(Sees("Chat needs the game server. Play online to talk with other players."));
    Shot("chat_offline");
    game.Tap("@Icon_Back");
    game.Wait(0.5);
    EXPECT_FALSE(ChatController::IsOpen());
    EXPECT_FALSE(OverlayRegistry::AnyOpen({OverlayKind::Chat}));
}

TEST_F(ChatTest, AnotherAccountNeverSeesTheChatOfTheFormerOne) {
    GoOnline();
    Prefs::SetInt(std::string(UgcTermsGate::PreferencePrefix) + UgcTermsGate::CurrentVersion, 1);
    OpenFromTheMenu();
    game.Tap("@InputField_02");
    game.Type("meet at the gate");
    game.Tap("SEND");
    game.Wait(0.5);
    EXPECT_TRUE(Sees("meet at the gate"));
    ChatController::Close();

    SwitchAccount("another-player");
    EXPECT_TRUE(ChatController::Instance()->CachedFor(ChatController::Channel::Global).empty());
    ChatController::Instance()->Open();
    game.Wait(0.5);
    EXPECT_FALSE(Sees("meet at the gate"));
}

}  // namespace
}  // namespace qv::test
