#include "raid/lobby/raid_lobby_controller.h"

#include <functional>

#include "base/clock.h"
#include "base/time.h"
#include "engine/scene/scenes.h"
#include "raid/local_raid_backend.h"
#include "raid/raid_backend.h"
#include "raid/raid_manager.h"
#include "raid/server/trusted_play_fab_raid_backend.h"
#include "support/neutral_raid_backend.h"
#include "support/scripted_backend.h"
#include "support/signed_in_game_test.h"

namespace qv {
namespace {

// Status and start answer at once; claims wait for the test.
struct ScriptedRaid : test::NeutralRaidBackend {
    ScriptedRaid() {
        RaidStatusView active{.state = RaidState::Active,
                              .maxPoolHP = 1'000,
                              .totalDamage = 400,
                              .isLeader = true,
                              .myContribution = RaidContributionRecord{.totalDamage = 400},
                              .myAttemptsRemaining = 1,
                              .rewardSnapshotAvailable = true,
                              .myEarnedTiers = 1};
        active.rewardTierSnapshot = {{.damageThreshold = 100}};
        status = active;
    }
    test::ScriptedOperation<RaidClaimResult> claim;

    Task<RaidClaimResult> ClaimRewardsAsync(const RaidBossDefinition*) override { return claim.Call(); }
};

// The status waits for the test.
struct SlowRaid : ScriptedRaid {
    test::ScriptedOperation<std::shared_ptr<RaidStatusView>> reads;

    Task<std::shared_ptr<RaidStatusView>> GetStatusAsync() override { return reads.Call(); }
};

class RaidLobbyTest : public test::SignedInGameTest {
protected:
    RaidLobbyTest() {
        profile->tutorialComplete = true;
        profile->tutorialStep = 100;
    }
    void Open() {
        game.Load("GuildRaid");
        game.Wait(1);
    }
    // The lobby with CLAIM REWARDS tapped and its claim waiting for the test.
    std::shared_ptr<ScriptedRaid> OpenClaiming() {
        auto raid = std::make_shared<ScriptedRaid>();
        raid->claim.Hang();
        RaidManager::SetBackend(raid);
        Open();
        game.Tap("CLAIM REWARDS");
        game.Wait(0.5);
        return raid;
    }
};

TEST_F(RaidLobbyTest, TheLeaderSummonsTheBossAndTheLobbyFollowsItsWindow) {
    RaidManager::SetBackend(std::make_shared<LocalRaidBackend>());
    Open();
    EXPECT_TRUE(Sees("The guild leader may summon Duzezo."));
    EXPECT_TRUE(Sees("Defeat Normal Duzezo once to unlock Hard for this guild."));
    Shot("raid_lobby_idle");
    game.Tap("START NORMAL RAID");
    game.Wait(1);
    EXPECT_TRUE(Sees("Attacks open in 23h 59m"));
    EXPECT_TRUE(Sees("SELECTED BY GUILD LEADER"));
    game.Run("clock +86460");
    game.Wait(6);
    EXPECT_TRUE(Sees("NO PARTIES LEFT"));  // a player without heroes
    EXPECT_TRUE(Sees("RAID ACTIVE"));
}

// The raid's actions stand at the foot of the right-hand column, BACK last, under the slot of START RAID and ATTACK
// and CLAIM REWARDS over it, clear of the progress card and its two popups' buttons above them.
TEST_F(RaidLobbyTest, TheActionsStandAtTheFootOfTheColumn) {
    RaidManager::SetBackend(std::make_shared<ScriptedRaid>());
    Open();
    ASSERT_TRUE(Sees("CLAIM REWARDS") && Sees("ATTACK"));
    const Rect column = Scenes::Find("RightColumn")->WorldRect();
    const Rect back = Scenes::Find("Actions/Back")->WorldRect();
    const Rect attack = Scenes::Find("Actions/Attack")->WorldRect();
    const Rect claim = Scenes::Find("Actions/Claim")->WorldRect();
    const Rect info = Scenes::Find("GuildDamage")->WorldRect();
    EXPECT_LT(back.y - column.y, 0.08f * column.height);
    EXPECT_GE(attack.y, back.Top());
    EXPECT_GE(claim.y, attack.Top());
    EXPECT_GE(info.y, claim.Top());
    EXPECT_GE(Scenes::Find("RightColumn/ProgressCard")->WorldRect().y, info.Top());
    Shot("raid_lobby_actions");
}

// Reached from the modes, the lobby wears the game's frames and back button, its header on a panel of its own, with
// nothing left over it of the check that opened it, and every text readable in a small window.
TEST_F(RaidLobbyTest, TheLobbyReachedFromTheModesReadsAtEverySize) {
    RaidManager::SetBackend(std::make_shared<ScriptedRaid>());
    game.Load("QV_GameModes_Pro");
    game.Wait(1);
    game.Tap("Guild Raid");
    game.Wait(0.5);
    game.Tap("Enter");
    game.UntilScene("GuildRaid", 5);
    game.Wait(1);
    EXPECT_FALSE(Sees("Checking raid status..."));
    EXPECT_TRUE(Sees("GUILD RAID"));
    const Rect name = Scenes::Find("BossName")->WorldRect();
    EXPECT_TRUE(Scenes::Find("Header/HeaderPanel")->WorldRect().Contains({name.x + 1, name.y + 1}));
    ExpectReadableInSmallWindows("raid_lobby");
    for (const WindowSize size : {WindowSize{1280, 720}, {1024, 768}}) {
        game.Resize(size);
        game.Wait(0.3);
        const Rect screen{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
        for (const char* part : {"RightColumn", "HeaderPanel", "HpFrame"}) {
            const Rect rect = Scenes::Find(part)->WorldRect();
            EXPECT_EQ(rect.Intersection(screen).width * rect.Intersection(screen).height, rect.width * rect.height)
                << part << " at " << size.width;
        }
    }
    for (const char* popup : {"GUILD DAMAGE", "REWARD TIERS"}) {
        game.Tap(popup);
        game.Wait(1);
        ExpectReadableInSmallWindows(fmt::format("raid_lobby_{}", popup));
        game.Back();
        game.Wait(0.5);
    }
    game.Tap("BACK");
    game.UntilScene("QV_GameModes_Pro", 5);
}

// A claim that ends after the screen was left and entered again still gives its button back.
TEST_F(RaidLobbyTest, AClaimFromAnEarlierVisitNeverLeavesTheButtonClaiming) {
    const auto raid = OpenClaiming();
    EXPECT_EQ(TextAt("Claim"), "CLAIMING...");
    Node* lobby = &Scenes::FindComponent<RaidLobbyController>()->GetNode();
    lobby->SetActive(false);
    lobby->SetActive(true);
    raid->claim.Release({.success = true, .tiersClaimed = 1, .summary = "Claimed: 10,000 gold"});
    game.Wait(1);
    EXPECT_EQ(TextAt("Claim"), "CLAIM REWARDS");
}

// A claim answered after another account signed in tells the new player nothing, and gives the button back; with
// nobody signed in there is nothing to claim for.
TEST_F(RaidLobbyTest, AClaimIsOnlyEverTheAccountsThatAskedForIt) {
    const auto raid = OpenClaiming();
    const std::string asked = profile->playerId;
    profile->playerId = "someone-else";
    raid->claim.Release({.success = true, .tiersClaimed = 1, .summary = "Claimed: 10,000 gold"});
    game.Wait(1);
    EXPECT_FALSE(game.Sees("Claimed: 10,000 gold"));
    EXPECT_EQ(TextAt("Claim"), "CLAIM REWARDS");

    profile->playerId = "";
    game.Tap("CLAIM REWARDS");
    game.Wait(0.5);
    EXPECT_TRUE(Sees("Raid rewards are unavailable. Please try again."));
    EXPECT_EQ(TextAt("Claim"), "CLAIM REWARDS");
    profile->playerId = asked;
}

// A status belongs to the whole account that it was read for: one that comes back after the raid's backend changed, or
// after the player signed in again under the same id, is never shown, and the lobby's next read shows the new one.
TEST_F(RaidLobbyTest, AStatusIsShownOnlyToTheAccountThatItWasReadFor) {
    const RaidStatusView idle{.state = RaidState::Idle, .isLeader = true};
    const std::pair<const char*, std::function<std::shared_ptr<SlowRaid>(std::shared_ptr<SlowRaid>)>> changes[] = {
        {"another raid backend",
         [](std::shared_ptr<SlowRaid>) {
             auto next = std::make_shared<SlowRaid>();
             RaidManager::SetBackend(next);
             return next;
         }},
        {"the same id signed in again",
         [this](std::shared_ptr<SlowRaid> same) {
             SwitchAccount(profile->playerId);
             profile->tutorialComplete = true;
             profile->tutorialStep = 100;
             return same;
         }},
    };
    for (const auto& [what, change] : changes) {
        auto asked = std::make_shared<SlowRaid>();
        asked->reads.Hang();
        RaidManager::SetBackend(asked);
        Open();
        const std::shared_ptr<SlowRaid> now = change(asked);
        now->reads.Answer(std::make_shared<RaidStatusView>(idle));
        asked->reads.Release(std::make_shared<RaidStatusView>(asked->status));
        game.Wait(2);
        EXPECT_FALSE(game.Sees("RAID ACTIVE")) << what;
        EXPECT_TRUE(Sees("Checking the raid...")) << what;
        Node* lobby = &Scenes::FindComponent<RaidLobbyController>()->GetNode();
        lobby->SetActive(false);
        lobby->SetActive(true);
        game.Wait(1);
        EXPECT_TRUE(Sees("The guild leader may summon Duzezo.")) << what;
        EXPECT_FALSE(game.Sees("RAID ACTIVE")) << what;
    }
}

// Reads that bring nothing are tried again ever more slowly, up to every 30 s; an answer that still counts down reads
// nothing more until its countdown has run out.
TEST_F(RaidLobbyTest, TheLobbyReadsAgainOnlyAfterAFailureOrWhenItsCountdownRunsOut) {
    auto raid = std::make_shared<SlowRaid>();
    std::vector<float> readAt;
    raid->reads.AnswerWith([&] {
        readAt.push_back(Time::UnscaledNow());
        return std::shared_ptr<RaidStatusView>();
    });
    RaidManager::SetBackend(raid);
    Open();
    game.Wait(96);
    ASSERT_EQ(readAt.size(), 6u);
    const float waits[] = {5, 10, 20, 30, 30};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(readAt[i + 1] - readAt[i], waits[i], 1.1f) << i;
    raid->status.activeEndsUtcTicks = Clock::UtcNow().Ticks() + 120 * kTicksPerSecond;
    raid->reads.Answer(std::make_shared<RaidStatusView>(raid->status));
    game.Wait(30);
    const int answered = raid->reads.Calls();
    game.Wait(60);
    EXPECT_EQ(raid->reads.Calls(), answered);  // the raid still runs: nothing to read
    game.Run("clock +120");
    game.Wait(2);
    EXPECT_EQ(raid->reads.Calls(), answered + 1);
    game.Wait(30);
    EXPECT_EQ(raid->reads.Calls(), answered + 1);  // the same old end: at most every 45 s
    game.Wait(20);
    EXPECT_EQ(raid->reads.Calls(), answered + 2);
}

TEST_F(RaidLobbyTest, ARefusedAttemptGreetsThePlayerAsRefused) {
    RaidManager::SetBackend(std::make_shared<ScriptedRaid>());
    RaidLobbyController::RememberResult({.message = "Raid damage could not be verified",
                                         .errorCode = "InvalidTicket",
                                         .failureDisposition = RaidSubmitFailureDisposition::Terminal});
    Open();
    EXPECT_TRUE(Sees("ATTEMPT REFUSED"));
    EXPECT_FALSE(Sees("ATTEMPT COMPLETE"));
    EXPECT_TRUE(Sees("could not confirm this attempt's damage, so none of it counts"));
    EXPECT_TRUE(Sees("Damage counted"));
    Shot("raid_result_refused");
    game.Tap("CONTINUE");
    game.Wait(0.5);
    EXPECT_FALSE(Sees("ATTEMPT REFUSED"));
}

// Until the service's raid is reachable, an online player never fights the device's own raid in its place.
TEST_F(RaidLobbyTest, OnlineTheDevicesRaidNeverStandsIn) {
    GoOnline();
    RaidManager::InstallBackend();
    EXPECT_FALSE(std::dynamic_pointer_cast<LocalRaidBackend>(RaidManager::Backend()));
    EXPECT_TRUE(std::dynamic_pointer_cast<TrustedPlayFabRaidBackend>(RaidManager::Backend()));
    Open();
    EXPECT_TRUE(Sees("Checking the raid..."));
    game.Tap("ATTACK");
    game.Wait(0.5);
    EXPECT_EQ(Scenes::ActiveName(), "GuildRaid");
}

// The popup shows what the lobby knows at once, shares the lobby's read, and keeps its rows when the read fails.
TEST_F(RaidLobbyTest, TheGuildDamagePopupSaysWhenItShowsOlderData) {
    auto raid = std::make_shared<SlowRaid>();
    raid->status.contributions = {{.playerId = "a", .playerName = "Ada", .totalDamage = 900},
                                  {.playerId = "me", .playerName = "Bo", .totalDamage = 400}};
    raid->status.myContribution->playerId = "me";
    raid->reads.AnswerOnce(std::make_shared<RaidStatusView>(raid->status));
    raid->reads.Hang();
    RaidManager::SetBackend(raid);
    Open();
    game.Tap("GUILD DAMAGE");
    game.Wait(6);  // the lobby's own refresh meanwhile joins the popup's read
    EXPECT_TRUE(Sees("UPDATING..."));
    EXPECT_TRUE(Sees("Ada") && Sees("Bo  (you)"));
    EXPECT_EQ(raid->reads.Calls(), 2);
    Shot("raid_guild_damage_updating");
    raid->reads.Release(nullptr);
    game.Wait(1);
    EXPECT_TRUE(Sees("OFFLINE - SHOWING LAST KNOWN"));
    EXPECT_TRUE(Sees("Ada"));
}

TEST_F(RaidLobbyTest, TheGuildDamageListShowsPlayersNamesAsWritten) {
    auto raid = std::make_shared<ScriptedRaid>();
    raid->status.contributions = {{.playerId = "a", .playerName = "<color=red>X</color>", .totalDamage = 900},
                                  {.playerId = "me", .playerName = "<b>Bo</b>", .totalDamage = 400}};
    raid->status.myContribution->playerId = "me";
    RaidManager::SetBackend(raid);
    Open();
    game.Tap("GUILD DAMAGE");
    game.Wait(1);
    EXPECT_TRUE(Sees("<color=red>X</color>"));
    EXPECT_TRUE(Sees("<b>Bo</b>  (you)"));
    Shot("raid_guild_damage_names");
}

TEST_F(RaidLobbyTest, AnAnswerForAClosedPopupNeverReachesTheNextOne) {
    auto raid = std::make_shared<SlowRaid>();
    raid->reads.Hang();
    RaidManager::SetBackend(raid);
    Open();
    game.Tap("GUILD DAMAGE");
    game.Wait(0.5);
    EXPECT_TRUE(Sees("Waiting for current raid status..."));
    game.Tap("CLOSE");
    game.Wait(0.5);
    game.Tap("REWARD TIERS");
    game.Wait(0.5);
    raid->status.contributions = {{.playerName = "Ada", .totalDamage = 900}};
    raid->reads.Release(std::make_shared<RaidStatusView>(raid->status));
    game.Wait(1);
    EXPECT_FALSE(game.Sees("Ada"));
    EXPECT_FALSE(game.Sees("UPDATING..."));
    EXPECT_TRUE(Sees("100 dmg"));  // the raid's own snapshot
}

TEST_F(RaidLobbyTest, AResultSetAsideForReviewOffersItsRetry) {
    RaidManager::SetBackend(std::make_shared<ScriptedRaid>());
    RaidLobbyController::RememberResult({.failureDisposition = RaidSubmitFailureDisposition::Quarantined});
    Open();
    EXPECT_TRUE(Sees("ATTEMPT NEEDS REVIEW"));
    EXPECT_TRUE(Sees("Support review") && Sees("Retry explicitly"));
    Shot("raid_result_needs_review");
    game.Tap("RETRY SAVE");
    game.Wait(0.2);
    EXPECT_FALSE(game.Sees("ATTEMPT NEEDS REVIEW"));
    game.Wait(0.5);
    EXPECT_TRUE(Sees("The saved result could not be released. Try again later."));
}

}  // namespace
}  // namespace qv
