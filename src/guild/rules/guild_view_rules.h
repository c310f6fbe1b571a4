// What the guild screens show, worked out with no window: compact numbers, relative times, who counts as online and
// who as the leader, the counts of a roster that may be partly listed, the roster's and the directory's order and the
// perks of each level.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "guild/rules/guild_records.h"

namespace qv::GuildViewRules {

// 999 is "999", 1500 "1.5K", 2,340,000 "2.3M".
std::string FormatCompact(int64_t value);
// "just now", "5m ago", "3h ago", "2d ago", or the day ("Dec 3") after a week; empty for a time that does not parse.
std::string RelativeTime(const std::string& utc, DateTime now);
// Seen between a minute ahead and five minutes ago, or the local player by name.
bool MemberIsOnline(const GuildMember& member, const std::string& localName, DateTime now);
int OnlineMemberCount(const GuildRecord& guild, const std::string& localName, DateTime now);
// Whether a player leads the guild as the screens show it: by player id when both ids are known; else, offline or for
// a guild that names no leader's id, by display name without regard to case.
bool IsShownLeader(const GuildRecord& guild, std::string_view playerId, std::string_view displayName, bool offline);
int KnownRosterCount(const GuildRecord& guild);
bool HasCompleteRoster(const GuildRecord& guild);
// "3" for a complete roster, "3+" for a lower bound, "--" when nobody is listed of a partial roster.
std::string FormatKnownCount(int count, const GuildRecord& guild);
// "--" below 1; otherwise compact, or grouped.
std::string FormatGuildPower(const GuildRecord& guild, bool compact);
// The level bar's percentage, a half to even: 250 of 2,000 is "12%".
std::string LevelPercent(const GuildRecord& guild);
float LevelFraction(const GuildRecord& guild);

// The roster as the screens list it: the leader, the officers, then the members, each rank the strongest first, and
// equals in the order given.
std::vector<GuildMember> RosterOrder(std::vector<GuildMember> members);

enum class BrowseSort { Top, Members, Level, Open };
// Filtered by the query (name or motto, ignoring case) and, under Open, to guilds that take anyone; then ordered.
std::vector<GuildPtr> SortedBrowseGuilds(const std::vector<GuildPtr>& guilds, BrowseSort sort,
                                         const std::string& query);
// Negative when `a` lists first.
int CompareBrowseGuilds(const GuildRecord& a, const GuildRecord& b, BrowseSort sort);

// "+3% Gold   +2% Hero XP", with "   +5 Member Slots" at every fifth level.
std::string LevelRewardText(int level);

}  // namespace qv::GuildViewRules
