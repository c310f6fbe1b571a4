// The guild screen on the offline guild backend, played through real taps.
#include "base/clock.h"
#include "base/data_assets.h"
#include "drive/screen_reader.h"
#include "engine/scene/scenes.h"
#include "engine/ui/widget.h"
#include "guild/service/guild_manager.h"
#include "guild/service/offline/local_guild_pool.h"
#include "guild/ui/guild_assets.h"
#include "guild/ui/ugc_terms_gate.h"
#include "platform/prefs.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

// The tests run against the offline guild backend. Those that need existing guilds save a
// LocalGuildPool, and set playerGuildId where the player is already a member, before the screen is
// loaded. The 500 gems cover the founding price of 200, so a test about being short of gems lowers
// them itself.
class GuildScreenTest : public SignedInGameTest {
protected:
    GuildScreenTest() {
        profile->displayName = "Aria";
        profile->gems = 500;
        profile->gold = 20'000;
        profile->tutorialComplete = true;
        profile->tutorialStep = 100;
    }
    // Loads the scene directly, without the main menu's button. A test must prepare the pool, the
    // profile and the art before this call, since the screen is built from them.
    void Open() {
        game.Load("Guild");
        game.Wait(1);
    }
    // The wait after each tap gives a modal or a redrawn panel time to appear, so the next line
    // can look for it at once.
    void Tap(const std::string& target) {
        game.Tap(target);
        game.Wait(0.5);
    }
    // On a 4:3 window the top bar keeps to the top and the lowest panels reach down to the bottom, with no bands left
    // empty above and below them; then the window is 16:9 again.
    void ExpectTheWholeHeightOfATallWindow(const std::string& shot, std::initializer_list<const char*> lowest) {
        // Heights are measured from the bottom of the window. At 768 the bar's top edge must lie
        // above 729.6, and the lower edge of each named panel below 76.8.
        game.Resize({1024, 768});
        game.Wait(0.2);
        Shot(shot + "_narrow");
        EXPECT_GT(Scenes::Find("TopBar")->WorldRect().Top(), 0.95f * 768);
        for (const char* node : lowest) EXPECT_LT(Scenes::Find(node)->WorldRect().y, 0.1f * 768) << node;
        // Put back so that later taps and shots in the same test meet the usual layout.
        game.Resize({1920, 1080});
        game.Wait(0.2);
    }
    // Works whether or not the rules were accepted before: the gate comes up ahead of the name box
    // only when they were not. It does not wait for the founding to finish beyond the pause in
    // Tap, so callers wait longer before they check the result.
    void CreateGuild(const std::string& name) {
        Tap("+  CREATE GUILD");
        if (Sees("COMMUNITY RULES")) Tap("ACCEPT");
        Tap("@CreateModal/Box/Input");
        game.Type(name);
        Tap("CREATE");
    }
};

TEST_F(GuildScreenTest, ThePlayerFindsGuildsFromTheMainMenuAndFoundsOneBehindTheCommunityRules) {
    game.Load("MainMenu");
    game.Wait(2);
    // This player has no guild, so the button leads to the browser. A member is taken to
    // QV_GuildHome_Pro by the same button.
    Tap("GUILD");
    game.UntilScene("Guild", 10);
    game.Wait(1);
    EXPECT_TRUE(Sees("FIND A GUILD"));
    Shot("guild_browser");

    // Offline the rules are accepted on the device, which no server could confirm.
    EXPECT_FALSE(UgcTermsGate::IsAccepted());
    // The tags in the name are deliberate: were they read as markup, the check for the exact text
    // below would fail.
    CreateGuild("Ember <b>Hall</b>");
    EXPECT_TRUE(UgcTermsGate::IsAccepted());
    game.Wait(1);
    // 500 gems less the price of 200.
    EXPECT_EQ(profile->gems, 300);
    EXPECT_TRUE(Sees("ACTIVITY"));
    EXPECT_TRUE(Sees("Ember <b>Hall</b>"));  // a name the player wrote is drawn as written, tags and all
    EXPECT_TRUE(Sees("GUILD OPTIONS"));
    Shot("guild_my_guild");
    // The founder's view is measured here, and the browser and the guild home get the same check
    // in their own tests, because each has different panels at the bottom.
    ExpectTheWholeHeightOfATallWindow("guild_my_guild", {"MembersPanel", "ActionsPanel", "ChatStrip"});

    Tap("LEVEL REWARDS");
    EXPECT_TRUE(Sees("CURRENT LEVEL 1   +3% GOLD   +2% PLAYER XP"));
    Shot("guild_level_rewards");
    Tap("@GuildRewardsModal/Box/CloseX");
    EXPECT_FALSE(Sees("GUILD LEVEL REWARDS"));
}

// A player short of the price is told so on the button itself, in words that stay within it.
TEST_F(GuildScreenTest, APlayerShortOfGemsReadsWhyOnTheButtonWithinIt) {
    profile->gems = 20;
    Open();
    Tap("+  CREATE GUILD");
    if (Sees("COMMUNITY RULES")) Tap("ACCEPT");
    // The narrower window is the harder case for the text, so the same open modal is measured
    // again after the resize.
    for (const WindowSize size : {WindowSize{1280, 720}, {1024, 768}}) {
        game.Resize(size);
        game.Wait(0.2);
        Shot(fmt::format("guild_create_poor_{}x{}", size.width, size.height));
        // Read anew for each size, because the resize moves and scales the button.
        const Rect button = Scenes::Find("CreateModal/Box/BigBtn")->WorldRect();
        // Without this flag the loop would pass when the label is not shown at all, since no
        // rectangle would be compared.
        bool seen = false;
        for (const ScreenReader::ShownText& shown : ScreenReader::ShownTexts()) {
            if (shown.text != "NOT ENOUGH GEMS") continue;
            seen = true;
            EXPECT_GE(shown.screenRect.x, button.x) << size.width;
            EXPECT_LE(shown.screenRect.Right(), button.Right()) << size.width;
        }
        EXPECT_TRUE(seen) << size.width;
    }
}

// A founding refused with too few gems left grays CREATE, which then tells the price on a tap.
TEST_F(GuildScreenTest, ARefusalThatLeavesTooFewGemsGraysCreateAndATapTellsThePrice) {
    Open();
    Tap("+  CREATE GUILD");
    if (Sees("COMMUNITY RULES")) Tap("ACCEPT");
    Tap("@CreateModal/Box/Input");
    game.Type("Night Watch");
    // The gems are taken away after the modal was drawn as affordable, so CREATE can still be
    // pressed and the refusal comes from the attempt itself.
    profile->gems = 20;
    Tap("CREATE");
    game.Wait(4);
    ASSERT_TRUE(Sees("NOT ENOUGH GEMS"));
    // The label alone could change while the button kept its look, so the sprite is checked too.
    EXPECT_EQ(Widget(Scenes::Find("CreateModal/Box/BigBtn")).With<Image>().GetSprite().Name(), "button_gray");
    // The gray button must still take taps, because the tap is what brings up the explanation of
    // the price.
    Tap("NOT ENOUGH GEMS");
    EXPECT_TRUE(Sees("A guild costs 200 gems: the shop sells more."));
    // Neither the refused founding nor the tap on the gray button may take any gems.
    EXPECT_EQ(profile->gems, 20);
}

TEST_F(GuildScreenTest, TheLeaderPostsAnAnnouncementSetsAPolicyAndLeaves) {
    // Accepting the rules beforehand keeps the gate out of this test, so CreateGuild goes straight
    // to the name box.
    Prefs::SetInt(std::string(UgcTermsGate::PreferencePrefix) + UgcTermsGate::CurrentVersion, 1);
    Open();
    CreateGuild("Night Watch");
    game.Wait(1);

    Tap("EDIT");
    Tap("@AnnounceModal/Box/Input");
    game.Type("Raid at nine");
    Tap("SAVE");
    game.Wait(1);
    EXPECT_TRUE(Sees("Raid at nine"));

    // The word that it was saved still stands as the settings open, and keeps off their buttons and their notice.
    Tap("GUILD OPTIONS");
    // An ASSERT, because the next line reads the toast's rectangle and would follow a null node if
    // the toast had already gone.
    ASSERT_TRUE(Sees("Announcement updated"));
    const Rect toast = Scenes::Find("Toast/ToastBubble")->WorldRect();
    EXPECT_FALSE(toast.Overlaps(Scenes::Find("ManageModal/Box/LifecycleNotice")->WorldRect()));
    // Counting the buttons keeps the overlap check from passing on an empty loop, for instance if
    // the nodes were renamed.
    int buttons = 0;
    for (const Node* child : Scenes::Find("ManageModal/Box")->Children()) {
        // The increment is never zero here, so it does not filter anything: it numbers the button
        // for the failure message. The button's rectangle is shrunk by 10 on each side, so a
        // slight touch at the edge is allowed.
        if (child->Name() == "BigBtn" && ++buttons)
            EXPECT_FALSE(toast.Overlaps(child->WorldRect().Expanded(-10))) << buttons;
    }
    EXPECT_EQ(buttons, 3);  // saving the policy, leaving and cancelling
    Shot("guild_settings");
    Tap("3 DAYS");
    EXPECT_TRUE(Sees("The saved rule applies to existing inactivity immediately."));
    Tap("Save Policy");
    game.Wait(1);
    // Reads the manager's cached guild and not the screen, which shows that the choice reached the
    // record and not only the selected button.
    EXPECT_EQ(GuildManager::CachedCurrentGuild()->inactiveKickDays, 3);

    Tap("GUILD OPTIONS");
    Tap("Leave Guild");
    game.Wait(1);
    EXPECT_TRUE(Sees("FIND A GUILD"));
    // The profile must forget the guild as well, since a leftover id would make the player count
    // as a member.
    EXPECT_TRUE(profile->playerGuildId.empty());
}

TEST_F(GuildScreenTest, TheBrowserJoinsAnOpenGuildAndAMemberCanOnlyLeave) {
    // Builds a guild whose one member is its leader, with memberCount set to match. The leader's
    // id is derived from the guild's, so the two guilds do not share a player.
    const auto guild = [](std::string id, std::string name, GuildPrivacy privacy, int weekly) {
        return std::make_shared<GuildRecord>(GuildRecord{.id = id,
                                                         .name = name,
                                                         .motto = "Onward",
                                                         .level = 3,
                                                         .privacy = privacy,
                                                         .leaderName = "Bram",
                                                         .leaderPlayerId = "bram-" + id,
                                                         .memberCount = 1,
                                                         .capacity = 20,
                                                         .weeklyContribution = weekly,
                                                         .members = {{.name = "Bram", .playerId = "bram-" + id}}});
    };
    // The two guilds differ in privacy and in weekly contribution: 900 against 300 puts Ashen Vale
    // first, and being invite-only it offers an application instead of a direct join.
    LocalGuildPool{
        {guild("a", "Ashen Vale", GuildPrivacy::InviteOnly, 900), guild("b", "Brightwater", GuildPrivacy::Open, 300)}}
        .Save();
    Open();
    EXPECT_TRUE(Sees("ASHEN VALE"));  // the busiest guild is chosen first
    EXPECT_TRUE(Sees("APPLY TO JOIN"));
    Shot("guild_browser_list");
    ExpectTheWholeHeightOfATallWindow("guild_browser_list", {"GuildListPanel", "DetailPanel/JoinGuildButton"});
    Tap("View members");
    EXPECT_TRUE(Sees("Ashen Vale  -  1/20"));
    Shot("guild_browse_members");
    Tap("CLOSE");
    // Brightwater is the only open guild of the two, so JOIN GUILD becomes available after this
    // tap, where Ashen Vale had offered APPLY TO JOIN.
    Tap("OPEN");
    Tap("JOIN GUILD");
    game.Wait(1);
    EXPECT_FALSE(profile->playerGuildId.empty());
    // A plain member gets the leave button in the place where a leader gets GUILD OPTIONS with its
    // policy settings.
    EXPECT_TRUE(Sees("LEAVE GUILD"));
    EXPECT_FALSE(Sees("GUILD OPTIONS"));
    // The first tap, in capitals, opens the question, and the second, in mixed case, confirms it.
    // The names differ only in case, so the spelling matters.
    Tap("LEAVE GUILD");
    Tap("Leave Guild");
    game.Wait(1);
    EXPECT_TRUE(profile->playerGuildId.empty());
}

TEST_F(GuildScreenTest, AMemberLandsInTheGuildHomeWhichShowsTheRealCapacityAndPlayersTextAsWritten) {
    // The stored capacity of 20 is deliberately below the 22 members, so a screen that showed the
    // raw figure would read 22/20.
    GuildRecord guild{.id = "home",
                      .name = "Ivory <i>Tower</i>",
                      .level = 5,
                      .emblemColorIdx = 2,
                      .leaderName = "Bram",
                      .leaderPlayerId = "bram",
                      .memberCount = 22,
                      .capacity = 20};
    guild.members = {{.name = "Bram", .playerId = "bram", .rolePriority = 0},
                     {.name = "Aria", .playerId = profile->playerId, .rolePriority = 2}};
    // Twenty more members beside Bram and Aria make up the 22 given in memberCount.
    for (int i = 0; i < 20; ++i)
        guild.members.push_back({.name = "M" + std::to_string(i), .playerId = std::to_string(i), .rolePriority = 2});
    guild.recentActivity = {{.kind = GuildActivityKind::Joined,
                             .actor = "<color=red>Bram</color>",
                             .message = "joined the guild",
                             .utc = Clock::UtcNow().ToIso()}};
    LocalGuildPool{{std::make_shared<GuildRecord>(guild)}}.Save();
    // This id is what sends the GUILD button to the guild home instead of the browser.
    profile->playerGuildId = "home";

    game.Load("MainMenu");
    game.Wait(2);
    Tap("GUILD");
    game.UntilScene("QV_GuildHome_Pro", 10);
    game.Wait(1);
    EXPECT_EQ(TextAt("Stats/Members/Value"), "22/25");  // the level's five extra slots count
    EXPECT_EQ(TextAt("Header/Name"), "Ivory <i>Tower</i>");
    // The banner that its founder chose, as the guild screens show it.
    const Image* emblem = Scenes::Find("Header/Emblem")->GetComponent<Image>();
    // The record's emblemColorIdx of 2 is used directly as an index into the flags.
    EXPECT_EQ(emblem->GetSprite(), SpriteSource(GuildAssets::Load().flags[2]));
    EXPECT_TRUE(Sees("<color=red>Bram</color> joined the guild"));
    // Passes when INVITE is not shown, or when it is shown with a lock on it. Only an invite
    // button without a lock fails.
    EXPECT_FALSE(Sees("INVITE") && Scenes::Find("Actions/Invite/Lock") == nullptr);
    Shot("guild_home");
    // On a wide window the guild's card stays under the top bar and its last button on screen.
    game.Resize({2400, 1080});
    game.Wait(0.2);
    Shot("guild_home_wide");
    // The card's upper edge may touch the bar's lower edge but not rise above it. The next check
    // keeps the last button from falling below the window's bottom at 0.
    EXPECT_LE(Scenes::Find("Frame/Header")->WorldRect().Top(), Scenes::Find("TopBar")->WorldRect().Bottom());
    EXPECT_GE(Scenes::Find("Actions/Settings")->WorldRect().Bottom(), 0);
    ExpectTheWholeHeightOfATallWindow("guild_home", {"Frame/MembersPanel", "Frame/ActivityPanel"});
    Tap("GUILD HALL");
    game.UntilScene("Guild", 10);
    // The back key leaves the home as its back button does.
    game.Load("QV_GuildHome_Pro");
    game.Wait(1);
    game.Run("back \n wait 0.5");
    game.UntilScene("MainMenu", 5);
}

TEST_F(GuildScreenTest, TheLeaderKicksAMemberInTwoPressesAndTheChangesAreReported) {
    // Created before anything happens on the screen, so that the counts below include whatever is
    // reported from the start of the test.
    TrackedEvents events;
    GuildRecord guild{.id = "keep",
                      .name = "Keep",
                      .level = 2,
                      .leaderName = "Aria",
                      .leaderPlayerId = profile->playerId,
                      .memberCount = 2,
                      .capacity = 20};
    guild.members = {{.name = "Aria", .playerId = profile->playerId, .rolePriority = 0},
                     {.name = "Tamsin", .playerId = "tamsin", .rolePriority = 2, .power = 4200}};
    LocalGuildPool{{std::make_shared<GuildRecord>(guild)}}.Save();
    profile->playerGuildId = "keep";
    Open();

    Tap("Tamsin");
    // The row shows the name as written, while the opened member box shows it in capitals, so this
    // text proves that the box is open.
    ASSERT_TRUE(Sees("TAMSIN"));
    Shot("guild_member_action");
    Tap("Kick Member");
    EXPECT_TRUE(Sees("Are you sure? Tamsin will be removed from the guild."));
    EXPECT_EQ(events.Count("guild_member_kicked"), 0);  // the first press only asks
    // Only this second press removes the member and reports it, with one of the two members left
    // and the role taken from the one removed.
    Tap("CONFIRM KICK");
    game.Wait(1);
    EXPECT_TRUE(Sees("Tamsin was removed from the guild"));
    const Json kicked = events.Last("guild_member_kicked");
    EXPECT_EQ(kicked["target_role"].AsString(), "Member");
    EXPECT_EQ(kicked["guild_members_left"].AsInt(), 1);

    Tap("GUILD OPTIONS");
    Tap("5 DAYS");
    Tap("Save Policy");
    game.Wait(1);
    EXPECT_TRUE(Sees("Inactive members will be removed after 5 days"));
    // The guild was saved without a policy, so the event must give 0 as the previous value beside
    // the new 5.
    const Json policy = events.Last("guild_inactivity_policy_updated");
    EXPECT_EQ(policy["previous_days"].AsInt(), 0);
    EXPECT_EQ(policy["inactive_kick_days"].AsInt(), 5);
    EXPECT_GE(policy["eligible_members"].AsInt(), 0);
}

TEST_F(GuildScreenTest, ThePaintedLookDrawsFlatPanelsAndAWarmLeaderRow) {
    // Works on a copy of the current art with one flag changed, so the sprites are the usual ones
    // and the differences below come from the flag alone.
    GuildAssets painted = *GuildAssets::Find();
    painted.usePaintedGuildUI = true;
    // Must come before Open, because the panels are built with whatever art is provided at that
    // time.
    DataAssets::Provide(GuildAssets::kDataKey, painted);
    Prefs::SetInt(std::string(UgcTermsGate::PreferencePrefix) + UgcTermsGate::CurrentVersion, 1);
    Open();
    CreateGuild("Lantern Keep");
    game.Wait(1);
    Shot("guild_my_guild_painted");
    const Ref<Image> identity = Widget(Scenes::Find("IdentityPanel"));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->GetColor(), (Color{0.034f, 0.046f, 0.08f, 0.78f}));
    // A flat panel has its color but no sprite. The checks that follow pair what this look adds,
    // SoftSurface and LeaderAccent, with the outline, sheen and header bar that it leaves out.
    EXPECT_FALSE(identity->GetSprite());
    EXPECT_TRUE(Scenes::Find("IdentityPanel/SoftSurface"));
    EXPECT_FALSE(Scenes::Find("IdentityPanel/Outline"));
    EXPECT_TRUE(Scenes::Find("Member_Aria/LeaderAccent"));
    EXPECT_FALSE(Scenes::Find("Action_GUILD RAID/BtnSheen"));
    EXPECT_FALSE(Scenes::Find("MembersPanel/HeaderBar"));
}

// The relic-forge look, with stand-in sprites from the game's own kit.
GuildAssets RelicForgeArt() {
    // Starts from a copy of the game's art, so fields that are not set below keep their usual
    // values.
    GuildAssets art = *GuildAssets::Find();
    art.useZeduvUdeziUI = true;
    art.rfHeaderFrame = art.rfPanelFrame = art.rfBrowsePanelFrame = art.rfSummaryStripFrame = "ui/panel_gold";
    art.rfDetailPanelFrame = "ui/panel_glass";
    art.rfTabSelected = "ui/tab_on";
    art.rfTabUnselected = "ui/tab_off";
    art.rfRowSelected = "ui/row_selected";
    art.rfRowUnselected = "ui/row";
    art.rfRowLevelBadge = "ui/rank_badge";
    art.rfBadgeLeader = "ui/ribbon_yellow";
    art.rfBadgeMember = "ui/ribbon_purple";
    art.rfBtnPrimaryWide = "ui/button_yellow";
    art.rfIconChest = "icon/chest_golden";
    art.rfIconInfo = "icon/scroll";
    art.rfIconLeaderCrown = "icon/medal_gold";
    art.rfCircleBgs = {"ui/circle", "ui/ring"};
    art.rfGuildBadges = {"guild/flag_5", "guild/flag_4"};
    return art;
}

TEST_F(GuildScreenTest, TheRelicForgeLookNeedsItsFourFramesAndThenNamesItsOwnParts) {
    // Clearing a single frame is enough to turn the look off, even though its flag stays set.
    GuildAssets partial = RelicForgeArt();
    partial.rfDetailPanelFrame.clear();
    EXPECT_FALSE(partial.RelicForgeInUse());
    EXPECT_TRUE(RelicForgeArt().RelicForgeInUse());

    DataAssets::Provide(GuildAssets::kDataKey, RelicForgeArt());
    Prefs::SetInt(std::string(UgcTermsGate::PreferencePrefix) + UgcTermsGate::CurrentVersion, 1);
    LocalGuildPool{{std::make_shared<GuildRecord>(GuildRecord{
                       .id = "e",
                       .name = "Ember Watch",
                       .motto = "Hold the line",
                       .description = "We raid every evening and share every chest. Newcomers are welcome to ask "
                                      "for help with their first bosses.",
                       .level = 4,
                       .xp = 1700,
                       .leaderName = "Corin",
                       .leaderPlayerId = "corin",
                       .memberCount = 1,
                       .capacity = 20,
                       .weeklyContribution = 4200,
                       .members = {{.name = "Corin", .playerId = "corin"}}})}}
        .Save();
    Open();
    // This look drops the plus sign from the label. The CreateGuild helper taps the label with the
    // plus, so the founding steps are written out further down.
    EXPECT_TRUE(Sees("CREATE GUILD"));
    EXPECT_FALSE(Sees("+  CREATE GUILD"));
    EXPECT_TRUE(Sees("LEVELS"));
    EXPECT_TRUE(Sees("Leader: Corin"));
    // The description and leader lines carry the look's own icons.
    std::vector<std::string> rowIcons;
    for (Node* row : Scenes::Find("DetailPanel")->Children()) {
        if (row->Name() != "DetailInfoRow") continue;
        const Ref<Image> icon = Widget(row)["Icon"];
        // A row without an icon is recorded as an empty name, so the comparison below fails and
        // shows which row lacks it, instead of the loop following a null reference.
        rowIcons.push_back(icon ? icon->GetSprite().Name() : std::string());
    }
    // The order counts: the description's row comes first and the leader's second. The sprite
    // names are the last parts of the icon/scroll and icon/medal_gold paths set in RelicForgeArt.
    EXPECT_EQ(rowIcons, (std::vector<std::string>{"scroll", "medal_gold"}));
    Shot("guild_browser_relic_forge");
    Tap("CREATE GUILD");
    Tap("@CreateModal/Box/Input");
    game.Type("Forge Hall");
    Tap("CREATE");
    game.Wait(1);
    EXPECT_TRUE(Sees("PLAYER"));
    EXPECT_TRUE(Sees("LEADER"));  // on its badge
    EXPECT_TRUE(Sees("ANNOUNCEMENT :"));
    EXPECT_TRUE(Sees("Challenge together, earn rewards"));
    // A soft shadow sits behind the identity panel and each of the three lower panels, all from one glow.
    Node* identity = Scenes::Find("IdentityPanel");
    ASSERT_TRUE(identity);
    std::vector<Node*> shadows;
    // The shadows are siblings of the panels, not their children, and are gathered in drawing
    // order, which the index check below relies on.
    for (Node* child : identity->Parent()->Children()) {
        if (child->Name() != "PanelShadow") continue;
        shadows.push_back(child);
        // Each shadow is compared with the first one found, and the first with itself, so one
        // differing sprite is enough to fail.
        const Ref<Image> image = Widget(child), first = Widget(shadows.front());
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->GetSprite());
        EXPECT_EQ(image->GetSprite(), first->GetSprite());
    }
    // An ASSERT, because the loop below reads four entries and would run past the end of a shorter
    // list.
    ASSERT_EQ(shadows.size(), 4u);
    const char* panels[] = {"IdentityPanel", "MembersPanel", "ActivityPanel", "ActionsPanel"};
    for (int i = 0; i < 4; ++i) {
        const Node* panel = Scenes::Find(panels[i]);
        ASSERT_TRUE(panel) << panels[i];
        // Siblings are drawn in order, so a shadow directly before its panel lies just behind it,
        // with nothing else between the two.
        EXPECT_EQ(shadows[i]->SiblingIndex() + 1, panel->SiblingIndex()) << panels[i];
    }
    Shot("guild_my_guild_relic_forge");
}

}  // namespace
}  // namespace qv::test
