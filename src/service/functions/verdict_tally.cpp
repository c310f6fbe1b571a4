/*
 * Counts verdicts in one table that the whole process shares, and logs refused claims. A call only
 * looks up its count and queues work in `afterCommit`; the count rises, and the log line is
 * written, when those queued functions run. The table's mutex guards finding and adding rows,
 * while the counts are atomics that are raised without it. The metrics text and the query for a
 * single count read the same rows.
 */
#include "service/functions/verdict_tally.h"

#include <fmt/format.h>

#include <atomic>
#include <deque>
#include <iterator>
#include <mutex>
#include <utility>

#include "base/log.h"
#include "battle/rules/fight_replay.h"
#include "service/functions/function.h"
#include "service/log_throttle.h"

namespace qv::service {
namespace {

struct Counted {
    JudgedFight fight;
    std::string verdict;
    std::atomic<uint64_t> count = 0;
};

// The verdicts that a result of each fight can get once it names a fight that is open, and "paid". They are listed
// with their counts from the start, at 0 too; a verdict that is not among them is counted all the same, from its first.
constexpr std::pair<JudgedFight, std::string_view> kListed[] = {
    {JudgedFight::Stage, "paid"},
    {JudgedFight::Stage, "ticket_expired"},
    {JudgedFight::Stage, "request_mismatch"},
    {JudgedFight::Stage, "invalid_team"},
    {JudgedFight::Stage, "invalid_victory"},
    {JudgedFight::Stage, "invalid_telemetry"},
    {JudgedFight::Stage, "battle_integrity_review"},
    {JudgedFight::Stage, "battle_result_too_early"},
    {JudgedFight::Arena, "paid"},
    {JudgedFight::Arena, "request_mismatch"},
    {JudgedFight::Arena, "arena_match_hash_mismatch"},
    {JudgedFight::Arena, "ticket_expired"},
    {JudgedFight::Arena, "battle_integrity_review"},
    {JudgedFight::Arena, "arena_result_too_early"},
    {JudgedFight::Raid, "paid"},
    {JudgedFight::Raid, "ExpiredTicket"},
    {JudgedFight::Raid, "InvalidParty"},
    {JudgedFight::Raid, "InvalidTicket"},
    {JudgedFight::Raid, "battle_result_too_early"},
};

struct Tally {
    std::mutex mutex;
    std::deque<Counted> counted;  // never moves a count, so that a count found stays valid
};

// Made at the first use, which a function's static makes thread-safe, and never destroyed, so that
// a count raised late in the process's exit still has its row.
Tally& TheTally() {
    static Tally& tally = *[] {
        auto* made = new Tally;
        for (const auto& [fight, verdict] : kListed) made->counted.emplace_back(fight, std::string(verdict));
        return made;
    }();
    return tally;
}

// A linear search under the mutex. With `add`, a missing row is appended before the mutex is
// released, so that two threads cannot add the same verdict twice. The pointer outlives the lock
// because rows are never removed.
std::atomic<uint64_t>* CountOf(JudgedFight fight, std::string_view verdict, bool add) {
    Tally& tally = TheTally();
    std::lock_guard lock(tally.mutex);
    for (Counted& counted : tally.counted) {
        if (counted.fight == fight && counted.verdict == verdict) return &counted.count;
    }
    if (!add) return nullptr;
    return &tally.counted.emplace_back(fight, std::string(verdict)).count;
}

std::string_view LabelOf(JudgedFight fight) {
    switch (fight) {
        case JudgedFight::Stage: return "stage";
        case JudgedFight::Arena: return "arena";
        case JudgedFight::Raid: return "raid";
    }
    return "";
}

void LogRefusal(const std::string& playerId, JudgedFight fight, std::string_view stage, std::string_view verdict,
                const std::string& disagreement) {
    // Not leaked as the quiet throttles are: its thread must end, at the latest when the process does, before the
    // log it writes to is gone.
    static LogThrottle throttle(
        [](int64_t held) { Log::Warning("[Service] {} more refused claims like the last were not logged", held); });
    // One throttle serves all fights and players, so a refused raid claim can hold back an arena
    // one's line; the next line that passes tells how many were held.
    if (const std::optional<int64_t> held = throttle.Pass()) {
        Log::Warning("[Service] Refused a claimed {} result of {} at {} as {}: {}{}", LabelOf(fight), playerId, stage,
                     verdict, disagreement, HeldBackNote(*held));
    }
}

}  // namespace

void CountFightVerdict(FunctionCall& call, JudgedFight fight, std::string_view verdict) {
    // Found now, since `verdict` may view text that is gone by the commit; the queued function
    // then needs only the pointer.
    std::atomic<uint64_t>* count = CountOf(fight, verdict, true);
    call.afterCommit.push_back([count] { ++*count; });
}

void NoteRefusedClaim(FunctionCall& call, JudgedFight fight, std::string_view stage, std::string_view verdict,
                      std::string disagreement) {
    CountFightVerdict(call, fight, verdict);
    // The views are copied into strings because the function runs after this call has returned.
    call.afterCommit.push_back(
        [playerId = call.playerId, fight, stage = std::string(stage), verdict = std::string(verdict),
         disagreement = std::move(disagreement)] { LogRefusal(playerId, fight, stage, verdict, disagreement); });
}

std::string RunSummary(const FightVerdict& run) {
    if (!run.logAgrees) return "its log could not be played";
    if (!run.victory) return fmt::format("the run lost after {} actions", run.actions);
    return fmt::format("the run won with {} standing after {} actions", run.livingHeroes, run.actions);
}

std::string FightVerdictFigures() {
    std::string out =
        "# HELP quorvane_fight_verdicts_total Results of fights judged by the service's run, by fight and verdict.\n"
        "# TYPE quorvane_fight_verdicts_total counter\n";
    Tally& tally = TheTally();
    std::lock_guard lock(tally.mutex);
    for (const Counted& counted : tally.counted) {
        // Doubled braces print as one: {fight="raid",verdict="paid"} 3. The verdict goes in
        // unescaped, so a code must hold no quote, backslash or line break.
        fmt::format_to(std::back_inserter(out), "quorvane_fight_verdicts_total{{fight=\"{}\",verdict=\"{}\"}} {}\n",
                       LabelOf(counted.fight), counted.verdict, counted.count.load());
    }
    return out;
}

uint64_t FightVerdictCount(JudgedFight fight, std::string_view verdict) {
    // Asking adds no row: a verdict never seen gives 0 and stays out of the metrics.
    const std::atomic<uint64_t>* count = CountOf(fight, verdict, false);
    return count ? count->load() : 0;
}

}  // namespace qv::service
