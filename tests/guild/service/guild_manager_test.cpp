/*
 * Checks how the guild manager guards its cached guild while answers are under way, and then the
 * rules for levels, perks, the activity feed and total power. The manager tests use a backend that
 * holds its answers, so a test can change the account, the backend or the profile between a
 * request and its answer. The later tests work on plain records and need neither manager nor
 * backend.
 */
#include "guild/service/guild_manager.h"

#include "guild/rules/guild_perk_rules.h"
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
    // Overrides the local backend, so that the manager treats this one as a server.
    bool IsOffline() const override { return false; }
    Task<GuildPtr> GetCurrentGuildAsync() override { return read.GetTask(); }
    Task<GuildOpResult> JoinOrApplyAsync(std::string) override { return Change(); }
    Task<GuildOpResult> LeaveCurrentGuildAsync() override { return Change(); }
    Task<GuildOpResult> SyncMyPresenceAsync(int64_t) override { return Change(); }
    // Adds a source for each change asked, so the list is in order of the calls and its size tells
    // how many reached the backend.
    Task<GuildOpResult> Change() { return changes.emplace_back().GetTask(); }

    // A single source for reads, so once it is completed, later reads get the same answer.
    CompletionSource<GuildPtr> read;
    std::vector<CompletionSource<GuildOpResult>> changes;
};

class GuildFacade : public test::SignedInTest {
protected:
    // The server is a member with an initializer, so it already exists when the constructor's body
    // hands it over.
    GuildFacade() { GuildManager::SetBackend(server); }

    // Completes the newest change and waits for the manager's result. The call passed in is made
    // before this body runs, so its change is the last in the list, provided that it reached this
    // server.
    GuildOpResult Answered(const Task<GuildOpResult>& call, GuildOpResult answer) {
        server->changes.back().TrySetResult(std::move(answer));
        return Await(call);
    }

    std::shared_ptr<SlowGuildBackend> server = std::make_shared<SlowGuildBackend>();
    GuildPtr guild = std::make_shared<GuildRecord>(GuildRecord{.id = "g", .level = 4});
};

// A second join for the same guild gets the running task, and one for another guild is refused at
// once, so the backend sees one change. The exception reaches the caller and also ends the pending
// state; otherwise the last join would get the old task back.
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
    // Switches while the read is open, so the guild that arrives afterwards belongs to the
    // previous account and must come out as null.
    SwitchAccount("player-2");
    server->read.TrySetResult(guild);
    EXPECT_EQ(Await(read), nullptr);

    const auto join = GuildManager::JoinGuildAsync("g");
    GuildManager::SetBackend(std::make_shared<LocalGuildBackend>());
    // GuildNotFound comes from the new backend. With PendingVerification the old join would still
    // be blocking.
    EXPECT_EQ(GuildManager::JoinGuildAsync("other").Result().error, GuildErrorCode::GuildNotFound);
    // The refused join went to the other backend, so the newest change on this server is still the
    // first join. Its late success must fill no cache.
    EXPECT_EQ(Answered(join, GuildOpResult::Ok(guild)).message, "The active account changed. Please try again.");
    EXPECT_EQ(GuildManager::CachedCurrentGuild(), nullptr);
}

TEST_F(GuildFacade, OnlyACertainAnswerEmptiesTheCache) {
    Answered(GuildManager::JoinGuildAsync("g"), GuildOpResult::Ok(guild));
    // An unknown error does not tell whether the player has left, so the cached guild stays.
    Answered(GuildManager::LeaveGuildAsync(), GuildOpResult::Fail(GuildErrorCode::Unknown));
    EXPECT_EQ(GuildManager::CachedCurrentGuild(), guild);

    const auto presence = GuildManager::SyncMyPresenceAsync(1);
    // Set after the sync has started, so its answer of no membership speaks of an earlier state
    // and must be dropped.
    profile->playerGuildId = "g";
    EXPECT_EQ(Answered(presence, GuildOpResult::NoMembership()).message,
              "Guild membership changed while presence was syncing.");
    EXPECT_EQ(GuildManager::CachedCurrentGuild(), guild);

    // NotInGuild is certain knowledge and empties the cache, even though the leave itself failed.
    EXPECT_EQ(Answered(GuildManager::LeaveGuildAsync(), GuildOpResult::Fail(GuildErrorCode::NotInGuild)).message,
              "NotInGuild");
    EXPECT_EQ(GuildManager::CachedCurrentGuild(), nullptr);
}

TEST_F(GuildFacade, PerksComeFromTheBestKnownCopyOfThePlayersOwnGuild) {
    using namespace GuildRewardBonuses;
    Answered(GuildManager::JoinGuildAsync("g"), GuildOpResult::Ok(guild));
    profile->playerGuildId = "g";
    // Level 4 gives 12% gold and 8% XP: 1,250 + 150 = 1,400 and 125 + 10 = 135.
    EXPECT_EQ(ApplyGoldBonus(1250), 1400);
    EXPECT_EQ(ApplyXpBonus(125), 135);

    // The cached guild is no longer the player's own, and nothing is known of "h" yet, so no bonus
    // applies.
    profile->playerGuildId = "h";
    EXPECT_EQ(ApplyGoldBonus(1250), 1250);
    // A stored copy of the player's guild serves when the cache has none. At level 25 gold stops
    // at 30% and XP reaches 50%.
    Prefs::SetString("guild_self_v1_h", R"({"id":"h","level":25})");
    EXPECT_EQ(std::pair(GetGoldBonusPercent(), GetXpBonusPercent()), std::pair(30, 50));
}

// The plain int amounts are gold and the int64_t one is XP. Gold of 154.5 goes to 154 and 51.5 to
// 52, both even, while XP of 76.5 goes up to 77.
TEST(GuildPerks, GoldTiesGoToEvenAndXpTiesGoUp) {
    EXPECT_EQ(GuildPerkRules::ApplyPercent(150, 3), 154);
    EXPECT_EQ(GuildPerkRules::ApplyPercent(50, 3), 52);
    EXPECT_EQ(GuildPerkRules::ApplyPercent(int64_t{75}, 2), 77);
}

TEST(GuildRecord, LevelsRaiseSlotsAndPerks) {
    // 900 + 1,500 = 2,400, of which the first level takes 1,000 and 1,400 stay towards the next.
    // The result is the number of levels gained, not the level reached.
    GuildRecord guild{.xp = 900};
    EXPECT_EQ(guild.AddGuildXp(1500), 1);
    EXPECT_EQ(std::pair(guild.level, guild.xp), std::pair(2, int64_t{1400}));
    EXPECT_EQ(guild.AddGuildXp(0), 0);
    // A record with level 0 is brought up to level 1, and that counts as a level gained.
    GuildRecord unlevelled{.level = 0};
    EXPECT_EQ(unlevelled.AddGuildXp(1), 1);
    EXPECT_EQ(std::pair(unlevelled.level, unlevelled.xp), std::pair(1, int64_t{1}));

    // Per level a guild gets 3% gold up to 30% and 2% XP, and for every five full levels 5 slots
    // on top of the basic 30. Level 12 therefore still has 10 slots, and its gold has stopped at
    // 30 while its XP is 24.
    const struct {
        int level, slots, gold, xp;
    } perks[] = {{1, 0, 3, 2}, {4, 0, 12, 8}, {5, 5, 15, 10}, {10, 10, 30, 20}, {12, 10, 30, 24}, {30, 30, 30, 60}};
    for (const auto& [level, slots, gold, xp] : perks) {
        const GuildRecord record{.level = level};
        EXPECT_EQ(std::tuple(record.PerkExtraSlots(), record.PerkGoldBonus(), record.PerkXpBonus()),
                  std::tuple(slots, gold, xp))
            << level;
        EXPECT_EQ(record.EffectiveCapacity(), 30 + slots);
    }
    EXPECT_EQ((GuildRecord{.level = 3, .weeklyContribution = 1001}).GuildCoinsDisplay(), 1000);
    EXPECT_EQ((GuildRecord{.guildCoins = 7}).GuildCoinsDisplay(), 7);
    EXPECT_EQ(std::pair(GuildInactivityPolicy::Normalize(4), GuildInactivityPolicy::Normalize(7)), std::pair(0, 7));
}

TEST(GuildRecord, AFailureAlwaysSaysWhatWentWrongAndTheFeedKeepsTheNewest) {
    // Without a message of its own a failure carries the name of its code. NotInGuild also marks
    // the answer as certain about membership, which NotAuthorized does not.
    const GuildOpResult gone = GuildOpResult::Fail(GuildErrorCode::NotInGuild);
    EXPECT_EQ(std::pair(gone.message, gone.authoritativeNoMembership), std::pair(std::string("NotInGuild"), true));
    EXPECT_FALSE(GuildOpResult::Fail(GuildErrorCode::NotAuthorized, "Officers only.").authoritativeNoMembership);

    GuildRecord guild;
    // One more than the 20 the feed holds. New entries go to the front, so "0" drops off the end
    // and "1" is the oldest left.
    for (int entry = 0; entry < 21; ++entry)
        guild.PushActivity(GuildActivityKind::Donated, "Ada", std::to_string(entry));
    ASSERT_EQ(guild.recentActivity.size(), 20u);
    EXPECT_EQ(guild.recentActivity.front().message, "20");
    EXPECT_EQ(guild.recentActivity.back().message, "1");
    // The last argument is the limit, and a limit of 0 empties the feed, the new entry included.
    guild.PushActivity(GuildActivityKind::System, "System", "", "", 0);
    EXPECT_TRUE(guild.recentActivity.empty());
}

TEST(GuildRecord, APartialRosterFallsBackToTheStoredPower) {
    // One of two members is listed, so the sum would be too low and the stored 500 is used. With
    // both listed the sum counts, and the negative power is taken as 0, which gives 40 and not 33.
    GuildRecord guild{.memberCount = 2, .totalPower = 500, .members = {{.power = 40}}};
    EXPECT_EQ(guild.TotalPower(), 500);
    guild.members.push_back({.power = -7});
    EXPECT_EQ(guild.TotalPower(), 40);
}

}  // namespace
}  // namespace qv
