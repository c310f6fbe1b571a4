// RequestEnergyRefill: a full bar of energy for gems, by the refill rules of the offline game: the same prices, the
// same day and the same daily limit. The onboarding's first refill is free once per account. The price may not exceed
// the one that the player confirmed ("refill_price_changed"), so a refill never costs more than the player saw.
#include "core/profile/player_profile.h"
#include "core/records/upgrade_records.h"
#include "economy/rules/energy_refill_rules.h"
#include "economy/rules/energy_rules.h"
#include "service/functions/function.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {
namespace {

constexpr EnergyRefillRules::Terms kTerms;

FunctionAnswer Refuse(const EnergyRefillRequest& request, std::string code, std::string message) {
    EnergyRefillResult result{.requestId = request.requestId, .maxRefillsPerDay = kTerms.maxRefillsPerDay};
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return FunctionAnswer::Result(ToJson(result));
}

std::string_view MessageFor(std::string_view obstacle) {
    if (obstacle == "daily_limit_reached") return "Daily refill limit reached";
    if (obstacle == "not_enough_gems") return "Not enough gems";
    return "Energy refill unavailable";
}

FunctionAnswer RequestEnergyRefill(FunctionCall& call) {
    const EnergyRefillRequest request = FromJson<EnergyRefillRequest>(call.parameter).value_or(EnergyRefillRequest{});
    if (request.requestId.empty()) return Refuse(request, "invalid_request", "Invalid energy refill request");
    PlayerProfile& profile = call.profile;
    const bool free = !profile.tutorialEnergyRefillClaimed;
    if (request.requireTutorialFree && !free)
        return Refuse(request, "refill_price_changed", "The free refill has already been used");
    EnergyRules::Regenerate(profile, call.now);
    if (EnergyRefillRules::Price(profile, kTerms, free, call.now) > std::max(0, request.maxGemCost))
        return Refuse(request, "refill_price_changed", "Energy refill price changed");
    if (const std::string obstacle = EnergyRefillRules::Obstacle(profile, kTerms, free, call.now); !obstacle.empty())
        return Refuse(request, obstacle, std::string(MessageFor(obstacle)));

    const EnergyRefillRules::Refill refill = EnergyRefillRules::Buy(profile, kTerms, free, call.now);
    if (refill.price == 0) profile.tutorialEnergyRefillClaimed = true;
    AdvanceRevision(profile);
    const EnergyRefillResult answer{
        .success = true,
        .requestId = request.requestId,
        .gemsSpent = refill.price,
        .gemsBalance = profile.gems,
        .energyBefore = refill.energyBefore,
        .energyAfter = refill.energyAfter,
        .refillAmount = refill.amount,
        .refillNumberToday = refill.numberToday,
        .maxRefillsPerDay = kTerms.maxRefillsPerDay,
        .trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(profile, call.now))};
    return FunctionAnswer::Result(ToJson(answer));
}

const FunctionRegistration registration{Mutation("RequestEnergyRefill", RequestEnergyRefill)};

}  // namespace
}  // namespace qv::service
