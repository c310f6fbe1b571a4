// The two all-time rankings, monster kills and boss kill points: pages read from the service's leaderboards, and the
// server asked to bring the player's statistics up to date.
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

using request_frame::DirectCloudOutcome;

constexpr const char* kRankingAccountChanged = "The player account changed while loading rankings";
constexpr int kLargestRankingPage = 100;

LadderPage FailedPage(std::string message) {
    LadderPage page;
    page.errorMessage = std::move(message);
    return page;
}

// The answered flag tells which half counts: response when true, error when false.
struct LeaderboardOutcome {
    bool answered = false;
    Json response;
    ServiceError error;
};

// Turns the callback interface into a task. Both callbacks hold a copy of the completion source,
// so they can finish the task long after this function has returned.
Task<LeaderboardOutcome> CallLeaderboard(ServiceOperation operation, Json request) {
    const CompletionSource<LeaderboardOutcome> done;
    ServiceClient::Get().Call(
        operation, std::move(request), [done](const Json& response) { done.TrySetResult({true, response, {}}); },
        [done](const ServiceError& error) { done.TrySetResult({false, Json(), error}); });
    return done.GetTask();
}

// The counters that the server's answer carries. All are read before any is applied, so that an answer with one
// unreadable value leaves the profile as it was.
struct RankingCounters {
    // An empty counter was absent from the answer and leaves the profile's value alone, whereas 0
    // is a real value and is written.
    std::optional<int> monsterKills;
    std::optional<int> bossKillPoints;
    std::optional<int> bossKills;
};

// Absent and unreadable differ: a missing key gives nothing, while a text or a number beyond the
// range of int, such as 2147483648, throws and is caught in ReadRankingSync.
std::optional<int> ReadCounter(const Json& object, std::string_view key) {
    const Json& value = object[key];
    if (value.IsAbsent()) return std::nullopt;
    if (!value.IsInteger() || value.AsInt64() < INT32_MIN || value.AsInt64() > INT32_MAX)
        throw std::invalid_argument(std::string(key) + " is not an integer");
    return value.AsInt();
}

}  // namespace

// Any kind other than BossKillPoints reads the kill total.
std::string PlayFabBackend::RankingStatisticName(RankingStatKind stat) {
    return stat == RankingStatKind::BossKillPoints ? "BossKillPoints" : "MonsterKillsTotal";
}

// Gives null for a row that is not an object, which the page loop skips.
std::shared_ptr<LadderEntry> PlayFabBackend::ParseRankingEntry(const Json& row, bool forceYou) const {
    if (!row.IsObject()) return nullptr;
    auto entry = std::make_shared<LadderEntry>();
    entry->playerId = row["PlayFabId"].AsString();
    entry->displayName = row["DisplayName"].AsString();
    // The service counts positions from 0, so position 0 becomes rank 1.
    entry->rank = row["Position"].AsInt() + 1;
    entry->rating = row["StatValue"].AsInt();
    entry->teamPower = entry->rating;
    // The test for an empty id keeps a row without an id from matching while no player id is set.
    entry->isYou = forceYou || (!_playerId.empty() && _playerId == entry->playerId);
    return entry;
}

// Takes the player, generation and profile before the request starts, so that ReadRankingPage can
// tell whether they still hold when an answer arrives.
Task<LadderPage> PlayFabBackend::GetRankingStatPage(RankingStatKind stat, int startRank, int count) {
    const std::string owner = PlayerId();
    const int64_t generation = AccountGeneration();
    const std::shared_ptr<PlayerProfile> profile = CurrentOwnedProfile(owner, generation);
    if (!profile) return FromResult(FailedPage(kRankingAccountChanged));
    return WithLadderTimeout(ReadRankingPage(stat, startRank, count, owner, generation, profile),
                             FailedPage("Ranking request timed out. Tap the tab to retry."), "GetRankingStatPage");
}

Task<LadderPage> PlayFabBackend::ReadRankingPage(RankingStatKind stat, int startRank, int count, std::string owner,
                                                 int64_t generation, std::shared_ptr<PlayerProfile> profile) {
    const std::string statistic = RankingStatisticName(stat);
    // Compares the profile object itself, so it also notices a profile replaced under the same
    // account.
    const auto profileChanged = [&] { return CurrentOwnedProfile(owner, generation) != profile; };
    // Ranks start at 1 and positions at 0: startRank 1 asks for position 0, as does 0. The count
    // is held between 1 and 100, so 250 becomes 100.
    const LeaderboardOutcome top = co_await CallLeaderboard(
        ServiceOperation::GetLeaderboard,
        Json::Object({{"StatisticName", statistic},
                      {"StartPosition", std::max(0, startRank - 1)},
                      {"MaxResultsCount", std::min(kLargestRankingPage, std::max(1, count))}}));
    if (profileChanged()) co_return FailedPage(kRankingAccountChanged);
    if (!top.answered) {
        Log::Error("[PlayFab] GetRankingStatPage failed for {}: {}", statistic, top.error.report);
        co_return FailedPage(top.error.errorMessage);
    }
    LadderPage page;
    page.success = true;
    for (const Json& row : top.response["Leaderboard"].Items()) {
        if (auto entry = ParseRankingEntry(row, false)) page.entries.push_back(std::move(entry));
    }
    // Counts the rows kept on this page; the size of the whole leaderboard is not asked for.
    page.totalPlayers = static_cast<int>(page.entries.size());
    // A second request finds the player's own row, which may lie outside the page.
    const LeaderboardOutcome around =
        co_await CallLeaderboard(ServiceOperation::GetLeaderboardAroundPlayer,
                                 Json::Object({{"StatisticName", statistic}, {"MaxResultsCount", 1}}));
    if (profileChanged()) co_return FailedPage(kRankingAccountChanged);
    // The page itself was read, so it is returned as a success without youEntry.
    if (!around.answered) {
        Log::Warning("[PlayFab] GetLeaderboardAroundPlayer failed for {}: {}", statistic, around.error.errorMessage);
        co_return page;
    }
    if (const auto& rows = around.response["Leaderboard"].Items(); !rows.empty())
        page.youEntry = ParseRankingEntry(rows.front(), true);
    co_return page;
}

Task<bool> PlayFabBackend::SubmitRankingStats(int, int) {
    const std::string owner = PlayerId();
    const int64_t generation = AccountGeneration();
    const std::shared_ptr<PlayerProfile> profile = CurrentOwnedProfile(owner, generation);
    if (!profile) co_return false;
    // The server counts the kills itself; the answer carries its numbers.
    const bool synced = co_await WithLadderTimeout(
        ReadRankingSync(request_frame::CallCloudScript("SyncRankingStats", Json::Object(), false), owner, generation,
                        profile),
        false, "SubmitRankingStats");
    // The account may have changed by the time the wait ends, so a true answer counts only for the
    // same profile.
    co_return synced&& CurrentOwnedProfile(owner, generation) == profile;
}

Task<bool> PlayFabBackend::ReadRankingSync(Task<DirectCloudOutcome> call, std::string owner, int64_t generation,
                                           std::shared_ptr<PlayerProfile> profile) {
    const DirectCloudOutcome outcome = co_await call;
    if (outcome.kind == DirectCloudOutcome::Kind::ServiceFailed) {
        Log::Warning("[PlayFab] SyncRankingStats failed: {}", outcome.error.errorMessage);
        co_return false;
    }
    // Comes before the profile is written, so a late answer cannot change counters after the
    // account has switched.
    if (CurrentOwnedProfile(owner, generation) != profile || outcome.answer.HasScriptError() ||
        !outcome.answer.HasFunctionResult()) {
        co_return false;
    }
    try {
        const Json object = ReadCloudScriptObject(outcome.answer.FunctionResult());
        // Only a JSON true counts: a missing key or the text "true" means failure.
        if (!object["success"].IsBool() || !object["success"].AsBool()) co_return false;
        const RankingCounters counters{ReadCounter(object, "monsterKills"), ReadCounter(object, "bossKillPoints"),
                                       ReadCounter(object, "bossKills")};
        if (counters.monsterKills) profile->totalMonsterKills = *counters.monsterKills;
        if (counters.bossKillPoints) profile->bossKillPoints = *counters.bossKillPoints;
        if (counters.bossKills) profile->totalBossKills = *counters.bossKills;
        co_return true;
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] SyncRankingStats parse failed: {}", fault.what());
        co_return false;
    }
}

}  // namespace qv
