// The journalled record of a ladder battle and the strict check of the server's verdict against it: the same ticket
// and revisions, unchanged powers, the exact power-integrity rule, and unchanged ranks and event data.
#include <algorithm>

#include "backend/server/play_fab_backend.h"

namespace qv {
namespace {

using Submission = PlayFabBackend::PendingLadderAttackSubmission;

// Turns the server's answer to a ladder battle into a result, or refuses it with an error text
// when it contradicts the journalled record. TryParseValidatedLadderAttackResponse splits the
// work: a rejection only has to be well formed, while a success must pass checks that grow with
// the record's version. Version 1 compares just the outcome, version 2 adds the ticket, the power
// rule and well-formed event data, version 3 the stored powers, and version 4 the starting ranks
// and event terms. The TryRead helpers do the typed reading, and Accepted builds the result once
// the checks have passed.
constexpr size_t kLongestRevision = 128;
// The largest 32-bit int. As an upper bound it guarantees that a number read as 64 bits fits the
// int it is stored in.
constexpr int kIntMax = 2147483647;
constexpr const char* kPowerGuardReason = "power_integrity_guard";

bool IsRevision(const std::string& text) { return !text.empty() && text.size() <= kLongestRevision; }

// What the answer's success says, once read.
struct SuccessFields {
    bool attackerWon = false;
    int oldRank = 0;
    int newRank = 0;
    bool positionsSwapped = false;
    bool alreadyProcessed = false;
    int attemptsRemaining = 0;
    bool resultAdjusted = false;
    std::string resultAdjustmentReason;
};

struct EventFields {
    int opponentRank = 0;
    std::string eventId;
    int scoringVersion = 0;
    int pointsAwarded = 0;
    int score = 0;
    bool progressAdded = false;
    bool bountyAlreadyClaimedToday = false;
    int completedBattles = 0;
};

// Reading stops at the first bad field and leaves the later ones at their defaults, so the fields
// may be used only after true. Ranks start at 1, whereas no attempts remaining is a valid 0.
bool ReadMandatory(const Json& answer, SuccessFields& fields) {
    return PlayFabBackend::TryReadArenaBoolean(answer, "attackerWon", fields.attackerWon) &&
           PlayFabBackend::TryReadArenaInt(answer, "oldRank", 1, kIntMax, fields.oldRank) &&
           PlayFabBackend::TryReadArenaInt(answer, "newRank", 1, kIntMax, fields.newRank) &&
           PlayFabBackend::TryReadArenaBoolean(answer, "positionsSwapped", fields.positionsSwapped) &&
           PlayFabBackend::TryReadArenaBoolean(answer, "alreadyProcessed", fields.alreadyProcessed) &&
           PlayFabBackend::TryReadArenaInt(answer, "attemptsRemaining", 0, kIntMax, fields.attemptsRemaining);
}

// An empty string in the answer is refused before the comparison, so an empty expected value can
// never match.
bool MatchesText(const Json& answer, std::string_view key, const std::string& expected) {
    std::string value;
    return PlayFabBackend::TryReadArenaString(answer, key, false, value) && value == expected;
}

// The envelope and powers that the answer repeats; false when one is missing or differs from the ticket.
bool MatchesTicket(const Json& answer, const Submission& record, SuccessFields& fields, LadderAttackResult& result) {
    int schema = 0;
    std::string hash;
    // The lower bound for the schema is the smallest int, so equality with the ticket alone
    // decides. The powers are only read and range-checked here; comparing them with the record is
    // left to PowersUnchanged, because version 2 records need not carry them.
    const bool read =
        MatchesText(answer, "ticket", record.ticket) &&
        MatchesText(answer, "arenaSnapshotRevision", record.arenaSnapshotRevision) &&
        MatchesText(answer, "arenaCombatRevision", record.arenaCombatRevision) &&
        PlayFabBackend::TryReadArenaBoolean(answer, "resultAdjusted", fields.resultAdjusted) &&
        PlayFabBackend::TryReadArenaString(answer, "resultAdjustmentReason", true, fields.resultAdjustmentReason) &&
        PlayFabBackend::TryReadArenaInt(answer, "arenaTicketSchemaVersion", INT32_MIN, kIntMax, schema) &&
        schema == record.arenaTicketSchemaVersion &&
        PlayFabBackend::TryReadArenaString(answer, "matchHash", false, hash) && hash == record.matchHash &&
        PlayFabBackend::TryReadArenaInt(answer, "attackerPower", 1, kIntMax, result.attackerPower) &&
        PlayFabBackend::TryReadArenaInt(answer, "defenderPower", 1, kIntMax, result.defenderPower) &&
        PlayFabBackend::TryReadArenaInt(answer, "powerModelVersion", 1, kIntMax, result.powerModelVersion) &&
        PlayFabBackend::TryReadArenaInt(answer, "minimumWinRatioBp", 1, 10'000, result.minimumWinRatioBp);
    result.arenaTicketSchemaVersion = schema;
    result.matchHash = hash;
    return read;
}

// Exact equality, with no tolerance: the values fixed when the battle was authorised must come
// back unchanged.
bool PowersUnchanged(const Submission& record, const LadderAttackResult& result) {
    return result.attackerPower == record.attackerPower && result.defenderPower == record.defenderPower &&
           result.powerModelVersion == record.powerModelVersion && result.minimumWinRatioBp == record.minimumWinRatioBp;
}

// A reported win by a team too weak for it stands only as an adjusted loss; a loss is never turned into a win.
bool FollowsPowerIntegrityRule(const Submission& record, const SuccessFields& fields,
                               const LadderAttackResult& powers) {
    bool expectedWin = false;
    bool guarded = false;
    if (record.attackerWon) {
        // The ratio is in ten-thousandths, and multiplying both sides avoids division and
        // rounding. With powers 8000 against 10000 and a minimum of 8500, 80,000,000 is below
        // 85,000,000, so the win is guarded; at power 8500 both sides are equal and the win
        // stands. The 64-bit casts are needed because a power above 214,748 times 10,000 no longer
        // fits an int.
        guarded = static_cast<int64_t>(powers.attackerPower) * 10'000 <
                  static_cast<int64_t>(powers.defenderPower) * powers.minimumWinRatioBp;
        expectedWin = !guarded;
    }
    // All three fields must agree. A guarded win has to arrive as a loss, marked adjusted and with
    // the guard's reason; an ordinary win or loss must be unadjusted and carry no reason.
    return fields.attackerWon == expectedWin && fields.resultAdjusted == guarded &&
           fields.resultAdjustmentReason == (guarded ? kPowerGuardReason : "");
}

// The event's id, scoring version and score may be absent and then read as empty or 0. The
// opponent's rank, points, both flags and the battle count are required even when no event is
// running.
bool ReadEvent(const Json& answer, EventFields& event) {
    return PlayFabBackend::TryReadArenaInt(answer, "arenaEventOpponentRank", 1, kIntMax, event.opponentRank) &&
           PlayFabBackend::TryReadOptionalArenaString(answer, "arenaEventId", event.eventId) &&
           PlayFabBackend::TryReadOptionalArenaInt(answer, "arenaEventScoringVersion", 0, kIntMax,
                                                   event.scoringVersion) &&
           PlayFabBackend::TryReadArenaInt(answer, "arenaEventPointsAwarded", 0, kIntMax, event.pointsAwarded) &&
           PlayFabBackend::TryReadOptionalArenaInt(answer, "arenaEventScore", 0, kIntMax, event.score) &&
           PlayFabBackend::TryReadArenaBoolean(answer, "arenaEventProgressAdded", event.progressAdded) &&
           PlayFabBackend::TryReadArenaBoolean(answer, "arenaEventBountyAlreadyClaimedToday",
                                               event.bountyAlreadyClaimedToday) &&
           PlayFabBackend::TryReadArenaInt(answer, "arenaEventCompletedBattles", 0, kIntMax, event.completedBattles);
}

bool RanksAndEventUnchanged(const Submission& record, const SuccessFields& fields, const EventFields& event) {
    if (fields.oldRank != record.attackerRankAtStart || event.opponentRank != record.opponentRankAtStart) return false;
    // A swap can only move the attacker up, into the opponent's exact place. From rank 12 against
    // rank 9, newRank must be 9; from rank 9 against rank 12 a swap is refused.
    if (fields.positionsSwapped && (event.opponentRank >= fields.oldRank || fields.newRank != event.opponentRank))
        return false;
    // An answer may leave the event out even if the ticket named one, but then it must not award
    // points.
    if (event.eventId.empty()) return event.pointsAwarded == 0;
    if (event.eventId != record.arenaEventId || event.scoringVersion != record.arenaEventScoringVersion) return false;
    if (event.pointsAwarded > 0 && !fields.attackerWon) return false;
    // From scoring version 2 on, the award is capped by the bounty fixed in the ticket: with 30
    // bounty points, 30 pass and 31 do not. Version 1 has no such cap.
    return event.scoringVersion < 2 || event.pointsAwarded <= record.arenaEventBountyPoints;
}

// A rejection that reads cleanly comes back as a result with its error code. Nothing is returned
// only when the rejection itself is malformed, with the cause in error.
std::optional<LadderAttackResult> ReadRejection(const Json& answer, std::string& error) {
    std::string code;
    if (!PlayFabBackend::TryReadArenaString(answer, "errorCode", false, code)) {
        error = "Arena rejection is missing its error code.";
        return std::nullopt;
    }
    std::string message;
    int retryAfterMs = 0;
    // Both fields may be missing, but one of the wrong type, or a negative delay, makes the whole
    // rejection unusable.
    if (!PlayFabBackend::TryReadOptionalArenaString(answer, "errorMessage", message) ||
        !PlayFabBackend::TryReadOptionalArenaInt(answer, "retryAfterMs", 0, kIntMax, retryAfterMs)) {
        error = "Arena rejection metadata is malformed.";
        return std::nullopt;
    }
    LadderAttackResult result =
        PlayFabBackend::LadderAttackFailure(code, message.empty() ? "The Arena result was rejected" : message);
    result.retryAfterMs = retryAfterMs;
    // Tested for presence first, because the strict reader would treat a missing count as an
    // error. When it is missing, the result keeps its default.
    if (answer["attemptsRemaining"].HasValue() &&
        !PlayFabBackend::TryReadArenaInt(answer, "attemptsRemaining", 0, kIntMax, result.attemptsRemaining)) {
        error = "Arena rejection attempt state is malformed.";
        return std::nullopt;
    }
    return result;
}

LadderAttackResult Accepted(const SuccessFields& fields, const LadderAttackResult& powers, const EventFields* event) {
    // Starts from the ticket and power values already read, then adds the outcome. For a version 1
    // record those values are defaults and event is null, so the ticket, power and event fields
    // stay at their defaults.
    LadderAttackResult result = powers;
    result.success = true;
    result.attackerWon = fields.attackerWon;
    result.positionsSwapped = fields.positionsSwapped;
    result.oldRank = fields.oldRank;
    result.newRank = fields.newRank;
    result.resultAdjusted = fields.resultAdjusted;
    result.resultAdjustmentReason = fields.resultAdjustmentReason;
    result.alreadyProcessed = fields.alreadyProcessed;
    result.attemptsRemaining = fields.attemptsRemaining;
    if (event) {
        result.arenaEventId = event->eventId;
        result.arenaEventScoringVersion = event->scoringVersion;
        result.arenaEventOpponentRank = event->opponentRank;
        result.arenaEventPointsAwarded = event->pointsAwarded;
        result.arenaEventScore = event->score;
        result.arenaEventBountyAlreadyClaimedToday = event->bountyAlreadyClaimedToday;
        result.arenaEventProgressAdded = event->progressAdded;
        result.arenaEventCompletedBattles = event->completedBattles;
    }
    return result;
}

std::optional<LadderAttackResult> ReadSuccess(const Json& answer, const Submission& record, std::string& error) {
    SuccessFields fields;
    if (!ReadMandatory(answer, fields)) {
        error = "Arena success response is missing mandatory result fields.";
        return std::nullopt;
    }
    LadderAttackResult powers;
    std::optional<EventFields> event;
    // The oldest records are checked without a ticket, so the outcome must match exactly and a
    // guarded win is not accepted for them.
    if (record.version == 1) {
        if (fields.attackerWon != record.attackerWon) {
            error = "Legacy Arena result outcome changed during recovery.";
            return std::nullopt;
        }
    } else {
        if (!MatchesTicket(answer, record, fields, powers)) {
            error = "Arena success response does not match its immutable v2 ticket.";
            return std::nullopt;
        }
        if (record.version >= 3 && !PowersUnchanged(record, powers)) {
            error = "Arena result power data changed after battle authorization.";
            return std::nullopt;
        }
        // Uses the powers from the answer. From version 3 on they have just been proved equal to
        // the stored ones, which is why this follows PowersUnchanged; for version 2 the answer is
        // the only source consulted.
        if (!FollowsPowerIntegrityRule(record, fields, powers)) {
            error = "Arena result does not match the exact power-integrity rule.";
            return std::nullopt;
        }
        event.emplace();
        if (!ReadEvent(answer, *event)) {
            error = "Arena event result metadata is malformed.";
            return std::nullopt;
        }
        // Needs the event fields read just above, and the attacker's win already settled by the
        // power rule.
        if (record.version >= 4 && !RanksAndEventUnchanged(record, fields, *event)) {
            error = "Arena rank or event result changed after authorization.";
            return std::nullopt;
        }
    }
    // Stands outside the version branches, so it also covers version 1, where no other check looks
    // at the swap.
    if (fields.positionsSwapped && !fields.attackerWon) {
        error = "Arena rank swap is inconsistent with the resolved outcome.";
        return std::nullopt;
    }
    return Accepted(fields, powers, event ? &*event : nullptr);
}

}  // namespace

// Expects 71 characters: the 7 of the prefix and 64 lowercase hex digits. Uppercase digits fail,
// which suits the plain text comparison of hashes in MatchesTicket.
bool PlayFabBackend::IsArenaSha256(std::string_view text) {
    constexpr std::string_view kPrefix = "sha256:";
    if (text.size() != kPrefix.size() + 64 || !text.starts_with(kPrefix)) return false;
    return std::ranges::all_of(text.substr(kPrefix.size()),
                               [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Requirements add up with the version, and each early return marks where an older record is
// complete. A version 3 record with rank 0 passes, the same record as version 4 does not. Version
// 1 is refused, since it has no envelope to check.
bool PlayFabBackend::ValidArenaPendingEnvelope(const PendingLadderAttackSubmission* record) {
    if (!record || record->version < 2 || record->version > 4) return false;
    if (record->arenaTicketSchemaVersion != 2 || !IsRevision(record->arenaSnapshotRevision) ||
        !IsRevision(record->arenaCombatRevision) || !IsArenaSha256(record->matchHash)) {
        return false;
    }
    if (record->version == 2) return true;
    if (record->attackerPower <= 0 || record->defenderPower <= 0 || record->powerModelVersion <= 0 ||
        record->minimumWinRatioBp < 1 || record->minimumWinRatioBp > 10'000) {
        return false;
    }
    if (record->version == 3) return true;
    // The bounty may be 0, but ranks and the scoring version must be positive.
    return record->attackerRankAtStart > 0 && record->opponentRankAtStart > 0 &&
           (record->challengeKind == "climb" || record->challengeKind == "hold") &&
           record->arenaEventScoringVersion > 0 && record->arenaEventBountyPoints >= 0;
}

// Accepts a JSON boolean only, so 1 or "true" fails. Like the other readers, it resets the output
// first, so that a failed read leaves no earlier value behind.
bool PlayFabBackend::TryReadArenaBoolean(const Json& object, std::string_view key, bool& value) {
    value = false;
    const Json& token = object[key];
    if (!token.IsBool()) return false;
    value = token.AsBool();
    return true;
}

// With allowEmpty an empty string counts as read, which the adjustment reason needs; a missing
// field fails either way.
bool PlayFabBackend::TryReadArenaString(const Json& object, std::string_view key, bool allowEmpty, std::string& value) {
    value.clear();
    const Json& token = object[key];
    if (!token.IsString() || (!allowEmpty && token.AsString().empty())) return false;
    value = token.AsString();
    return true;
}

// True does not prove that the field was there: a missing one also gives true, with an empty
// value. Only a value of another type fails.
bool PlayFabBackend::TryReadOptionalArenaString(const Json& object, std::string_view key, std::string& value) {
    value.clear();
    const Json& token = object[key];
    if (!token.HasValue()) return true;
    if (!token.IsString()) return false;
    value = token.AsString();
    return true;
}

bool PlayFabBackend::TryReadArenaInt(const Json& object, std::string_view key, int64_t lowest, int64_t highest,
                                     int& value) {
    value = 0;
    const Json& token = object[key];
    if (!token.IsInteger()) return false;
    const int64_t number = token.AsInt64();
    // Compared as 64 bits before narrowing, so 2147483648 is refused and does not wrap to a
    // negative number. The bounds passed in must themselves lie within int.
    if (number < lowest || number > highest) return false;
    value = static_cast<int>(number);
    return true;
}

bool PlayFabBackend::TryReadOptionalArenaInt(const Json& object, std::string_view key, int64_t lowest, int64_t highest,
                                             int& value) {
    value = 0;
    // Absence is handled here, leaving 0 even when that lies below lowest; a value that is present
    // must meet the strict rules.
    if (!object[key].HasValue()) return true;
    return TryReadArenaInt(object, key, lowest, highest, value);
}

// Sets only the code and message; success and the remaining fields keep the defaults of the type.
LadderAttackResult PlayFabBackend::LadderAttackFailure(std::string code, std::string message) {
    LadderAttackResult result;
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return result;
}

// A returned value is the server's verdict, which may be a rejection, so the caller still has to
// look at success. An empty return means that the answer settles nothing about the battle, and
// error says why.
std::optional<LadderAttackResult> PlayFabBackend::TryParseValidatedLadderAttackResponse(
    const Json& answer, const PendingLadderAttackSubmission& record, std::string& error) {
    error.clear();
    // Without a real boolean here, neither branch below could be chosen, so a missing state is not
    // read as a loss or a rejection.
    if (!answer.IsObject() || !answer["success"].IsBool()) {
        error = "Arena result is missing its boolean success state.";
        return std::nullopt;
    }
    return answer["success"].AsBool() ? ReadSuccess(answer, record, error) : ReadRejection(answer, error);
}

}  // namespace qv
