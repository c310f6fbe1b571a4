/*
 * Turns a finished spin into named events with ordered fields and raises them for whoever listens.
 * TrackRewards walks the result and sends one event per pull, focus reward and contract reward,
 * then one for essence if some was earned; TrackSpin sends the summary. The bodies are built from
 * small field groups joined by Append, and go out through the single event that Tracked returns.
 * Nothing here changes the result or the profile, so the result must be complete before it is
 * passed in.
 */
#include "summon/rules/roulette_telemetry.h"

#include "base/enum.h"
#include "core/definitions/hero_data.h"
#include "summon/rules/roulette_progress.h"

namespace qv::RouletteTelemetry {
namespace {

// Reward events carry no spin, hence the null. The body belongs to the caller and is passed by
// reference, so a listener that wants it later has to copy it.
void Send(std::string_view name, const Json& body) { Tracked().Raise(name, body, nullptr); }

// Here hero_name is the hero's heroName and hero_id is its name, the same pairing the sweep
// records use.
Json HeroFields(const HeroData& hero) {
    return Json::Object({{"hero_name", hero.heroName}, {"hero_id", hero.name}, {"hero_rarity", ToString(hero.rarity)}});
}

// Sets the members one by one in their own order, so the order of the Append calls decides the
// order of the fields in the event.
void Append(Json& body, const Json& fields) {
    for (const auto& member : fields.Members()) body.Set(member.key, member.value);
}

}  // namespace

// The event is created on the first call and shared by all later ones. A listener can therefore
// subscribe during static start-up without depending on which source file is initialised first.
Event<std::string_view, const Json&, const RouletteManager::SpinResult*>& Tracked() {
    static Event<std::string_view, const Json&, const RouletteManager::SpinResult*> event;
    return event;
}

// Charge raises this only for a price of at least 1, with the amount as a positive number: a price
// of 50 is sent as 50, and the drop shows in the two balances.
Event<std::string_view, int64_t, int64_t, int64_t, std::string_view, std::string_view>& GemsSpent() {
    static Event<std::string_view, int64_t, int64_t, int64_t, std::string_view, std::string_view> event;
    return event;
}

// Kept apart from Tracked because its listeners get plain strings and not a body. A pull's own
// event carries the unlock as is_new_unlock.
Event<std::string_view, std::string_view, std::string_view>& HeroUnlocked() {
    static Event<std::string_view, std::string_view, std::string_view> event;
    return event;
}

// A reward without a hero is dropped, as the hero fields could not be filled. The pull index is
// the reward's own, counted from 0, so a dropped reward leaves a gap and the others keep their
// numbers.
void TrackPull(const RouletteManager::SpinReward& reward, std::string_view stake) {
    if (!reward.hero) return;
    Json body = Json::Object({{"stake", stake}, {"pull_index", reward.pullIndex}});
    Append(body, HeroFields(*reward.hero));
    // The nominal amount is the worth before the six-star cap. For a local pull worth 90 with 30
    // needed, the event has 90 nominal, 30 awarded and 60 essence.
    Append(body, Json::Object({{"shards_rolled", reward.shardsAwarded},
                               {"nominal_shards", reward.nominalShards},
                               {"shards_awarded", reward.shardsAwarded},
                               {"orrery_essence_awarded", reward.essenceAwarded},
                               {"converted_to_orrery_essence", reward.convertedToOrreryEssence},
                               {"shards_needed_after", reward.shardsNeededAfter},
                               {"shard_balance", reward.shardBalance},
                               {"converted_to_focus", reward.convertedToFocusProgress},
                               {"overflow_focus_progress", reward.overflowFocusProgressAwarded},
                               {"is_new_unlock", reward.isNewUnlock},
                               {"hit_hard_pity", reward.hitHardPity}}));
    Send("roulette_pull", body);
}

// The index is the reward's place in the spin's list, from 0, and tells apart several rewards for
// the same hero.
void TrackFocusReward(const RouletteManager::FocusReward& reward, std::string_view stake, int rewardIndex) {
    if (!reward.hero) return;
    Json body = Json::Object({{"stake", stake}, {"reward_index", rewardIndex}});
    Append(body, HeroFields(*reward.hero));
    // A claim count below 1 is sent as 1. The focus cost is the goal for one claim and is not
    // multiplied, so a reward of 3 claims still reports a single goal.
    Append(body, Json::Object({{"shards_awarded", reward.shardsAwarded},
                               {"nominal_shards", reward.nominalShards},
                               {"orrery_essence_awarded", reward.essenceAwarded},
                               {"converted_to_orrery_essence", reward.convertedToOrreryEssence},
                               {"shards_needed_after", reward.shardsNeededAfter},
                               {"claim_count", std::max(1, reward.claimCount)},
                               {"shard_balance", reward.shardBalance},
                               {"is_new_unlock", reward.isNewUnlock},
                               {"focus_cost", RouletteManager::FOCUS_PROGRESS_GOAL}}));
    Send("roulette_focus_reward", body);
}

void TrackContractReward(const RouletteManager::ContractReward& reward, std::string_view stake) {
    if (!reward.hero) return;
    // Sends the hero's id alone, without the name and rarity of the other reward events. The cycle
    // number is the last completion granted; when several are claimed at once, the claim count
    // tells how many the event covers.
    Send("roulette_contract_reward", Json::Object({{"stake", stake},
                                                   {"contract_id", reward.contractId},
                                                   {"hero_id", reward.hero->name},
                                                   {"claim_count", std::max(1, reward.claimCount)},
                                                   {"nominal_shards", reward.nominalShards},
                                                   {"shards_awarded", reward.shardsAwarded},
                                                   {"orrery_essence_awarded", reward.essenceAwarded},
                                                   {"converted_to_orrery_essence", reward.convertedToOrreryEssence},
                                                   {"shards_needed_after", reward.shardsNeededAfter},
                                                   {"cycle_number", reward.cycleNumber}}));
}

// A spin that made no essence sends nothing, so the absence of this event means zero. The totals
// include the sweep: 30 swept and 60 from pulls give 90 awarded, 90 converted and 30 preexisting.
void TrackEssenceConversion(const RouletteManager::SpinResult& result, std::string_view stake) {
    if (result.orreryEssenceAwarded <= 0) return;
    Send("orrery_essence_earned",
         Json::Object({{"stake", stake},
                       {"reward_policy_version", result.rewardPolicyVersion},
                       {"essence_awarded", result.orreryEssenceAwarded},
                       {"essence_balance", result.orreryEssenceBalance},
                       {"excess_shards_converted", result.excessShardsConvertedTotal},
                       {"preexisting_excess_converted", result.preexistingExcessConvertedToEssence}}));
}

void TrackRewards(const RouletteManager::SpinResult& result, std::string_view stake) {
    for (const auto& reward : result.rewards) TrackPull(reward, stake);
    // Reads the list of focus rewards and not the single focusReward field, so a reward set only
    // in that field would not be reported.
    for (size_t index = 0; index < result.focusRewards.size(); ++index)
        TrackFocusReward(result.focusRewards[index], stake, static_cast<int>(index));
    // There is at most one contract event per spin, with repeated completions folded into its
    // claim count.
    if (result.contractReward) TrackContractReward(*result.contractReward, stake);
    TrackEssenceConversion(result, stake);
}

// The head is taken by value and grows into the full body, so the caller's own object stays as it
// was. An empty middle or tail adds no fields, which is how Report leaves out the middle.
void TrackSpin(const RouletteManager::SpinResult& result, Json head, const Json& middle, const Json& tail,
               bool onboardingFreeSpin) {
    Append(head, Json::Object({{"reward_policy_version", result.rewardPolicyVersion},
                               {"rotation_catalog_version", result.rotationCatalogVersion},
                               {"rotation_id", result.rotationId},
                               {"rotation_week_id", result.rotationWeekId},
                               {"orrery_essence_awarded", result.orreryEssenceAwarded},
                               {"orrery_essence_balance", result.orreryEssenceBalance},
                               {"shards_offered_total", result.shardsOfferedTotal},
                               {"shards_awarded_total", result.shardsAwardedTotal},
                               {"excess_shards_converted_total", result.excessShardsConvertedTotal}}));
    // Has to stay between the two blocks, as the caller's middle fields belong after the totals
    // and before the focus fields.
    Append(head, middle);
    Append(head, Json::Object({{"focus_eligible_hero_count", result.focusEligibleHeroCount},
                               {"focus_active", result.focusActive},
                               {"focus_progress_added", result.focusProgressAdded},
                               {"focus_rewards_granted", result.focusClaimsGranted},
                               {"orrery_contract_progress", result.orreryContractProgress},
                               {"orrery_contract_completed_now", result.orreryContractCompletedNow},
                               {"orrery_contract_rewards_granted", result.orreryContractRewardsGranted},
                               {"orrery_contract_rewards_granted_now", result.orreryContractRewardsGrantedNow},
                               {"hit_hard_pity", result.hitHardPity}}));
    Append(head, tail);
    // Raised directly because Send always passes null for the spin. The pointer refers to the
    // caller's result, so a listener must not keep it after the call.
    Tracked().Raise("roulette_spin", head, onboardingFreeSpin ? &result : nullptr);
}

}  // namespace qv::RouletteTelemetry
