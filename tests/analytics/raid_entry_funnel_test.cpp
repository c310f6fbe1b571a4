// The raid's entry check reports the surface it offers and what the player does with it, as the raid's funnel.
#include <gtest/gtest.h>

#include "analytics/analytics.h"
#include "analytics/telemetry_fixture.h"
#include "engine/scene/scenes.h"
#include "raid/raid_backend.h"
#include "raid/raid_entry_preflight.h"
#include "raid/raid_manager.h"

namespace qv::test {
namespace {

// A player in no guild.
struct GuildlessRaid : IRaidBackend {
    Task<std::shared_ptr<RaidStatusView>> GetStatusAsync() override {
        return FromResult(std::make_shared<RaidStatusView>(RaidStatusView{.noGuild = true}));
    }
    Task<RaidOpResult> StartRaidAsync(std::string, RaidDifficulty, bool) override { return FromResult(RaidOpResult{}); }
    Task<RaidAttemptTicket> BeginAttemptAsync(std::vector<std::string>) override {
        return FromResult(RaidAttemptTicket{});
    }
    Task<RaidAttemptOutcome> SubmitAttemptAsync(int64_t, std::vector<std::string>) override {
        return FromResult(RaidAttemptOutcome{});
    }
    Task<std::vector<std::string>> GetUsedHeroIdsAsync() override { return FromResult(std::vector<std::string>{}); }
    Task<RaidClaimResult> ClaimRewardsAsync(const RaidBossDefinition*) override {
        return FromResult(RaidClaimResult{});
    }
    Task<RaidOpResult> EndRaidAsync() override { return FromResult(RaidOpResult{}); }
};

class RaidEntryFunnel : public TelemetryTest {
protected:
    RaidEntryFunnel() {
        StartAnalytics();
        SignInOnline("player-1");
        Assign("retention_e3_v1", "relic_path_v1", "treatment_v1");
        profile->tutorialComplete = true;
        profile->tutorialStep = 100;
        RaidManager::SetBackend(std::make_shared<GuildlessRaid>());
    }
    Json Step() const { return events.Last("mode_funnel_step"); }
    Json Raid(std::string_view phase) const {
        Json last;
        for (const Json& step : events.Named("mode_funnel_step"))
            if (step["mode"].AsString() == "raid" && step["phase"].AsString() == phase) last = step;
        return last;
    }
};

TEST_F(RaidEntryFunnel, APlayerWithoutAGuildIsOfferedTheGuildsAndTheFunnelSaysWhere) {
    RaidEntryPreflight::OpenLobby("hub", "GuildRaid");
    game.Wait(1);
    EXPECT_TRUE(Has(Step(), {{"mode", "raid"},
                             {"phase", "context_presented"},
                             {"source", "hub"},
                             {"reason", "not_in_guild"},
                             {"actionable", false},
                             {"surface_action", "findguild"},
                             {"destination_scene", "guild"},  // extra fields pass the funnel's safe merge
                             {"has_pending_claims", false}}));
    game.Tap("NOT NOW");
    game.Wait(0.5);
    EXPECT_TRUE(Has(Step(), {{"phase", "dismissed"}, {"reason", "not_in_guild"}, {"actionable", false}}));

    RaidEntryPreflight::OpenLobby("hub", "GuildRaid");
    game.Wait(1);
    game.Tap("FIND A GUILD");
    game.Wait(1);
    EXPECT_TRUE(Has(Raid("routed"), {{"source", "hub"}, {"reason", "findguild"}, {"actionable", false}}));
    EXPECT_EQ(Scenes::ActiveName(), "Guild");
}

}  // namespace
}  // namespace qv::test
