/*
 * Holds the arithmetic of a raid attempt: pool size, number of attempts, party checks, damage caps
 * and party power. Power is computed from the profile's heroes, AttemptDamageCap turns a power
 * into a cap, and AcceptDamage cuts a reported hit down to what may count. Nothing is stored here;
 * callers pass in the records and keep the results.
 */
#include "raid/rules/raid_attempt_rules.h"

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/heroes/hero_talent_system.h"
#include "core/profile/player_profile.h"

namespace qv {

namespace {

// Tries the id as a local one first and then as a server id. The result may be null, which callers
// must check.
const HeroData* HeroFor(const OwnedHeroData& owned) {
    if (owned.heroId.empty()) return nullptr;
    const HeroData* hero = HeroDatabase::GetById(owned.heroId);
    return hero ? hero : HeroDatabase::ResolveServerHero(owned.heroId);
}

// Each of the seven slots adds 0 to 20, so the total lies between 0 and 140. A hero without an
// equipment entry and an empty slot both add nothing.
int GearLevels(const PlayerProfile& profile, const std::string& assetName) {
    const auto equipment = std::find_if(profile.heroEquipment.begin(), profile.heroEquipment.end(),
                                        [&](const HeroEquipment& entry) { return entry.heroId == assetName; });
    if (equipment == profile.heroEquipment.end()) return 0;
    int total = 0;
    for (int slot = 0; slot < 7; ++slot) {
        const OwnedGearData* gear = profile.GetGearByInstanceId(equipment->GetInstanceIdForSlot(GearSlot(slot)));
        if (gear) total += std::clamp(gear->level, 0, 20);
    }
    return total;
}

double RarityBase(Rarity rarity) {
    switch (rarity) {
        case Rarity::Rare: return 560;
        case Rarity::Epic: return 700;
        case Rarity::Legendary: return 850;
        default: return 480;
    }
}

// A Rare hero with one star, at level 1, without gear, skills or talents, gives 560 * 1.15 * 3.5 =
// 2254. Stars, level, skills and gear levels are clamped first, so out-of-range profile values
// cannot inflate the result.
int64_t HeroPower(const PlayerProfile& profile, const OwnedHeroData& owned, const HeroData& hero) {
    const int stars = std::clamp(owned.stars, 1, 6);
    const int level = std::clamp(owned.level, 1, 120);
    int skills = 0;
    for (int index = 0; index < 3; ++index) skills += std::clamp(profile.GetSkillLevel(hero.name, index) - 1, 0, 4);
    const auto bonuses = HeroTalentSystem::GetStatBonusesBasisPoints(profile, hero.name);
    // Only the largest of the four talent bonuses counts, not their sum; 500 basis points give a
    // factor of 1.05.
    const int talent = std::max({bonuses.hp, bonuses.attack, bonuses.defense, bonuses.speed});
    const double L = 1 + (level - 1) * 0.08;
    const double P = std::pow(1.18, stars - 1);
    const double R = RarityBase(hero.rarity);
    // Starts at 1.15 without gear and reaches its limit of 1.5 at 100 gear levels, so further
    // levels add no power.
    const double G = std::min(1.5, GearLevels(profile, hero.name) * 0.0035 + 1.15);
    const double S = 1 + (skills / 3.0) * 0.1;
    const double T = 1 + talent / 10'000.0;
    // Adding 0.5 before the floor rounds to the nearest whole number. Keep the grouping of the
    // products: floating-point multiplication is not associative, and another order can tip a
    // value across a rounding border.
    return static_cast<int64_t>(std::floor(T * (S * (G * (L * P * R))) * 3.5 + 0.5));
}

}  // namespace

// Scales the full pool by the share of the target that the members fill: 1,000,000 with a target
// of 20 and 5 members gives 250,000. Members beyond the target do not raise it. Multiplying before
// dividing keeps the fraction from being cut to zero.
int64_t RaidAttemptRules::PoolFor(const RaidBossDefinition& boss, RaidDifficulty tier, int memberCount) {
    const bool hard = tier == RaidDifficulty::Hard;
    const int target = std::max(1, hard ? boss.hardTargetContributorCount : boss.targetContributorCount);
    const int members = std::clamp(memberCount, 1, target);
    return std::max<int64_t>(1, boss.MaxPoolHPFor(tier) * members / target);
}

// One attempt for every three heroes, rounded up: 3 heroes give 1 and 4 give 2.
int RaidAttemptRules::AttemptsFor(int heroCount) { return heroCount < 1 ? 0 : (heroCount + 2) / 3; }

// One bad entry rejects the whole party. Duplicates are compared after trimming, so "Ana" and "
// Ana " count as the same hero; the order is kept.
std::optional<std::vector<std::string>> RaidAttemptRules::CanonicalParty(const std::vector<std::string>& party) {
    if (party.empty() || party.size() > MAX_PARTY_SIZE) return std::nullopt;
    std::vector<std::string> names;
    for (const std::string& entry : party) {
        std::string name(Trim(entry));
        if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) return std::nullopt;
        names.push_back(std::move(name));
    }
    return names;
}

int64_t RaidAttemptRules::PersonalCap(const RaidMetaRecord& record) {
    return record.personalDamageCapSnapshot < 1 ? PERSONAL_CYCLE_DAMAGE_CAP : record.personalDamageCapSnapshot;
}

// With a multiplier of 2, a floor of 1,000 and a hard cap of 50,000, a power of 20,000 gives
// 40,000 and a power of 100 gives 1,000. The hard cap is applied last, so it wins even over a
// higher floor. Unset record values fall back to the constants.
int64_t RaidAttemptRules::AttemptDamageCap(const RaidMetaRecord& record, int64_t partyPower) {
    const int64_t hard = record.hardAttemptCap < 1 ? HARD_ATTEMPT_DAMAGE_CAP : record.hardAttemptCap;
    const int64_t floor = record.dynamicCapFloor < 1 ? DYNAMIC_CAP_FLOOR : record.dynamicCapFloor;
    const double multiplier =
        record.trustedPowerMultiplier > 0 ? record.trustedPowerMultiplier : DYNAMIC_CAP_MULTIPLIER;
    const auto dynamic =
        static_cast<int64_t>(std::floor(multiplier * static_cast<double>(std::max<int64_t>(1, partyPower))));
    return std::min(hard, std::max(floor, dynamic));
}

RaidAttemptRules::Accepted RaidAttemptRules::AcceptDamage(const RaidMetaRecord& record, int64_t reported,
                                                          int64_t attemptCap, int64_t before) {
    const int64_t claimed = std::min(std::max<int64_t>(0, reported), std::max<int64_t>(1, attemptCap));
    Accepted accepted;
    accepted.remainingBefore = std::max<int64_t>(0, PersonalCap(record) - before);
    accepted.damage = std::min({claimed, accepted.remainingBefore, std::max<int64_t>(0, record.maxPoolHP - before)});
    // Marks only a cut by the personal cap. With 1,000 left and 2,500 claimed it is true; a report
    // that only the attempt cap reduced leaves it false.
    accepted.personalCapClipped = accepted.remainingBefore < claimed;
    return accepted;
}

std::vector<std::string> RaidAttemptRules::OwnedHeroNames(const PlayerProfile& profile) {
    std::vector<std::string> names;
    for (const OwnedHeroData& owned : profile.ownedHeroes) {
        if (owned.heroId.empty()) continue;
        const HeroData* hero = HeroFor(owned);
        // An owned hero that cannot be resolved, or has no name, is still listed under its id.
        std::string name = hero && !hero->heroName.empty() ? hero->heroName : owned.heroId;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    return names;
}

// Adds up the profile's own heroes, so nothing a client reports about power enters the sum. A name
// that matches no owned hero adds nothing, and the result is at least 1.
int64_t RaidAttemptRules::ComputeTrustedPartyPower(const PlayerProfile& profile,
                                                   const std::vector<std::string>& party) {
    if (party.empty()) return 1;
    int64_t total = 0;
    for (const std::string& name : party) {
        for (const OwnedHeroData& owned : profile.ownedHeroes) {
            const HeroData* hero = HeroFor(owned);
            if (hero && hero->heroName == name) {
                total += HeroPower(profile, owned, *hero);
                // Only the first owned entry with this name counts, so a duplicate in the profile
                // does not raise the power.
                break;
            }
        }
    }
    return std::clamp<int64_t>(total, 1, INT32_MAX);
}

}  // namespace qv
