// The service's roll of a spin: the request must be what the player's state and this week's rotation allow, and the
// roll is the device's own, so the same stake costs and gives the same online and offline.
#include "summon/rules/roulette_server_spin.h"

#include "base/collections.h"
#include "base/enum.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "summon/rules/roulette_progress.h"
#include "summon/rules/roulette_spin.h"

namespace qv::RouletteManager {
namespace {

// Together with the legacy catalog version, these select the roster for requests on the onboarding
// fallback schema.
constexpr std::string_view kLegacyRotationId = "orrery_rotation_01";
constexpr std::string_view kLegacyRotationWeek = "2026-08-31";

// Echoes the request's schema, id and stake so the client can match the answer to what it sent.
// Fields not named here, `success` among them, keep their defaults.
RouletteSpinResult Refusal(const RouletteSpinRequest& request, std::string code, std::string message) {
    return {.schemaVersion = request.schemaVersion,
            .requestId = request.requestId,
            .stake = request.stake,
            .errorCode = std::move(code),
            .errorMessage = std::move(message)};
}

// Writes the same six fields that AdoptCalendarRotation compares. A field added to one must be
// added to the other, or a change in it would be missed or never stored.
void WriteRotation(PlayerProfile& profile, const RotationMetadata& rotation) {
    profile.rouletteRotationCatalogVersion = rotation.rotationCatalogVersion;
    profile.rouletteRotationId = rotation.rotationId;
    profile.rouletteRotationWeekId = rotation.rotationWeekId;
    profile.rouletteRotationName = rotation.rotationName;
    profile.rouletteRotationStartsUtc = rotation.rotationStartsUtc;
    profile.rouletteRotationEndsUtc = rotation.rotationEndsUtc;
}

// The rotation that the request may be rolled on, or nothing when it names another.
std::optional<RotationMetadata> RotationFor(const RouletteSpinRequest& request, DateTime now) {
    // The rotation fields of a fallback request are not compared, and `now` plays no part. If the
    // legacy entry cannot be found, the result is empty and the caller refuses the spin as a
    // changed rotation.
    if (request.schemaVersion == ORRERY_ONBOARDING_FALLBACK_SCHEMA_VERSION)
        return TryGetRotationMetadata(ORRERY_LEGACY_ROTATION_CATALOG_VERSION, kLegacyRotationId, kLegacyRotationWeek);
    const RotationMetadata current = GetFallbackRotation(now);
    // Catalog version, id and week must all match the rotation for `now`. A request prepared just
    // before the weekly change and received after it is therefore refused, not rolled on a roster
    // the player did not see.
    if (request.rotationCatalogVersion != current.rotationCatalogVersion || request.rotationId != current.rotationId ||
        request.rotationWeekId != current.rotationWeekId)
        return std::nullopt;
    return current;
}

// Empty when the request may be paid as it says.
std::optional<RouletteSpinResult> PaymentRefusal(const PlayerProfile& profile, const RouletteSpinRequest& request,
                                                 Stake stake, const RotationMetadata& rotation) {
    // The payment mode is worked out from the profile, and the request only has to agree with it.
    // A client cannot pick how it pays; if its view is stale, it is told that the payment changed.
    const std::string_view mode = PaymentModeFor(profile, stake);
    if (request.paymentMode != mode) return Refusal(request, "roulette_payment_changed", "The spin's payment changed");
    // Limits the starter roster to the free onboarding spin, so later spins cannot keep using the
    // old roster by sending the fallback schema.
    if (request.schemaVersion == ORRERY_ONBOARDING_FALLBACK_SCHEMA_VERSION && mode != PAYMENT_ONBOARDING_FREE)
        return Refusal(request, "request_mismatch", "Only the first spin may use the starter roster");
    // The profile's sigil balance and its item count must both cover the one sigil.
    if (mode == PAYMENT_SIGIL && (SigilBalance(profile) < 1 || profile.GetItemCount(ORRERY_SIGIL_ITEM_KEY) < 1))
        return Refusal(request, "not_enough_sigils", "No Orrery Sigil is left");
    // Free and sigil spins have no gem price, so they skip the checks below.
    if (mode != PAYMENT_GEMS) return std::nullopt;
    const int price = CostFor(stake, rotation);
    // `maxGemCost` is the most the request agrees to pay. A price of 100 against a limit of 90 is
    // refused even if the player has plenty of gems, while a price equal to the limit passes. This
    // comes before the balance check, so a player who is also short of gems hears about the new
    // price first.
    if (price > request.maxGemCost) return Refusal(request, "roulette_price_changed", "The spin price changed");
    if (profile.gems < price) return Refusal(request, "not_enough_gems", "Not enough gems for this spin");
    return std::nullopt;
}

// Empty when the request's focus hero may be the focus of this spin; the profile then holds it.
std::optional<RouletteSpinResult> FocusRefusal(PlayerProfile& profile, const RouletteSpinRequest& request,
                                               const Roster& roster) {
    // An empty id means that no focus was chosen, which is kept apart from an id that resolves to
    // no hero on this roster.
    const HeroData* hero = request.focusHeroId.empty() ? nullptr : ResolveHero(request.focusHeroId, -1, roster);
    if (!request.focusHeroId.empty() && !hero)
        return Refusal(request, "invalid_focus_hero", "That focus hero is unknown");
    // Stores the resolved hero's own name, not the text from the request. The write comes before
    // the eligibility checks, so the profile may already be altered when a refusal is returned;
    // pass a copy that can be thrown away.
    profile.rouletteFocusHeroId = hero ? hero->name : "";
    // When no hero on the roster is eligible, the spin goes ahead with no focus or with an
    // ineligible one, because demanding a valid choice would block the player entirely.
    if (FocusEligibleHeroCount(&profile, roster) < 1 || IsValidFocusHero(&profile, hero)) return std::nullopt;
    if (!hero) return Refusal(request, "focus_required", "Choose a focus hero first");
    return Refusal(request, "invalid_focus_hero", "That hero cannot be the focus");
}

// Gives an id only for a hero unlocked by this reward; an already owned hero yields an empty
// string. The profile must be the one after the spin, since the new hero is not in it before.
std::string InstanceIdOf(const PlayerProfile& profile, const HeroData* hero, bool unlocked) {
    const OwnedHeroData* owned = unlocked && hero ? profile.FindOwnedHero(hero->name) : nullptr;
    return owned ? owned->instanceId : "";
}

// Several reward values fill two fields of the record: nominal shards are also the shards offered,
// awarded shards the shard count, and essence awarded the excess converted. Keep such pairs equal
// when changing one. `reward.hero` must not be null.
RoulettePullReward PullOf(const PlayerProfile& profile, const SpinReward& reward) {
    return {.pullIndex = reward.pullIndex,
            .heroId = reward.hero->name,
            .heroName = reward.hero->heroName,
            .rarity = std::string(ToString(reward.hero->rarity)),
            .segmentIndex = reward.segmentIndex,
            .shardsAwarded = reward.shardsAwarded,
            .nominalShards = reward.nominalShards,
            .shardsOffered = reward.nominalShards,
            .essenceAwarded = reward.essenceAwarded,
            .convertedToOrreryEssence = reward.convertedToOrreryEssence,
            .shardsNeededAfter = reward.shardsNeededAfter,
            .excessShardsConverted = reward.essenceAwarded,
            .shardCount = reward.shardsAwarded,
            .shardBalance = reward.shardBalance,
            .isNewUnlock = reward.isNewUnlock,
            .instanceId = InstanceIdOf(profile, reward.hero, reward.isNewUnlock),
            .hitHardPity = reward.hitHardPity};
}

// Follows the pattern of PullOf for a focus claim, with a claim count in place of the pull and
// segment indexes. It too needs a hero and the profile after the spin.
RouletteFocusReward FocusOf(const PlayerProfile& profile, const FocusReward& reward) {
    return {.heroId = reward.hero->name,
            .heroName = reward.hero->heroName,
            .rarity = std::string(ToString(reward.hero->rarity)),
            .claimCount = reward.claimCount,
            .shardsAwarded = reward.shardsAwarded,
            .nominalShards = reward.nominalShards,
            .shardsOffered = reward.nominalShards,
            .essenceAwarded = reward.essenceAwarded,
            .convertedToOrreryEssence = reward.convertedToOrreryEssence,
            .shardsNeededAfter = reward.shardsNeededAfter,
            .excessShardsConverted = reward.essenceAwarded,
            .shardBalance = reward.shardBalance,
            .isNewUnlock = reward.isNewUnlock,
            .instanceId = InstanceIdOf(profile, reward.hero, reward.isNewUnlock)};
}

// As with the other two converters, the hero must be set. Both the first cycle number and the
// cycle number are passed on with the claim count.
RouletteContractReward ContractOf(const PlayerProfile& profile, const ContractReward& reward) {
    return {.contractId = reward.contractId,
            .heroId = reward.hero->name,
            .heroName = reward.hero->heroName,
            .rarity = std::string(ToString(reward.hero->rarity)),
            .claimCount = reward.claimCount,
            .firstCycleNumber = reward.firstCycleNumber,
            .cycleNumber = reward.cycleNumber,
            .shardsAwarded = reward.shardsAwarded,
            .nominalShards = reward.nominalShards,
            .shardsOffered = reward.nominalShards,
            .essenceAwarded = reward.essenceAwarded,
            .convertedToOrreryEssence = reward.convertedToOrreryEssence,
            .shardsNeededAfter = reward.shardsNeededAfter,
            .excessShardsConverted = reward.essenceAwarded,
            .shardCount = reward.shardsAwarded,
            .shardBalance = reward.shardBalance,
            .isNewUnlock = reward.isNewUnlock,
            .instanceId = InstanceIdOf(profile, reward.hero, reward.isNewUnlock)};
}

// Copies what concerns the spin as a whole: rotation, payment, essence and shard totals. The
// free-spin flag is the one value derived here, from the payment mode, so the two cannot disagree.
void CopyTotals(const SpinResult& spin, RouletteSpinResult& answer) {
    answer.rewardPolicyVersion = spin.rewardPolicyVersion;
    answer.rotationCatalogVersion = spin.rotationCatalogVersion;
    answer.rotationId = spin.rotationId;
    answer.rotationWeekId = spin.rotationWeekId;
    answer.rotationName = spin.rotationName;
    answer.rotationStartsUtc = spin.rotationStartsUtc;
    answer.rotationEndsUtc = spin.rotationEndsUtc;
    answer.paymentMode = spin.paymentMode;
    answer.wasFreeSpin = spin.paymentMode == PAYMENT_ONBOARDING_FREE;
    answer.orrerySigilsSpent = spin.orrerySigilsSpent;
    answer.orreryEssenceAwarded = spin.orreryEssenceAwarded;
    answer.orreryEssenceBalance = spin.orreryEssenceBalance;
    answer.shardsOfferedTotal = spin.shardsOfferedTotal;
    answer.shardsAwardedTotal = spin.shardsAwardedTotal;
    answer.excessShardsConvertedTotal = spin.excessShardsConvertedTotal;
    answer.preexistingExcessConvertedToEssence = spin.preexistingExcessConvertedToEssence;
    answer.preexistingExcessSweepApplied = spin.preexistingExcessSweepApplied;
    answer.preexistingExcessSweep = spin.preexistingExcessSweep;
    answer.focusEligibleHeroCount = spin.focusEligibleHeroCount;
    answer.focusActive = spin.focusActive;
}

// Copies the state of the focus and contract tracks. The contract's identity comes from constants,
// while its progress and rewards come from the spin.
void CopyTracks(const SpinResult& spin, RouletteSpinResult& answer) {
    answer.focusHeroId = spin.focusHeroId;
    answer.focusHeroName = spin.focusHeroName;
    answer.focusProgressAdded = spin.focusProgressAdded;
    answer.paidFocusProgressAdded = spin.paidFocusProgressAdded;
    answer.focusProgress = spin.focusProgress;
    answer.focusProgressGoal = spin.focusProgressGoal;
    answer.focusClaimsAvailable = spin.focusClaimsAvailable;
    answer.focusClaimsGranted = spin.focusClaimsGranted;
    answer.orreryContractId = std::string(ORRERY_CONTRACT_ID);
    answer.orreryContractHeroId = std::string(ORRERY_CONTRACT_HERO_ID);
    answer.orreryContractHeroName = std::string(ORRERY_CONTRACT_HERO_ID);
    answer.orreryContractProgressBefore = spin.orreryContractProgressBefore;
    answer.orreryContractProgressAdded = spin.orreryContractProgressAdded;
    answer.orreryContractProgress = spin.orreryContractProgress;
    answer.orreryContractGoal = spin.orreryContractGoal;
    answer.orreryContractCompleted = spin.orreryContractCompleted;
    answer.orreryContractCompletedNow = spin.orreryContractCompletedNow;
    answer.orreryContractRepeatable = spin.orreryContractRepeatable;
    answer.orreryContractRewardsGranted = spin.orreryContractRewardsGranted;
    answer.orreryContractRewardsGrantedNow = spin.orreryContractRewardsGrantedNow;
    answer.orreryContractRewardShards = spin.orreryContractRewardShards;
}

// `profile` must already hold the result of the spin, because balances, pity and new instance ids
// are read from it. `gemsSpent` is passed in since the balance before the spin can no longer be
// seen here.
RouletteSpinResult AnswerOf(const PlayerProfile& profile, const RouletteSpinRequest& request, const SpinResult& spin,
                            int64_t gemsSpent) {
    RouletteSpinResult answer{.success = true,
                              .schemaVersion = request.schemaVersion,
                              .requestId = request.requestId,
                              .stake = request.stake};
    CopyTotals(spin, answer);
    CopyTracks(spin, answer);
    for (const SpinReward& reward : spin.rewards) answer.rewards.push_back(PullOf(profile, reward));
    // The top-level reward fields repeat the first pull, so a reader that handles a single reward
    // still gets one. This requires at least one reward in the spin. `first` refers into the
    // vector, so nothing may be added to `rewards` while it is in use.
    const RoulettePullReward& first = answer.rewards.front();
    answer.heroId = first.heroId;
    answer.heroName = first.heroName;
    answer.rarity = first.rarity;
    answer.segmentIndex = first.segmentIndex;
    answer.shardsAwarded = first.shardsAwarded;
    answer.nominalShards = first.nominalShards;
    answer.shardBalance = first.shardBalance;
    answer.isNewUnlock = first.isNewUnlock;
    answer.instanceId = first.instanceId;
    // Taken from the spin, not from the first pull, so it describes all the pulls together.
    answer.hitHardPity = spin.hitHardPity;
    answer.pullCount = spin.pullCount;
    for (const FocusReward& reward : spin.focusRewards) answer.focusRewards.push_back(FocusOf(profile, reward));
    // The single focus reward mirrors the first in the list and is left at its default when there
    // is none.
    if (!answer.focusRewards.empty()) answer.focusReward = answer.focusRewards.front();
    if (spin.contractReward) answer.contractReward = ContractOf(profile, *spin.contractReward);
    answer.gemsSpent = gemsSpent;
    answer.gemsBalance = profile.gems;
    answer.roulettePityCounter = profile.roulettePityCounter;
    answer.rouletteFreeSpinUsed = profile.rouletteFreeSpinUsed;
    answer.orrerySigilBalance = profile.orrerySigilBalance;
    return answer;
}

}  // namespace

// Returns without writing when all six fields already match, so a repeated call in the same week
// reports no change. A new name or new dates under the same id still count as a change.
bool AdoptCalendarRotation(PlayerProfile& profile, DateTime now) {
    const RotationMetadata current = GetFallbackRotation(now);
    if (profile.rouletteRotationCatalogVersion == current.rotationCatalogVersion &&
        profile.rouletteRotationId == current.rotationId && profile.rouletteRotationWeekId == current.rotationWeekId &&
        profile.rouletteRotationStartsUtc == current.rotationStartsUtc &&
        profile.rouletteRotationEndsUtc == current.rotationEndsUtc &&
        profile.rouletteRotationName == current.rotationName)
        return false;
    WriteRotation(profile, current);
    return true;
}

// Checks the request's form first, then its rotation, payment, roster and focus, and only then
// rolls. The first failed check decides the code that is returned. The same `now` is used
// throughout, so a week change cannot fall between two steps.
RouletteSpinResult RollServerSpin(PlayerProfile& profile, const RouletteSpinRequest& request, DateTime now) {
    // Letter case in the stake does not matter, so "x1" is read like "X1". Text that names no
    // stake is refused before anything else is looked at.
    const std::optional<Stake> stake = ParseEnum<Stake>(request.stake, Case::Ignore);
    if (!stake) return Refusal(request, "invalid_stake", "Unknown stake");
    if (request.rewardPolicyVersion != ORRERY_REWARD_POLICY_VERSION)
        return Refusal(request, "reward_policy_mismatch", "The Orrery's reward policy changed");
    if (request.schemaVersion != ORRERY_SCHEMA_VERSION &&
        request.schemaVersion != ORRERY_ONBOARDING_FALLBACK_SCHEMA_VERSION)
        return Refusal(request, "schema_mismatch", "Unsupported spin request");
    const std::optional<RotationMetadata> rotation = RotationFor(request, now);
    if (!rotation) return Refusal(request, "roulette_rotation_changed", "A new weekly roster is now live");

    // Everything is tried on a copy, so that a refusal changes nothing.
    PlayerProfile trial = profile;
    // The new week is written to the copy only, so a refusal further down leaves even this update
    // out of the caller's profile.
    AdoptCalendarRotation(trial, now);
    if (auto refused = PaymentRefusal(trial, request, *stake, *rotation)) return *refused;
    const Roster roster = GetWheelHeroes(*rotation);
    // The wheel needs a hero for each segment, so an incomplete roster is refused before it can be
    // rolled.
    if (Count(roster) != SEGMENT_COUNT) return Refusal(request, "roulette_unavailable", "The roster is incomplete");
    // Also stores the focus hero in the copy. It has to run before the roll, because Spin takes no
    // focus argument and can learn the choice only from the profile.
    if (auto refused = FocusRefusal(trial, request, roster)) return *refused;

    // Kept from before the roll so the amount spent can be worked out as a difference: 500 before
    // and 400 after gives 100.
    const int64_t gemsBefore = trial.gems;
    const std::optional<SpinResult> spin = Spin(trial, *stake, *rotation);
    // A failed roll may have left the copy half changed; returning here drops it.
    if (!spin) return Refusal(request, "roulette_failed", "The spin could not be rolled");
    // A spin on the starter roster leaves this week's rotation the trusted one.
    AdoptCalendarRotation(trial, now);
    // The only place where the caller's profile changes. `trial` is moved from and must not be
    // read afterwards, so the answer and the gem difference both use `profile`.
    profile = std::move(trial);
    return AnswerOf(profile, request, *spin, gemsBefore - profile.gems);
}

}  // namespace qv::RouletteManager
