// RequestHeroProgression: a hero's levels for gold ("level_up", "level_max"), its next star for shards ("star_up"), or
// a hero unlocked from its shards ("unlock"), with the purchase rules that the upgrade queue projects with on the
// device, so the gold and shards charged are the same. A level request names its target; without one it asks for its
// requested levels above the present level.
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/records/upgrade_records.h"
#include "economy/rules/upgrade_purchases.h"
#include "service/functions/function.h"
#include "service/functions/limited_event_scores.h"
#include "service/functions/mission_progress.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {
namespace {

// Refusals return a normal result that carries an error code. They skip Answer, so the revision
// does not move and no profile snapshot is attached.
FunctionAnswer Refuse(const HeroProgressionRequest& request, std::string code, std::string message) {
    HeroProgressionResult result = AnswerTo(request);
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return FunctionAnswer::Result(ToJson(result));
}

// Tries the id in the hero database first and falls back to the server's naming. The result can be
// null, so callers test it.
const HeroData* HeroOf(std::string_view heroId) {
    const HeroData* hero = HeroDatabase::GetById(heroId);
    return hero ? hero : HeroDatabase::ResolveServerHero(heroId);
}

// Shards are kept under the hero's display name.
std::string ShardKeyOf(const HeroProgressionRequest& request) {
    // An unknown hero, or one without a display name, falls back to the id as sent, so the
    // purchase still has a key to look under.
    const HeroData* hero = HeroOf(request.heroId);
    return hero && !hero->heroName.empty() ? hero->heroName : request.heroId;
}

// Handles every action but "unlock". "level_up" and "level_max" take the same path here and differ
// only in the target or level count that the request carries.
UpgradePurchases::Purchase Buy(FunctionCall& call, const HeroProgressionRequest& request) {
    PlayerProfile& profile = call.profile;
    if (request.action == "star_up") return UpgradePurchases::BuyHeroStar(profile, request.heroId, ShardKeyOf(request));
    const OwnedHeroData* hero = profile.FindOwnedHero(request.heroId);
    // A hero that the player does not own counts as level 1, but only for working out the target.
    const int level = UpgradePurchases::HeroLevel(hero ? hero->level : 1);
    // Zero is still a named target; only a negative one means none. From level 10 with target -1,
    // requestedLevels 5 gives 15 and 0 gives 11, while target 12 gives 12 whatever requestedLevels
    // says.
    const int target = request.targetLevel >= 0 ? request.targetLevel : level + std::max(1, request.requestedLevels);
    return UpgradePurchases::BuyHeroLevels(profile, request.heroId, target);
}

// Call this after the profile holds all its changes. The revision is raised first, so that the
// number in the result and the snapshot both describe the changed profile.
FunctionAnswer Answer(FunctionCall& call, HeroProgressionResult result) {
    result.success = true;
    AdvanceRevision(call.profile);
    result.progressionRevision = call.profile.progressionRevision;
    result.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(call.profile, call.now));
    return FunctionAnswer::Result(ToJson(result));
}

FunctionAnswer Unlock(FunctionCall& call, const HeroProgressionRequest& request) {
    const HeroData* hero = HeroOf(request.heroId);
    if (!hero) return Refuse(request, "invalid_hero", "Unknown hero");
    PlayerProfile& profile = call.profile;
    if (profile.OwnsHero(hero->heroName)) return Refuse(request, "already_owned", "Hero already unlocked");
    // Comes after the other checks because it is the step that changes the profile.
    if (!profile.TryUnlockHeroFromShards(hero->name))
        return Refuse(request, "not_enough_shards", "Not enough hero shards");
    // Looked up after the unlock, so that the answer can report the new hero's instance id, level
    // and stars.
    const OwnedHeroData* owned = profile.FindOwnedHero(hero->name);
    HeroProgressionResult result = AnswerTo(request);
    result.heroName = hero->heroName;
    result.isNewUnlock = true;
    result.instanceId = owned ? owned->instanceId : "";
    // Previous and new are set equal because an unlock is not a level or star gain.
    result.previousLevel = result.newLevel = owned ? owned->level : 1;
    result.previousStars = result.newStars = owned ? owned->stars : 1;
    result.shardsSpent = HeroData::GetUnlockShardsCost(hero->rarity);
    return Answer(call, std::move(result));
}

// Buy treats whatever is not "star_up" as a level purchase, so an unknown action has to be stopped
// here. A new action needs both an entry here and its own branch.
bool IsKnownAction(std::string_view action) {
    return action == "level_up" || action == "level_max" || action == "star_up" || action == "unlock";
}

FunctionAnswer RequestHeroProgression(FunctionCall& call) {
    // A parameter that cannot be read becomes a default request and goes through the same checks
    // as any other.
    const HeroProgressionRequest request =
        FromJson<HeroProgressionRequest>(call.parameter).value_or(HeroProgressionRequest{});
    if (request.requestId.empty() || request.heroId.empty() || !IsKnownAction(request.action))
        return Refuse(request, "invalid_request", "Invalid hero progression request");
    // Leaves before the mission and ascension credits, so an unlock counts for neither.
    if (request.action == "unlock") return Unlock(call, request);
    const UpgradePurchases::Purchase purchase = Buy(call, request);
    if (!purchase.Bought()) return Refuse(request, purchase.errorCode, purchase.errorMessage);

    // Going from level 10 to 13 gives 3. A purchase that leaves the level alone gives 0, which
    // RecordMissionProgress ignores.
    const int levelsGained = purchase.newLevel - purchase.previousLevel;
    // Missions and ascension are credited only after a successful purchase, and before Answer
    // takes its snapshot of the profile.
    RecordMissionProgress(call, MissionEvent::HeroLeveledUp, levelsGained);
    CreditAscensionUpgrade(call, request.action, purchase.goldSpent, levelsGained);
    HeroProgressionResult result = AnswerTo(request);
    result.heroName = ShardKeyOf(request);
    result.previousLevel = purchase.previousLevel;
    result.newLevel = purchase.newLevel;
    result.levelsGained = levelsGained;
    result.previousStars = purchase.previousStars;
    result.newStars = purchase.newStars;
    result.goldSpent = purchase.goldSpent;
    result.shardsSpent = purchase.shardsSpent;
    return Answer(call, std::move(result));
}

const FunctionRegistration registration{Mutation("RequestHeroProgression", RequestHeroProgression)};

}  // namespace
}  // namespace qv::service
