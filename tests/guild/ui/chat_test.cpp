// The chat overlay: where it opens, what it says offline, and whose messages it keeps.
#include <limits>

#include "app/global_escape_handler.h"
#include "engine/scene/scenes.h"
#include "guild/ui/chat_controller.h"
#include "guild/ui/ugc_terms_gate.h"
#include "platform/prefs.h"
#include "support/signed_in_game_test.h"
#include "ui/common/localization_manager.h"
#include "ui/common/overlay_registry.h"

namespace qv::test {
namespace {

// Stays offline unless a test calls GoOnline, which the tests that send messages do before they
// open the menu.
class ChatTest : public SignedInGameTest {
protected:
    ChatTest() {
        profile->tutorialComplete = true;
        profile->tutorialStep = 100;
    }
    // The chat is opened through the menu's own button and not by a direct call, so the button's
    // wiring is tested as well.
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
    // The round close in the corner, as every popup's, in place of a back arrow.
    EXPECT_FALSE(Scenes::Find("Icon_Back", Inactive::Include));
    game.Tap("@ChatPanel/CloseX");
    game.Wait(0.5);
    EXPECT_FALSE(ChatController::IsOpen());
    EXPECT_FALSE(OverlayRegistry::AnyOpen({OverlayKind::Chat}));

    // The device's back key and a tap beside the panel close it too, and the menu stays.
    Node::Create("GlobalEscapeHandler").AddComponent<GlobalEscapeHandler>();  // as the boot scene holds
    game.Tap("Community");
    game.Wait(0.5);
    // The chat has to use up the key press itself: the overlay closes, and the scene check below
    // shows that the menu did not act on it too.
    game.Back();
    game.Wait(0.5);
    EXPECT_FALSE(ChatController::IsOpen());
    EXPECT_EQ(Scenes::ActiveName(), "MainMenu");
    game.Tap("Community");
    game.Wait(0.5);
    // A point on the screen and not a node's name, because the tap must land outside the panel.
    game.Tap("40,540");
    game.Wait(0.5);
    EXPECT_FALSE(ChatController::IsOpen());
}

TEST_F(ChatTest, AnotherAccountNeverSeesTheChatOfTheFormerOne) {
    GoOnline();
    // Without this acceptance SEND would bring up the community rules and the message would not
    // appear.
    Prefs::SetInt(std::string(UgcTermsGate::PreferencePrefix) + UgcTermsGate::CurrentVersion, 1);
    OpenFromTheMenu();
    game.Tap("@InputField_02");
    game.Type("meet at the gate");
    game.Tap("SEND");
    game.Wait(0.5);
    EXPECT_TRUE(Sees("meet at the gate"));
    ChatController::Close();

    // The switch alone must empty the cache, which is why it is checked before Open. The later
    // check covers the drawn rows, which could outlive the cached ones.
    SwitchAccount("another-player");
    EXPECT_TRUE(ChatController::Instance()->CachedFor(ChatController::Channel::Global).empty());
    ChatController::Instance()->Open();
    game.Wait(0.5);
    EXPECT_FALSE(Sees("meet at the gate"));
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// The index behaves as a remainder: 602,801 is 7 x 86,114 + 3, so "abc" gets 3 of 7. A count of 0
// gives 0 instead of a division by zero.
TEST(ChatGuildHallStylerTest, ASenderAlwaysWearsTheSameBadge) {
    const struct {
        const char* key;
        int count;
        int index;
    } cases[] = {{"abc", 7, 3}, {"abc", 1, 0}, {"abc", 0, 0}, {"", 7, 3}, {"player-42", 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(ChatGuildHallStyler::StableIndex(c.key, c.count), c.index) << c.key;
    // 602,801 for "abc"; a long id wraps as a 32-bit product and stays within the list.
    EXPECT_EQ(ChatGuildHallStyler::StableIndex("abc", 1'000'000), 602'801);
    // A wrapped 32-bit value can be negative when it is signed, and in C++ its remainder would
    // then be negative too, so the lower bound is checked as well.
    const int index = ChatGuildHallStyler::StableIndex("a-very-long-player-identifier-0123456789", 6);
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 6);
}

TEST(ChatLayoutTest, AnUnusableSafeAreaGivesTheWholeScreenAndThePanelScalesWithinItsBounds) {
    const Vec2 screen{1920, 1080};
    const Rect whole{0, 0, 1920, 1080};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Ordinary comparisons with NaN are false, so a range check written as "less than" would let
    // this rectangle through.
    EXPECT_EQ(ChatController::SanitizeSafeArea({nan, 0, 100, 100}, screen), whole);
    EXPECT_EQ(ChatController::SanitizeSafeArea({0, 0, 0.5f, 900}, screen), whole);
    EXPECT_EQ(ChatController::SanitizeSafeArea({2000, 0, 100, 1080}, screen), whole);  // nothing left once clamped
    // The left edge moves from -50 to 0 while the right edge stays at 1750, giving a width of
    // 1750. The top edge, 40 + 2000, is cut to 1080, giving a height of 1040.
    EXPECT_EQ(ChatController::SanitizeSafeArea({-50, 40, 1800, 2000}, screen), (Rect{0, 40, 1750, 1040}));
    // At full height the formula in the last check would give 1080 * 0.94 / 1260, about 0.81,
    // which is held to 0.61. A narrow area gives 0.46, and a height of 0.7 gives about 0.564,
    // between the two and so left as computed.
    EXPECT_FLOAT_EQ(ChatController::PanelScale({1, 1}), 0.61f);
    EXPECT_FLOAT_EQ(ChatController::PanelScale({0.3f, 1}), 0.46f);
    EXPECT_FLOAT_EQ(ChatController::PanelScale({1, 0.7f}), 0.7f * 1080 * 0.94f / 1260);
}

// Adds nothing to ChatTest; it only gives the style test a suite name of its own.
class ChatStyleTest : public ChatTest {};

TEST_F(ChatStyleTest, TheGuildHallLookIsBuiltOnceAndEachRowWearsOneBadge) {
    GoOnline();
    Prefs::SetInt(std::string(UgcTermsGate::PreferencePrefix) + UgcTermsGate::CurrentVersion, 1);
    OpenFromTheMenu();
    game.Tap("@InputField_02");
    game.Type("for the guild");
    game.Tap("SEND");
    game.Wait(0.5);
    const Widget panel = Scenes::Find("ChatPanel");
    ASSERT_TRUE(panel);
    // The open chat already wears the look, so this second styler on the same panel must find the
    // existing chrome and add no other.
    ChatGuildHallStyler again(panel, panel.Find("Bottom/InputField_02"));
    again.ApplyShell();
    int chromes = 0;
    for (Node* child : panel->Children()) chromes += child->Name() == "GuildHallChrome";
    EXPECT_EQ(chromes, 1);
    EXPECT_EQ(panel->Children().front()->Name(), "GuildHallChrome");  // behind the panel's own content
    EXPECT_TRUE(panel.Find("GuildHallHeader/TitlePlaque/Text_Title"));

    const Widget row = panel.Find("Middle_ScrollRect/Viewport/Content/List");
    ASSERT_TRUE(row);
    int badges = 0;
    // Starts again from zero on each call, so the same count can be repeated after the row is
    // restyled.
    const auto count = [&] {
        badges = 0;
        for (Node* child : row["NameTime"]->Children()) badges += child->Name() == "IdentityPennant";
    };
    count();
    EXPECT_EQ(badges, 1);
    // The row is styled again for a different sender, which must not leave a second badge beside
    // the first.
    ChatGuildHallStyler(panel, {}).StyleMessage(row, true, "someone");
    count();
    EXPECT_EQ(badges, 1);

    // The image is held across the change of tab, so both colors are read from the same node:
    // first while Global is shown, then once Guild has taken its place.
    const Ref<Image> tab = panel.Find("Top/TabMenu_Middle_01/Tab_Global/Bg");
    EXPECT_EQ(tab->GetColor(), Color::Hex(0x693594));
    game.Tap("GUILD");
    game.Wait(0.3);
    EXPECT_EQ(tab->GetColor(), ChatGuildHallStyler::PlumDeep);
    EXPECT_TRUE(Sees(LocalizationManager::Get("community.join_guild")));  // no guild: only the notice
}

}  // namespace
}  // namespace qv::test
