/*
 * Manages hero shards and the two ways to spend them: unlocking a hero and raising its stars.
 * Shards are stored by display name and owned heroes by id, so the hero database translates
 * between the two. Both spending paths check the hero first, pay through TrySpendShards, then
 * change the hero and raise their events.
 */
#include "base/collections.h"
#include "base/log.h"
#include "base/math.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/profile/profile_events.h"
#include "core/profile/starter_gear_granter.h"

namespace qv {

namespace {

// Owned records hold only ids, so each is resolved to compare names; one that does not resolve is
// skipped.
const OwnedHeroData* FindByDisplayName(const PlayerProfile& profile, std::string_view heroName) {
    if (heroName.empty()) return nullptr;
    return FindIf(profile.ownedHeroes, [&](const OwnedHeroData& owned) {
        const HeroData* hero = HeroDatabase::Resolve(owned.heroId);
        return hero && hero->heroName == heroName;
    });
}

}  // namespace

int PlayerProfile::GetShardCount(std::string_view heroName) const {
    const HeroShardCount* shards = FindBy(heroShards, &HeroShardCount::heroId, heroName);
    return shards ? shards->count : 0;
}

void PlayerProfile::AddShards(std::string_view heroName, int count) {
    if (HeroShardCount* shards = FindBy(heroShards, &HeroShardCount::heroId, heroName)) {
        shards->count = SaturatingAdd(shards->count, count);
    } else {
        heroShards.push_back({std::string(heroName), count});
    }
    ProfileEvents::ShardsChanged().Raise(*this);
}

void PlayerProfile::SetShardCount(std::string_view heroName, int count) {
    if (heroName.empty()) return;
    if (HeroShardCount* shards = FindBy(heroShards, &HeroShardCount::heroId, heroName)) {
        // An existing record stays at 0 instead of being removed, while a missing one is not
        // created for 0. The event follows either way.
        shards->count = std::max(0, count);
    } else if (count > 0) {
        heroShards.push_back({std::string(heroName), count});
    }
    ProfileEvents::ShardsChanged().Raise(*this);
}

bool PlayerProfile::TrySpendShards(std::string_view heroName, int count) {
    HeroShardCount* shards = FindBy(heroShards, &HeroShardCount::heroId, heroName);
    // A hero without a shard record cannot pay, whatever the count.
    if (!shards || shards->count < count) return false;
    shards->count -= count;
    ProfileEvents::ShardsChanged().Raise(*this);
    return true;
}

OwnedHeroData* PlayerProfile::FindOwnedHero(std::string_view heroId) {
    return FindBy(ownedHeroes, &OwnedHeroData::heroId, heroId);
}

const OwnedHeroData* PlayerProfile::FindOwnedHero(std::string_view heroId) const {
    return FindBy(ownedHeroes, &OwnedHeroData::heroId, heroId);
}

bool PlayerProfile::OwnsHero(std::string_view heroName) const { return FindByDisplayName(*this, heroName) != nullptr; }

int PlayerProfile::GetHeroStars(std::string_view heroName) const {
    const OwnedHeroData* owned = FindByDisplayName(*this, heroName);
    return owned ? owned->stars : 0;
}

bool PlayerProfile::TryUnlockHeroFromShards(std::string_view heroIdOrName) {
    const HeroData* hero = HeroDatabase::GetByNameOrId(heroIdOrName);
    // Ownership is checked before paying, so a repeated unlock costs nothing.
    if (!hero || OwnsHero(hero->heroName)) return false;
    if (!TrySpendShards(hero->heroName, HeroData::GetUnlockShardsCost(hero->rarity))) return false;

    ownedHeroes.push_back(OwnedHeroData::CreateNew(hero->name));
    StarterGearGranter::GrantStarterGearAndRelic(*this, hero->name);
    Log::Info("[PlayerProfile] Auto-unlocked {} from shards.", hero->heroName);
    // These events come last, when the hero is already in the list. The shard event inside
    // TrySpendShards fires earlier, while the hero is still not owned.
    ProfileEvents::HeroUnlocked().Raise(hero->heroName, ToString(hero->rarity), "shards");
    ProfileEvents::HeroToAnnounce().Raise(hero->heroName);
    return true;
}

bool PlayerProfile::TryStarUpHero(std::string_view heroIdOrName) {
    if (heroIdOrName.empty()) return false;
    // The text is tried as an id first and as a display name only if that fails.
    OwnedHeroData* owned = FindOwnedHero(heroIdOrName);
    if (!owned) {
        const HeroData* named = HeroDatabase::GetByDisplayName(heroIdOrName);
        owned = named ? FindOwnedHero(named->name) : nullptr;
    }
    if (!owned) return false;

    const HeroData* hero = HeroDatabase::GetById(owned->heroId);
    // If the database has no display name for the hero, the caller's own text serves as the shard
    // key.
    const std::string shardKey(hero && !hero->heroName.empty() ? hero->heroName : heroIdOrName);
    // A stored 0 is read as one star everywhere (the hero page, battle, power), so it stars up from one.
    const int stars = std::max(1, owned->stars);
    const int cost = HeroData::GetStarUpgradeCost(stars);
    // A cost of 0 or less means no upgrade is on offer. The shard event fires in this call while
    // the owned pointer is in use, so its handlers must not add or remove heroes.
    if (cost <= 0 || !TrySpendShards(shardKey, cost)) return false;

    // A stored 0 becomes 2, paid at the price for one star, and the event reports 1 and 2.
    owned->stars = stars + 1;
    ProfileEvents::HeroStarredUp().Raise(shardKey, stars, owned->stars, cost, "hero_detail");
    return true;
}

}  // namespace qv
