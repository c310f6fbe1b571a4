/*
 * Drives the guild presence heartbeat of GameServices against a backend double that counts its
 * sync calls. The fixture puts the signed-in player in guild "g" and installs the double in
 * GuildManager, so the count grows through Request and the time stepped after it.
 */
#include "app/game_services.h"
#include "engine/scene/application.h"
#include "guild/service/guild_manager.h"
#include "guild/service/offline/local_guild_backend.h"
#include "support/signed_in_test.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv {
namespace {

// Fails with each of `failures`, last first, and then confirms.
struct CountingGuildBackend : LocalGuildBackend {
    Task<GuildOpResult> SyncMyPresenceAsync(int64_t) override {
        ++syncs;
        if (failures.empty()) co_return GuildOpResult::Ok(std::make_shared<GuildRecord>(GuildRecord{.id = "g"}));
        const GuildErrorCode error = failures.back();
        failures.pop_back();
        co_return GuildOpResult::Fail(error);
    }

    std::vector<GuildErrorCode> failures;
    int syncs = 0;
};

class GuildHeartbeat : public test::SignedInTest {
protected:
    GuildHeartbeat() {
        profile->playerGuildId = "g";
        GuildManager::SetBackend(guilds);
    }

    static void Request() { GameServices::Instance()->RequestGuildPresenceHeartbeat(); }

    std::shared_ptr<CountingGuildBackend> guilds = std::make_shared<CountingGuildBackend>();
};

// Unknown comes back first and NetworkError second, so two syncs have failed by 2.5 seconds and
// the third confirms within the next second. A Request after that adds no sync. Each pass of the
// loop steps 242 minutes, just past four hours, and must add exactly one.
TEST_F(GuildHeartbeat, RetriesUntilConfirmedAndThenRepeatsEveryFourHours) {
    guilds->failures = {GuildErrorCode::NetworkError, GuildErrorCode::Unknown};
    Request();
    test::StepSeconds(2.5);
    Request();
    EXPECT_EQ(guilds->syncs, 2);
    test::StepSeconds(1);
    Request();
    EXPECT_EQ(guilds->syncs, 3);

    for (const int syncs : {4, 5}) {
        for (int minute = 0; minute < 4 * 60 + 2; ++minute) Application::Step(60);
        EXPECT_EQ(guilds->syncs, syncs);
    }
}

// GuildFull ends the attempts for this request, so five seconds bring no second sync. The next
// Request tries again at once, which makes 2.
TEST_F(GuildHeartbeat, ARefusalIsNotRetriedUntilTheNextRequest) {
    guilds->failures = {GuildErrorCode::GuildFull};
    Request();
    test::StepSeconds(5);
    EXPECT_TRUE(test::WasLogged("remains pending after 1 attempts: GuildFull"));
    Request();
    EXPECT_EQ(guilds->syncs, 2);
}

}  // namespace
}  // namespace qv
