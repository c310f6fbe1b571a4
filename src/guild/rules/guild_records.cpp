/*
 * Derives a guild's perks and displayed figures from its record, adds XP and activity to it, and
 * builds the results of guild operations. Perks and capacity are computed from the level at each
 * call, so raising the level in AddGuildXp is enough to change them.
 */
#include "guild/rules/guild_records.h"

#include "base/clock.h"
#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"

namespace qv {

std::string GuildMember::RoleLabel() const {
    if (rolePriority == kLeader) return "Leader";
    // Any priority besides 0 and 1 reads as "Member".
    return rolePriority == kOfficer ? "Officer" : "Member";
}

int GuildRecord::XpForNextLevel() const { return SaturatingMultiply(level, 1000); }
// Rounds the level down to a multiple of 5: level 4 gives 0 slots, level 14 gives 10.
int GuildRecord::PerkExtraSlots() const { return level - level % 5; }
// Reaches its ceiling of 30 at level 10.
int GuildRecord::PerkGoldBonus() const { return std::min(30, SaturatingMultiply(level, 3)); }
int GuildRecord::PerkXpBonus() const { return SaturatingMultiply(level, 2); }
int GuildRecord::EffectiveCapacity() const { return SaturatingAdd(capacity, PerkExtraSlots()); }
bool GuildRecord::IsFull() const { return memberCount >= EffectiveCapacity(); }
bool GuildRecord::IsInviteOnly() const { return privacy == GuildPrivacy::InviteOnly; }

int64_t GuildRecord::GuildCoinsDisplay() const {
    // Without coins an estimate is shown: level 2 with 1000 contributed gives 500 + 250 = 750.
    return guildCoins >= 1 ? guildCoins : int64_t{level} * 250 + weeklyContribution / 4;
}

int64_t GuildRecord::TotalPower() const {
    int64_t sum = 0;
    for (const GuildMember& member : members) sum += std::max<int64_t>(0, member.power);
    // A partial roster sums too low, so the stored total wins when it is larger.
    const bool rosterIsPartial = Count(members) < memberCount;
    return rosterIsPartial ? std::max(sum, totalPower) : sum;
}

int GuildRecord::AddGuildXp(int64_t amount) {
    if (amount < 1) return 0;
    xp += amount;
    int levelsGained = 0;
    // The threshold grows with each level. From level 1 with 0 XP, 3500 pays 1000 and then 2000,
    // which leaves level 3 with 500 XP and answers 2.
    for (; xp >= XpForNextLevel(); ++levelsGained) {
        xp -= XpForNextLevel();
        ++level;
    }
    return levelsGained;
}

void GuildRecord::PushActivity(GuildActivityKind kind, std::string actor, std::string message,
                               std::string actorPlayerId, int cap) {
    recentActivity.insert(recentActivity.begin(), {kind, std::move(actor), std::move(actorPlayerId), std::move(message),
                                                   Clock::UtcNow().ToIso()});
    // The clamp lets this shorten the list but never pad it with blank entries; a negative cap
    // empties it.
    recentActivity.resize(Clamp(cap, 0, Count(recentActivity)));
}

GuildOpResult GuildOpResult::Ok(GuildPtr guild) { return {.success = true, .guild = std::move(guild)}; }

GuildOpResult GuildOpResult::NoMembership(std::string message) {
    // Being in no guild is a valid answer here, hence success.
    return {.success = true, .message = std::move(message), .authoritativeNoMembership = true};
}

GuildOpResult GuildOpResult::Fail(GuildErrorCode code, std::string message) {
    // Only these two codes prove that the player has no guild; after a NetworkError, for one, the
    // flag stays false.
    return {.error = code,
            .message = OrElse(message, ToString(code)),
            .authoritativeNoMembership = code == GuildErrorCode::NotInGuild || code == GuildErrorCode::GuildClosed};
}

}  // namespace qv
