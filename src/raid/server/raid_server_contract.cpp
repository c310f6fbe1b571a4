/*
 * Checks and translates the text that passes between the game and the raid functions. Hero ids are
 * normalised before two parties are compared; error names are matched exactly, once to a
 * RaidErrorCode and separately against the lists that sort begin and submission errors. Nothing is
 * remembered between calls, so the functions can be used in any order.
 */
#include "raid/server/raid_server_contract.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/date_time.h"
#include "base/format.h"
#include "base/random.h"
#include "base/strings.h"

namespace qv::RaidServerContract {
namespace {

constexpr std::string_view kTicketPrefix = "r4_";
constexpr std::string_view kClaimPrefix = "raid_claim_";

bool AnyOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
bool IsTicketCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

}  // namespace

bool IsValidTicket(std::string_view ticket) {
    if (ticket.size() < 8 || ticket.size() > 80 || !ticket.starts_with(kTicketPrefix)) return false;
    return std::all_of(ticket.begin() + kTicketPrefix.size(), ticket.end(), IsTicketCharacter);
}

std::vector<std::string> NormalizeHeroIds(const std::vector<std::string>& heroIds) {
    std::vector<std::string> party;
    for (const std::string& id : heroIds) {
        std::string trimmed = Trim(id);
        if (!trimmed.empty() && std::find(party.begin(), party.end(), trimmed) == party.end())
            party.push_back(std::move(trimmed));
    }
    return party;
}

// Expects the output of NormalizeHeroIds: four raw ids with one repeat count as three only after
// that.
bool IsValidParty(const std::vector<std::string>& normalized) { return !normalized.empty() && normalized.size() <= 3; }

bool SameParty(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // Works on normalised, sorted copies, so order and outer spaces do not count: {"a", "b"}
    // equals {" b", "a"}. Two invalid parties, even both empty, are never the same.
    std::vector<std::string> left = NormalizeHeroIds(a), right = NormalizeHeroIds(b);
    if (!IsValidParty(left) || !IsValidParty(right)) return false;
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

RaidErrorCode MapError(std::string_view e) {
    if (e == "NoGuild") return RaidErrorCode::NotInGuild;
    if (e == "NotLeader") return RaidErrorCode::NotAuthorized;
    if (AnyOf(e, {"NoActiveRaid", "NoRaid"})) return RaidErrorCode::NoActiveRaid;
    if (e == "AlreadyActive") return RaidErrorCode::RaidAlreadyActive;
    if (AnyOf(e, {"HeroAlreadyUsed", "NoHeroesLeft", "NoAttemptsLeft"})) return RaidErrorCode::NoHeroesLeft;
    if (e == "PersonalDamageCapReached") return RaidErrorCode::PersonalDamageCapReached;
    if (e == "NothingToClaim") return RaidErrorCode::NothingToClaim;
    if (e == "RaidWindowBound") return RaidErrorCode::RaidParticipationCooldown;
    if (e == "HardTierUnavailable") return RaidErrorCode::HardTierUnavailable;
    if (e == "HardTierLocked") return RaidErrorCode::HardTierLocked;
    if (e == "HardStartConfirmationRequired") return RaidErrorCode::HardStartConfirmationRequired;
    // Names without a code of their own, such as "ExpiredTicket", end here.
    return RaidErrorCode::Unknown;
}

bool IsTerminalBeginError(std::string_view e) {
    return AnyOf(e, {"NoActiveRaid", "HeroAlreadyUsed", "PersonalDamageCapReached", "ActiveRaidAttempt", "InvalidParty",
                     "NoGuild", "RaidWindowBound", "NoHeroesLeft", "AttemptCycleClosed", "NoAttemptsLeft"});
}

bool IsTerminalSubmissionError(std::string_view e) {
    return AnyOf(e, {"ExpiredTicket", "RaidClientUpdateRequired", "NoActiveRaid", "HeroAlreadyUsed", "InvalidTicket",
                     "InvalidParty", "NoGuild", "RaidTierMismatch", "RaidWindowBound", "AttemptCycleClosed"});
}

// Neither name is in the two terminal lists, so a caller has to test for this separately.
bool IsQuarantineError(std::string_view e) { return AnyOf(e, {"ReservationFailed", "AttemptCapPolicyInvalid"}); }

std::string NormalizeRecoveryOrigin(std::string_view origin) {
    if (AnyOf(origin, {"foreground", "outbox_recovery", "begin_recovery"})) return std::string(origin);
    return "outbox_recovery";
}

bool IsValidClaimRequestId(std::string_view id) {
    // 11 characters of prefix and 32 digits make 43.
    if (id.size() != 43 || !id.starts_with(kClaimPrefix)) return false;
    return std::all_of(id.begin() + kClaimPrefix.size(), id.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Passes IsValidClaimRequestId only as long as Guid::New gives 32 plain hexadecimal digits without
// hyphens.
std::string NewClaimRequestId() { return std::string(kClaimPrefix) + Guid::New(); }

int64_t MsToTicks(double unixMs) {
    // Written as a negated test so that NaN also gives 0.
    if (!(unixMs > 0)) return 0;
    const double ms = std::trunc(unixMs);
    constexpr int64_t kEpochTicks = 621'355'968'000'000'000;
    // The range is tested in double first, since converting or multiplying an oversized value as
    // int64_t would be undefined; infinity is caught here too.
    const double ticks = ms * static_cast<double>(kTicksPerMillisecond) + static_cast<double>(kEpochTicks);
    if (ticks > static_cast<double>(DateTime::kMaxTicks)) return 0;
    // Recomputed in integers because doubles of this size lie 128 apart. 1,000 ms thus come to
    // kEpochTicks plus 10,000,000.
    return static_cast<int64_t>(ms) * kTicksPerMillisecond + kEpochTicks;
}

std::string BuildSummary(const RaidCloud::CloudRaidReward& a) {
    std::vector<std::string> parts;
    if (a.gold > 0) parts.push_back(Grouped(a.gold) + " gold");
    if (a.epic > 0) parts.push_back(fmt::format("{}x Epic relic shards", a.epic));
    if (a.leg > 0) parts.push_back(fmt::format("{}x Legendary relic shards", a.leg));
    if (a.duzoror > 0) parts.push_back(fmt::format("{}x Duzoror shards", a.duzoror));
    if (a.heroShards > 0 && !a.heroId.empty()) parts.push_back(fmt::format("{}x {} shards", a.heroShards, a.heroId));
    if (parts.empty()) return "Nothing new to claim";
    return "Claimed: " + Join(parts, ", ");
}

}  // namespace qv::RaidServerContract
