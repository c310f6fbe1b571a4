// What the guild functions share: their answer record, which the game's server guild backend reads (`ok`, the error
// code and message, the guild after the call, the directory, the trusted profile), and the caller as a member.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "guild/rules/guild_records.h"

namespace qv::service {

struct FunctionCall;
struct FunctionAnswer;

// A success: the guild as the caller may see it, or none when the caller is in no guild now. The caller's profile
// mirrors the membership; `profileChanged` says that the function changed the profile too (a price, a gift). The
// revision rises once when either changed it.
FunctionAnswer GuildAnswer(FunctionCall& call, const std::optional<GuildRecord>& guild, std::string message = {},
                           bool profileChanged = false);
// A refusal with the name of a `GuildErrorCode` ("NotAuthorized") and a message for the player.
FunctionAnswer GuildRefusal(GuildErrorCode code, std::string message);
// A refusal with a code of its own that the game's journal knows as final ("NotEnoughGold", "daily_limit").
FunctionAnswer GuildRefusal(const std::string& code, std::string message);
// A refusal of what the request itself asked, which no retry changes: "invalid_request", which the game's journal takes
// as final and forgets, where a `GuildErrorCode` of "Unknown" would have it send the same request again for days.
FunctionAnswer InvalidGuildRequest(std::string message);
// The refusal of what others would see (a new guild, an announcement) before the community rules are accepted.
FunctionAnswer TermsFirst();

// The active guilds of the directory, the week's greatest givers first, each with its place (`rank`). Those found
// abandoned are left out, and their ids put in `abandoned` where one is given.
std::vector<GuildRecord> RankedGuilds(FunctionCall& call, std::vector<std::string>* abandoned = nullptr);
// A guild's place in the directory, or 0 past its scan.
int DirectoryPlace(FunctionCall& call, const std::string& guildId);

// The guild as `viewerPlayerId` may see it: applications only for its leader and officers.
Json GuildForViewer(GuildRecord guild, const std::string& viewerPlayerId);

// The caller as a roster entry: the account's name, the profile's level and the roster's power, seen now.
GuildMember MemberFromCaller(FunctionCall& call);

}  // namespace qv::service
