// The guilds as the service keeps them, for every function that asks who belongs where: the guild functions, and the
// raids and chat that only members may use.
//
// Table "guilds": a row per guild, keyed by its id, holding its `GuildRecord` with its members and applications.
// Table "guild_members": a row per member, keyed by player id, holding the guild's id; it is the truth about
// membership, and the record's roster follows it. Table "guild_names": the SHA-256 of each of a name's skeletons
// (`NameSkeletons`), holding the guild's id, so two guilds never share a name, nor one that only looks like another
// (its case, a Cyrillic "е" or a Greek capital beta for a Latin letter, a character that shows as nothing, a second
// space); every name also holds the SHA-256 of its one earlier skeleton and of its lower case, the keys of earlier
// rules. Table "guild_name_rules": under "guild_names", the rule that its keys follow. Table "guild_days": a member's
// donations of one UTC day ("PLAYER:yyyymmdd"), kept for that day and the next. Table "guild_weeks": a row per guild,
// the week (`GuildRules::ContributionWeek`) that its `weeklyContribution` counts; in a later week the guild shows 0
// until the week's first gift.
//
// A change to a guild reads it with `LoadGuildForUpdate` first, which holds the guild's row until the transaction
// ends, so changes by its members settle one at a time; a membership row changes only under its guild's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "base/record.h"
#include "guild/rules/guild_records.h"

namespace qv::service {

class Store;
class Transaction;

// The guild of a player, or none.
std::optional<std::string> GuildIdOf(Transaction& store, const std::string& playerId);
// The same, holding the player's membership (or its absence) until the transaction ends: for a change that makes the
// player a member, so that a leader's approval elsewhere waits for it.
std::optional<std::string> GuildIdOfForUpdate(Transaction& store, const std::string& playerId);
std::optional<GuildRecord> LoadGuild(Transaction& store, const std::string& guildId);
std::optional<GuildRecord> LoadGuildForUpdate(Transaction& store, const std::string& guildId);
// The player's guild, locked, when the player is one of its members.
std::optional<GuildRecord> LoadOwnGuildForUpdate(Transaction& store, const std::string& playerId);
// The member's role in their guild (`GuildMember::kLeader` ...), or none outside a guild.
std::optional<int> GuildRoleOf(Transaction& store, const std::string& playerId);

void SaveGuild(Transaction& store, const GuildRecord& guild);
// The guild goes, and with it its name and its raid, whose earnings stay with the players who earned them.
void DeleteGuild(Transaction& store, const GuildRecord& guild);
// Closes a guild that nobody is left to see: its members lose their membership and its name is free again.
void CloseAbandonedGuild(Transaction& store, const GuildRecord& guild);

// Sets the weekly contribution to 0 when it was counted in an earlier week; a week earlier than the counted one (a
// clock behind) reads and counts in the counted week. With `WeekUse::Count` the guild's contribution counts from now
// on in this week (a gift).
enum class WeekUse { Read, Count };
void RollGuildWeek(Transaction& store, GuildRecord& guild, DateTime now, WeekUse use = WeekUse::Read);
// Takes the player out of their guild as leaving does: what their raid damage earned stays theirs, the lead passes on,
// and the last member's leaving closes the guild. Answers the guild's id, or none when the player was in no guild.
std::optional<std::string> LeaveGuild(Transaction& store, const std::string& playerId, DateTime now);
// The player's entries in the guild's feed under another name (a deleted player's).
void RenameInGuildActivity(GuildRecord& guild, const std::string& playerId, std::string_view shownName);
// Table "guild_applications": "PLAYER:GUILD" for each application that a player sent, so that the guilds which list
// a deleted player's applications can be found.
void NoteApplication(Transaction& store, const std::string& playerId, const std::string& guildId);
void ForgetApplication(Transaction& store, const std::string& playerId, const std::string& guildId);
// Takes the player's applications off the lists of the guilds that hold them.
void WithdrawApplications(Transaction& store, const std::string& playerId);
// Makes the player a member of the guild, and notes the guild among the player's guilds.
void SetGuildMembership(Transaction& store, const std::string& playerId, const std::string& guildId);
// Every guild that the player has been a member of since the service noted them ("guild_history", "PLAYER:GUILD",
// kept while the account lives), so that a deleted player's traces are found in the guilds left before too.
std::vector<std::string> GuildsOfPlayer(Transaction& store, const std::string& playerId);
void ClearGuildMembership(Transaction& store, const std::string& playerId);
// Whether a guild holds `name` or a name that reads like it, holding the name's rows until the transaction ends.
bool GuildNameTaken(Transaction& store, std::string_view name);
// Keeps the name under each of its skeletons that no other guild holds, and under the keys of the earlier rules, which
// a service of an earlier build on the same database looks it up by.
void KeepGuildName(Transaction& store, std::string_view name, const std::string& guildId);
// At the start, once for each rule of keys: every guild's name gets the keys of the current rule, so that no new name
// imitates a name kept under an earlier one. A skeleton that another guild holds stays that guild's. A store keyed
// by the current rule costs one read.
void KeyGuildNames(Store& store);

// What one member gave on one UTC day.
struct GuildMemberDay {
    int64_t donatedGold = 0;
    QV_RECORD(donatedGold)
};
GuildMemberDay LoadGuildMemberDay(Transaction& store, const std::string& playerId, DateTime now);
void SaveGuildMemberDay(Transaction& store, const std::string& playerId, DateTime now, const GuildMemberDay& day);
// The retention's: deletes the members' day counts of the days before yesterday, which no gift asks again. Answers
// how many.
int64_t PruneGuildMemberDays(Store& store, DateTime now, int64_t batch, const std::atomic<bool>* stop = nullptr);

}  // namespace qv::service
