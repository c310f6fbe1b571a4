// How the service judged the fights that results report: a count of each verdict for the operator's /metrics, and a
// line for each claimed victory that it refused, held to one a second, so that the operator sees how often players
// are refused and why.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {
struct FightVerdict;
}

namespace qv::service {

struct FunctionCall;

// The fights whose results the service plays again.
enum class JudgedFight { Stage, Arena, Raid };

// Counts a verdict on a result once the call's transaction has committed, so that a call run again after a conflict
// counts once. `verdict` is "paid" or the refusal's code, each of which is counted: every refusal of a result that
// names an open fight is one (a result that names none is no fight's).
void CountFightVerdict(FunctionCall& call, JudgedFight fight, std::string_view verdict);
// Counts a refused claim of victory (or of a raid's damage) and logs it once committed, at most a line a second with
// the number held back: the player, the stage, the code and what disagreed.
void NoteRefusedClaim(FunctionCall& call, JudgedFight fight, std::string_view stage, std::string_view verdict,
                      std::string disagreement);

// What the service's run did, for a refusal's line: "the run lost after 14 actions", ...
std::string RunSummary(const FightVerdict& run);

// The counts in Prometheus's text format: every verdict that a fight can get, and any other that one got, with its
// count.
std::string FightVerdictFigures();
uint64_t FightVerdictCount(JudgedFight fight, std::string_view verdict);

}  // namespace qv::service
