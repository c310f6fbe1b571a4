// Online the server rolls every spin. Its answer's trusted snapshot becomes the profile here, and its pulls, focus and
// contract rewards become the spin result that the screen shows. Nothing is rolled, charged or granted here.
#include <set>

#include "base/collections.h"
#include "base/enum.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "summon/rules/roulette_progress.h"
#include "summon/rules/roulette_spin.h"
#include "summon/rules/roulette_telemetry.h"

namespace qv::RouletteManager {
namespace {

using IdSet = std::set<std::string, std::less<>>;

// Answers older than ORRERY_ROTATION_SCHEMA_VERSION are matched to this fixed rotation, whatever
// rotation fields they carry.
constexpr std::string_view kLegacyRotationId = "orrery_rotation_01";
constexpr std::string_view kLegacyRotationWeek = "2026-08-31";

int Floor0(int value) { return std::max(0, value); }
// Zero and negative values count as missing and give way to the fallback.
int AtLeastOneOr(int value, int fallback) { return value >= 1 ? value : fallback; }
std::string OrIfBlank(const std::string& value, const std::string& fallback) {
    return IsBlank(value) ? fallback : value;
}

// The first of the server's three lists of pulls that holds any.
std::vector<RoulettePullReward> FirstPopulated(const RouletteSpinResult& server) {
    // The lists are alternatives and are not merged: with empty rewards, three results and one
    // pull, the three results are taken.
    for (const auto* list : {&server.rewards, &server.results, &server.pulls})
        if (!list->empty()) return *list;
    return {};
}

// The one pull of an answer that names it only in its own fields.
RoulettePullReward TopLevelPull(const RouletteSpinResult& server) {
    return {.pullIndex = 0,
            .heroId = server.heroId,
            .heroName = server.heroName,
            .rarity = server.rarity,
            .segmentIndex = server.segmentIndex,
            .shardsAwarded = server.shardsAwarded,
            .nominalShards = server.nominalShards,
            .shardsOffered = server.shardsOffered,
            .essenceAwarded = server.essenceAwarded,
            .convertedToOrreryEssence = server.convertedToOrreryEssence,
            .shardsNeededAfter = server.shardsNeededAfter,
            .shardBalance = server.shardBalance,
            .isNewUnlock = server.isNewUnlock,
            .instanceId = server.instanceId,
            .hitHardPity = server.hitHardPity};
}

// Picks the first of nominal and offered that is at least 1, else the fallback, and never returns
// less than 0. With nominal 0, offered 20 and fallback 12 it gives 20; with offered 0 as well it
// gives 12.
int Nominal(int nominal, int offered, int fallback) {
    return Floor0(nominal >= 1 ? nominal : offered >= 1 ? offered : fallback);
}

// The unlock state of one answer, passed through pulls, focus rewards and the contract reward in
// turn. newlyOwned is filled from the applied snapshot before any reward is read; announced grows
// as heroes are celebrated. With newlyOwned left empty, no reward counts as new and nothing is
// raised.
struct Unlocks {
    IdSet newlyOwned;
    IdSet announced;

    // The reward's own flag and the snapshot must agree. The snapshot's id may match either the
    // definition's name or the id that the server sent. A flagged reward needs a resolved hero,
    // since the pointer is read here; callers skip unresolved ones first.
    bool IsNew(bool flagged, const HeroData* hero, std::string_view heroId) const {
        return flagged && (newlyOwned.contains(hero->name) || newlyOwned.contains(heroId));
    }
    // Each hero is celebrated once per applied answer, and only when the snapshot really added it.
    void Announce(const HeroData* hero, bool newly) {
        // A failed insert means that this hero was announced already. If two pulls of one answer
        // both carry the flag for a new hero, both rewards keep isNewUnlock but the event is
        // raised once.
        if (!newly || !hero || !announced.insert(hero->name).second) return;
        RouletteTelemetry::HeroUnlocked().Raise(hero->heroName, ToString(hero->rarity), "roulette");
    }
};

// Counts below zero are raised to zero. Rotation texts that the answer leaves blank come from the
// validated rotation, while the catalog version is always taken from that rotation.
void CopyTotals(const RouletteSpinResult& server, const RotationMetadata& rotation, SpinResult& result) {
    result.rewardPolicyVersion = Floor0(server.rewardPolicyVersion);
    result.rotationCatalogVersion = rotation.rotationCatalogVersion;
    result.rotationId = OrIfBlank(server.rotationId, rotation.rotationId);
    result.rotationWeekId = OrIfBlank(server.rotationWeekId, rotation.rotationWeekId);
    result.rotationName = OrIfBlank(server.rotationName, rotation.rotationName);
    result.rotationStartsUtc = OrIfBlank(server.rotationStartsUtc, rotation.rotationStartsUtc);
    result.rotationEndsUtc = OrIfBlank(server.rotationEndsUtc, rotation.rotationEndsUtc);
    result.orreryEssenceAwarded = Floor0(server.orreryEssenceAwarded);
    result.orreryEssenceBalance = Floor0(server.orreryEssenceBalance);
    result.shardsOfferedTotal = Floor0(server.shardsOfferedTotal);
    result.shardsAwardedTotal = Floor0(server.shardsAwardedTotal);
    result.excessShardsConvertedTotal = Floor0(server.excessShardsConvertedTotal);
    result.preexistingExcessConvertedToEssence = Floor0(server.preexistingExcessConvertedToEssence);
    result.preexistingExcessSweepApplied = server.preexistingExcessSweepApplied;
    result.preexistingExcessSweep = server.preexistingExcessSweep;
    result.focusEligibleHeroCount = Floor0(server.focusEligibleHeroCount);
    result.focusActive = server.focusActive;
    // On a paid spin the experiment fields keep their defaults.
    if (server.wasFreeSpin) {
        result.onboardingSummonTreatmentApplied = server.onboardingSummonTreatmentApplied;
        result.retentionExperiments = server.retentionExperiments;
    }
    result.paymentMode = server.paymentMode;
    result.orrerySigilsSpent = Floor0(server.orrerySigilsSpent);
}

// The profile must already hold the answer's snapshot, because the focus name and several contract
// values fall back on it.
void CopyFocusAndContract(const RouletteSpinResult& server, const PlayerProfile& profile, SpinResult& result) {
    // The answer's focus id stands even when it is empty.
    result.focusHeroId = server.focusHeroId;
    const HeroData* focus = GetFocusHero(&profile);
    result.focusHeroName = !server.focusHeroName.empty() ? server.focusHeroName : focus ? focus->heroName : "";
    result.focusProgressAdded = Floor0(server.focusProgressAdded);
    result.paidFocusProgressAdded = Floor0(server.paidFocusProgressAdded);
    result.overflowFocusProgressAdded = Floor0(server.overflowFocusProgressAdded);
    result.focusProgress = Floor0(server.focusProgress);
    result.focusClaimsAvailable = Floor0(server.focusClaimsAvailable);
    result.focusClaimsGranted = Floor0(server.focusClaimsGranted);
    // A goal of zero or less is treated as unsent and replaced by the game's constant.
    result.focusProgressGoal = AtLeastOneOr(server.focusProgressGoal, FOCUS_PROGRESS_GOAL);
    result.orreryContractProgressBefore = Floor0(server.orreryContractProgressBefore);
    result.orreryContractProgressAdded = Floor0(server.orreryContractProgressAdded);
    result.orreryContractProgress = Floor0(server.orreryContractProgress);
    result.orreryContractGoal = AtLeastOneOr(server.orreryContractGoal, ORRERY_CONTRACT_GOAL);
    result.orreryContractCompleted = server.orreryContractCompleted;
    result.orreryContractCompletedNow = server.orreryContractCompletedNow;
    result.orreryContractRepeatable = server.orreryContractRepeatable || profile.orreryContractRepeatable;
    // The larger count wins, so an answer that leaves it at 0 while the profile says 3 still shows
    // 3.
    result.orreryContractRewardsGranted =
        std::max(server.orreryContractRewardsGranted, profile.orreryContractRewardsGranted);
    result.orreryContractRewardsGrantedNow = Floor0(server.orreryContractRewardsGrantedNow);
    // Falls back in two steps: the answer's shards, then the profile's, then the constant.
    result.orreryContractRewardShards = AtLeastOneOr(
        server.orreryContractRewardShards, AtLeastOneOr(profile.orreryContractRewardShards, ORRERY_CONTRACT_SHARDS));
}

// Turns each pull whose hero can be resolved into a reward, in the server's order. The answer's
// top-level fields serve as a single pull only when all three lists are empty and a hero id is
// present.
void AddPulls(const RouletteSpinResult& server, const Roster& roster, Unlocks& unlocks, SpinResult& result) {
    std::vector<RoulettePullReward> pulls = FirstPopulated(server);
    if (pulls.empty() && !server.heroId.empty()) pulls.push_back(TopLevelPull(server));
    // From this schema on, an award of 0 is a real zero, as when a pull turns wholly into essence.
    // Older answers may carry the amount in shardCount instead: with shardsAwarded 0 and
    // shardCount 15, an old answer gives 15 and a newer one 0.
    const bool exactAwards = server.schemaVersion >= ORRERY_REWARD_POLICY_SCHEMA_VERSION;
    for (const RoulettePullReward& pull : pulls) {
        const HeroData* hero = ResolveHero(pull.heroId, pull.segmentIndex, roster);
        // An unknown hero gets no reward but does not stop the others; Describe gives up only if
        // none is left.
        if (!hero) continue;
        // The hero's place on this roster wins over the segment that the server sent, so that the
        // wheel stops at the right hero. A hero who is not on the roster keeps the sent segment,
        // clamped to the roster: with nine heroes, 12 becomes 8.
        const int onRoster = IndexOf(roster, hero);
        const int awarded = Floor0(exactAwards || pull.shardsAwarded >= 1 ? pull.shardsAwarded : pull.shardCount);
        // Any essence also marks the reward as converted, even when the answer's flag is unset.
        const int essence = Floor0(pull.essenceAwarded);
        const bool newly = unlocks.IsNew(pull.isNewUnlock, hero, pull.heroId);
        result.rewards.push_back({
            .pullIndex = pull.pullIndex,
            .hero = hero,
            .segmentIndex = onRoster >= 0 ? onRoster : std::clamp(pull.segmentIndex, 0, std::max(0, Count(roster) - 1)),
            .shardsAwarded = awarded,
            .nominalShards = Nominal(pull.nominalShards, pull.shardsOffered, awarded),
            .essenceAwarded = essence,
            .convertedToOrreryEssence = pull.convertedToOrreryEssence || essence > 0,
            .shardsNeededAfter = Floor0(pull.shardsNeededAfter),
            .shardBalance = Floor0(pull.shardBalance),
            .isNewUnlock = newly,
            .hitHardPity = pull.hitHardPity,
            .convertedToFocusProgress = pull.convertedToFocusProgress,
            .overflowFocusProgressAwarded = Floor0(pull.overflowFocusProgressAwarded),
        });
        unlocks.Announce(hero, newly);
    }
}

// Must run after CopyFocusAndContract, which sets focusClaimsGranted to the value that is added to
// here.
void AddFocusRewards(const RouletteSpinResult& server, const Roster& roster, Unlocks& unlocks, SpinResult& result) {
    std::vector<RouletteFocusReward> rewards = server.focusRewards;
    // The single focusReward is read only when the list is empty, so a reward sent in both forms
    // is not counted twice.
    if (rewards.empty() && server.focusReward) rewards.push_back(*server.focusReward);
    for (const RouletteFocusReward& focus : rewards) {
        // A focus reward has no wheel segment, so -1 is passed in its place.
        const HeroData* hero = ResolveHero(focus.heroId, -1, roster);
        if (!hero) continue;
        const int essence = Floor0(focus.essenceAwarded);
        const bool newly = unlocks.IsNew(focus.isNewUnlock, hero, focus.heroId);
        // The reference is valid only until the next emplace_back, which may move the vector's
        // storage; it is not used past this pass of the loop.
        const FocusReward& reward = result.focusRewards.emplace_back(FocusReward{
            .hero = hero,
            .claimCount = std::max(1, focus.claimCount),
            .shardsAwarded = Floor0(focus.shardsAwarded),
            .nominalShards = Nominal(focus.nominalShards, focus.shardsOffered, focus.shardsAwarded),
            .essenceAwarded = essence,
            .convertedToOrreryEssence = focus.convertedToOrreryEssence || essence > 0,
            .shardsNeededAfter = Floor0(focus.shardsNeededAfter),
            .shardBalance = Floor0(focus.shardBalance),
            .isNewUnlock = newly,
        });
        // Without a count from the server, the total is summed from the rewards. Claim counts of 0
        // and 2 give 3, because each reward counts as at least one claim.
        if (server.focusClaimsGranted < 1) result.focusClaimsGranted += reward.claimCount;
        unlocks.Announce(hero, newly);
    }
    if (!result.focusRewards.empty()) result.focusReward = result.focusRewards.front();
}

// Shows at most one contract reward: the single field if it is set, else the first of the list. An
// unresolved hero leaves the result without one.
void AddContractReward(const RouletteSpinResult& server, const Roster& roster, Unlocks& unlocks, SpinResult& result) {
    std::optional<RouletteContractReward> contract = server.contractReward;
    if (!contract && !server.contractRewards.empty()) contract = server.contractRewards.front();
    if (!contract) return;
    const HeroData* hero = ResolveHero(contract->heroId, -1, roster);
    if (!hero) return;
    // Unlike a pull's award, this falls back on shardCount whatever the answer's schema.
    const int awarded = Floor0(contract->shardsAwarded >= 1 ? contract->shardsAwarded : contract->shardCount);
    const int essence = Floor0(contract->essenceAwarded);
    const bool newly = unlocks.IsNew(contract->isNewUnlock, hero, contract->heroId);
    result.contractReward = ContractReward{
        .contractId = contract->contractId.empty() ? std::string(ORRERY_CONTRACT_ID) : contract->contractId,
        .hero = hero,
        .claimCount = std::max(1, contract->claimCount),
        .firstCycleNumber = std::max(1, contract->firstCycleNumber),
        .cycleNumber = std::max(1, contract->cycleNumber),
        .shardsAwarded = awarded,
        .nominalShards = Nominal(contract->nominalShards, contract->shardsOffered, contract->shardsAwarded),
        .essenceAwarded = essence,
        .convertedToOrreryEssence = contract->convertedToOrreryEssence || essence > 0,
        .shardsNeededAfter = Floor0(contract->shardsNeededAfter),
        .shardBalance = Floor0(contract->shardBalance),
        .isNewUnlock = newly,
    };
    unlocks.Announce(hero, newly);
}

// Called only for a first-time answer. Sends the rewards, then the gem spending if any, then the
// spin itself.
void Report(const RouletteSpinResult& server, const SpinResult& result) {
    RouletteTelemetry::TrackRewards(result, server.stake);
    if (server.gemsSpent > 0) {
        // The answer carries only the balance after the spin, so the balance before is rebuilt:
        // 300 spent with 700 left reports 1000 before.
        RouletteTelemetry::GemsSpent().Raise("gems", server.gemsSpent, server.gemsSpent + server.gemsBalance,
                                             server.gemsBalance, "roulette", server.stake);
    }
    RouletteTelemetry::TrackSpin(
        result,
        Json::Object({{"stake", server.stake},
                      {"pull_count", result.pullCount},
                      {"cost_gems", server.gemsSpent},
                      {"was_free_spin", server.wasFreeSpin},
                      {"payment_mode", server.paymentMode},
                      {"orrery_sigils_spent", server.orrerySigilsSpent}}),
        Json::Object({{"preexisting_excess_converted_to_essence", result.preexistingExcessConvertedToEssence},
                      {"preexisting_excess_sweep_applied", result.preexistingExcessSweepApplied}}),
        Json::Object(), server.wasFreeSpin);
}

// Newer answers must name a rotation that the lookup accepts. An empty return makes both public
// functions refuse the answer.
std::optional<RotationMetadata> ValidatedRotation(const RouletteSpinResult& server) {
    if (server.schemaVersion >= ORRERY_ROTATION_SCHEMA_VERSION)
        return TryGetRotationMetadata(server.rotationCatalogVersion, server.rotationId, server.rotationWeekId);
    return TryGetRotationMetadata(ORRERY_LEGACY_ROTATION_CATALOG_VERSION, kLegacyRotationId, kLegacyRotationWeek);
}

}  // namespace

namespace {

// The spin result that an answer describes, whose snapshot the profile already holds.
std::optional<SpinResult> Describe(const RouletteSpinResult& server, const RotationMetadata& rotation,
                                   const PlayerProfile& profile, Unlocks& unlocks) {
    const Roster roster = GetWheelHeroes(rotation);
    // Every wheel segment needs a hero. ApplyAuthoritativeResult has checked this already, but
    // DescribeRecoveredResult relies on the check here.
    if (Count(roster) != SEGMENT_COUNT) return std::nullopt;
    SpinResult result;
    CopyTotals(server, rotation, result);
    CopyFocusAndContract(server, profile, result);
    AddPulls(server, roster, unlocks, result);
    // Runs after AddPulls, since the fallback counts the rewards that it added. That count leaves
    // out pulls whose hero was not resolved.
    result.pullCount = server.pullCount >= 1 ? server.pullCount : Count(result.rewards);
    AddFocusRewards(server, roster, unlocks, result);
    AddContractReward(server, roster, unlocks, result);
    // The headline fields below are read from the first reward, so at least one must exist.
    if (result.rewards.empty()) return std::nullopt;

    // The top-level fields mirror the first pull, except hitHardPity, which is true if any pull of
    // the batch hit it.
    const SpinReward& first = result.rewards.front();
    result.hero = first.hero;
    result.segmentIndex = first.segmentIndex;
    result.shardsAwarded = first.shardsAwarded;
    result.isNewUnlock = first.isNewUnlock;
    result.hitHardPity = AnyOf(result.rewards, [](const SpinReward& reward) { return reward.hitHardPity; });
    return result;
}

// Both the answer and its snapshot must report success. The pointer is tested first, so a missing
// snapshot means false.
bool IsTrustedSuccess(const RouletteSpinResult& server) {
    return server.success && server.trustedProfile && server.trustedProfile->success;
}

}  // namespace

// Returns nothing for a null argument, an untrusted answer, an unknown rotation, an incomplete
// wheel or an answer without a resolvable pull. The last of these is found only after the snapshot
// has been applied, so an empty return does not prove that the profile is unchanged.
std::optional<SpinResult> ApplyAuthoritativeResult(const RouletteSpinResult* server, PlayerProfile* profile) {
    if (!server || !profile || !IsTrustedSuccess(*server)) return std::nullopt;
    const std::optional<RotationMetadata> rotation = ValidatedRotation(*server);
    // Tested before the snapshot is applied, so that a refusal here leaves the profile as it was.
    if (!rotation || Count(GetWheelHeroes(*rotation)) != SEGMENT_COUNT) return std::nullopt;

    Unlocks unlocks;
    // Applying the snapshot yields the ids of the heroes that it added. This must come before
    // Describe, which needs them to tell new unlocks and reads the updated profile.
    for (std::string& id : profile->ApplyTrustedSnapshot(*server->trustedProfile, true, false))
        unlocks.newlyOwned.insert(std::move(id));
    std::optional<SpinResult> result = Describe(*server, *rotation, *profile, unlocks);
    // A replayed request is shown again, not reported again.
    if (result && !server->alreadyProcessed) Report(*server, *result);
    return result;
}

// Rebuilds the result for display only: the profile is not changed and no telemetry is sent.
std::optional<SpinResult> DescribeRecoveredResult(const RouletteSpinResult& server, const PlayerProfile& profile) {
    if (!IsTrustedSuccess(server)) return std::nullopt;
    const std::optional<RotationMetadata> rotation = ValidatedRotation(server);
    // Left empty because no snapshot is applied here; a recovered hero is therefore neither marked
    // as new nor celebrated again.
    Unlocks unlocks;
    return rotation ? Describe(server, *rotation, profile, unlocks) : std::nullopt;
}

}  // namespace qv::RouletteManager
