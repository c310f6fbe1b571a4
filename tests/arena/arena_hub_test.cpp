/*
 * Checks the arena hub from its text and layout rules up to the running screen. The plain TEST
 * cases call static functions with numbers and need no scene. The ArenaHub cases share a fixture
 * whose Open loads the scene and hands back its controller, which a test then drives by taps,
 * clicks or window sizes before reading the screen again. Scene changes and server answers take
 * time, so each step that starts one is followed by a wait before its result is read.
 */
#include <gtest/gtest.h>

#include "arena/ladder_manager.h"
#include "arena/legacy/arena_reference_back_helper.h"
#include "arena/legacy/arena_screen_controller.h"
#include "arena/legacy/arena_screen_layout.h"
#include "arena/pvp_context.h"
#include "arena/rules/arena_hub_texts.h"
#include "arena/rules/ladder_reward_tiers.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "support/game_test.h"
#include "support/offline_game.h"

namespace qv {
namespace {

using Controller = legacy::ArenaScreenController;
namespace Texts = ArenaHubTexts;

// The text has two parts, and either may be missing. Without a total there is no percentage, and
// rank 1 has no tier left to climb to, so rank 1 of 0 gives an empty string. Rank 5 of 200 is
// 2.5%, which rounds to the even 2, and the tier ending at rank 3 is 2 ranks away. Rank 1 of 1000
// is only 0.1% but still shows as 1%.
TEST(ArenaHubTexts, RankContextNamesThePercentileAndTheNextTier) {
    const std::string toTop10 = LadderRewardTiers::TierLabelForRank(10);
    const struct {
        int rank, total;
        std::string context;
    } cases[] = {
        {0, 300, "Win a battle to enter the ladder"},
        {1, 0, ""},
        {1, 1000, "Top 1%"},
        {5, 200, "Top 2%  ·  2 ranks to " + LadderRewardTiers::TierLabelForRank(3)},
        {2, 0, "1 rank to " + LadderRewardTiers::TierLabelForRank(1)},
        {3, 0, "1 rank to " + LadderRewardTiers::TierLabelForRank(2)},
        {4, 0, "1 rank to " + LadderRewardTiers::TierLabelForRank(3)},
        {12, 300, "Top 4%  ·  2 ranks to " + toTop10},
        {15, 100, "Top 15%  ·  5 ranks to " + toTop10},
        {201, 0, "1 rank to " + LadderRewardTiers::TierLabelForRank(200)},
    };
    for (const auto& c : cases) EXPECT_EQ(Texts::BuildRankContext(c.rank, c.total), c.context) << c.rank;
    EXPECT_EQ(Texts::TopPercentRounded(7, 200), 4);  // 3.5 rounds to the even 4
    EXPECT_EQ(Texts::TopPercentRounded(1, 3), 33);
    EXPECT_EQ(Texts::RankText(0, 10), "UNRANKED");
    EXPECT_EQ(Texts::RankText(1234, 5000), "#1,234 / 5,000");
    EXPECT_EQ(Texts::RankText(5, 0), "#5");
}

TEST(ArenaHubTexts, RewardNamesDifficultyAndCountdown) {
    // A reward without gems must leave out the gems part and its separator rather than print "0
    // gems", and a single shard takes the singular.
    PendingLadderReward shardOnly{.gems = 0, .shardCount = 1, .tierLabel = "Top 10"};
    EXPECT_EQ(Texts::RewardSummary(shardOnly), "1 Zirezo shard");
    PendingLadderReward both{.gems = 300, .shardCount = 2, .tierLabel = "Rank 2"};
    EXPECT_EQ(Texts::RewardSummary(both), "300 gems   ·   2 Zirezo shards");
    EXPECT_EQ(Texts::RewardTitle(both), "DAILY REWARD — RANK 2");
    EXPECT_EQ(Texts::RewardTitle(std::nullopt), "PLAY TO RANK UP");
    EXPECT_EQ(Texts::RewardSummary(std::nullopt), "Climb the ladder to earn daily rewards");
    EXPECT_EQ(Texts::GrantedIn(3 * 3600 + 4 * 60 + 5), "Granted in 03:04:05");

    // The name is trimmed first. An empty name and the plain names "Hero" and "Player" count as no
    // name, so the rank stands in for them; with rank 0 there is no number to add and "Player"
    // stays alone.
    EXPECT_EQ(Texts::LadderDisplayName("  Hero ", 7), "Player #7");
    EXPECT_EQ(Texts::LadderDisplayName("Player", 0), "Player");
    EXPECT_EQ(Texts::LadderDisplayName("", 3), "Player #3");
    EXPECT_EQ(Texts::LadderDisplayName(" Vexa ", 3), "Vexa");

    // Both edges of the even band belong to it: against a power of 1000, everything from 900 to
    // 1100 is EVEN, and 899 and 1101 are the first values outside. With no power of one's own
    // there is nothing to compare with, so the answer is EVEN too.
    const struct {
        int64_t enemy, mine;
        std::string word;
    } grades[] = {{899, 1000, "EASY"}, {900, 1000, "EVEN"}, {1100, 1000, "EVEN"}, {1101, 1000, "HARD"}, {5, 0, "EVEN"}};
    for (const auto& g : grades) EXPECT_EQ(Texts::DifficultyFor(g.enemy, g.mine).word, g.word) << g.enemy;
    // Ranks 10 and 100 are the last of their bands. Only the red channel is compared, so these
    // checks hold only while the tier colours differ in red.
    EXPECT_EQ(Controller::GetRankColor(10).r, Controller::HighTier.r);
    EXPECT_EQ(Controller::GetRankColor(100).r, Controller::MidTier.r);
    EXPECT_EQ(Controller::GetRankColor(101).r, Controller::LowTier.r);
}

TEST(ArenaHubLayout, SafeInsetsArePaddedOnlyWhenThereIsOne) {
    namespace Layout = legacy::ArenaScreenLayout;
    // An inset under one unit counts as none and gets no padding; from 1 upwards 14 is added, so 1
    // becomes 15.
    EXPECT_EQ(Layout::PadSafeInset(0.5f), 0);
    EXPECT_EQ(Layout::PadSafeInset(1), 15);
    const legacy::ArenaSafeInsets none = Layout::GetSafeInsets({1920, 1080}, {0, 0, 1920, 1080}, {1920, 1080});
    EXPECT_EQ(none.left + none.right + none.top + none.bottom, 0);
    // A notch of 96 pixels on the left of a screen drawn at half the canvas' size.
    const legacy::ArenaSafeInsets notch = Layout::GetSafeInsets({1920, 1080}, {96, 20, 864, 520}, {960, 540});
    // The arguments are canvas, safe area and screen. The canvas is twice the screen, so the 96
    // pixels on the left become 192 and the 20 below become 40, each with 14 added. On the right
    // 960 - 96 - 864 leaves 0, and above 540 - 20 - 520 leaves 0, so neither is padded. The safe
    // area's y therefore counts from the bottom edge.
    EXPECT_EQ(notch.left, 192 + 14);
    EXPECT_EQ(notch.right, 0);
    EXPECT_EQ(notch.bottom, 40 + 14);
    EXPECT_EQ(notch.top, 0);
}

class ArenaHub : public test::GameTest {
protected:
    // Waits for "Power:" and then one second more, so that the opponents have been loaded and
    // drawn by the time a test reads them. The first root node carrying the controller wins; the
    // result is null if none does, so callers assert it before use.
    Controller* Open() {
        game.Load("ArenaHub");
        game.UntilText("Power:", 5);
        game.Wait(1);
        Controller* hub = nullptr;
        for (Node* root : Scenes::Roots()) hub = hub ? hub : root->GetComponent<Controller>();
        return hub;
    }

    test::OfflineGame offline;
};

TEST_F(ArenaHub, ShowsTheLadderAndStartsAGuardedAttack) {
    Controller* hub = Open();
    ASSERT_TRUE(hub);
    EXPECT_TRUE(Sees("#120"));
    EXPECT_TRUE(Sees("5 / 5"));
    EXPECT_TRUE(Sees("Granted in"));
    // The ladder's answer names the rank after the first drawing; the reward strip follows it.
    EXPECT_TRUE(Sees(ArenaHubTexts::RewardTitle(LadderRewardTiers::ForRank(120))));
    // Loading must be over before the rows are counted. The count is an ASSERT because front() is
    // called on the same list further down, which would be undefined on an empty one.
    EXPECT_FALSE(hub->OpponentsLoading());
    ASSERT_EQ(hub->Rows().size(), 3u);
    for (const auto& row : hub->Rows()) EXPECT_TRUE(row.go->IsActiveInHierarchy());
    Shot("arena_hub");

    // A change of the ladder redraws the rows for the new state, and they still attack.
    LadderManager::NotifyArenaStateChanged();
    game.Wait(1);
    EXPECT_TRUE(hub->Rows().front().go->IsActiveInHierarchy());
    game.Tap("ATTACK");
    game.UntilScene("HeroSelect", 5);
    EXPECT_TRUE(PvPContext::IsLadderMatch());
}

TEST_F(ArenaHub, ARowDrawnBeforeTheLadderMovedOnRefusesToAttackAndReloads) {
    Controller* hub = Open();
    ASSERT_TRUE(hub);
    // The hub is switched off while the ladder refreshes, so its rows stay as they were drawn for
    // the earlier state. Without this it could redraw them during the wait, and the click below
    // would find a current row and attack.
    hub->SetEnabled(false);
    LadderManager::RefreshArenaState(true);
    game.Wait(0.2);
    hub->SetEnabled(true);
    hub->Rows().front().attack->Click();
    EXPECT_TRUE(Sees("Arena changed. Refreshing opponents..."));
    // The refused click must not leave a ladder match behind in PvPContext, as the next scene
    // would then take it for a real one.
    EXPECT_FALSE(PvPContext::IsLadderMatch());
    game.Wait(0.5);
    EXPECT_TRUE(hub->Rows().front().go->IsActiveInHierarchy());
    // The same button works after the reload, which shows that the refusal is not lasting. Rows()
    // is read anew here, since the reload may have replaced the rows.
    hub->Rows().front().attack->Click();
    game.UntilScene("HeroSelect", 5);
}

TEST_F(ArenaHub, AResizeLaysTheScreenOutAgainAndANarrowOneKeepsTheRowsWide) {
    const Widget root(Open());
    const Widget opponents = root.Find("OpponentsPanel");
    ASSERT_TRUE(opponents);
    // The width is what remains of 1920 after the margins of 44 and 54, the left column of 380 and
    // a gap of 32, which is 1410. The rank panel spans both columns and loses only the margins,
    // giving 1822.
    EXPECT_EQ(opponents->SizeDelta().x, 1920 - 44 - 380 - 32 - 54);
    EXPECT_EQ(root.Find("RankPanel")->SizeDelta().x, 1920 - 44 - 54);
    game.Resize({1280, 1024});
    game.Wait(0.1);
    // The sum used for the wide screen would leave only 770 of 1280 here. The narrow layout gives
    // the panel 1040 instead, and its rows 980. The handle found before the resize still serves,
    // so the panel is laid out again and not rebuilt.
    EXPECT_EQ(opponents->SizeDelta().x, 1040);
    EXPECT_EQ(opponents.Find("OpponentRow_01")->SizeDelta().x, 980);
    const float ph = opponents->SizeDelta().y;
    EXPECT_TRUE(ph >= 650 && ph <= 700) << ph;
    EXPECT_EQ(root.Find("DefensePanel")->Position().x, 44);
    Shot("arena_hub_narrow");
}

TEST_F(ArenaHub, TheReferenceHelperLeadsBackAndHome) {
    Controller* hub = Open();
    ASSERT_TRUE(hub);
    Widget(hub).With<legacy::ArenaReferenceBackHelper>().GoBack();
    game.UntilScene("QV_GameModes_Pro", 5);
    game.Load("ArenaHub");
    game.UntilText("Power:", 5);
    // The arena has been loaded a second time, so its controller is looked up again; the pointer
    // in hub belongs to the first visit.
    Widget(Scenes::FindComponent<Controller>()).With<legacy::ArenaReferenceBackHelper>().GoHome();
    game.UntilScene("MainMenu", 5);
}

TEST_F(ArenaHub, OpensTheLeaderboardAndTheTiers) {
    Open();
    game.Tap("LEADERBOARD");
    game.UntilText("Your Rank:", 5);
    EXPECT_TRUE(Sees("Your Rank: #120"));
    Shot("arena_hub_leaderboard");
    // The leaderboard is closed first so that the tap on VIEW TIERS reaches the hub beneath it.
    game.Tap("CLOSE");
    game.Tap("VIEW TIERS");
    EXPECT_TRUE(Sees("ARENA REWARDS"));
}

}  // namespace
}  // namespace qv
