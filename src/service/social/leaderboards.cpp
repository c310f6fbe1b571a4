/*
 * Answers the two leaderboard reads, a page from a given place and the page around the caller.
 * Both check the request first and throw a ServiceFailure on a bad field before they open a
 * transaction. The page and the display names then come from that one read transaction, and places
 * count from 0.
 */
#include "service/social/leaderboards.h"

#include <algorithm>

#include "service/service_error.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr size_t kMaxStatisticNameLength = 64;
constexpr int64_t kMaxRowsPerPage = 100;
constexpr int64_t kMaxStartPosition = 1'000'000;

bool IsStatisticName(std::string_view name) {
    // Only ASCII letters, digits and the underscore pass, so a name can never bring a colon of its
    // own into the board's key "statistic:NAME".
    return !name.empty() && name.size() <= kMaxStatisticNameLength && std::ranges::all_of(name, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    });
}

std::string BoardOf(const Json& body) {
    const std::string name = TextField(body, "StatisticName", kMaxStatisticNameLength);
    if (!IsStatisticName(name)) throw ServiceFailure(Errors::InvalidParams, "StatisticName must name a statistic");
    return StatisticBoard(name);
}

// A whole number field within [least, most]; absent reads as the fallback.
int64_t CountField(const Json& body, std::string_view key, int64_t least, int64_t most, int64_t fallback) {
    const Json& value = body[key];
    if (!value.HasValue()) return fallback;
    // The type is tested first, so AsInt64 is asked only of a whole number. A value out of range
    // is refused, not clamped: a MaxResultsCount of 0 or 101 fails, while an absent one reads as
    // 10.
    if (!value.IsInteger() || value.AsInt64() < least || value.AsInt64() > most) {
        throw ServiceFailure(Errors::InvalidParams,
                             fmt::format("{} must be a whole number from {} to {}", key, least, most));
    }
    return value.AsInt64();
}

// The rows as the game reads them; the names are the accounts' current display names.
Json Rows(Transaction& tx, const std::vector<BoardEntry>& entries, int64_t firstPosition) {
    Json rows = Json::Array();
    for (size_t i = 0; i < entries.size(); ++i) {
        // One lookup for each row, at most 100 for a page. A row whose account is not found stays
        // with an empty name, so the positions run on without a gap: a page from 20 gives 20, 21,
        // 22.
        const std::optional<AccountRecord> account = tx.FindAccount(entries[i].playerId);
        rows.Push(Json::Object({{"PlayFabId", entries[i].playerId},
                                {"DisplayName", account ? account->displayName : ""},
                                {"Position", firstPosition + static_cast<int64_t>(i)},
                                {"StatValue", entries[i].value}}));
    }
    return Json::Object({{"Leaderboard", std::move(rows)}, {"Version", 0}});
}

}  // namespace

std::string StatisticBoard(std::string_view statisticName) { return "statistic:" + std::string(statisticName); }

Json GetLeaderboard(OperationCall& call) {
    const std::string board = BoardOf(call.body);
    const int64_t start = CountField(call.body, "StartPosition", 0, kMaxStartPosition, 0);
    const int64_t count = CountField(call.body, "MaxResultsCount", 1, kMaxRowsPerPage, 10);
    std::unique_ptr<Transaction> tx = call.service.store.BeginRead();
    return Rows(*tx, tx->TopScores(board, start, count), start);
}

// The caller's row in the middle of `MaxResultsCount` rows, fewer at either end of the board; none while the caller
// has no value on it.
Json GetLeaderboardAroundPlayer(OperationCall& call) {
    RequireOwnPlayerId(call, "PlayFabId");
    const std::string board = BoardOf(call.body);
    const int64_t count = CountField(call.body, "MaxResultsCount", 1, kMaxRowsPerPage, 10);
    std::unique_ptr<Transaction> tx = call.service.store.BeginRead();
    const std::optional<int64_t> place = tx->PlaceOf(board, call.playerId);
    // An empty list rather than an error; the 0 is not used without rows.
    if (!place) return Rows(*tx, {}, 0);
    // With 10 rows and the caller at 20, (10 - 1) / 2 is 4, so the page starts at 16 and shows
    // four rows above and up to five below. At place 2 the start would be -2 and is held at 0,
    // where the caller stands third.
    const int64_t start = std::max<int64_t>(0, *place - (count - 1) / 2);
    return Rows(*tx, tx->TopScores(board, start, count), start);
}

}  // namespace qv::service
