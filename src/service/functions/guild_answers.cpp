/*
 * Builds the answers that the guild functions return and orders the guild directory. A success
 * takes a copy of the guild, rolls its week, gives it its place and trims it for the viewer; the
 * membership is then mirrored into the caller's profile before the trusted snapshot is taken, so
 * that the snapshot carries the new values and revision. The sorted directory and the count of a
 * single place start from the same filtered scan and use the same comparison, so they agree on
 * ranks. Refusals share one builder and leave the profile alone.
 */
#include "service/functions/guild_answers.h"

#include <algorithm>

#include "base/collections.h"

#include "core/definitions/hero_database.h"
#include "core/power/power_model.h"
#include "core/profile/player_profile.h"
#include "guild/rules/guild_rules.h"
#include "service/functions/function.h"
#include "service/functions/trusted_snapshot.h"
#include "service/social/guilds.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

// Rows are counted against this limit before inactive and abandoned guilds are skipped, so the
// directory can hold fewer guilds than this. A guild past it has no place.
constexpr int64_t kDirectoryScan = 500;

int64_t RosterPower(const PlayerProfile& profile) {
    int64_t power = 0;
    for (const OwnedHero& hero : HeroDatabase::ResolveOwnedHeroes(profile)) {
        power += PowerModel::ComputeHeroCP(hero, &profile);
    }
    return power;
}

// True when the profile's mirror of the membership changed.
bool MirrorMembership(PlayerProfile& profile, const std::optional<GuildRecord>& guild) {
    // Without a guild both mirrored fields are cleared, which is how leaving reaches the profile.
    // With a guild whose roster lacks the player, the id is still mirrored, with a contribution of
    // 0.
    const std::string id = guild ? guild->id : std::string();
    const GuildMember* self = guild ? GuildRules::FindMember(*guild, profile.playerId) : nullptr;
    const int64_t contribution = self ? self->contribution : 0;
    if (profile.playerGuildId == id && profile.playerGuildContribution == contribution) return false;
    profile.playerGuildId = id;
    profile.playerGuildContribution = contribution;
    return true;
}

}  // namespace

Json GuildForViewer(GuildRecord guild, const std::string& viewerPlayerId) {
    const GuildMember* viewer = GuildRules::FindMember(guild, viewerPlayerId);
    // A viewer outside the roster is treated like a plain member and sees no applicants. The guild
    // came in by value, so the caller's own record keeps its list.
    if (!viewer || !GuildRules::CanReviewApplications(viewer->rolePriority)) guild.pendingApplicants.clear();
    return ToJson(guild);
}

FunctionAnswer GuildAnswer(FunctionCall& call, const std::optional<GuildRecord>& guild, std::string message,
                           bool profileChanged) {
    Json answer = Json::Object({{"ok", true}});
    if (const Json& requestId = call.parameter["requestId"]; requestId.IsString()) answer.Set("requestId", requestId);
    if (guild) {
        // The week and the rank are set on a copy, so the record that the calling function holds
        // stays as it was saved.
        GuildRecord shown = *guild;
        RollGuildWeek(call.store, shown, call.now);
        shown.rank = DirectoryPlace(call, shown.id);
        answer.Set("guild", GuildForViewer(std::move(shown), call.playerId));
    }
    if (!message.empty()) answer.Set("message", message);
    // The mirroring must stand first in this condition: with `profileChanged` first, a true value
    // would skip the call and leave the profile with the old guild. However many of the two
    // changed, the revision rises once.
    if (MirrorMembership(call.profile, guild) || profileChanged) AdvanceRevision(call.profile);
    answer.Set("trustedProfile", TrustedSnapshotJson(call.profile, call.now));
    return FunctionAnswer::Result(std::move(answer));
}

namespace {

// The active guilds of the directory's scan, in its order, each with its week's figure.
std::vector<GuildRecord> Listed(FunctionCall& call, std::vector<std::string>* abandoned) {
    std::vector<GuildRecord> guilds;
    for (const SharedRow& row : call.store.ScanRows("guilds", "", "", kDirectoryScan)) {
        auto guild = FromJsonText<GuildRecord>(row.value);
        if (!guild || guild->guildLifecycleStatus != "active") continue;
        // Nothing is closed here. The id is only reported to a caller that asked for it, and
        // GuildList closes the guild later.
        if (GuildRules::IsAbandoned(*guild, call.now)) {
            if (abandoned) abandoned->push_back(guild->id);
            continue;
        }
        // Rolled before any comparison, so that the guilds are ordered by the same week's figures.
        RollGuildWeek(call.store, *guild, call.now);
        guilds.push_back(std::move(*guild));
    }
    return guilds;
}

bool GaveMore(const GuildRecord& a, const GuildRecord& b) { return a.weeklyContribution > b.weeklyContribution; }

}  // namespace

std::vector<GuildRecord> RankedGuilds(FunctionCall& call, std::vector<std::string>* abandoned) {
    std::vector<GuildRecord> listed = Listed(call, abandoned);
    // The scan's order breaks ties. Sorted by their places, so that each large record moves once.
    std::vector<int> order(listed.size());
    for (int index = 0; index < Count(order); ++index) order[index] = index;
    // This sort does not keep equal elements in order by itself, so the index decides between
    // them. Weekly gifts of 50, 80 and 50 give the order 1, 0, 2.
    std::ranges::sort(order, [&](int a, int b) {
        return GaveMore(listed[a], listed[b]) || (a < b && !GaveMore(listed[b], listed[a]));
    });
    std::vector<GuildRecord> guilds;
    guilds.reserve(listed.size());
    for (const int index : order) {
        guilds.push_back(std::move(listed[index]));
        // Read after the push, so the first guild gets rank 1.
        guilds.back().rank = Count(guilds);
    }
    return guilds;
}

// Its place in that order, counted without sorting it: those that gave more, and those that gave as much and come
// earlier in the scan.
int DirectoryPlace(FunctionCall& call, const std::string& guildId) {
    const std::vector<GuildRecord> guilds = Listed(call, nullptr);
    const GuildRecord* own = FindBy(guilds, &GuildRecord::id, guildId);
    if (!own) return 0;
    int place = 1;
    for (const GuildRecord& guild : guilds) {
        // Both pointers lie in the same vector, so the lower address is the earlier one in the
        // scan. With gifts of 50, 80 and 50, the third guild counts the second for giving more and
        // the first for the tie, and gets place 3, as in RankedGuilds.
        if (GaveMore(guild, *own) || (&guild < own && !GaveMore(*own, guild))) ++place;
    }
    return place;
}

namespace {

FunctionAnswer Refusal(const std::string& name, std::string message) {
    return FunctionAnswer::Result(Json::Object(
        {{"ok", false}, {"error", name}, {"errorCode", name}, {"errorMessage", message}, {"message", message}}));
}

}  // namespace

FunctionAnswer GuildRefusal(GuildErrorCode code, std::string message) { return Refusal(ToString(code), message); }

FunctionAnswer GuildRefusal(const std::string& code, std::string message) { return Refusal(code, message); }

FunctionAnswer InvalidGuildRequest(std::string message) { return Refusal("invalid_request", message); }

FunctionAnswer TermsFirst() {
    return GuildRefusal(GuildErrorCode::NotAuthorized, "Accept the community rules before you publish this.");
}

GuildMember MemberFromCaller(FunctionCall& call) {
    const auto account = call.store.FindAccount(call.playerId);
    // The account's name goes before the profile's, and the fixed name stands in only when both
    // are empty.
    std::string name = account && !account->displayName.empty() ? account->displayName : call.profile.displayName;
    if (name.empty()) name = "Player";
    // The entry describes a plain member with no contribution set. GuildCreate raises the role for
    // a founder, and GuildSyncPresence copies only the name, level, power and time seen, so that a
    // sync does not reset a member's role, joining date or contribution.
    return {.name = name,
            .playerId = call.playerId,
            .level = call.profile.playerLevel,
            .rolePriority = GuildMember::kMember,
            .power = RosterPower(call.profile),
            .joinedMs = call.now.UnixMilliseconds(),
            .lastSeenUtc = call.now.ToIso()};
}

}  // namespace qv::service
