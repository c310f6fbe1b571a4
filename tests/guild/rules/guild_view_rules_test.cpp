/*
 * Checks the pure rules behind the guild screens: how numbers, times and counts are written, who
 * counts as online or as leader, and in what order members and guilds are listed. The functions
 * get the records and the current time as arguments, so the tests need no screen, clock or server.
 * Most of the examples sit at a limit or a tie, where a small change to a rule would show.
 */
#include "guild/rules/guild_view_rules.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace GuildViewRules;

TEST(GuildViewRules, CompactNumbersAndPercentsRoundAsTheScreensShowThem) {
    // 1,500 is still written out while 12,345 is shortened. Shortening cuts instead of rounding,
    // so 999,999 stays 999K and does not turn into 1000K. Millions keep up to two decimals without
    // trailing zeros, and the sign is kept.
    const std::pair<int64_t, const char*> compact[] = {{999, "999"},      {1500, "1,500"},   {12'345, "12K"},
                                                       {999'999, "999K"}, {1'000'000, "1M"}, {2'340'000, "2.34M"},
                                                       {-12'345, "-12K"}};
    for (const auto& [value, text] : compact) EXPECT_EQ(FormatCompact(value), text) << value;

    // 250 XP being 12.5% means that level 2 takes 2,000 XP. 750 XP is then 37.5%, which goes to
    // the even 38, while 12.5 goes down to 12.
    GuildRecord guild{.level = 2, .xp = 250};
    EXPECT_EQ(LevelPercent(guild), "12%");  // 12.5 to even
    guild.xp = 750;
    EXPECT_EQ(LevelPercent(guild), "38%");
    // Gold grows by 3% a level and stops at 30, so level 11 shows 30 and not 33, while XP goes on
    // at 2% a level. Level 5 adds slots and says so; level 11 adds none and leaves them out.
    EXPECT_EQ(LevelRewardText(5), "+15% Gold   +10% Player XP   +5 Member Slots");
    EXPECT_EQ(LevelRewardText(11), "+30% Gold   +22% Player XP");
}

TEST(GuildViewRules, TimesAndTheOnlineWindow) {
    const DateTime now{2026, 12, 28, 12};
    // Turns an age in minutes into a stored time. A negative age gives a time in the future, as
    // from a clock that runs ahead, and that counts as just now and as online.
    const auto ago = [&](double minutes) { return now.AddMinutes(-minutes).ToIso(); };
    EXPECT_EQ(RelativeTime(ago(0.5), now), "just now");
    EXPECT_EQ(RelativeTime(ago(-3), now), "just now");
    EXPECT_EQ(RelativeTime(ago(5), now), "5m ago");
    // Ages are cut to whole units: 185 minutes are 3 hours and 5 minutes, and two and a half days
    // show as 2d. The time 25 days back is given as a date, and text that cannot be read gives an
    // empty string.
    EXPECT_EQ(RelativeTime(ago(185), now), "3h ago");
    EXPECT_EQ(RelativeTime(ago(60 * 24 * 2.5), now), "2d ago");
    EXPECT_EQ(RelativeTime(DateTime(2026, 12, 3).ToIso(), now), "Dec 3");
    EXPECT_EQ(RelativeTime("not a time", now), "");

    // Five minutes still count as online and five and a half do not. The player's own entry,
    // matched by name without regard to case, is online however old its time is.
    EXPECT_TRUE(MemberIsOnline({.lastSeenUtc = ago(5)}, "", now));
    EXPECT_FALSE(MemberIsOnline({.lastSeenUtc = ago(5.5)}, "", now));
    EXPECT_TRUE(MemberIsOnline({.lastSeenUtc = ago(-1)}, "", now));
    EXPECT_TRUE(MemberIsOnline({.name = "aria", .lastSeenUtc = ago(600)}, "Aria", now));

    // Two of five members are listed, so a count of 1 means at least one and gets a plus. With no
    // roster at all the count is unknown, and with a complete one it is exact.
    const GuildRecord partial{.memberCount = 5, .members = {{.name = "a"}, {.name = "b"}}};
    EXPECT_EQ(FormatKnownCount(1, partial), "1+");
    EXPECT_EQ(FormatKnownCount(0, GuildRecord{.memberCount = 5}), "--");
    EXPECT_EQ(FormatKnownCount(2, GuildRecord{.memberCount = 2, .members = partial.members}), "2");
}

// The arguments after the guild are the player's id, the player's name and whether the guild
// service is offline. In the first case the id matches and the differing name does not matter.
TEST(GuildViewRules, TheLeaderIsKnownByIdAndOfflineOrWithoutOneByName) {
    const GuildRecord guild{.leaderName = "Ada", .leaderPlayerId = "p1"};
    EXPECT_TRUE(IsShownLeader(guild, "p1", "Bob", false));
    EXPECT_FALSE(IsShownLeader(guild, "p2", "Ada", true));  // both ids known: the id decides
    EXPECT_FALSE(IsShownLeader(guild, "", "Ada", false));   // online, a leader's id and none of ours
    EXPECT_TRUE(IsShownLeader(guild, "", "ada", true));     // offline, by name without regard to case
    const GuildRecord unnamed{.leaderName = "Ada"};
    EXPECT_TRUE(IsShownLeader(unnamed, "p2", "ADA", false));  // no leader's id: by name
    // Without a leader's id the name has to decide, and an empty name is no match.
    EXPECT_FALSE(IsShownLeader(unnamed, "p2", "", true));
}

// Rank comes before power, so the leader is first with a power of 10. Wren and Nell are both
// members with 900 and keep the order they were given in, which needs a stable sort.
TEST(GuildViewRules, TheRosterListsByRankThenPowerAndKeepsEqualsInTheirOrder) {
    const auto member = [](std::string name, int role, int64_t power) {
        return GuildMember{.name = std::move(name), .rolePriority = role, .power = power};
    };
    const std::vector<GuildMember> roster{
        member("Wren", GuildMember::kMember, 900), member("Oren", GuildMember::kOfficer, 100),
        member("Ida", GuildMember::kMember, 4000), member("Bram", GuildMember::kLeader, 10),
        member("Nell", GuildMember::kMember, 900), member("Cato", GuildMember::kOfficer, 700)};
    std::vector<std::string> names;
    for (const GuildMember& shown : RosterOrder(roster)) names.push_back(shown.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Bram", "Cato", "Oren", "Ida", "Wren", "Nell"}));
}

TEST(GuildViewRules, TheDirectoryFiltersAndOrdersByTheChosenTab) {
    const auto guild = [](std::string name, int rank, int64_t weekly, int members, int capacity, bool invite) {
        return std::make_shared<GuildRecord>(
            GuildRecord{.name = name,
                        .motto = name == "Ashen" ? "hello" : "",
                        .privacy = invite ? GuildPrivacy::InviteOnly : GuildPrivacy::Open,
                        .memberCount = members,
                        .capacity = capacity,
                        .weeklyContribution = weekly,
                        .rank = rank});
    };
    const std::vector<GuildPtr> all{guild("Second", 2, 10, 3, 20, false), guild("First", 1, 5, 3, 30, true),
                                    guild("Shell Keep", 0, 900, 3, 25, false), guild("Ashen", 0, 100, 20, 20, false)};
    const auto names = [](const std::vector<GuildPtr>& list) {
        std::vector<std::string> out;
        for (const GuildPtr& g : list) out.push_back(g->name);
        return out;
    };
    using V = std::vector<std::string>;
    // Ranked guilds come first by rank. Rank 0 means unranked, and those follow by weekly
    // contribution, 900 before 100.
    EXPECT_EQ(names(SortedBrowseGuilds(all, BrowseSort::Top, "")), (V{"First", "Second", "Shell Keep", "Ashen"}));
    // Three guilds have 3 members each, and they follow in order of capacity: 30, 25, 20.
    EXPECT_EQ(names(SortedBrowseGuilds(all, BrowseSort::Members, "")), (V{"Ashen", "First", "Shell Keep", "Second"}));
    // Leaves out First, which is by invitation, and Ashen, which is full with 20 of 20.
    EXPECT_EQ(names(SortedBrowseGuilds(all, BrowseSort::Open, "")), (V{"Second", "Shell Keep"}));
    EXPECT_EQ(names(SortedBrowseGuilds(all, BrowseSort::Top, "ELL")), (V{"Shell Keep", "Ashen"}));
}

}  // namespace
}  // namespace qv
