// The older guild screens that only show what their scenes hold.
#include "engine/scene/scenes.h"
#include "guild/ui/prototype/guild_browser_controller.h"
#include "guild/ui/prototype/guild_home_controller.h"
#include "guild/ui/prototype/guild_screen_controller.h"
#include "support/game_test.h"
#include "support/test_log.h"

namespace qv::test {
namespace {

// Goes through the root nodes of the loaded scenes and returns the first component of that type,
// or null if no root gives one.
template <class T>
T* FindInScene() {
    for (Node* root : Scenes::Roots()) {
        if (T* found = root->GetComponent<T>()) return found;
    }
    return nullptr;
}

class GuildPrototypes : public GameTest {
protected:
    // Loads the scene and gives it a second to start before looking for its controller. It returns
    // a reference, so a missing controller throws and fails the test instead of passing a null on.
    template <class T>
    T& Open(const char* scene) {
        game.Load(scene);
        game.Wait(1);
        T* controller = FindInScene<T>();
        if (!controller) throw std::runtime_error("no controller in the scene");
        return *controller;
    }
};

TEST_F(GuildPrototypes, TheBrowserSortsByItsTabsHidesFullGuildsWhenOpenAndOnlyLogsAJoin) {
    auto& browser = Open<prototype::GuildBrowserController>("GuildBrowserPrototype");
    EXPECT_TRUE(Sees("Ember Wardens"));
    EXPECT_TRUE(Sees("42.5%"));
    EXPECT_TRUE(Sees("412,000"));
    Shot("guild_browser_prototype");
    // Asks the browser for its order anew at each call, so the same lambda serves after every tap
    // on a tab.
    const auto names = [&] {
        std::vector<std::string> list;
        for (const auto& guild : browser.Sorted()) list.push_back(guild.id);
        return list;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"g-ember", "g-lantern", "g-tide", "g-rook", "g-moss"}));
    game.Tap("LEVEL");
    EXPECT_EQ(names(), (std::vector<std::string>{"g-lantern", "g-tide", "g-ember", "g-rook", "g-moss"}));
    game.Tap("MEMBERS");
    EXPECT_EQ(names(), (std::vector<std::string>{"g-lantern", "g-ember", "g-rook", "g-tide", "g-moss"}));

    game.Tap("Ember Wardens");
    game.Tap("Join");
    EXPECT_TRUE(WasLogged("Join guild: Ember Wardens"));
    // With 20 of 20 members the button reads Full instead of Join, and a tap on it must log
    // nothing.
    game.Tap("Lantern Keep");
    EXPECT_TRUE(Sees("Full"));
    EXPECT_TRUE(Sees("20/20"));
    game.Tap("Full");
    EXPECT_FALSE(WasLogged("Join guild: Lantern Keep"));
    game.Tap("OPEN");
    // OPEN does more than drop the full g-lantern from the MEMBERS order: g-tide stands before
    // g-rook again, as in the list that the browser opened with.
    EXPECT_EQ(names(), (std::vector<std::string>{"g-ember", "g-tide", "g-rook", "g-moss"}));
    game.Tap("CREATE");
    EXPECT_TRUE(WasLogged("Create guild"));
}

TEST_F(GuildPrototypes, TheHomeShowsFourRowsCountsOnlineOverAllAndLocksALeadersActions) {
    auto& home = Open<prototype::GuildHomeController>("GuildHomePrototype");
    Shot("guild_home_prototype");
    EXPECT_TRUE(Sees("Serah Quill"));
    EXPECT_EQ(home.memberList->Children().size(), 4u);  // the fifth and sixth members are counted, not listed
    EXPECT_TRUE(Sees("6/20"));
    EXPECT_TRUE(Sees("3,250 / 5,000"));
    EXPECT_EQ(home.statOnline->GetText(), "4");
    // 3,250 of 5,000 is 0.65 of the bar.
    EXPECT_FLOAT_EQ(home.expBarFill->FillAmount(), 0.65f);
    EXPECT_FALSE(home.inviteButton->IsInteractable());  // the scene's viewer is an officer
    // Changing the role has to update the button and its lock chip together, without loading the
    // scene again.
    home.SetPlayerRole(GuildRole::Leader);
    EXPECT_TRUE(home.inviteButton->IsInteractable());
    EXPECT_FALSE(home.inviteLockChip->IsActive());

    // 9,000 is above the 5,000 of this level, so the bar ends at 1 and the text at 5,000 / 5,000.
    // The check after 0.2 s catches the bar on its way, and after 1.2 s it has arrived.
    home.SetExp(9000, true);  // clamped, and eased there
    game.Wait(0.2);
    EXPECT_LT(home.expBarFill->FillAmount(), 1);
    game.Wait(1);
    EXPECT_FLOAT_EQ(home.expBarFill->FillAmount(), 1);
    EXPECT_TRUE(Sees("5,000 / 5,000"));
}

TEST_F(GuildPrototypes, TheMyGuildScreenPadsItsRosterLogsItsActionsAndShowsEmptyStates) {
    auto& screen = Open<prototype::GuildScreenController>("GuildScreenPrototype");
    EXPECT_TRUE(Sees("3,880 / 6,000"));
    game.Tap("DONATE");
    EXPECT_TRUE(WasLogged("Guild action: donate"));
    // The locked tap is checked before the unlocking, because the same message is expected in the
    // log afterwards.
    game.Tap("MANAGE");
    EXPECT_FALSE(WasLogged("Guild action: manage"));  // locked in the scene
    screen.SetActionLocked("manage", false);
    game.Tap("MANAGE");
    EXPECT_TRUE(WasLogged("Guild action: manage"));

    using prototype::MemberData, prototype::MemberRole, prototype::MemberStatus;
    // Three members are fewer than the 20 places, so the screen fills the other 17 rows with empty
    // slots. The counter still reads 3/20, since padding rows are not members.
    screen.PopulateMembers({{"Corvin", MemberRole::Leader, 52'300, MemberStatus::Online},
                            {"Ilsa", MemberRole::Officer, 48'010, MemberStatus::Offline},
                            {"Pell", MemberRole::Member, 12'000, MemberStatus::Online}},
                           true);
    EXPECT_EQ(screen.RowCount(), 20);
    EXPECT_EQ(screen.Selected(), 0);
    EXPECT_TRUE(Sees("3/20"));
    EXPECT_TRUE(Sees("52,300"));
    int empty = 0;
    for (Node* row : screen.memberContent->Children()) {
        const auto* view = row->GetComponent<prototype::MemberRowView>();
        // Passes over the three real members, so the texts below are checked on padding rows only.
        // An empty slot has its own status in the data but shows the word Offline.
        if (view->Data().status != MemberStatus::Empty) continue;
        ++empty;
        EXPECT_EQ(view->memberName->GetText(), "Empty Slot");
        EXPECT_EQ(view->memberRole->GetText(), "-");
        EXPECT_EQ(view->memberStatus->GetText(), "Offline");
    }
    EXPECT_EQ(empty, 17);
    game.Tap("Pell");
    // The selection is the index of the row: Pell is the third member, so 2.
    EXPECT_EQ(screen.Selected(), 2);

    // An empty list and an empty text each bring up a placeholder. The announcement's placeholder
    // is in italics.
    screen.SetActivity({});
    screen.SetAnnouncement("");
    game.Wait(0.2);
    EXPECT_TRUE(Sees("Welcome to the guild! New activity will show up here."));
    EXPECT_TRUE(Sees("No announcement yet - the guild leader can post one."));
    EXPECT_TRUE(screen.announcementText->Style().italic);
    screen.SetActivity({{"Ilsa", "gave 2,000 gold to the guild", false}});
    screen.SetAnnouncement("Raid at <b>eight</b>");
    game.Wait(0.2);
    EXPECT_TRUE(Sees("gave 2,000 gold to the guild"));
    EXPECT_TRUE(Sees("Raid at <b>eight</b>"));  // written by a player, so shown as written
    Shot("guild_screen_prototype");
    // With no members there is no row to select, so the selection is -1 rather than 0.
    screen.PopulateMembers({}, false);
    EXPECT_EQ(screen.Selected(), -1);
    EXPECT_TRUE(Sees("0/20"));
}

}  // namespace
}  // namespace qv::test
