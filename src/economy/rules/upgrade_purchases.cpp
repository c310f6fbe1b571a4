/*
 * Carries out the purchases of gear, skill, leader ability and hero levels and of hero stars
 * directly on the profile. Each one finds the current level, limits the target, works out the
 * price, checks the means and only then takes payment and stores the new value. A refusal comes
 * back as a Purchase with an error code and message, and leaves gold, items, shards and levels as
 * they were. Skills and leader abilities share one template and differ in their prices and in how
 * the level is stored.
 */
#include "economy/rules/upgrade_purchases.h"

#include <algorithm>

#include "base/math.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "economy/rules/gear_upgrade_rules.h"
#include "economy/rules/leader_ability_upgrade_rules.h"
#include "economy/rules/skill_upgrade_rules.h"
#include "economy/rules/upgrade_queue_rules.h"

namespace qv::UpgradePurchases {
namespace {

// Limits both the star count that is read from a hero and the one that can be bought.
constexpr int kMaxStars = 6;

// The rest of the purchase is kept, so a refusal for lack of gold or tomes still carries the
// levels and the price that was worked out. goldSpent and tomesSpent then mean the price, not a
// payment.
Purchase Refused(Purchase purchase, std::string code, std::string message) {
    purchase.errorCode = std::move(code);
    purchase.errorMessage = std::move(message);
    return purchase;
}

Purchase LevelReached(Purchase purchase, int maxLevel) {
    // The code tells a true maximum from a target that is already met: level 3 with target 3 gives
    // "target_reached", level 5 gives "max_level".
    return Refused(std::move(purchase), purchase.previousLevel >= maxLevel ? "max_level" : "target_reached",
                   "Already at max level");
}

// Skills and leader abilities: one tome a level and gold, from level max(1, level) up.
template <class SetLevel>
Purchase BuyTomeLevels(PlayerProfile& profile, int level, int targetLevel, ItemCategory tome, const TomePrices& prices,
                       SetLevel setLevel) {
    Purchase purchase{.previousLevel = level, .newLevel = std::min(targetLevel, TomePrices::kMaxLevel)};
    if (level >= purchase.newLevel) return LevelReached(std::move(purchase), TomePrices::kMaxLevel);
    // A stored level below 1 is priced as 1: from 0 to 3 the steps out of 1 and 2 are paid, which
    // is two tomes. previousLevel still reports the stored 0.
    const TomeCost cost = prices.Between(std::max(level, 1), purchase.newLevel);
    purchase.tomesSpent = cost.tomeCost;
    purchase.goldSpent = cost.goldCost;
    const std::string tomeKey(ToString(tome));
    if (profile.GetItemCount(tomeKey) < purchase.tomesSpent) {
        return Refused(std::move(purchase), "not_enough_tomes",
                       "Not enough " + ToLower(SkillUpgradeManager::GetTomeLabel(tome)) + " tomes");
    }
    if (profile.gold < purchase.goldSpent) return Refused(std::move(purchase), "not_enough_gold", "Not enough gold");
    // Removing the tomes is the last step that can fail, so it comes before the gold is taken and
    // the level is set.
    if (!profile.RemoveItem(tomeKey, purchase.tomesSpent))
        return Refused(std::move(purchase), "not_enough_tomes", "Could not spend tomes");
    profile.gold -= purchase.goldSpent;
    setLevel(purchase.newLevel);
    return purchase;
}

}  // namespace

// Brings a stored level into the valid range before it is compared or priced, so a hero stored at
// level 0 counts as level 1.
int HeroLevel(int level) { return Clamp(level, 1, HeroData::kMaxLevel); }
int HeroStars(int stars) { return Clamp(stars, 1, kMaxStars); }

Purchase BuyGearLevels(PlayerProfile& profile, std::string_view instanceId, int targetLevel) {
    OwnedGearData* gear = profile.GetGearByInstanceId(instanceId);
    if (!gear) return Refused({}, "gear_not_owned", "Gear is no longer available");
    // Checked before any level or price is worked out, so the refusal carries an empty purchase.
    if (GearUpgradeManager::IsArtifactUpgradeUnavailable(*gear))
        return Refused({}, "artifact_upgrade_unavailable", "Artifacts cannot be upgraded");
    // A target above the maximum is cut down to it, not refused, and the price covers only the
    // levels that are gained.
    Purchase purchase{.previousLevel = gear->level,
                      .newLevel = std::min(targetLevel, GearUpgradeManager::MAX_GEAR_LEVEL)};
    if (purchase.previousLevel >= purchase.newLevel)
        return LevelReached(std::move(purchase), GearUpgradeManager::MAX_GEAR_LEVEL);

    const GearUpgradeManager::AggregateCost cost = GearUpgradeManager::GetAggregateCost(*gear, purchase.newLevel);
    purchase.goldSpent = cost.goldCost;
    // Gold is checked before the materials, so when both are short the gold is reported and no
    // materials are listed.
    if (profile.gold < purchase.goldSpent) return Refused(std::move(purchase), "not_enough_gold", "Not enough gold");
    for (const GearUpgradeManager::MaterialRequirement& row : cost.materials) {
        const std::string key(ToString(row.category));
        // Rows may repeat a category, so the check is made against the running sum. With rows of 3
        // and 4 and 5 held, the first passes and the second sees 7 and refuses.
        purchase.materials[key] += row.amount;
        if (profile.GetItemCount(key) < purchase.materials[key]) {
            // The loop stops at the first shortage, so the list would be incomplete; it is emptied
            // instead of being returned in part.
            purchase.materials.clear();
            return Refused(std::move(purchase), "not_enough_materials", "Not enough upgrade materials");
        }
    }
    profile.gold -= purchase.goldSpent;
    // Removal uses the summed amounts that were just checked. It starts only after all rows have
    // passed, so a shortage in a late row costs nothing.
    for (const auto& [key, amount] : purchase.materials) profile.RemoveItem(key, amount);
    gear->level = purchase.newLevel;
    return purchase;
}

Purchase BuySkillLevels(PlayerProfile& profile, std::string_view heroId, int skillIndex, ItemCategory tome,
                        int targetLevel) {
    return BuyTomeLevels(profile, profile.GetSkillLevel(heroId, skillIndex), targetLevel, tome,
                         SkillUpgradeManager::PRICES,
                         [&](int level) { profile.SetSkillLevel(heroId, skillIndex, level); });
}

Purchase BuyLeaderLevels(PlayerProfile& profile, std::string_view heroId, ItemCategory tome, int targetLevel) {
    return BuyTomeLevels(profile, profile.GetLeaderAbilityLevel(heroId), targetLevel, tome,
                         LeaderAbilityUpgradeManager::PRICES,
                         [&](int level) { profile.SetLeaderAbilityLevel(heroId, level); });
}

Purchase BuyHeroLevels(PlayerProfile& profile, std::string_view heroId, int targetLevel) {
    OwnedHeroData* hero = profile.FindOwnedHero(heroId);
    if (!hero) return Refused({}, "hero_not_owned", "Hero is not unlocked");
    const int level = HeroLevel(hero->level);
    Purchase purchase{.previousLevel = level, .newLevel = level, .previousStars = HeroStars(hero->stars)};
    purchase.newStars = purchase.previousStars;
    // A hero cannot rise above the player's own level, nor above the general maximum.
    const int cap = Clamp(profile.playerLevel, 1, HeroData::kMaxLevel);
    if (level > HeroData::kMaxLevel - 1 || level >= cap)
        return Refused(std::move(purchase), "level_cap", "Hero has reached the current level cap");
    // A request sent again under a new id after its levels were bought.
    if (targetLevel <= level) return Refused(std::move(purchase), "target_reached", "Hero already has that level");
    // The target is cut to the cap: a level 8 hero of a level 12 player who asks for 20 gets 12
    // and pays for four levels, provided the general maximum is no lower.
    purchase.newLevel = std::min({targetLevel, cap, HeroData::kMaxLevel});
    purchase.goldSpent = static_cast<int>(UpgradeQueueRules::HeroLevelsGoldCost(level, purchase.newLevel));
    if (purchase.newLevel <= level || profile.gold < purchase.goldSpent) {
        purchase.newLevel = std::max(purchase.newLevel, level);
        return Refused(std::move(purchase), "not_enough_gold", "Not enough gold");
    }
    profile.gold -= purchase.goldSpent;
    hero->level = purchase.newLevel;
    return purchase;
}

// Buys one star for each call. The hero is found by id but the shards by name, so the caller must
// pass both for the same hero.
Purchase BuyHeroStar(PlayerProfile& profile, std::string_view heroId, std::string_view heroName) {
    OwnedHeroData* hero = profile.FindOwnedHero(heroId);
    if (!hero) return Refused({}, "hero_not_owned", "Hero is not unlocked");
    const int level = HeroLevel(hero->level);
    Purchase purchase{.previousLevel = level, .newLevel = level, .previousStars = HeroStars(hero->stars)};
    purchase.newStars = purchase.previousStars;
    if (purchase.previousStars >= kMaxStars) return Refused(std::move(purchase), "max_stars", "Already at max stars");
    const int cost = HeroData::GetStarUpgradeCost(purchase.previousStars);
    // A price below 1 means that no star can be bought from here; without this test any shard
    // count would satisfy it.
    if (cost < 1 || profile.GetShardCount(heroName) < cost)
        return Refused(std::move(purchase), "not_enough_shards", "Not enough hero shards");
    if (!profile.TrySpendShards(heroName, cost))
        return Refused(std::move(purchase), "not_enough_shards", "Could not spend hero shards");
    // Set only after the shards are gone, so a refused star purchase reports none spent.
    purchase.shardsSpent = cost;
    purchase.newStars = purchase.previousStars + 1;
    hero->stars = purchase.newStars;
    return purchase;
}

}  // namespace qv::UpgradePurchases
