// What a guild allows, decided on a record with no store and no screen: who may do what, who joins and how, who
// leads when the leader goes, what a member may give, and what earns the guild experience. The service judges every
// guild change with these, whatever the request says about its sender.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "guild/rules/guild_records.h"

namespace qv::GuildRules {

inline constexpr int kNewGuildCapacity = 20;
inline constexpr int kLastEmblemIndex = 5;
inline constexpr int kMaxOfficers = 4;
inline constexpr int kMaxPendingApplicants = 30;
inline constexpr int kNameMinLength = 3;
inline constexpr int kNameMaxLength = 28;  // as much as the creation popup's field takes
// Enough for any script's accents on one letter (Vietnamese stacks two, Thai a vowel and a tone), too few to smear a
// name over the lines of the directory.
inline constexpr int kNameMostMarksOnOneCharacter = 3;
inline constexpr int kMottoMaxLength = 60;
inline constexpr int kDescriptionMaxLength = 200;
inline constexpr int kAnnouncementMaxLength = 200;

// Donations: each gift lies within these bounds, and a member gives at most so much in a UTC day.
inline constexpr int64_t kMinDonation = 100;
inline constexpr int64_t kMaxDonation = 10'000;
inline constexpr int64_t kDailyDonationLimit = 20'000;
// A guild earns one experience for every ten gold given.
inline constexpr int64_t kGoldPerGuildXp = 10;

// Player-written text as the guild keeps it: control characters, line and paragraph separators and the overrides of
// the text's direction removed (which would show the rest of a line, another player's name too, in another order),
// blanks trimmed, cut to `maxLength` characters (code points).
std::string CleanText(std::string_view text, int maxLength);
// A guild's name as the guild keeps and shows it: its text cleaned, without the characters that show as nothing
// (U+200B, U+00AD, ...), each blank that draws as a space (the Hangul fillers, the Braille blank) and each white space
// a space, and every run of them one space.
std::string CleanName(std::string_view sentName);
// Why a name, as it was sent, cannot be a guild's, or nothing: a name has 3 to 28 characters once cleaned, one at
// least that shows, no mark of the text's direction, no line or paragraph separator (a guild's name is one line of
// the guild list) and no more than a few accents on one character.
std::optional<std::string> NameProblem(std::string_view sentName);

GuildMember* FindMember(GuildRecord& guild, std::string_view playerId);
const GuildMember* FindMember(const GuildRecord& guild, std::string_view playerId);
bool IsLeader(const GuildRecord& guild, std::string_view playerId);

// Leaders and officers review applications.
bool CanReviewApplications(int rolePriority);
// A leader removes officers and members, an officer members only; nobody removes the leader.
bool CanKick(int actorRole, int targetRole);
// Only the leader names officers, demotes them or hands over the lead.
bool CanSetRole(int actorRole, int targetRole, int newRole);
int CountOfficers(const GuildRecord& guild);

// Open guilds take anyone while there is room; invite-only guilds take applications.
enum class JoinOutcome { Joined, Applied, AlreadyApplied, Full, ApplicationsFull };
JoinOutcome Join(GuildRecord& guild, const GuildMember& newcomer, const std::string& nowUtc);
void AddMember(GuildRecord& guild, GuildMember member);
// Takes a member out and passes the lead on when the leader was the one to go. True when someone was removed.
bool RemoveMember(GuildRecord& guild, std::string_view playerId);
bool RemoveApplicant(GuildRecord& guild, std::string_view playerId);

// Who leads after the leader: the officer before the member, then the larger contribution, then the earlier member.
const GuildMember* ChooseSuccessor(const GuildRecord& guild, std::string_view leavingPlayerId);
// The heir leads; the old leader becomes an officer within the limit of officers, else a member.
void MakeLeader(GuildRecord& guild, GuildMember& heir);

// Time-based upkeep, run whenever a member is seen: a leader away for the transfer days hands the lead to the most
// suitable member seen since, and members away longer than the guild's removal days leave it. Answers what changed.
struct Upkeep {
    bool leaderTransferred = false;
    std::vector<std::string> removedNames;
};
Upkeep RunUpkeep(GuildRecord& guild, DateTime now);

// A guild whose every member has been away the closure days. Nobody is left to see it, so the directory closes it.
bool IsAbandoned(const GuildRecord& guild, DateTime now);
// The week in which a guild's weekly contribution counts: the UTC Monday that began it, as "yyyymmdd".
std::string ContributionWeek(DateTime now);

// Why a donation is refused: a code that tells the game nothing was given ("DonationTooSmall", "NotEnoughGold",
// "daily_limit", "invalid_request"), so that it never sends the same gift again, and a message for the player.
struct DonationRefusal {
    std::string code;
    std::string message;
};
// A donation's refusal, or nothing: `givenToday` is what the member gave already this UTC day.
std::optional<DonationRefusal> DonationProblem(int64_t amount, int64_t gold, int64_t givenToday);
int64_t GuildXpForDonation(int64_t amount);

// The activity that a member may announce, with the text the guild shows after the member's name; nothing for a
// kind that only the guild itself writes.
std::optional<std::string> AnnouncedActivityText(GuildActivityKind kind);

// Adds an entry to the feed, newest first, at the given time.
void RecordActivity(GuildRecord& guild, GuildActivityKind kind, const GuildMember& actor, std::string message,
                    DateTime now);

// The id of the guild that a player's creation request founds: "g3_", the first 12 ASCII letters and digits of the
// player id, "_" and the last 24 of the request id. Empty for a player id without any, so that no creation by it can be
// confirmed from its id. The device confirms a creation whose answer was lost by finding this id.
std::string CreatedGuildId(std::string_view playerId, std::string_view requestId);

// Counts that depend on the roster.
void Recount(GuildRecord& guild, DateTime now);

}  // namespace qv::GuildRules
