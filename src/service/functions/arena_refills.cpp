// RequestArenaAttemptRefill: more arena attacks for gems once the day's are used up, by `ArenaRefillRules`: 100, 200
// and then 400 gems for five attacks, three refills a UTC day.
#include "arena/rules/arena_refill_rules.h"
#include "arena/rules/pvp_rules.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "service/functions/function.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {
namespace {

// Reads the profile as it stands at the call: a refusal shows the untouched balance, a purchase
// the one after payment.
ArenaRefillResult Terms(const ArenaRefillRequest& request, const PlayerProfile& profile) {
    return {.requestId = request.requestId,
            .gemsBalance = profile.gems,
            .attemptsRemaining = profile.pvpDailyAttacks,
            .maxDailyAttempts = PvPRules::MAX_DAILY_ATTACKS,
            .refillNumberToday = profile.arenaRefillsToday,
            .maxRefillsPerDay = ArenaRefillRules::kMaxRefillsPerDay};
}

// Any obstacle not named here is answered as a lack of gems, so a new one needs its own line.
std::string_view MessageFor(std::string_view obstacle) {
    if (obstacle == "attempts_remaining") return "Use your remaining attacks first";
    if (obstacle == "daily_limit_reached") return "Daily Arena refill limit reached";
    return "Not enough gems";
}

FunctionAnswer RequestArenaAttemptRefill(FunctionCall& call) {
    // A parameter that cannot be read becomes an empty request, which the check of the request id
    // then refuses.
    const ArenaRefillRequest request = FromJson<ArenaRefillRequest>(call.parameter).value_or(ArenaRefillRequest{});
    PlayerProfile& profile = call.profile;
    if (request.requestId.empty()) {
        ArenaRefillResult refused = Terms(request, profile);
        refused.errorCode = "invalid_request";
        refused.errorMessage = "Invalid arena refill request";
        return FunctionAnswer::Result(ToJson(refused));
    }
    if (const std::string obstacle = ArenaRefillRules::Obstacle(profile, call.now); !obstacle.empty()) {
        ArenaRefillResult refused = Terms(request, profile);
        refused.errorCode = obstacle;
        refused.errorMessage = std::string(MessageFor(obstacle));
        return FunctionAnswer::Result(ToJson(refused));
    }
    // Buy returns a finished refill and no fault, so it may run only after Obstacle has come back
    // empty.
    const ArenaRefillRules::Refill refill = ArenaRefillRules::Buy(profile);
    AdvanceRevision(profile);
    // Taken after the purchase. The day's first refill with 350 gems and no attacks left reports
    // 100 spent, a balance of 250 and five attacks.
    ArenaRefillResult answer = Terms(request, profile);
    answer.success = true;
    answer.gemsSpent = refill.price;
    answer.attemptsGranted = ArenaRefillRules::kAttemptsPerRefill;
    answer.attemptsBefore = refill.attemptsBefore;
    answer.attemptsAfter = refill.attemptsAfter;
    // Built last, so the snapshot holds the new gems, attacks and revision together.
    answer.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(profile, call.now));
    return FunctionAnswer::Result(ToJson(answer));
}

const FunctionRegistration registration{Mutation("RequestArenaAttemptRefill", RequestArenaAttemptRefill)};

}  // namespace
}  // namespace qv::service
