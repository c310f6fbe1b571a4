// The raid's entry check reports the surface it offers and what the player does with it, as the raid's funnel.
#include <gtest/gtest.h>

#include "analytics/analytics.h"
#include "analytics/telemetry_fixture.h"
#include "base/clock.h"
#include "engine/scene/scenes.h"
#include "raid/raid_backend.h"
#include "raid/raid_entry_preflight.h"
#include "raid/raid_manager.h"
#include "support/neutral_raid_backend.h"

namespace qv::test {
namespace {

// A player in no guild.
struct GuildlessRaid : NeutralRaidBackend {
    GuildlessRaid() { status.noGuild = true; }
};

class RaidEntryFunnel : public TelemetryTest {
protected:
    RaidEntryFunnel() {
        StartAnalytics();
        SignInOnline("player-1");
        Assign("retention_e3_v1", "relic_path_v1", "treatment_v1");
        profile->tutorialComplete = true;
        profile->tutorialStep = 100;
        RaidManager::SetBackend(raid);
    }
    std::shared_ptr<GuildlessRaid> raid = std::make_shared<GuildlessRaid>();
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
    // The entry's own report says what the raid was doing, and why the player may not attack.
    const Json checked = events.Last("raid_entry_eligibility");
    EXPECT_TRUE(Has(checked, {{"source", "hub"},
                              {"start_block_reason", "not_in_guild"},
                              {"raid_state", "idle"},
                              {"no_guild", true},
                              {"participation_eligible", true},
                              {"difficulty_tier", "tier_1"},
                              {"has_countdown", false},
                              {"retry_after_seconds", 0},
                              {"can_start", false}}));
    EXPECT_TRUE(Has(events.Last("raid_start_block_reason"),
                    {{"source", "entry_hub"}, {"start_block_reason", "not_in_guild"}, {"no_guild", true}}));
    game.Tap("NOT NOW");
    game.Wait(0.5);
    EXPECT_TRUE(Has(Step(), {{"phase", "dismissed"}, {"reason", "not_in_guild"}, {"actionable", false}}));
    EXPECT_TRUE(Has(events.Last("raid_entry_eligibility"),
                    {{"action", "dismissed"}, {"start_block_reason", "not_in_guild"}, {"no_guild", true}}));

    RaidEntryPreflight::OpenLobby("hub", "GuildRaid");
    game.Wait(1);
    game.Tap("FIND A GUILD");
    game.Wait(1);
    EXPECT_TRUE(Has(Raid("routed"), {{"source", "hub"}, {"reason", "findguild"}, {"actionable", false}}));
    EXPECT_EQ(Scenes::ActiveName(), "Guild");
}

// The lobby reads the status every few seconds; what blocks the attack is reported once for as long as it stays.
TEST_F(RaidEntryFunnel, TheLobbyReportsEachBlockOnceWhileItStands) {
    game.Load("GuildRaid");
    game.Wait(12);
    int reports = 0;
    for (const Json& block : events.Named("raid_start_block_reason"))
        if (block["source"].AsString() == "lobby_status") ++reports;
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(Has(events.Last("raid_start_block_reason"),
                    {{"source", "lobby_status"}, {"start_block_reason", "not_in_guild"}, {"no_guild", true}}));
}

// A player still bound to a former guild's raid is told so, and the lobby reports the cadence that holds them.
TEST_F(RaidEntryFunnel, TheLobbyReportsTheCadenceThatHoldsThePlayer) {
    raid->status.raidParticipationEligible = false;
    raid->status.raidParticipationPolicyVersion = 1;
    raid->status.nextRaidEligibleAtUtcTicks = Clock::UtcNow().Ticks() + 30 * kTicksPerHour;
    game.Load("GuildRaid");
    game.Wait(2);
    EXPECT_TRUE(Has(events.Last("raid_participation_cadence_blocked"), {{"source", "lobby"},
                                                                        {"participation_policy_version", 1},
                                                                        {"retry_after_hours_bucket", 30},
                                                                        {"has_next_eligible_time", true}}));
    EXPECT_TRUE(game.Sees("Available in 1d 05h"));
}

}  // namespace
}  // namespace qv::test
