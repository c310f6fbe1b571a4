// What a guild's leader and officers decide: removing members, roles, applications, the removal of the inactive and
// the announcement. The sender's role is read from the guild's own roster; a request only names its target.
#include "base/collections.h"
#include "base/format.h"
#include "guild/rules/guild_rules.h"
#include "service/functions/function.h"
#include "service/functions/guild_answers.h"
#include "service/functions/ugc_terms.h"
#include "service/social/guilds.h"
#include "service/social/raids.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

using enum GuildErrorCode;

FunctionAnswer NotInAGuild() { return GuildRefusal(NotInGuild, "You are not in a guild."); }

FunctionAnswer GuildKick(FunctionCall& call) {
    auto guild = LoadOwnGuildForUpdate(call.store, call.playerId);
    if (!guild) return NotInAGuild();
    // A copy, because the roster changes below while the feed entry still needs the actor. The
    // dereference relies on LoadOwnGuildForUpdate giving a guild only when the caller is on its
    // roster; the other functions here rely on it too.
    const GuildMember actor = *GuildRules::FindMember(*guild, call.playerId);
    const std::string& targetId = call.parameter["targetPlayerId"].AsString();
    const GuildMember* target = GuildRules::FindMember(*guild, targetId);
    if (!target) return GuildRefusal(Unknown, "That player is no longer in the guild");
    if (!GuildRules::CanKick(actor.rolePriority, target->rolePriority)) {
        return GuildRefusal(NotAuthorized, "You cannot remove this member.");
    }
    // Copied before the removal, since `target` points into the roster that RemoveMember changes.
    const std::string name = target->name;
    KeepMemberRaidEarnings(call.store, guild->id, targetId);
    GuildRules::RemoveMember(*guild, targetId);
    // Membership is kept twice, on the guild's roster and in a row of the player's own, so both
    // have to go. A row left behind would make GuildReviewApplication take the player for a member
    // of another guild.
    ClearGuildMembership(call.store, targetId);
    GuildRules::RecordActivity(*guild, GuildActivityKind::Left, actor, fmt::format("removed {}", name), call.now);
    // Recounted after the roster has changed and before the save, so that the stored record and
    // the answer show the new state.
    GuildRules::Recount(*guild, call.now);
    SaveGuild(call.store, *guild);
    return GuildAnswer(call, guild);
}

// `rolePriority` 1 names an officer, 2 a member; 0 hands the lead to the target.
FunctionAnswer GuildSetRole(FunctionCall& call) {
    auto guild = LoadOwnGuildForUpdate(call.store, call.playerId);
    if (!guild) return NotInAGuild();
    const GuildMember actor = *GuildRules::FindMember(*guild, call.playerId);
    // A pointer into the roster rather than a copy, so that the new role lands in the record that
    // is saved. Nobody is added or removed while it is in use.
    GuildMember* target = GuildRules::FindMember(*guild, call.parameter["targetPlayerId"].AsString());
    if (!target) return GuildRefusal(Unknown, "That player is no longer in the guild");
    // A request without a usable role passes -1 on, which is none of the three roles, instead of
    // 0, which would ask to hand over the lead.
    const int role = call.parameter["rolePriority"].AsInt(-1);
    if (!GuildRules::CanSetRole(actor.rolePriority, target->rolePriority, role)) {
        return GuildRefusal(NotAuthorized, "Only the guild leader can change roles.");
    }
    // Tested before the promotion, so a guild already at the limit is refused and one officer
    // below it can still fill the last place.
    if (role == GuildMember::kOfficer && GuildRules::CountOfficers(*guild) >= GuildRules::kMaxOfficers) {
        return GuildRefusal(Unknown, fmt::format("A guild has at most {} officers.", GuildRules::kMaxOfficers));
    }
    // A handover goes through MakeLeader because the plain assignment below touches the target
    // alone: the former leader would keep the role, and the guild's `leaderPlayerId` would still
    // name them.
    if (role == GuildMember::kLeader) {
        GuildRules::MakeLeader(*guild, *target);
        GuildRules::RecordActivity(*guild, GuildActivityKind::LeadershipTransferred, *target, "now leads the guild",
                                   call.now);
    } else {
        target->rolePriority = role;
        GuildRules::RecordActivity(*guild, GuildActivityKind::System, *target,
                                   role == GuildMember::kOfficer ? "became an officer" : "became a member", call.now);
    }
    GuildRules::Recount(*guild, call.now);
    SaveGuild(call.store, *guild);
    return GuildAnswer(call, guild);
}

// `approve` true takes the applicant in, false refuses the application.
FunctionAnswer GuildReviewApplication(FunctionCall& call) {
    auto guild = LoadOwnGuildForUpdate(call.store, call.playerId);
    if (!guild) return NotInAGuild();
    if (!GuildRules::CanReviewApplications(GuildRules::FindMember(*guild, call.playerId)->rolePriority)) {
        return GuildRefusal(NotAuthorized, "Only the leader and officers review applications.");
    }
    const std::string& applicantId = call.parameter["applicantPlayerId"].AsString();
    const auto applicant = FindBy(guild->pendingApplicants, &GuildApplicant::playerId, applicantId);
    if (!applicant) return GuildRefusal(Unknown, "That application is no longer waiting.");
    // Copied first, because RemoveApplicant takes away the very entry that `applicant` points to,
    // and the new member is built from it further down.
    const GuildApplicant entry = *applicant;
    GuildRules::RemoveApplicant(*guild, applicantId);
    ForgetApplication(call.store, applicantId, guild->id);
    const bool approve = call.parameter["approve"].AsBool();
    // An applicant who found another guild meanwhile, or whose account is gone, is only taken off the list.
    const bool gone = !call.store.FindAccount(applicantId);
    // True for a missing account as well, so the one flag stops both kinds of applicant from being
    // added. The row is read for update because an approval goes on to write it.
    const bool elsewhere = gone || call.store.FindRowForUpdate("guild_members", applicantId).has_value();
    // A full roster matters only when someone would be added: refusing an application, or clearing
    // one that is out of date, works in a full guild too.
    if (approve && !elsewhere && guild->IsFull()) return GuildRefusal(GuildFull, "This guild is full");
    if (approve && !elsewhere) {
        // The applicant is not the caller, so the name and level come from the application. The
        // power is left unset until the new member's own GuildSyncPresence fills it in.
        const GuildMember member{.name = entry.name,
                                 .playerId = entry.playerId,
                                 .level = entry.playerLevel,
                                 .rolePriority = GuildMember::kMember,
                                 .joinedMs = call.now.UnixMilliseconds(),
                                 .lastSeenUtc = call.now.ToIso()};
        GuildRules::AddMember(*guild, member);
        SetGuildMembership(call.store, entry.playerId, guild->id);
        GuildRules::RecordActivity(*guild, GuildActivityKind::Joined, member, "joined the guild", call.now);
    }
    GuildRules::Recount(*guild, call.now);
    SaveGuild(call.store, *guild);
    // The account is asked about first, since `elsewhere` is true in that case too. An approval
    // for a deleted account adds nobody, still saves the shortened list and answers with the first
    // text.
    const char* why = gone ? "That player's account no longer exists." : "That player joined another guild.";
    // The reason is given only when an approval could not be carried out; a refused application or
    // a successful approval has no message.
    return GuildAnswer(call, guild, approve && elsewhere ? why : "");
}

FunctionAnswer GuildSetInactivityPolicy(FunctionCall& call) {
    const int days = call.parameter["inactiveKickDays"].AsInt(-1);
    // Checked before the guild is loaded, so an unsupported choice is turned down without taking
    // the guild for update.
    if (!GuildInactivityPolicy::IsSupported(days)) return GuildRefusal(Unknown, "Choose Off, 3, 5 or 7 days.");
    auto guild = LoadOwnGuildForUpdate(call.store, call.playerId);
    if (!guild) return NotInAGuild();
    const GuildMember actor = *GuildRules::FindMember(*guild, call.playerId);
    if (actor.rolePriority != GuildMember::kLeader) {
        return GuildRefusal(NotAuthorized, "Only the guild leader can change inactivity settings.");
    }
    // This only stores the choice and removes nobody. Removal happens in the upkeep that
    // GuildSyncPresence and GuildLifecycleSweep run.
    guild->inactiveKickDays = days;
    GuildRules::RecordActivity(*guild, GuildActivityKind::InactivityPolicyChanged, actor,
                               days == GuildInactivityPolicy::OFF
                                   ? "turned automatic inactive-member removal off"
                                   : fmt::format("set inactive-member removal to {} days", days),
                               call.now);
    GuildRules::Recount(*guild, call.now);
    SaveGuild(call.store, *guild);
    return GuildAnswer(call, guild);
}

FunctionAnswer GuildSetAnnouncement(FunctionCall& call) {
    auto guild = LoadOwnGuildForUpdate(call.store, call.playerId);
    if (!guild) return NotInAGuild();
    const GuildMember actor = *GuildRules::FindMember(*guild, call.playerId);
    if (actor.rolePriority != GuildMember::kLeader) {
        return GuildRefusal(NotAuthorized, "Only the guild leader can set the announcement.");
    }
    // Asked after the role, so a member who may not write the announcement hears that first. The
    // terms are needed for an empty text as well, since clearing the announcement takes the same
    // path.
    if (!AcceptedCurrentTerms(call.store, call.playerId)) return TermsFirst();
    guild->announcement = GuildRules::CleanText(call.parameter["text"].AsString(), GuildRules::kAnnouncementMaxLength);
    GuildRules::RecordActivity(*guild, GuildActivityKind::Announcement, actor, "updated the announcement", call.now);
    SaveGuild(call.store, *guild);
    return GuildAnswer(call, guild);
}

// Read does not mean that the guild stays unchanged: all five of these functions save it. The
// guild functions registered with Mutation, GuildDonate and GuildCreate, are those that take gold
// or gems from the caller's profile.
const FunctionRegistration kick{Read("GuildKick", GuildKick)};
const FunctionRegistration role{Read("GuildSetRole", GuildSetRole)};
const FunctionRegistration review{Read("GuildReviewApplication", GuildReviewApplication)};
const FunctionRegistration policy{Read("GuildSetInactivityPolicy", GuildSetInactivityPolicy)};
const FunctionRegistration announcement{Read("GuildSetAnnouncement", GuildSetAnnouncement)};

}  // namespace
}  // namespace qv::service
