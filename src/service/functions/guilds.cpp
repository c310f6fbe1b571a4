// The guild directory, a guild's founding, joining and leaving. Membership is the service's ("guild_members"), so a
// request names no member but its sender; the device only mirrors the answer.
#include "service/social/guilds.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "guild/rules/guild_rules.h"
#include "service/functions/function.h"
#include "service/functions/guild_answers.h"
#include "service/functions/ugc_terms.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

using enum GuildErrorCode;

// Counts the guilds sent, after the caller's own has been left out.
constexpr int kDirectorySize = 50;

// Read again under its lock, in case a member came back meanwhile.
void CloseIfAbandoned(FunctionCall& call, const std::string& guildId) {
    const auto guild = LoadGuildForUpdate(call.store, guildId);
    if (guild && GuildRules::IsAbandoned(*guild, call.now)) CloseAbandonedGuild(call.store, *guild);
}

FunctionAnswer GuildList(FunctionCall& call) {
    const auto own = GuildIdOf(call.store, call.playerId);
    std::vector<std::string> abandoned;
    Json list = Json::Array();
    for (const GuildRecord& guild : RankedGuilds(call, &abandoned)) {
        // The caller's own guild takes up none of the places in the list. Ranks were given before
        // it was skipped, so the numbers can have a gap: for a member of the third guild the list
        // runs 1, 2, 4.
        if (own && guild.id == *own) continue;
        if (Count(list.Items()) < kDirectorySize) list.Push(GuildForViewer(guild, call.playerId));
    }
    // The ranking has already left these guilds out, so closing them does not change the list
    // being sent.
    for (const std::string& guildId : abandoned) CloseIfAbandoned(call, guildId);
    return FunctionAnswer::Result(Json::Object({{"ok", true}, {"guilds", std::move(list)}}));
}

// Open to callers who are not members, with the applications hidden from them by GuildForViewer.
// The answer is put together here and not by GuildAnswer, which would mirror this guild into the
// caller's profile as their own.
FunctionAnswer GuildGet(FunctionCall& call) {
    auto guild = LoadGuild(call.store, call.parameter["guildId"].AsString());
    if (!guild) return GuildRefusal(GuildNotFound, "Guild no longer exists");
    RollGuildWeek(call.store, *guild, call.now);
    // Counted afresh from the directory, whatever rank the stored record has. It is 0 for a guild
    // that the directory leaves out, such as an abandoned one.
    guild->rank = DirectoryPlace(call, guild->id);
    return FunctionAnswer::Result(Json::Object({{"ok", true}, {"guild", GuildForViewer(*guild, call.playerId)}}));
}

FunctionAnswer GuildGetCurrent(FunctionCall& call) {
    const auto guildId = GuildIdOf(call.store, call.playerId);
    const auto guild = guildId ? LoadGuild(call.store, *guildId) : std::nullopt;
    // A membership row alone is not enough: if the guild is gone or its roster lacks the caller,
    // the answer is that of a player without a guild, and the profile's mirror is cleared.
    if (!guild || !GuildRules::FindMember(*guild, call.playerId)) return GuildAnswer(call, std::nullopt);
    return GuildAnswer(call, guild);
}

// All checks come before the first write, so a refusal costs no gems, keeps no name and leaves no
// membership behind. A new check belongs above the point where the founder is built.
FunctionAnswer GuildCreate(FunctionCall& call) {
    const Json& p = call.parameter;
    if (GuildIdOfForUpdate(call.store, call.playerId)) return GuildRefusal(AlreadyInGuild, "You're already in a guild");
    if (call.profile.gems < GuildCosts::CREATE_GEMS) {
        return GuildRefusal(InsufficientGems, fmt::format("Need {} gems to create a guild (you have {})",
                                                          GuildCosts::CREATE_GEMS, call.profile.gems));
    }
    if (const auto problem = GuildRules::NameProblem(p["name"].AsString())) return InvalidGuildRequest(*problem);
    // The cleaned form is the one looked up, kept as taken and stored in the guild. Looking up the
    // raw text could miss a name that differs only in what the cleaning removes.
    const std::string name = GuildRules::CleanName(p["name"].AsString());
    if (GuildNameTaken(call.store, name)) return GuildRefusal(NameTaken, "A guild with that name already exists");
    const int privacy = p["privacy"].AsInt();
    // Checked here because the number is cast straight to GuildPrivacy below, and the cast itself
    // would accept other values.
    if (privacy != 0 && privacy != 1) return InvalidGuildRequest("Choose open or invite-only.");
    if (!AcceptedCurrentTerms(call.store, call.playerId)) return TermsFirst();
    const std::string guildId = GuildRules::CreatedGuildId(call.playerId, p["requestId"].AsString());
    // Another request id of this player can end in the same characters, and so name a guild that lives.
    if (guildId.empty() || LoadGuildForUpdate(call.store, guildId)) {
        return GuildRefusal(NotAuthorized, "This request cannot found a guild. Please try again.");
    }

    GuildMember founder = MemberFromCaller(call);
    // MemberFromCaller returns a plain member, so the role is raised before the founder joins the
    // roster; otherwise the guild would start without a leader.
    founder.rolePriority = GuildMember::kLeader;
    // Out-of-range emblem and banner indexes are moved to the nearest end and not refused: -3
    // becomes 0, and one past the last becomes the last. A motto with nothing left after cleaning
    // gets the default.
    GuildRecord guild{
        .id = guildId,
        .name = name,
        .motto = OrElse(GuildRules::CleanText(p["motto"].AsString(), GuildRules::kMottoMaxLength), "United we stand"),
        .description = GuildRules::CleanText(p["description"].AsString(), GuildRules::kDescriptionMaxLength),
        .emblemColorIdx = std::clamp(p["emblemColorIdx"].AsInt(), 0, GuildRules::kLastEmblemIndex),
        .bannerSpriteIdx = std::clamp(p["bannerSpriteIdx"].AsInt(), 0, GuildRules::kLastEmblemIndex),
        .privacy = static_cast<GuildPrivacy>(privacy),
        .capacity = GuildRules::kNewGuildCapacity,
        .guildLastActiveUtc = call.now.ToIso(),
        .isPlayerCreated = true,
    };
    GuildRules::AddMember(guild, founder);
    GuildRules::RecordActivity(guild, GuildActivityKind::Created, founder, "founded the guild", call.now);
    GuildRules::Recount(guild, call.now);
    // Taken before GuildAnswer runs, so that the snapshot it returns shows the reduced balance.
    call.profile.gems -= GuildCosts::CREATE_GEMS;
    KeepGuildName(call.store, name, guild.id);
    SaveGuild(call.store, guild);
    SetGuildMembership(call.store, call.playerId, guild.id);
    return GuildAnswer(call, guild, {}, true);
}

FunctionAnswer GuildJoin(FunctionCall& call) {
    if (GuildIdOfForUpdate(call.store, call.playerId)) {
        return GuildRefusal(AlreadyInGuild, "Leave your current guild first");
    }
    auto guild = LoadGuildForUpdate(call.store, call.parameter["guildId"].AsString());
    // A closed guild's record can still be loaded, so its status is tested too. The player gets
    // the same refusal as for an id that does not exist.
    if (!guild || guild->guildLifecycleStatus != "active") return GuildRefusal(GuildNotFound, "Guild no longer exists");
    const GuildMember newcomer = MemberFromCaller(call);
    // Join works on the loaded record, and the outcome decides what is stored. Only Joined leaves
    // the switch and reaches the membership write below; the other outcomes return from inside it.
    switch (GuildRules::Join(*guild, newcomer, call.now.ToIso())) {
        case GuildRules::JoinOutcome::Full: return GuildRefusal(GuildFull, "This guild is full");
        case GuildRules::JoinOutcome::ApplicationsFull:
            return GuildRefusal(GuildFull, "This guild has too many applications waiting.");
        case GuildRules::JoinOutcome::Applied:
            // The application now stands in the guild's record, so it is saved and also noted
            // under the player, which lets a review find and forget both. Applying a second time
            // skips these writes and gets the same message.
            SaveGuild(call.store, *guild);
            NoteApplication(call.store, call.playerId, guild->id);
            [[fallthrough]];
        case GuildRules::JoinOutcome::AlreadyApplied:
            // Sent as a refusal because the caller is not a member yet, and so the profile's
            // mirror stays untouched.
            return GuildRefusal(NotAuthorized, "Application sent. The leader or an officer must approve.");
        case GuildRules::JoinOutcome::Joined: break;
    }
    GuildRules::RecordActivity(*guild, GuildActivityKind::Joined, newcomer, "joined the guild", call.now);
    GuildRules::Recount(*guild, call.now);
    SaveGuild(call.store, *guild);
    // The roster and the membership row are written in the same call, as later lookups start from
    // the row and then expect the player on the roster.
    SetGuildMembership(call.store, call.playerId, guild->id);
    return GuildAnswer(call, guild);
}

FunctionAnswer GuildLeave(FunctionCall& call) {
    LeaveGuild(call.store, call.playerId, call.now);
    // The answer is the same whether or not the player was in a guild, so a repeated request
    // succeeds too. Passing no guild clears the membership mirrored in the profile.
    return GuildAnswer(call, std::nullopt);
}

const FunctionRegistration list{Read("GuildList", GuildList)};
const FunctionRegistration get{Read("GuildGet", GuildGet)};
const FunctionRegistration current{Read("GuildGetCurrent", GuildGetCurrent)};
// The one function here that charges the caller, and the one registered with Mutation. Joining and
// leaving use Read although they store changes to memberships.
const FunctionRegistration create{Mutation("GuildCreate", GuildCreate)};
const FunctionRegistration join{Read("GuildJoin", GuildJoin)};
const FunctionRegistration leave{Read("GuildLeave", GuildLeave)};

}  // namespace
}  // namespace qv::service
