/*
 * Applies the guild rules to a record that the caller passes in: cleaning names, checking roles,
 * moving members, handing on leadership and judging donations. It keeps no state and takes the
 * time as an argument. Changes are made in place; AddMember and RemoveMember update memberCount
 * but not the total power or the named successor, which Recount derives. RunUpkeep ends with that
 * Recount. Pointers from FindMember and ChooseSuccessor point into guild.members, so they must not
 * be used after the list changes.
 */
#include "guild/rules/guild_rules.h"

#include <algorithm>

#include "base/collections.h"
#include "base/strings.h"

namespace qv::GuildRules {
namespace {

using enum GuildActivityKind;

DateTime LastSeen(const GuildMember& member) {
    // Falls back to the joining time, then to the earliest date, which counts as away under any
    // limit above 0.
    if (const auto seen = DateTime::Parse(member.lastSeenUtc)) return *seen;
    return member.joinedMs > 0 ? DateTime::FromUnixMilliseconds(member.joinedMs) : DateTime::Min();
}

bool AwayFor(const GuildMember& member, DateTime now, int days) {
    // A limit of 0 means the policy is off, so nobody is away. Exactly 7 days meets a limit of 7.
    return days > 0 && (now - LastSeen(member)).TotalDays() >= days;
}

// Lower sorts first: the officer before the member, the larger contribution, then the earlier member.
bool BetterHeir(const GuildMember& a, const GuildMember& b) {
    if (a.rolePriority != b.rolePriority) return a.rolePriority < b.rolePriority;
    if (a.contribution != b.contribution) return a.contribution > b.contribution;
    return a.joinedMs < b.joinedMs;
}

}  // namespace

std::string CleanText(std::string_view text, int maxLength) {
    std::u32string kept;
    for (const char32_t c : DecodeUtf8(ToValidUtf8(text))) {
        if (!IsControl(c) && !IsLineSeparator(c) && !IsBidiOverride(c)) kept.push_back(c);
    }
    std::string trimmed = Trim(EncodeUtf8(kept));
    std::u32string codePoints = DecodeUtf8(trimmed);
    // Length is counted in code points, so the cut cannot split a UTF-8 sequence.
    if (Count(codePoints) <= maxLength) return trimmed;
    codePoints.resize(maxLength);
    // The cut may end on a blank: "ab cd" cut to 3 is "ab ", which needs a second trim.
    return Trim(EncodeUtf8(codePoints));
}

std::string CleanName(std::string_view sentName) {
    std::u32string kept;
    // A code point takes at least one byte, so the byte count as a limit cuts nothing.
    for (const char32_t c : DecodeUtf8(CleanText(sentName, static_cast<int>(sentName.size())))) {
        const bool blank = IsWhiteSpace(c) || IsDrawnBlank(c);
        // A character that is both ignorable and drawn as a blank must become a space, so only the
        // other ignorable ones vanish here.
        if (!blank && IsDefaultIgnorable(c)) continue;
        // Leading blanks go and a run of them becomes one space: "  A   B" gives "A B".
        if (blank && (kept.empty() || kept.back() == U' ')) continue;
        kept.push_back(blank ? U' ' : c);
    }
    // Trims the one blank that may remain at the end. The name's own length limit is not applied
    // here; NameProblem tests it.
    return CleanText(EncodeUtf8(kept), kDescriptionMaxLength);
}

std::optional<std::string> NameProblem(std::string_view sentName) {
    // Direction marks and line breaks are looked for in the name as sent, because cleaning could
    // remove them before they were noticed.
    const std::u32string sent = DecodeUtf8(ToValidUtf8(sentName));
    if (std::ranges::any_of(sent, IsBidiControl))
        return "A guild name cannot hold marks that change the text's direction.";
    if (std::ranges::any_of(sent, IsLineSeparator)) return "A guild name is a single line.";
    const std::u32string name = DecodeUtf8(CleanName(sentName));
    // A name sent as blanks or marks that show as nothing is told so, though nothing of it is left once cleaned.
    if (!sent.empty() && !std::ranges::any_of(name, IsVisible)) return "A guild name needs characters that show.";
    // An empty name gets this message, since the check above lets it through.
    if (Count(name) < kNameMinLength || Count(name) > kNameMaxLength) return "A guild name has 3 to 28 characters.";
    if (MostMarksOnOneCharacter(EncodeUtf8(name)) > kNameMostMarksOnOneCharacter) {
        return "A guild name has at most 3 accents on one letter.";
    }
    return std::nullopt;
}

GuildMember* FindMember(GuildRecord& guild, std::string_view playerId) {
    // An empty id matches nobody, even a member whose own id is empty. RemoveMember relies on this
    // when there is no heir.
    if (playerId.empty()) return nullptr;
    return FindBy(guild.members, &GuildMember::playerId, std::string(playerId));
}

const GuildMember* FindMember(const GuildRecord& guild, std::string_view playerId) {
    // The cast only shares the lookup; nothing is written, and the result is const again.
    return FindMember(const_cast<GuildRecord&>(guild), playerId);
}

bool IsLeader(const GuildRecord& guild, std::string_view playerId) {
    const GuildMember* member = FindMember(guild, playerId);
    return member && member->rolePriority == GuildMember::kLeader;
}

// Lower numbers rank higher, so this means the leader and officers.
bool CanReviewApplications(int rolePriority) { return rolePriority <= GuildMember::kOfficer; }

bool CanKick(int actorRole, int targetRole) {
    // The comparison is strict, so an officer can remove a member but not another officer.
    return actorRole <= GuildMember::kOfficer && targetRole != GuildMember::kLeader && actorRole < targetRole;
}

bool CanSetRole(int actorRole, int targetRole, int newRole) {
    // The range includes kLeader, so handing over the leadership passes. The limit on officers is
    // not part of this check.
    return actorRole == GuildMember::kLeader && targetRole != GuildMember::kLeader && newRole != targetRole &&
           newRole >= GuildMember::kLeader && newRole <= GuildMember::kMember;
}

int CountOfficers(const GuildRecord& guild) {
    return CountIf(guild.members, [](const GuildMember& m) { return m.rolePriority == GuildMember::kOfficer; });
}

JoinOutcome Join(GuildRecord& guild, const GuildMember& newcomer, const std::string& nowUtc) {
    // Tested before the privacy, so a full invite-only guild takes no applications either.
    if (guild.IsFull()) return JoinOutcome::Full;
    if (!guild.IsInviteOnly()) {
        AddMember(guild, newcomer);
        return JoinOutcome::Joined;
    }
    // Comes before the limit, so someone already on a full list is told AlreadyApplied, not
    // ApplicationsFull.
    if (FindBy(guild.pendingApplicants, &GuildApplicant::playerId, newcomer.playerId)) {
        return JoinOutcome::AlreadyApplied;
    }
    if (Count(guild.pendingApplicants) >= kMaxPendingApplicants) return JoinOutcome::ApplicationsFull;
    guild.pendingApplicants.push_back({newcomer.name, newcomer.playerId, newcomer.level, nowUtc});
    return JoinOutcome::Applied;
}

void AddMember(GuildRecord& guild, GuildMember member) {
    // An open application ends with membership. It must be removed before the move below, which
    // takes the id out of `member`.
    RemoveApplicant(guild, member.playerId);
    guild.members.push_back(std::move(member));
    guild.memberCount = Count(guild.members);
}

bool RemoveMember(GuildRecord& guild, std::string_view playerId) {
    const GuildMember* leaving = FindMember(guild, playerId);
    if (!leaving) return false;
    const bool wasLeader = leaving->rolePriority == GuildMember::kLeader;
    // The heir is chosen while the roster is whole, but only the id is kept: erasing shifts the
    // members, and the pointer could then name someone else.
    const GuildMember* heir = wasLeader ? ChooseSuccessor(guild, playerId) : nullptr;
    const std::string heirId = heir ? heir->playerId : std::string();
    std::erase_if(guild.members, [&](const GuildMember& m) { return m.playerId == playerId; });
    // Without an heir the id is empty and FindMember answers null, so nobody is promoted, as when
    // the last member leaves.
    if (GuildMember* next = FindMember(guild, heirId)) MakeLeader(guild, *next);
    guild.memberCount = Count(guild.members);
    return true;
}

bool RemoveApplicant(GuildRecord& guild, std::string_view playerId) {
    return std::erase_if(guild.pendingApplicants, [&](const GuildApplicant& a) { return a.playerId == playerId; }) > 0;
}

// Null when nobody but leaders or the leaving player remains. Time away plays no part, unlike the
// choice in RunUpkeep. On a full tie the member listed first stays.
const GuildMember* ChooseSuccessor(const GuildRecord& guild, std::string_view leavingPlayerId) {
    const GuildMember* best = nullptr;
    for (const GuildMember& member : guild.members) {
        if (member.playerId == leavingPlayerId || member.rolePriority == GuildMember::kLeader) continue;
        if (!best || BetterHeir(member, *best)) best = &member;
    }
    return best;
}

// The old leader stays an officer while the guild has room for one more; otherwise a member.
void MakeLeader(GuildRecord& guild, GuildMember& heir) {
    // Set before officers are counted, so an heir who was an officer frees a place for the old
    // leader. The heir must be an element of guild.members, because the loop knows it by address.
    heir.rolePriority = GuildMember::kLeader;
    for (GuildMember& member : guild.members) {
        if (&member == &heir || member.rolePriority != GuildMember::kLeader) continue;
        member.rolePriority = CountOfficers(guild) < kMaxOfficers ? GuildMember::kOfficer : GuildMember::kMember;
    }
    guild.leaderName = heir.name;
    guild.leaderPlayerId = heir.playerId;
}

Upkeep RunUpkeep(GuildRecord& guild, DateTime now) {
    Upkeep upkeep;
    GuildMember* leader = FindBy(guild.members, &GuildMember::rolePriority, GuildMember::kLeader);
    if (leader && AwayFor(*leader, now, GuildInactivityPolicy::LEADER_TRANSFER_DAYS)) {
        const GuildMember* best = nullptr;
        for (const GuildMember& member : guild.members) {
            // Only someone seen within the limit can take over; if all are away, the leader stays.
            if (&member == leader || AwayFor(member, now, GuildInactivityPolicy::LEADER_TRANSFER_DAYS)) continue;
            if (!best || BetterHeir(member, *best)) best = &member;
        }
        if (best) {
            MakeLeader(guild, *FindMember(guild, best->playerId));
            upkeep.leaderTransferred = true;
        }
    }
    // Runs after the transfer, so the new leader is exempt while the old one has lost that
    // protection. With a limit of 3, a leader away 8 days is replaced and then removed in the same
    // run.
    const int days = GuildInactivityPolicy::Normalize(guild.inactiveKickDays);
    std::erase_if(guild.members, [&](const GuildMember& member) {
        if (member.rolePriority == GuildMember::kLeader || !AwayFor(member, now, days)) return false;
        upkeep.removedNames.push_back(member.name);
        return true;
    });
    // The removals above leave the counts, the power and the successor out of date.
    Recount(guild, now);
    return upkeep;
}

bool IsAbandoned(const GuildRecord& guild, DateTime now) {
    // AllOf holds for an empty list, so a guild without members is excluded first.
    return !guild.members.empty() && AllOf(guild.members, [&](const GuildMember& member) {
        return AwayFor(member, now, GuildInactivityPolicy::GUILD_CLOSURE_DAYS);
    });
}

// Every day from Monday to Sunday gives the same key, that of the Monday.
std::string ContributionWeek(DateTime now) { return now.StartOfWeek(DayOfWeek::Monday).CompactDayKey(); }

std::optional<DonationRefusal> DonationProblem(int64_t amount, int64_t gold, int64_t givenToday) {
    constexpr const char* kBounds = "A donation is 100 to 10,000 gold.";
    // Both bounds share one text but answer different codes.
    if (amount < kMinDonation) return DonationRefusal{"DonationTooSmall", kBounds};
    if (amount > kMaxDonation) return DonationRefusal{"invalid_request", kBounds};
    // Reaching the limit exactly is allowed: after 15,000 today, 5,000 more passes and 6,000 is
    // refused.
    if (givenToday + amount > kDailyDonationLimit) {
        return DonationRefusal{"daily_limit", "You can donate at most 20,000 gold a day."};
    }
    if (gold < amount) return DonationRefusal{"NotEnoughGold", "Not enough gold"};
    return std::nullopt;
}

// Whole division drops the remainder, and a negative amount gives 0.
int64_t GuildXpForDonation(int64_t amount) { return std::max<int64_t>(0, amount / kGoldPerGuildXp); }

std::optional<std::string> AnnouncedActivityText(GuildActivityKind kind) {
    switch (kind) {
        case RaidStarted: return "started a guild raid";
        case RaidEnded: return "finished a guild raid";
        case Milestone: return "reached a milestone";
        // Every other kind has no text here, so the caller gets nullopt.
        default: return std::nullopt;
    }
}

void RecordActivity(GuildRecord& guild, GuildActivityKind kind, const GuildMember& actor, std::string message,
                    DateTime now) {
    guild.recentActivity.insert(guild.recentActivity.begin(),
                                {kind, actor.name, actor.playerId, std::move(message), now.ToIso()});
    // The newest entry is in front, so the cut drops the oldest.
    if (Count(guild.recentActivity) > GuildRecord::kActivityCap) guild.recentActivity.resize(GuildRecord::kActivityCap);
}

// Needs the whole roster in `members`; a partial one would lower memberCount and totalPower to
// what it holds.
void Recount(GuildRecord& guild, DateTime now) {
    guild.memberCount = Count(guild.members);
    guild.totalPower = 0;
    for (const GuildMember& member : guild.members) guild.totalPower += std::max<int64_t>(0, member.power);
    // Without a leader in the roster, the old name and id stay.
    if (const GuildMember* leader = FindBy(guild.members, &GuildMember::rolePriority, GuildMember::kLeader)) {
        guild.leaderName = leader->name;
        guild.leaderPlayerId = leader->playerId;
    }
    const int days = GuildInactivityPolicy::Normalize(guild.inactiveKickDays);
    // Uses the same test as the removal in RunUpkeep, so right after that run the count is 0.
    guild.inactiveKickEligibleCount = CountIf(guild.members, [&](const GuildMember& member) {
        return member.rolePriority != GuildMember::kLeader && AwayFor(member, now, days);
    });
    // Must follow the leader's update above, whose id it excludes. Without an heir both fields
    // become empty.
    const GuildMember* heir = ChooseSuccessor(guild, guild.leaderPlayerId);
    guild.successorPlayerId = heir ? heir->playerId : std::string();
    guild.successorName = heir ? heir->name : std::string();
}

namespace {

std::string AsciiAlphaNumeric(std::string_view text) {
    std::string kept;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) kept += c;
    }
    return kept;
}

}  // namespace

std::string CreatedGuildId(std::string_view playerId, std::string_view requestId) {
    const std::string player = AsciiAlphaNumeric(playerId);
    // A player id without ASCII letters or digits gives an empty guild id.
    if (player.empty()) return {};
    const std::string request = AsciiAlphaNumeric(requestId);
    // Joins the first 12 characters of the player and the last 24 of the request; min keeps the
    // start at 0 for a shorter one. "AB-12" and "r-7" give "g3_AB12_r7". The same pair gives the
    // same id again.
    return "g3_" + player.substr(0, 12) + "_" + request.substr(request.size() - std::min<size_t>(24, request.size()));
}

}  // namespace qv::GuildRules
