#include "guild/service/guild_manager.h"

#include "guild/service/guild_reward_bonuses.h"
#include "guild/service/offline/local_guild_backend.h"
#include "platform/prefs.h"
#include "support/signed_in_test.h"
#include "support/test_time.h"

namespace qv {
namespace {

using test::Await;

// Answers when the test says so.
struct SlowGuildBackend : LocalGuildBackend {
    bool IsOffline() const override { return false; }
    Task<GuildPtr> GetCurrentGuildAsync() override { return read.GetTask(); }
    Task<GuildOpResult> JoinOrApplyAsync(std::string) override { return Change(); }
    Task<GuildOpResult> LeaveCurrentGuildAsync() override { return Change(); }
    Task<GuildOpResult> SyncMyPresenceAsync(int64_t) override { return Change(); }
    Task<GuildOpResult> Change() { return changes.emplace_back().GetTask(); }

    CompletionSource<GuildPtr> read;
    std::vector<CompletionSource<GuildOpResult>> changes;
};

class GuildFacade : public test::SignedInTest {
protected:
    GuildFacade() { GuildManager::SetBackend(server); }

    GuildOpResult Answered(const Task<GuildOpResult>& call, GuildOpResult answer) {
        server->changes.back().TrySetResult(std::move(answer));
        return Await(call);
    }

    std::shared_ptr<SlowGuildBackend> server = std::make_shared<SlowGuildBackend>();
    GuildPtr guild = std::make_shared<GuildRecord>(GuildRecord{.id = "g", .level = 4});
};

TEST_F(GuildFacade, OneJoinRunsAtATimeAndAFaultFreesTheWay) {
    const auto first = GuildManager::JoinGuildAsync("g");
    EXPECT_TRUE(GuildManager::JoinGuildAsync("g") == first);
    EXPECT_EQ(GuildManager::JoinGuildAsync("other").Result().error, GuildErrorCode::PendingVerification);
    ASSERT_EQ(server->changes.size(), 1u);

    server->changes[0].TrySetException(std::runtime_error("unreachable"));
    EXPECT_THROW(Await(first), std::runtime_error);
    EXPECT_TRUE(Answered(GuildManager::JoinGuildAsync("g"), GuildOpResult::Ok(guild)).success);
    EXPECT_EQ(GuildManager::CachedCurrentGuild(), guild);
}

TEST_F(GuildFacade, AnswersForAnEarlierAccountAreDropped) {
    const auto read = GuildManager::GetCurrentGuildAsync();
    SwitchAccount("player-2");
    server->read.TrySetResult(guild);
    EXPECT_EQ(Await(read), nullptr);

    const auto join = GuildManager::JoinGuildAsync("g");
    GuildManager::SetBackend(std::make_shared<LocalGuildBackend>());
    EXPECT_EQ(GuildManager::JoinGuildAsync("other").Result().error, GuildErrorCode::GuildNotFound);
    EXPECT_EQ(Answered(join, GuildOpResult::Ok(guild)).message, "The active account changed. Please try again.");
    EXPECT_EQ(GuildManager::CachedCurrentGuild(), nullptr);
}

TEST_F(GuildFacade, OnlyACertainAnswerEmptiesTheCache) {
    Answered(GuildManager::JoinGuildAsync("g"), GuildOpResult::Ok(guild));
    Answered(GuildManager::LeaveGuildAsync(), GuildOpResult::Fail(GuildErrorCode::Unknown));
    EXPECT_EQ(GuildManager::CachedCurrentGuild(), guild);

    const auto presence = GuildManager::SyncMyPresenceAsync(1);
    profile->playerGuildId = "g";
    EXPECT_EQ(Answered(presence, GuildOpResult::NoMembership()).message,
              "Guild membership changed while presence was syncing.");
    EXPECT_EQ(GuildManager::CachedCurrentGuild(), guild);

    EXPECT_EQ(Answered(GuildManager::LeaveGuildAsync(), GuildOpResult::Fail(GuildErrorCode::NotInGuild)).message,
              "NotInGuild");
    EXPECT_EQ(GuildManager::CachedCurrentGuild(), nullptr);
}

TEST_F(GuildFacade, PerksComeFromTheBestKnownCopyOfThePlayersOwnGuild) {
    using namespace GuildRewardBonuses;
    Answered(GuildManager::JoinGuildAsync("g"), GuildOpResult::Ok(guild));
    profile->playerGuildId = "g";
    EXPECT_EQ(ApplyGoldBonus(1250), 1400);
    EXPECT_EQ(ApplyXpBonus(125), 135);

    profile->playerGuildId = "h";
    EXPECT_EQ(ApplyGoldBonus(1250), 1250);
    Prefs::SetString("guild_self_v1_h", R"({"id":"h","level":25})");
    EXPECT_EQ(std::pair(GetGoldBonusPercent(), GetXpBonusPercent()), std::pair(30, 50));
}

TEST(GuildPerks, GoldTiesGoToEvenAndXpTiesGoUp) {
    EXPECT_EQ(GuildRewardBonuses::ApplyPercent(150, 3), 154);
    EXPECT_EQ(GuildRewardBonuses::ApplyPercent(50, 3), 52);
    EXPECT_EQ(GuildRewardBonuses::ApplyPercent(int64_t{75}, 2), 77);
}

TEST(GuildRecord, APartialRosterFallsBackToTheStoredPower) {
    GuildRecord guild{.memberCount = 2, .totalPower = 500, .members = {{.power = 40}}};
    EXPECT_EQ(guild.TotalPower(), 500);
    guild.members.push_back({.power = -7});
    EXPECT_EQ(guild.TotalPower(), 40);
}

}  // namespace
}  // namespace qv
