// Shards up to a hero's six-star need, and Orrery Essence for the rest.
#include "base/collections.h"
#include "base/math.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "summon/rules/roulette_progress.h"

namespace qv::RouletteManager {
namespace {

constexpr int kSixStars = 6;

int StarsOf(const PlayerProfile& profile, const HeroData& hero) {
    // A stored 0 is read as one star everywhere else, so it is here too.
    return profile.OwnsHero(hero.heroName) ? std::max(1, profile.GetHeroStars(hero.heroName)) : 0;
}

}  // namespace

// The lookup by id goes first and the server-hero lookup runs only when it finds nothing. Both can
// fail, so callers have to check for null.
const HeroData* ResolveContractHero() {
    if (const HeroData* hero = HeroDatabase::GetById(ORRERY_CONTRACT_HERO_ID)) return hero;
    return HeroDatabase::ResolveServerHero(ORRERY_CONTRACT_HERO_ID);
}

// Adds up the whole cost of six stars, leaving held shards out. An unowned hero pays the unlock
// and then the upgrades from stars 1 to 5; a hero at four stars pays only upgrades 4 and 5. At six
// stars or more the loop does not run and the need is 0.
int GrossShardsNeededForSixStars(const PlayerProfile* profile, const HeroData* hero) {
    if (!profile || !hero) return 0;
    const int stars = StarsOf(*profile, *hero);
    int need = stars < 1 ? HeroData::GetUnlockShardsCost(hero->rarity) : 0;
    for (int star = std::max(1, std::min(stars, kSixStars)); star < kSixStars; ++star)
        need += HeroData::GetStarUpgradeCost(star);
    return std::max(0, need);
}

// Takes the held shards off the gross cost: a gross of 100 with 70 held leaves 30, and with 130
// held it gives 0, not -30.
int ShardsNeededForSixStars(const PlayerProfile* profile, const HeroData* hero) {
    if (!profile || !hero) return 0;
    return std::max(0, GrossShardsNeededForSixStars(profile, hero) - profile->GetShardCount(hero->heroName));
}

UsefulShards GrantUsefulShards(PlayerProfile& profile, const HeroData* hero, int nominalShards) {
    UsefulShards grant;
    if (!hero) return grant;
    nominalShards = std::max(0, nominalShards);
    // The need is measured before anything is added. With 30 still needed, a grant of 90 becomes
    // 30 shards and 60 essence, so the two parts add up to the nominal amount.
    grant.shardsAwarded = std::min(nominalShards, ShardsNeededForSixStars(&profile, hero));
    grant.essenceAwarded = std::max(0, nominalShards - grant.shardsAwarded);
    if (grant.shardsAwarded > 0) {
        profile.AddShards(hero->heroName, grant.shardsAwarded);
        // The shards go in first so that this grant can help pay for the unlock.
        grant.newlyUnlocked = profile.TryUnlockHeroFromShards(hero->name);
    }
    AddOrreryEssence(profile, grant.essenceAwarded);
    // Measured again, since both the shard count and the stars may have changed above.
    grant.shardsNeededAfter = ShardsNeededForSixStars(&profile, hero);
    return grant;
}

void AddOrreryEssence(PlayerProfile& profile, int amount) {
    if (amount <= 0) return;
    // A negative stored balance counts as nothing: adding 5 to -3 gives 5. The item count below is
    // set from the same balance to keep the two equal.
    profile.orreryEssenceBalance =
        profile.orreryEssenceBalance < 0 ? amount : SaturatingAdd(profile.orreryEssenceBalance, amount);
    profile.SetItemCount(ORRERY_ESSENCE_ITEM_KEY, profile.orreryEssenceBalance);
}

void SweepLocalPreexistingExcess(PlayerProfile& profile, SpinResult& result, const Roster& roster) {
    Roster candidates = roster;
    if (const HeroData* ignaris = ResolveContractHero()) candidates.push_back(ignaris);

    std::vector<std::string_view> seen;
    for (const HeroData* hero : candidates) {
        // The contract hero can be on the roster as well, so names already seen are skipped and a
        // hero is swept and recorded once.
        if (!hero || hero->heroName.empty() || Contains(seen, std::string_view(hero->heroName))) continue;
        seen.push_back(hero->heroName);
        const int balance = std::max(0, profile.GetShardCount(hero->heroName));
        const int gross = GrossShardsNeededForSixStars(&profile, hero);
        // The cap is the gross need because it is compared with the whole balance: 130 held
        // against a gross of 100 keeps 100 and converts 30. When there is an excess the target
        // equals the gross, so the recorded remaining need is 0.
        const int target = std::min(balance, gross);
        const int excess = balance - target;
        if (excess <= 0) continue;

        profile.SetShardCount(hero->heroName, target);
        AddOrreryEssence(profile, excess);
        result.preexistingExcessSweep.push_back({
            .heroId = hero->name,
            .heroName = hero->heroName,
            .shardKey = "HeroShard:" + hero->heroName,
            .beforeBalance = balance,
            .targetBalance = target,
            .remainingShardNeed = std::max(0, gross - target),
            .excessConverted = excess,
        });
        // The sweep counts in the overall totals and also in a field of its own, which lets its
        // part be told from the rest.
        result.orreryEssenceAwarded += excess;
        result.excessShardsConvertedTotal += excess;
        result.preexistingExcessConvertedToEssence += excess;
    }
    result.preexistingExcessSweepApplied = !result.preexistingExcessSweep.empty();
}

}  // namespace qv::RouletteManager
