/*
 * Turns guild records into the texts, counts and orderings that the guild screens draw. The
 * functions keep no state, and those that depend on time take the moment as an argument, so the
 * same input gives the same answer. Data that is partly known is shown as such: a count over a
 * partial roster is marked, and a time that does not parse yields no text. The directory's list is
 * filtered first and then sorted through the one comparison that also serves callers directly.
 */
#include "guild/rules/guild_view_rules.h"

#include <algorithm>
#include <cmath>

#include "base/collections.h"
#include "base/format.h"
#include "base/math.h"
#include "base/strings.h"

namespace qv::GuildViewRules {
namespace {

// Compares instead of subtracting, since a difference of two 64-bit values could overflow or lose
// its sign when narrowed to int.
int Compare(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
// Larger first.
int Descending(int64_t a, int64_t b) { return Compare(b, a); }

}  // namespace

std::string FormatCompact(int64_t value) { return ShortAmount(value); }

std::string RelativeTime(const std::string& utc, DateTime now) {
    const auto then = DateTime::Parse(utc);
    if (!then) return {};
    const TimeSpan span = now - *then;
    // A time ahead of `now` gives a negative span and so lands here too.
    if (span.TotalSeconds() < 60) return "just now";
    // The casts drop the fraction: 119 minutes fails this test, is 1.98 hours in the next one and
    // reads "1h ago".
    if (span.TotalMinutes() < 60) return std::to_string(static_cast<int>(span.TotalMinutes())) + "m ago";
    if (span.TotalHours() < 24) return std::to_string(static_cast<int>(span.TotalHours())) + "h ago";
    if (span.TotalDays() < 7) return std::to_string(static_cast<int>(span.TotalDays())) + "d ago";
    return then->Format("MMM d");
}

bool MemberIsOnline(const GuildMember& member, const std::string& localName, DateTime now) {
    // An empty local name must match nobody, or it would equal a member whose name is empty. The
    // local player counts as online even when the recorded time is old or does not parse.
    if (!localName.empty() && EqualsIgnoreCase(localName, member.name)) return true;
    const auto seen = DateTime::Parse(member.lastSeenUtc);
    if (!seen) return false;
    const double minutes = (now - *seen).TotalMinutes();
    return minutes >= -1 && minutes <= 5;
}

int OnlineMemberCount(const GuildRecord& guild, const std::string& localName, DateTime now) {
    return static_cast<int>(std::ranges::count_if(
        guild.members, [&](const GuildMember& member) { return MemberIsOnline(member, localName, now); }));
}

bool IsShownLeader(const GuildRecord& guild, std::string_view playerId, std::string_view displayName, bool offline) {
    // Two known ids settle it alone, offline as well, so sharing the leader's display name gives
    // nobody the lead.
    if (!playerId.empty() && !guild.leaderPlayerId.empty()) return playerId == guild.leaderPlayerId;
    // Online, a guild that has a leader's id is not matched by name when the player's own id is
    // empty.
    if (!offline && !guild.leaderPlayerId.empty()) return false;
    return !displayName.empty() && EqualsIgnoreCase(displayName, guild.leaderName);
}

int KnownRosterCount(const GuildRecord& guild) { return static_cast<int>(guild.members.size()); }
// A negative member count is taken as zero, so a guild with no members listed and none counted is
// complete and shows "0", not "--".
bool HasCompleteRoster(const GuildRecord& guild) { return KnownRosterCount(guild) >= std::max(0, guild.memberCount); }

// With 10 members listed of 25, a count of 3 gives "3+", as the 15 unlisted ones may add to it.
std::string FormatKnownCount(int count, const GuildRecord& guild) {
    if (HasCompleteRoster(guild)) return std::to_string(std::max(0, count));
    if (KnownRosterCount(guild) == 0) return "--";
    return std::to_string(std::max(0, count)) + "+";
}

std::string FormatGuildPower(const GuildRecord& guild, bool compact) {
    const int64_t power = std::max<int64_t>(0, guild.TotalPower());
    if (power < 1) return "--";
    return compact ? FormatCompact(power) : Grouped(power);
}

// The divisor is at least 1, which avoids a division by zero, and experience beyond the level's
// need still fills the bar only once.
float LevelFraction(const GuildRecord& guild) {
    return Clamp(static_cast<float>(guild.xp) / static_cast<float>(std::max(1, guild.XpForNextLevel())), 0.0f, 1.0f);
}

// Rounding can reach the end early: 1,995 of 2,000 is 99.75 and shows "100%".
std::string LevelPercent(const GuildRecord& guild) {
    const double fraction = std::clamp(static_cast<double>(guild.xp) / std::max(1, guild.XpForNextLevel()), 0.0, 1.0);
    return std::to_string(RoundToInt(fraction * 100)) + "%";
}

// Each key decides only when those before it tie, and the name comes last. Zero means equal on
// every key of that sort.
int CompareBrowseGuilds(const GuildRecord& a, const GuildRecord& b, BrowseSort sort) {
    int order = 0;
    switch (sort) {
        case BrowseSort::Top:
        case BrowseSort::Open: {
            // A rank below 1 means unranked and goes after every ranked guild, so rank 7 lists
            // before rank 0. Two unranked guilds, or two of the same rank, go on to the weekly
            // contribution.
            const bool rankedA = a.rank >= 1, rankedB = b.rank >= 1;
            if (rankedA != rankedB) return rankedA ? -1 : 1;
            if (rankedA && a.rank != b.rank) return Compare(a.rank, b.rank);
            if ((order = Descending(a.weeklyContribution, b.weeklyContribution))) return order;
            if ((order = Descending(a.level, b.level))) return order;
            if ((order = Descending(a.memberCount, b.memberCount))) return order;
            break;
        }
        case BrowseSort::Members:
            if ((order = Descending(a.memberCount, b.memberCount))) return order;
            if ((order = Descending(a.capacity, b.capacity))) return order;
            if ((order = Descending(a.weeklyContribution, b.weeklyContribution))) return order;
            break;
        case BrowseSort::Level:
            if ((order = Descending(a.level, b.level))) return order;
            if ((order = Descending(a.xp, b.xp))) return order;
            if ((order = Descending(a.weeklyContribution, b.weeklyContribution))) return order;
            break;
    }
    return CompareIgnoreCase(a.name, b.name);
}

// The roster is taken by value, so sorting leaves the caller's list as it was. A lower role
// priority lists first.
std::vector<GuildMember> RosterOrder(std::vector<GuildMember> members) {
    StableSort(members, [](const GuildMember& a, const GuildMember& b) {
        if (a.rolePriority != b.rolePriority) return a.rolePriority < b.rolePriority;
        return a.power > b.power;
    });
    return members;
}

std::vector<GuildPtr> SortedBrowseGuilds(const std::vector<GuildPtr>& guilds, BrowseSort sort,
                                         const std::string& query) {
    std::vector<GuildPtr> shown;
    for (const GuildPtr& guild : guilds) {
        // Null entries must go before the sort, whose comparison dereferences both sides.
        if (!guild) continue;
        if (!query.empty() && !ContainsIgnoreCase(guild->name, query) && !ContainsIgnoreCase(guild->motto, query))
            continue;
        if (sort == BrowseSort::Open && (guild->IsInviteOnly() || guild->IsFull())) continue;
        shown.push_back(guild);
    }
    // This sort is not stable, so guilds that tie on every key, name included, may come out in
    // either order.
    std::ranges::sort(shown,
                      [sort](const GuildPtr& a, const GuildPtr& b) { return CompareBrowseGuilds(*a, *b, sort) < 0; });
    return shown;
}

// The gold bonus stops at 30% from level 10 on while the experience bonus keeps growing: level 12
// gives 30% and 24%.
std::string LevelRewardText(int level) {
    std::string text =
        "+" + std::to_string(std::min(30, 3 * level)) + "% Gold   +" + std::to_string(2 * level) + "% Player XP";
    if (level % 5 == 0) text += "   +5 Member Slots";
    return text;
}

}  // namespace qv::GuildViewRules
