/*
 * Keeps guilds and what surrounds them as rows of the store: records as JSON text, links between
 * players and guilds as plain ids or bare keys. Nearly everything runs in a transaction that the
 * caller opens and commits, so a change over several tables settles as one; only the keying of
 * names at the start and the pruning take the store itself. A player's guild is found in two
 * steps, the membership row and then the guild's row, and where the role or a change depends on it
 * the roster must list the player too. When the last member leaves, leaving turns into deleting,
 * which also settles the guild's raid.
 */
#include "service/social/guilds.h"

#include "base/date_time.h"
#include "base/hash.h"
#include "base/strings.h"
#include "guild/rules/guild_rules.h"
#include "service/social/name_skeleton.h"
#include "service/social/raids.h"
#include "service/store/prune_rows.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

constexpr std::string_view kGuilds = "guilds";
constexpr std::string_view kMembers = "guild_members";
constexpr std::string_view kNames = "guild_names";
constexpr std::string_view kDays = "guild_days";
constexpr std::string_view kWeeks = "guild_weeks";
constexpr std::string_view kApplications = "guild_applications";
constexpr std::string_view kHistory = "guild_history";
constexpr int kMostGuildsOfPlayer = 1000;
constexpr int kMostApplications = 1000;
constexpr int64_t kGuildsKeyedAtOnce = 500;

// A missing row and a text that cannot be read as a record both come out as none, so callers treat
// either as no guild.
std::optional<GuildRecord> Parse(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return FromJsonText<GuildRecord>(*text);
}

std::string DayKey(const std::string& playerId, DateTime now) { return playerId + ":" + now.CompactDayKey(); }

// The rule by which "guild_names" is keyed; a store keyed by an earlier one is keyed again once, at the start.
constexpr std::string_view kNameRules = "guild_name_rules";
// KeyGuildNames compares the stored rule with this text, so a changed text makes the next start
// key every guild's name again.
constexpr std::string_view kNameRule = "skeletons-of-each-case-and-form";

// The keys that the name is kept under: one for each of its skeletons.
std::vector<std::string> NameKeys(std::string_view name) {
    std::vector<std::string> keys;
    for (const std::string& skeleton : NameSkeletons(name)) keys.push_back(Sha256Hex(skeleton));
    return keys;
}

// The same, with the keys that names kept under earlier rules hold: their one skeleton, and before it their lower
// case. A service of an earlier build on the same database keeps a name so, and looks a name up by them alone.
std::vector<std::string> AllNameKeys(std::string_view name) {
    std::vector<std::string> keys = NameKeys(name);
    keys.push_back(Sha256Hex(EarlierNameSkeleton(name)));
    keys.push_back(Sha256Hex(ToLower(name)));
    return keys;
}

}  // namespace

std::optional<std::string> GuildIdOf(Transaction& store, const std::string& playerId) {
    auto id = store.FindRow(std::string(kMembers), playerId);
    // A membership row that holds an empty id counts as no membership.
    if (id && id->empty()) return std::nullopt;
    return id;
}

std::optional<std::string> GuildIdOfForUpdate(Transaction& store, const std::string& playerId) {
    auto id = store.FindRowForUpdate(std::string(kMembers), playerId);
    if (id && id->empty()) return std::nullopt;
    return id;
}

std::optional<GuildRecord> LoadGuild(Transaction& store, const std::string& guildId) {
    if (guildId.empty()) return std::nullopt;
    return Parse(store.FindRow(std::string(kGuilds), guildId));
}

std::optional<GuildRecord> LoadGuildForUpdate(Transaction& store, const std::string& guildId) {
    if (guildId.empty()) return std::nullopt;
    return Parse(store.FindRowForUpdate(std::string(kGuilds), guildId));
}

std::optional<GuildRecord> LoadOwnGuildForUpdate(Transaction& store, const std::string& playerId) {
    const auto guildId = GuildIdOf(store, playerId);
    if (!guildId) return std::nullopt;
    auto guild = LoadGuildForUpdate(store, *guildId);
    // The membership was read without a lock, so the player may have left or been removed before
    // the guild's row was held. The locked roster decides.
    if (!guild || !GuildRules::FindMember(*guild, playerId)) return std::nullopt;
    return guild;
}

std::optional<int> GuildRoleOf(Transaction& store, const std::string& playerId) {
    const auto guildId = GuildIdOf(store, playerId);
    if (!guildId) return std::nullopt;
    const auto guild = LoadGuild(store, *guildId);
    const GuildMember* member = guild ? GuildRules::FindMember(*guild, playerId) : nullptr;
    if (!member) return std::nullopt;
    return member->rolePriority;
}

void SaveGuild(Transaction& store, const GuildRecord& guild) {
    store.SaveRow(std::string(kGuilds), {guild.id, ToJsonText(guild)});
}

void DeleteGuild(Transaction& store, const GuildRecord& guild) {
    CloseGuildRaid(store, guild.id);
    store.DeleteRow(std::string(kGuilds), guild.id);
    // The rows are deleted only where they still hold this guild's id. A key that another guild
    // got first, which KeepGuildName left alone, stays with that guild.
    for (const std::string& key : AllNameKeys(guild.name))
        store.DeleteRowIfUnchanged(std::string(kNames), {key, guild.id});
}

void CloseAbandonedGuild(Transaction& store, const GuildRecord& guild) {
    for (const GuildMember& member : guild.members) {
        // The roster can list a player whose membership row already names another guild; that row
        // must stay. With "G1" closing, a member whose row says "G2" keeps it.
        if (GuildIdOf(store, member.playerId) == guild.id) ClearGuildMembership(store, member.playerId);
    }
    DeleteGuild(store, guild);
    store.DeleteRow(std::string(kWeeks), guild.id);
}

std::optional<std::string> LeaveGuild(Transaction& store, const std::string& playerId, DateTime now) {
    auto guild = LoadOwnGuildForUpdate(store, playerId);
    // This comes after the load above, which finds the guild through this very row. It also runs
    // when no guild was found, so a row that points to a missing guild goes too.
    ClearGuildMembership(store, playerId);
    if (!guild) return std::nullopt;
    // A copy, because RemoveMember takes the entry off the roster and the feed still needs it
    // below.
    const GuildMember leaving = *GuildRules::FindMember(*guild, playerId);
    const bool wasLeader = leaving.rolePriority == GuildMember::kLeader;
    KeepMemberRaidEarnings(store, guild->id, playerId);
    GuildRules::RemoveMember(*guild, playerId);
    if (guild->members.empty()) {
        DeleteGuild(store, *guild);
        return guild->id;
    }
    GuildRules::RecordActivity(*guild, GuildActivityKind::Left, leaving, "left the guild", now);
    if (wasLeader) {
        // Relies on RemoveMember having set leaderPlayerId to a member who is still on the roster;
        // otherwise this would dereference null.
        const GuildMember& heir = *GuildRules::FindMember(*guild, guild->leaderPlayerId);
        GuildRules::RecordActivity(*guild, GuildActivityKind::LeadershipTransferred, heir, "now leads the guild", now);
    }
    GuildRules::Recount(*guild, now);
    SaveGuild(store, *guild);
    return guild->id;
}

void RenameInGuildActivity(GuildRecord& guild, const std::string& playerId, std::string_view shownName) {
    for (GuildActivityEntry& entry : guild.recentActivity) {
        if (entry.actorPlayerId != playerId) continue;
        entry.actor = shownName;
        // Without the id the entry no longer leads to the player, and a second call for the same
        // player passes it over.
        entry.actorPlayerId.clear();
    }
}

void RollGuildWeek(Transaction& store, GuildRecord& guild, DateTime now, WeekUse use) {
    const std::string week = GuildRules::ContributionWeek(now);
    const auto counted = store.FindRow(std::string(kWeeks), guild.id);
    // Only a later week starts again: a gift by a clock behind the counted week's (stepped back, or another service's
    // that lags) counts in the counted week.
    const bool later = !counted || IsLaterDay(week, *counted);
    // Without a counted week there is nothing to compare with, so the contribution stays as it is.
    if (counted && later) guild.weeklyContribution = 0;
    // Only the week's row is saved here. The caller must save the guild in the same transaction,
    // or the old sum would stand under the new week. A plain read saves no week, so each later
    // read sets the 0 again.
    if (use == WeekUse::Count && later) store.SaveRow(std::string(kWeeks), {guild.id, week});
}

void NoteApplication(Transaction& store, const std::string& playerId, const std::string& guildId) {
    store.SaveRow(std::string(kApplications), {playerId + ":" + guildId, ""});
}

void ForgetApplication(Transaction& store, const std::string& playerId, const std::string& guildId) {
    store.DeleteRow(std::string(kApplications), playerId + ":" + guildId);
}

void WithdrawApplications(Transaction& store, const std::string& playerId) {
    // The colon keeps player "P1" from matching the rows of "P10". The guild's id is what follows
    // it: "P1:G7" without its first three characters is "G7".
    const std::string prefix = playerId + ":";
    for (const SharedRow& row : store.ScanRows(std::string(kApplications), prefix, "", kMostApplications)) {
        std::optional<GuildRecord> guild = LoadGuildForUpdate(store, row.key.substr(prefix.size()));
        if (guild && GuildRules::RemoveApplicant(*guild, playerId)) SaveGuild(store, *guild);
        // The note goes even when the guild is gone or no longer lists the player; the guild is
        // saved only if its list changed.
        store.DeleteRow(std::string(kApplications), row.key);
    }
}

void SetGuildMembership(Transaction& store, const std::string& playerId, const std::string& guildId) {
    store.SaveRow(std::string(kMembers), {playerId, guildId});
    // ClearGuildMembership leaves this row in place, which is how GuildsOfPlayer still finds
    // guilds that the player has left.
    store.SaveRow(std::string(kHistory), {playerId + ":" + guildId, ""});
}

std::vector<std::string> GuildsOfPlayer(Transaction& store, const std::string& playerId) {
    const std::string prefix = playerId + ":";
    std::vector<std::string> guilds;
    for (const SharedRow& row : store.ScanRows(std::string(kHistory), prefix, "", kMostGuildsOfPlayer)) {
        guilds.push_back(row.key.substr(prefix.size()));
    }
    return guilds;
}

void ClearGuildMembership(Transaction& store, const std::string& playerId) {
    store.DeleteRow(std::string(kMembers), playerId);
}

bool GuildNameTaken(Transaction& store, std::string_view name) {
    bool taken = false;
    // The lookup stands before "|| taken" so that it runs for every key. The other way round, the
    // first hit would skip the remaining lookups and leave their rows unheld.
    for (const std::string& key : AllNameKeys(name)) taken = store.FindRowForUpdate(std::string(kNames), key) || taken;
    return taken;
}

void KeepGuildName(Transaction& store, std::string_view name, const std::string& guildId) {
    for (const std::string& key : AllNameKeys(name)) {
        // A key that is already held is left alone without an error, whoever holds it, so a
        // repeated call changes nothing. A caller that needs the name to be free asks
        // GuildNameTaken first, in the same transaction.
        if (!store.FindRowForUpdate(std::string(kNames), key)) store.SaveRow(std::string(kNames), {key, guildId});
    }
}

void KeyGuildNames(Store& store) {
    if (store.BeginRead()->FindRow(std::string(kNameRules), std::string(kNames)) == kNameRule) return;
    std::string after;
    // Each batch of guilds commits by itself, which keeps the transactions short. If the service
    // stops halfway, the rule's row is not yet written, and the next start goes through all guilds
    // again without harm to the keys already kept.
    for (;;) {
        const std::unique_ptr<Transaction> tx = store.Begin();
        const std::vector<SharedRow> rows = tx->ScanRows(std::string(kGuilds), "", after, kGuildsKeyedAtOnce);
        for (const SharedRow& row : rows) {
            if (const std::optional<GuildRecord> guild = FromJsonText<GuildRecord>(row.value))
                KeepGuildName(*tx, guild->name, guild->id);
        }
        // A full batch may have more behind it. With exactly 500 guilds the first round is full,
        // and a second, empty one writes the rule and ends the loop. So `rows.back()` below is
        // reached only with a full batch.
        const bool last = static_cast<int64_t>(rows.size()) < kGuildsKeyedAtOnce;
        if (last) tx->SaveRow(std::string(kNameRules), {std::string(kNames), std::string(kNameRule)});
        tx->Commit();
        if (last) return;
        after = rows.back().key;
    }
}

GuildMemberDay LoadGuildMemberDay(Transaction& store, const std::string& playerId, DateTime now) {
    const auto text = store.FindRow(std::string(kDays), DayKey(playerId, now));
    if (!text) return {};
    // No row or an unreadable one reads as a day without donations.
    return FromJsonText<GuildMemberDay>(*text).value_or(GuildMemberDay{});
}

void SaveGuildMemberDay(Transaction& store, const std::string& playerId, DateTime now, const GuildMemberDay& day) {
    store.SaveRow(std::string(kDays), {DayKey(playerId, now), ToJsonText(day)});
}

int64_t PruneGuildMemberDays(Store& store, DateTime now, int64_t batch, const std::atomic<bool>* stop) {
    // Day keys are year, month and day at fixed width, so comparing them as text orders them by
    // date. On 1 March after a 28-day February the oldest kept day ends in "0228": "0227" goes,
    // "0228" stays.
    const std::string oldestKept = (now - TimeSpan::FromDays(1)).CompactDayKey();
    return PruneRows(
        store, std::string(kDays), batch,
        [&](Transaction&, const SharedRow& row) {
            // The day follows the last colon, so a colon inside a player id does no harm. A key
            // without one is kept.
            const size_t colon = row.key.rfind(':');
            return colon != std::string::npos && row.key.substr(colon + 1) < oldestKept;
        },
        stop);
}

}  // namespace qv::service
