// A spin rolled on the device: the stake is charged, each pull rolled and granted, and the tracks advanced.
#include "summon/rules/roulette_spin.h"

#include "base/collections.h"
#include "base/enum.h"
#include "base/random.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "summon/rules/roulette_progress.h"
#include "summon/rules/roulette_telemetry.h"

namespace qv::RouletteManager {
namespace {

// Gathers the roster's heroes of one rarity and picks among them. It returns null when there are
// none, and RollPulls then picks from the whole roster.
const HeroData* PickHeroOfRarity(const Roster& roster, Rarity rarity) {
    Roster ofRarity;
    for (const HeroData* hero : roster)
        if (hero && hero->rarity == rarity) ofRarity.push_back(hero);
    return ofRarity.empty() ? nullptr : Random::Pick(ofRarity);
}

// The hero must not be null, because its name is read below without a check. A negative shard
// amount counts as 0, and GrantUsefulShards decides how the rest splits into shards and essence.
SpinReward GrantPullReward(PlayerProfile& profile, const HeroData* hero, int shards, int pullIndex, bool hard,
                           const Roster& roster) {
    SpinReward reward{
        .pullIndex = pullIndex,
        .hero = hero,
        .segmentIndex = IndexOf(roster, hero),
        .nominalShards = std::max(0, shards),
        .hitHardPity = hard,
    };
    const UsefulShards grant = GrantUsefulShards(profile, hero, reward.nominalShards);
    reward.shardsAwarded = grant.shardsAwarded;
    reward.essenceAwarded = grant.essenceAwarded;
    reward.shardsNeededAfter = grant.shardsNeededAfter;
    reward.isNewUnlock = grant.newlyUnlocked;
    reward.convertedToOrreryEssence = grant.essenceAwarded > 0;
    // Read after the grant, so it is the balance left once the shards are in and an unlock has
    // been tried.
    reward.shardBalance = profile.GetShardCount(hero->heroName);
    return reward;
}

// Takes the stake's price; false when a sigil was due and could not be taken.
bool Charge(PlayerProfile& profile, std::string_view mode, int price, Stake stake) {
    if (mode == PAYMENT_ONBOARDING_FREE) profile.rouletteFreeSpinUsed = true;
    if (mode == PAYMENT_SIGIL) {
        // Removing the item is the step that can fail, so it comes before any other change a sigil
        // spin makes. The separate sigil balance follows it down and stops at 0.
        if (!profile.RemoveItem(ORRERY_SIGIL_ITEM_KEY, 1)) return false;
        profile.orrerySigilBalance = std::max(0, profile.orrerySigilBalance - 1);
    }
    // The price is 0 unless the spin is paid in gems, so free and sigil spins leave the gems alone
    // and raise no event. With 500 gems and a price of 50, the event carries 500 before and 450
    // after.
    const int64_t before = profile.gems;
    profile.gems -= price;
    if (price >= 1)
        RouletteTelemetry::GemsSpent().Raise("gems", price, before, profile.gems, "roulette", ToString(stake));
    return true;
}

// Fills in what is known before the first pull. Spin clears an invalid focus beforehand, so the
// recorded focus id is empty in that case. Paid focus progress is one point per pull, and 0 for
// the onboarding free spin or without a valid focus.
SpinResult NewResult(const PlayerProfile& profile, const RotationMetadata& rotation, std::string_view mode, int pulls,
                     int eligible, bool focusValid) {
    const HeroData* focus = GetFocusHero(&profile);
    // Designated initializers must follow the order in which SpinResult declares its fields, so a
    // field added here has to go in its declared place.
    return {
        .pullCount = pulls,
        .focusHeroId = profile.rouletteFocusHeroId,
        .focusHeroName = focus ? focus->heroName : "",
        .paidFocusProgressAdded = focusValid && mode != PAYMENT_ONBOARDING_FREE ? pulls : 0,
        .focusProgressGoal = FOCUS_PROGRESS_GOAL,
        .paymentMode = std::string(mode),
        .orrerySigilsSpent = mode == PAYMENT_SIGIL ? 1 : 0,
        .rewardPolicyVersion = ORRERY_REWARD_POLICY_VERSION,
        .rotationCatalogVersion = rotation.rotationCatalogVersion,
        .rotationId = rotation.rotationId,
        .rotationWeekId = rotation.rotationWeekId,
        .rotationName = rotation.rotationName,
        .rotationStartsUtc = rotation.rotationStartsUtc,
        .rotationEndsUtc = rotation.rotationEndsUtc,
        .focusEligibleHeroCount = eligible,
        .focusActive = focusValid,
    };
}

// Rolls and grants one pull at a time, so each pull sees the shards, unlocks and pity count left
// by the one before. Two pulls of the same hero therefore share one six-star need: if 30 are
// needed, the first can use them up and the second becomes essence.
void RollPulls(PlayerProfile& profile, SpinResult& result, const Roster& roster) {
    for (int pull = 0; pull < result.pullCount; ++pull) {
        // The counter goes up before the roll, so the pull right after a Legendary counts as 1. It
        // stays in the profile and carries over from one spin to the next.
        const int pity = ++profile.roulettePityCounter;
        const Rarity rarity = PickRarity(pity, roster, pity >= HARD_PITY_SPIN);
        const HeroData* hero = PickHeroOfRarity(roster, rarity);
        // Used when the rolled rarity has no hero on the wheel. The index stays inside the roster
        // because Spin has checked that it holds SEGMENT_COUNT heroes.
        if (!hero) hero = roster[Random::Range(0, SEGMENT_COUNT)];
        const bool legendary = hero->rarity == Rarity::Legendary;
        // The reset follows the hero granted, not the rarity rolled, so a Legendary from the pick
        // above resets the counter too. Without a Legendary the count keeps rising, and past the
        // hard limit each further pull is rolled as a hard one.
        if (legendary) profile.roulettePityCounter = 0;
        const int shards = legendary ? LEGENDARY_SHARDS_PER_PULL : RollSingleShardDrop();
        // The hard pity mark uses the count taken before the reset, and needs both the limit
        // reached and a Legendary granted.
        const SpinReward reward =
            GrantPullReward(profile, hero, shards, pull, pity >= HARD_PITY_SPIN && legendary, roster);
        result.rewards.push_back(reward);
        // For each pull the offered shards equal the awarded shards plus the essence. The sweep's
        // excess is already in the converted totals but was never offered, so over the spin those
        // totals can exceed what the pulls account for.
        result.shardsOfferedTotal += reward.nominalShards;
        result.shardsAwardedTotal += reward.shardsAwarded;
        result.excessShardsConvertedTotal += reward.essenceAwarded;
        result.orreryEssenceAwarded += reward.essenceAwarded;
    }
}

// The focus passed in is the one that was valid before the pulls, or null. The pulls may have met
// that hero's need since, and the rewards are still granted against the earlier choice.
void AdvanceFocus(PlayerProfile& profile, SpinResult& result, const HeroData* frozenFocus, const Roster& roster) {
    result.focusProgressAdded = result.paidFocusProgressAdded;
    profile.rouletteFocusProgress = std::max(0, profile.rouletteFocusProgress) + result.focusProgressAdded;
    GrantEarnedFocusRewards(profile, result, frozenFocus);
    // Read after the rewards are granted, since granting may change it. The claims are whole
    // goals: with a goal of 20, a progress of 45 gives 2.
    const int progress = profile.rouletteFocusProgress;
    profile.rouletteFocusGoal = FOCUS_PROGRESS_GOAL;
    profile.rouletteFocusClaimsAvailable = std::max(0, progress / FOCUS_PROGRESS_GOAL);
    result.focusProgress = progress;
    result.focusClaimsAvailable = profile.rouletteFocusClaimsAvailable;

    // Counted again because the pulls and focus rewards can bring heroes to their full need. The
    // profile and the result get the same values, so a screen and the next spin agree.
    const int eligible = FocusEligibleHeroCount(&profile, roster);
    const bool active = eligible >= 1 && IsValidFocusHero(&profile, GetFocusHero(&profile));
    result.focusEligibleHeroCount = profile.rouletteFocusEligibleHeroCount = eligible;
    result.focusActive = profile.rouletteFocusActive = active;
}

void RecordRotation(PlayerProfile& profile, SpinResult& result, const RotationMetadata& rotation) {
    profile.rouletteRotationCatalogVersion = rotation.rotationCatalogVersion;
    profile.rouletteRotationId = rotation.rotationId;
    profile.rouletteRotationWeekId = rotation.rotationWeekId;
    profile.rouletteRotationName = rotation.rotationName;
    profile.rouletteRotationStartsUtc = rotation.rotationStartsUtc;
    profile.rouletteRotationEndsUtc = rotation.rotationEndsUtc;
    profile.orreryRewardPolicyVersion = ORRERY_REWARD_POLICY_VERSION;
    // Runs after the steps that award essence, so the result reports the final balance. The item
    // count is written even when this spin earned nothing, which AddOrreryEssence would skip.
    profile.orreryEssenceBalance = std::max(0, profile.orreryEssenceBalance);
    profile.SetItemCount(ORRERY_ESSENCE_ITEM_KEY, profile.orreryEssenceBalance);
    result.orreryEssenceBalance = profile.orreryEssenceBalance;
}

// Sends the reward events first and the summary last. The final argument of TrackSpin is left at
// its default, so a free spin rolled here is marked in the fields but its result is not passed to
// listeners.
void Report(const PlayerProfile& profile, const SpinResult& result, Stake stake, int price) {
    const std::string name = ToString(stake);
    RouletteTelemetry::TrackRewards(result, name);
    RouletteTelemetry::TrackSpin(result,
                                 Json::Object({{"stake", name},
                                               {"pull_count", result.pullCount},
                                               {"cost_gems", price},
                                               {"was_free_spin", result.paymentMode == PAYMENT_ONBOARDING_FREE},
                                               {"payment_mode", result.paymentMode},
                                               {"orrery_sigils_spent", result.orrerySigilsSpent}}),
                                 Json::Object(), Json::Object({{"pity_after_batch", profile.roulettePityCounter}}));
}

}  // namespace

// The gems, the roster size and the focus are checked before Charge, so a refusal takes no
// payment. After the charge there is no way out but a full result, and a new check that can refuse
// belongs above it.
std::optional<SpinResult> Spin(PlayerProfile& profile, Stake stake, const RotationMetadata& rotation) {
    const std::string_view mode = PaymentModeFor(profile, stake);
    const int price = mode == PAYMENT_GEMS ? CostFor(stake, rotation) : 0;
    if (profile.gems < price) return std::nullopt;
    const Roster roster = GetWheelHeroes(rotation);
    if (Count(roster) != SEGMENT_COUNT) return std::nullopt;

    const HeroData* focus = GetFocusHero(&profile);
    const int eligible = FocusEligibleHeroCount(&profile, roster);
    const bool focusValid = IsValidFocusHero(&profile, focus);
    // While any roster hero can be the focus, a spin needs one.
    if (eligible >= 1 && !focusValid) return std::nullopt;
    if (!focusValid) profile.rouletteFocusHeroId.clear();
    if (!Charge(profile, mode, price, stake)) return std::nullopt;

    SpinResult result = NewResult(profile, rotation, mode, MultiplierFor(stake), eligible, focusValid);
    // Runs before the pulls so that it converts only what was held before this spin.
    SweepLocalPreexistingExcess(profile, result, roster);
    RollPulls(profile, result, roster);
    AdvanceFocus(profile, result, focusValid ? focus : nullptr, roster);
    AdvanceLocalIgnarisContract(profile, result, result.pullCount);
    RecordRotation(profile, result, rotation);

    // Needs at least one pull, as front() has no meaning on an empty list. The single-reward
    // fields describe the first pull, while hard pity is searched for in the whole batch.
    const SpinReward& first = result.rewards.front();
    result.hero = first.hero;
    result.segmentIndex = first.segmentIndex;
    result.shardsAwarded = first.shardsAwarded;
    result.isNewUnlock = first.isNewUnlock;
    result.hitHardPity = AnyOf(result.rewards, [](const SpinReward& reward) { return reward.hitHardPity; });
    // Comes last because the summary reads the totals, the essence balance and the hard pity mark
    // set above.
    Report(profile, result, stake, price);
    return result;
}

}  // namespace qv::RouletteManager
