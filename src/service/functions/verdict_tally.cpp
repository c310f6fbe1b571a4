#include "service/functions/verdict_tally.h"

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <iterator>

#include "base/log.h"
#include "battle/rules/fight_replay.h"
#include "service/functions/function.h"
#include "service/log_throttle.h"

namespace qv::service {
namespace {

struct Counted {
    JudgedFight fight;
    std::string_view label;
    std::string_view verdict;
};

// Every verdict that a fight's result can get from the service's run of it, and "paid".
constexpr std::array kCounted{
    Counted{JudgedFight::Stage, "stage", "paid"},
    Counted{JudgedFight::Stage, "stage", "battle_integrity_review"},
    Counted{JudgedFight::Stage, "stage", "invalid_victory"},
    Counted{JudgedFight::Stage, "stage", "battle_result_too_early"},
    Counted{JudgedFight::Arena, "arena", "paid"},
    Counted{JudgedFight::Arena, "arena", "battle_integrity_review"},
    Counted{JudgedFight::Arena, "arena", "arena_result_too_early"},
    Counted{JudgedFight::Raid, "raid", "paid"},
    Counted{JudgedFight::Raid, "raid", "InvalidTicket"},
    Counted{JudgedFight::Raid, "raid", "battle_result_too_early"},
};

std::array<std::atomic<uint64_t>, kCounted.size()>& Counts() {
    static std::array<std::atomic<uint64_t>, kCounted.size()> counts{};
    return counts;
}

std::atomic<uint64_t>* CountOf(JudgedFight fight, std::string_view verdict) {
    for (size_t i = 0; i < kCounted.size(); ++i) {
        if (kCounted[i].fight == fight && kCounted[i].verdict == verdict) return &Counts()[i];
    }
    return nullptr;
}

std::string_view LabelOf(JudgedFight fight) {
    for (const Counted& counted : kCounted) {
        if (counted.fight == fight) return counted.label;
    }
    return "";
}

void LogRefusal(const std::string& playerId, JudgedFight fight, std::string_view stage, std::string_view verdict,
                const std::string& disagreement) {
    static LogThrottle& throttle = *new LogThrottle;
    if (const std::optional<int64_t> held = throttle.Pass()) {
        Log::Warning("[Service] Refused a claimed {} result of {} at {} as {}: {}{}", LabelOf(fight), playerId, stage,
                     verdict, disagreement, HeldBackNote(*held));
    }
}

}  // namespace

void CountFightVerdict(FunctionCall& call, JudgedFight fight, std::string_view verdict) {
    if (std::atomic<uint64_t>* count = CountOf(fight, verdict)) call.afterCommit.push_back([count] { ++*count; });
}

void NoteRefusedClaim(FunctionCall& call, JudgedFight fight, std::string_view stage, std::string_view verdict,
                      std::string disagreement) {
    CountFightVerdict(call, fight, verdict);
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
    for (size_t i = 0; i < kCounted.size(); ++i) {
        fmt::format_to(std::back_inserter(out), "quorvane_fight_verdicts_total{{fight=\"{}\",verdict=\"{}\"}} {}\n",
                       kCounted[i].label, kCounted[i].verdict, Counts()[i].load());
    }
    return out;
}

uint64_t FightVerdictCount(JudgedFight fight, std::string_view verdict) {
    const std::atomic<uint64_t>* count = CountOf(fight, verdict);
    return count ? count->load() : 0;
}

}  // namespace qv::service
