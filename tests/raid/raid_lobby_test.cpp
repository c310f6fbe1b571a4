#include "raid/lobby/raid_lobby_controller.h"

#include "engine/scene/scenes.h"
#include "raid/local_raid_backend.h"
#include "raid/raid_backend.h"
#include "raid/raid_manager.h"
#include "support/scripted_backend.h"
#include "support/signed_in_game_test.h"

namespace qv {
namespace {

// Status and start answer at once; claims wait for the test.
struct ScriptedRaid : IRaidBackend {
    RaidStatusView status{.state = RaidState::Active,
                          .maxPoolHP = 1'000,
                          .totalDamage = 400,
                          .isLeader = true,
                          .myContribution = RaidContributionRecord{.totalDamage = 400},
                          .myAttemptsRemaining = 1,
                          .myEarnedTiers = 1};
    test::ScriptedOperation<RaidClaimResult> claim;

    Task<std::shared_ptr<RaidStatusView>> GetStatusAsync() override {
        return FromResult(std::make_shared<RaidStatusView>(status));
    }
    Task<RaidOpResult> StartRaidAsync(std::string, RaidDifficulty, bool) override { return FromResult(RaidOpResult{}); }
    Task<RaidAttemptTicket> BeginAttemptAsync(std::vector<std::string>) override {
        return FromResult(RaidAttemptTicket{});
    }
    Task<RaidAttemptOutcome> SubmitAttemptAsync(int64_t, std::vector<std::string>) override {
        return FromResult(RaidAttemptOutcome{});
    }
    Task<std::vector<std::string>> GetUsedHeroIdsAsync() override { return FromResult(std::vector<std::string>{}); }
    Task<RaidClaimResult> ClaimRewardsAsync(const RaidBossDefinition*) override { return claim.Call(); }
    Task<RaidOpResult> EndRaidAsync() override { return FromResult(RaidOpResult{}); }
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
};

TEST_F(RaidLobbyTest, TheLeaderSummonsTheBossAndTheLobbyFollowsItsWindow) {
    RaidManager::SetBackend(std::make_shared<LocalRaidBackend>());
    Open();
    EXPECT_TRUE(Sees("No raid is running. Summon the boss!"));
    EXPECT_TRUE(Sees("Defeat Normal Duzezo once to unlock Hard for this guild."));
    Shot("raid_lobby_idle");
    game.Tap("START NORMAL RAID");
    game.Wait(1);
    EXPECT_TRUE(Sees("Preparing — attacks open in 1d 00h"));
    game.Run("clock +86460");
    game.Wait(6);
    EXPECT_TRUE(Sees("ATTACK"));
    EXPECT_TRUE(Sees("RAID ACTIVE"));
}

// A claim that ends after the screen was left and entered again still gives its button back.
TEST_F(RaidLobbyTest, AClaimFromAnEarlierVisitNeverLeavesTheButtonClaiming) {
    auto raid = std::make_shared<ScriptedRaid>();
    raid->claim.Hang();
    RaidManager::SetBackend(raid);
    Open();
    game.Tap("CLAIM REWARDS");
    game.Wait(0.5);
    EXPECT_EQ(TextAt("Claim"), "CLAIMING...");
    Node* lobby = &Scenes::FindComponent<RaidLobbyController>()->GetNode();
    lobby->SetActive(false);
    lobby->SetActive(true);
    raid->claim.Release({.success = true, .tiersClaimed = 1, .summary = "Claimed: 10,000 gold"});
    game.Wait(1);
    EXPECT_EQ(TextAt("Claim"), "CLAIM REWARDS");
}

TEST_F(RaidLobbyTest, ARefusedAttemptGreetsThePlayerAsRefused) {
    RaidManager::SetBackend(std::make_shared<ScriptedRaid>());
    RaidLobbyController::RememberResult(
        {.message = "Raid damage could not be verified", .failureDisposition = RaidSubmitFailureDisposition::Terminal});
    Open();
    EXPECT_TRUE(Sees("ATTEMPT REFUSED"));
    EXPECT_FALSE(Sees("ATTEMPT COMPLETE"));
    EXPECT_TRUE(Sees("Raid damage could not be verified"));
    Shot("raid_result_refused");
    game.Tap("CONTINUE");
    game.Wait(0.5);
    EXPECT_FALSE(Sees("ATTEMPT REFUSED"));
}

// Until the service's raid is reachable, an online player never fights the device's own raid in its place.
TEST_F(RaidLobbyTest, OnlineTheDevicesRaidNeverStandsIn) {
    GoOnline();
    RaidManager::InstallBackend();
    EXPECT_FALSE(RaidManager::Backend());
    Open();
    EXPECT_TRUE(Sees("Checking the raid..."));
    game.Tap("ATTACK");
    game.Wait(0.5);
    EXPECT_EQ(Scenes::ActiveName(), "GuildRaid");
}

}  // namespace
}  // namespace qv
