// Which opponents the player may attack now: the server's versioned challenge cards, or a page of the ladder above.
#include <set>

#include "arena/ladder_manager.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "events/weekly_arena_event_schedule.h"

namespace qv {
namespace {

using Entries = std::vector<std::shared_ptr<LadderEntry>>;

constexpr size_t kMaxOpponents = 3;
// The same climb that LegacyClimbDistanceForScoring gives from scoring version 2 on; the two have
// to agree.
constexpr int kClashClimbDistance = 5;

// A page that fails this is not shown in part: the caller turns to the legacy page instead. The
// own rank is required because the distances are measured from it.
bool IsWellFormed(const LadderPage& page) {
    return (page.arenaChallengeRulesVersion == 1 || page.arenaChallengeRulesVersion == 2) && page.youEntry &&
           page.youEntry->rank >= 1;
}

// Keeps the server's order and takes the first three entries that pass. Each rank is checked again
// here against the page's own rules version.
Entries PickVersioned(const LadderPage& page, int ownRank, int scoringVersion) {
    Entries picked;
    std::set<std::string> seenIds;
    std::set<int> seenRanks;
    for (const std::shared_ptr<LadderEntry>& entry : page.entries) {
        if (picked.size() >= kMaxOpponents) break;
        if (!entry || entry->isYou || entry->rank <= 0 || entry->playerId.empty()) continue;
        // The first entry claims its id and its rank even when it is turned away below.
        const bool newId = seenIds.insert(entry->playerId).second;
        // Both inserts must run before the test below. Joined in one condition, a repeated id
        // would skip the second insert and leave its rank free for a later entry.
        const bool newRank = seenRanks.insert(entry->rank).second;
        if (!newId || !newRank) continue;
        if (LadderManager::IsAttackTargetTemporarilyUnavailable(entry->playerId)) continue;
        if (!LadderManager::IsOpponentRankChallengeableForRules(ownRank, entry->rank, scoringVersion,
                                                                page.arenaChallengeRulesVersion)) {
            continue;
        }
        picked.push_back(entry);
    }
    return picked;
}

// Outside a clash the page's order is kept and no cap is applied, so the length rests on the
// window that was asked for. In a clash the candidates are checked by climb distance, sorted and
// then cut.
Entries PickLegacy(const LadderPage& page, int ownRank, bool clash) {
    Entries picked;
    for (const std::shared_ptr<LadderEntry>& entry : page.entries) {
        if (!entry || entry->isYou || LadderManager::IsAttackTargetTemporarilyUnavailable(entry->playerId)) continue;
        if (clash) {
            if (entry->rank > 0 &&
                LadderManager::IsOpponentRankChallengeable(ownRank, entry->rank, kClashClimbDistance))
                picked.push_back(entry);
        } else if (ownRank >= 2 ? entry->rank < ownRank : ownRank < entry->rank && entry->rank <= ownRank + 3) {
            // From rank 2 on, a better rank is enough, because the requested window already limits
            // the distance. Rank 1 looks down instead and takes ranks 2 to 4.
            picked.push_back(entry);
        }
    }
    if (clash) {
        // Sorted before the cut, so that a bounty further away is not lost to a nearer opponent.
        LadderManager::SortArenaClashCandidates(picked, ownRank);
        if (picked.size() > kMaxOpponents) picked.resize(kMaxOpponents);
    }
    return picked;
}

// The window of ranks above the player that a legacy page asks for: start and count.
std::pair<int, int> LegacyWindow(int ownRank, bool clash) {
    // The leader has no ranks above, so ranks 2 to 4 are asked for.
    if (ownRank <= 1) return {2, 3};
    // In a clash, rank 20 asks for 5 ranks from 15, which are 15 to 19. Rank 4 has only 3 above it
    // and asks for 1 to 3, so the start never falls below 1.
    const int count = std::min(ownRank - 1, clash ? kClashClimbDistance : LadderManager::OPPONENT_WINDOW);
    return {ownRank - count, count};
}

}  // namespace

// Besides answering, it caches the new rank when there is one, which also tells the listeners. A
// missing entry or an unranked side counts as unchanged.
bool LadderManager::RankChangedWhileLoadingOpponents(const std::shared_ptr<LadderEntry>& mine, const LadderPage* page) {
    if (!mine || !page || !page->youEntry) return false;
    const int before = mine->rank;
    const int now = page->youEntry->rank;
    if (before <= 0 || now <= 0 || before == now) return false;
    CacheRank(page->youEntry);
    Log::Info("[Arena] Rank moved from #{} to #{} while opponents loaded; refreshing the challenge list.", before, now);
    return true;
}

Task<std::vector<std::shared_ptr<LadderEntry>>> LadderManager::GetAttackableOpponents() {
    const std::shared_ptr<IBackendService> backend = Backend();
    const std::shared_ptr<PlayerProfile> profile = Profile();
    const std::string playerId = profile ? profile->playerId : "";
    if (!IsArenaContextCurrent(backend, profile, playerId)) co_return Entries{};

    // Distances are only right if the own rank and the page come from the same moment. When the
    // rank moved in between, one more pass starts from a new entry; a second move gives an empty
    // list rather than wrong targets.
    for (int pass = 0; pass < 2; ++pass) {
        // Unforced, so it joins a fetch that is already running. There is no age check on this
        // path: with none running, a new request is sent.
        const std::shared_ptr<LadderEntry> mine = co_await FetchMyArenaEntry(false);
        if (!mine || !IsArenaContextCurrent(backend, profile, playerId)) co_return Entries{};
        const WeeklyArenaEventWindow window = WeeklyArenaEventSchedule::Current(Clock::UtcNow());
        const int activeScoring = window.isActive ? std::max(1, window.scoringVersion) : 1;

        // Stays empty when the request throws, which leads to the legacy page below just as an
        // unsuccessful answer does.
        std::optional<LadderPage> candidates;
        try {
            candidates = co_await backend->GetArenaChallengeCandidates();
        } catch (const std::exception& fault) {
            Log::Warning("[Arena] Versioned challenge cards unavailable; using legacy targeting: {}", fault.what());
        }
        if (!IsArenaContextCurrent(backend, profile, playerId)) co_return Entries{};
        if (candidates && candidates->success) {
            if (IsWellFormed(*candidates)) {
                TotalPlayers = candidates->totalPlayers;
                if (RankChangedWhileLoadingOpponents(mine, &*candidates)) {
                    if (pass == 0) continue;
                    Log::Warning("[Arena] Rank kept changing while versioned opponents loaded; no stale targets will "
                                 "be shown.");
                    co_return Entries{};
                }
                // The version sent with the cards wins over the local schedule, so that the check
                // uses the scoring the server chose them by.
                const int scoring =
                    candidates->arenaEventScoringVersion > 0 ? candidates->arenaEventScoringVersion : activeScoring;
                // This ends the search even when nothing was picked. The legacy page stands in for
                // a failed or malformed answer, not for an empty choice.
                co_return PickVersioned(*candidates, mine->rank, scoring);
            }
            Log::Warning("[Arena] Versioned challenge response was malformed; using legacy targeting.");
        }

        // An active event with scoring version 1 still uses the plain window and order.
        const bool clash = window.isActive && window.scoringVersion >= 2;
        const auto [start, count] = LegacyWindow(mine->rank, clash);
        const LadderPage page = co_await backend->GetLadderPage(start, count);
        if (!page.success || !IsArenaContextCurrent(backend, profile, playerId)) co_return Entries{};
        TotalPlayers = page.totalPlayers;
        if (RankChangedWhileLoadingOpponents(mine, &page)) {
            if (pass == 0) continue;
            Log::Warning("[Arena] Rank kept changing while opponents loaded; no stale targets will be shown.");
            co_return Entries{};
        }
        co_return PickLegacy(page, mine->rank, clash);
    }
    co_return Entries{};
}

}  // namespace qv
