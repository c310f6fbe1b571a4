// RequestTrustedUpgrade: a gear item's levels ("gear_upgrade"), a skill's ("skill_upgrade") or a leader ability's
// ("leader_upgrade"), and the gear equipment actions (gear_equipment.h), with the purchase rules that the upgrade queue
// projects with on the device: the same gold, tomes and materials. A request names its target level; one of the
// client's older schema asks for one level. Skills and leader abilities are paid in the tome of the hero's rarity,
// whatever the device offered. A faction talent's rank ("talent_upgrade", talent_upgrade.h) is bought with faction
// tokens. Every answer carries the balances it changed and the whole trusted profile.
#include <algorithm>

#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/records/upgrade_records.h"
#include "economy/rules/skill_upgrade_rules.h"
#include "economy/rules/upgrade_purchases.h"
#include "service/functions/function.h"
#include "service/functions/gear_equipment.h"
#include "service/functions/limited_event_scores.h"
#include "service/functions/mission_progress.h"
#include "service/functions/talent_upgrade.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {
namespace {

using UpgradePurchases::Purchase;

// Reports no balances and no snapshot, only the request's own details with a code and a message.
FunctionAnswer Refuse(const TrustedUpgradeRequest& request, std::string code, std::string message) {
    TrustedUpgradeResult result = AnswerTo(request);
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return FunctionAnswer::Result(ToJson(result));
}

// The level to reach, counted from `level`. From level 7, schema 4 with target 10 gives 10;
// without a target (below 0), 3 requested levels also give 10, and 0 requested levels still count
// as one and give 8. An older schema gives 8 whatever else it names. A named target is returned as
// it is, even when it lies at or below the present level.
int TargetOf(const TrustedUpgradeRequest& request, int level) {
    if (request.schemaVersion >= 4 && request.targetLevel >= 0) return request.targetLevel;
    return level + (request.schemaVersion >= 4 ? std::max(1, request.requestedLevels) : 1);
}

// Null when the player does not own the hero or when neither lookup knows the id. The second
// lookup is tried only when the first finds nothing.
const HeroData* OwnedHeroOf(const PlayerProfile& profile, std::string_view heroId) {
    if (!profile.FindOwnedHero(heroId)) return nullptr;
    const HeroData* hero = HeroDatabase::GetById(heroId);
    return hero ? hero : HeroDatabase::ResolveServerHero(heroId);
}

// The refusal of a request that no purchase can answer, or empty.
std::pair<std::string, std::string> Obstacle(const PlayerProfile& profile, const TrustedUpgradeRequest& request) {
    // Gear belongs to no hero in this request, so the hero checks are skipped, and a refusal of a
    // gear upgrade comes from the purchase itself.
    if (request.action == "gear_upgrade") return {};
    const HeroData* hero = OwnedHeroOf(profile, request.heroId);
    if (!hero) return {"hero_not_owned", "Hero is not unlocked"};
    // The index counts from 0: a hero with three skills accepts 0 to 2. A negative index is
    // refused here too, before it reaches the profile or the purchase.
    if (request.action == "skill_upgrade" &&
        (request.skillIndex < 0 || request.skillIndex >= static_cast<int>(hero->skills.size())))
        return {"invalid_skill", "This hero has no such skill"};
    if (request.action == "leader_upgrade" && !hero->leaderAbility.HasAnyBonus())
        return {"leader_unavailable", "This hero has no leader ability"};
    return {};
}

// Call it only after `Obstacle` came back empty: the hero is used below without a null check, and
// any action other than the gear and skill ones is treated as a leader upgrade. The purchase works
// on the profile passed in, not on a copy.
Purchase Buy(PlayerProfile& profile, const TrustedUpgradeRequest& request) {
    if (request.action == "gear_upgrade") {
        // An instance that the player does not have counts as level 0 for the target, and its id
        // is still handed to the purchase.
        const OwnedGearData* gear = profile.GetGearByInstanceId(request.gearInstanceId);
        return UpgradePurchases::BuyGearLevels(profile, request.gearInstanceId,
                                               TargetOf(request, gear ? gear->level : 0));
    }
    const ItemCategory tome = SkillUpgradeManager::GetRequiredTome(OwnedHeroOf(profile, request.heroId)->rarity);
    if (request.action == "skill_upgrade") {
        const int level = profile.GetSkillLevel(request.heroId, request.skillIndex);
        return UpgradePurchases::BuySkillLevels(profile, request.heroId, request.skillIndex, tome,
                                                TargetOf(request, level));
    }
    const int level = profile.GetLeaderAbilityLevel(request.heroId);
    return UpgradePurchases::BuyLeaderLevels(profile, request.heroId, tome, TargetOf(request, level));
}

// Call it after the purchase, since the balances are read from the profile as it is then, while
// the amounts spent come from the purchase.
void FillSpending(TrustedUpgradeResult& result, const Purchase& purchase, const PlayerProfile& profile,
                  const TrustedUpgradeRequest& request) {
    result.previousLevel = purchase.previousLevel;
    result.newLevel = purchase.newLevel;
    result.levelsApplied = purchase.newLevel - purchase.previousLevel;
    // The target is worked out again from the level before the purchase; from the new level, a
    // request for a number of levels would move its target along. From level 5 with target 9, a
    // purchase that stops at 7 applied 2 levels and is not fully applied.
    result.fullyApplied = purchase.newLevel >= TargetOf(request, purchase.previousLevel);
    result.tomesSpent = purchase.tomesSpent;
    result.goldSpent = purchase.goldSpent;
    result.finalGold = profile.gold;
    for (const auto& [key, amount] : purchase.materials) {
        result.materialsSpent.push_back({key, amount});
        result.itemBalances.push_back({key, profile.GetItemCount(key)});
    }
    // The tome is found through the hero's rarity, as in `Buy`, and a gear upgrade has no hero to
    // take it from.
    if (purchase.tomesSpent > 0 && request.action != "gear_upgrade") {
        const HeroData* hero = OwnedHeroOf(profile, request.heroId);
        const std::string tomeKey(ToString(SkillUpgradeManager::GetRequiredTome(hero->rarity)));
        result.itemBalances.push_back({tomeKey, profile.GetItemCount(tomeKey)});
    }
}

FunctionAnswer RequestTrustedUpgrade(FunctionCall& call) {
    // An unreadable parameter becomes an empty request, which the check of the request id below
    // refuses.
    const TrustedUpgradeRequest request =
        FromJson<TrustedUpgradeRequest>(call.parameter).value_or(TrustedUpgradeRequest{});
    const bool known =
        request.action == "gear_upgrade" || request.action == "skill_upgrade" || request.action == "leader_upgrade";
    const bool talent = request.action == "talent_upgrade";
    if (request.requestId.empty() || !(known || talent || IsGearEquipmentAction(request.action)))
        return Refuse(request, "invalid_request", "Invalid progression request");
    // Talents and equipment actions leave here with answers of their own. Everything below deals
    // only with the three level purchases, which `Obstacle`, `Buy` and `FillSpending` rely on.
    if (talent) return AnswerTalentUpgrade(call, request);
    if (IsGearEquipmentAction(request.action)) return AnswerGearEquipment(call, request);
    PlayerProfile& profile = call.profile;
    if (const auto [code, message] = Obstacle(profile, request); !code.empty()) return Refuse(request, code, message);
    const Purchase purchase = Buy(profile, request);
    // Only a purchase that gained nothing is refused. One that stopped short of its target goes on
    // as a success, with `fullyApplied` false.
    if (!purchase.Bought()) return Refuse(request, purchase.errorCode, purchase.errorMessage);

    // Missions count the levels gained, not the requests: a purchase from level 4 to 7 counts 3.
    if (request.action == "gear_upgrade")
        RecordMissionProgress(call, MissionEvent::GearUpgraded, purchase.newLevel - purchase.previousLevel);
    CreditAscensionUpgrade(call, request.action, purchase.goldSpent, purchase.newLevel - purchase.previousLevel);
    // Raised once for the whole purchase, however many levels it bought, and before the answer is
    // filled, so that the revision in the result and the one in the snapshot agree.
    AdvanceRevision(profile);
    TrustedUpgradeResult result = AnswerTo(request);
    result.success = true;
    FillSpending(result, purchase, profile, request);
    result.progressionRevision = profile.progressionRevision;
    result.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(profile, call.now));
    return FunctionAnswer::Result(ToJson(result));
}

const FunctionRegistration registration{Mutation("RequestTrustedUpgrade", RequestTrustedUpgrade)};

}  // namespace
}  // namespace qv::service
