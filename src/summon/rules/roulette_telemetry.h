// What a spin reports. The rules raise these events; the game forwards them to its analytics and its unlock
// celebration, so that the same rules run in the service, where nobody listens.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/event.h"
#include "base/json.h"
#include "summon/rules/roulette_spin_result.h"

namespace qv::RouletteTelemetry {

// An event's name and its fields in order. The summary of the server's onboarding free spin also carries that spin,
// whose experiment assignment the game's analytics appends when it is the player's own.
Event<std::string_view, const Json&, const RouletteManager::SpinResult*>& Tracked();
// currency, amount, balanceBefore, balanceAfter, source, itemId
Event<std::string_view, int64_t, int64_t, int64_t, std::string_view, std::string_view>& GemsSpent();
// heroName, rarity, source: a hero that a server result unlocked, to be reported and celebrated.
Event<std::string_view, std::string_view, std::string_view>& HeroUnlocked();

void TrackPull(const RouletteManager::SpinReward& reward, std::string_view stake);
void TrackFocusReward(const RouletteManager::FocusReward& reward, std::string_view stake, int rewardIndex);
void TrackContractReward(const RouletteManager::ContractReward& reward, std::string_view stake);
void TrackEssenceConversion(const RouletteManager::SpinResult& result, std::string_view stake);
// Every reward event of a spin, in order: the pulls, the focus rewards, the contract, the essence.
void TrackRewards(const RouletteManager::SpinResult& result, std::string_view stake);
// The spin's summary: `head` holds its first fields (stake to sigils), `middle` what goes between the totals and the
// focus fields, `tail` what ends it.
void TrackSpin(const RouletteManager::SpinResult& result, Json head, const Json& middle, const Json& tail,
               bool onboardingFreeSpin = false);

}  // namespace qv::RouletteTelemetry
