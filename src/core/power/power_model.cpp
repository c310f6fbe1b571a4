/*
 * Works out the power of heroes that a player owns. A hero's power is a base rating multiplied by
 * stat growth, gear, average skill strength and a display scale, and a party's power is the sum
 * over its heroes. The gear and skill factors need a profile and fall back to 1 without one. The
 * best party and roster totals read the current player and come to 0 when there is none. The stage
 * recommendations apply the same display scale, which keeps the two kinds of number comparable.
 */
#include "core/power/power_model.h"

#include <numeric>

#include "base/collections.h"
#include "base/math.h"
#include "core/definitions/hero_database.h"
#include "core/power/arena_power_model_v2.h"
#include "core/power/combat_rating.h"
#include "core/profile/current_player.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "economy/rules/gear_upgrade_rules.h"
#include "economy/rules/skill_upgrade_rules.h"

namespace qv {

namespace {

constexpr size_t kPartySize = 3;

// Compares weighted stats with and without gear, at weights of 1 for HP, 4 for attack, 2 for
// defense and 1 for speed. With 1000 HP and 100 of each other stat, bare is 1700, and a 10 percent
// attack bonus makes it 1740, a factor of about 1.024.
float ComputeGearMultiplier(const HeroData& hero, const PlayerProfile* profile, int level, int stars) {
    const auto hp = static_cast<float>(hero.GetHP(level, stars));
    const auto attack = static_cast<float>(hero.GetAttack(level, stars));
    const auto defense = static_cast<float>(hero.GetDefense(level, stars));
    const auto speed = static_cast<float>(hero.GetSpeed(level, stars));
    const float bare = hp + 4 * attack + 2 * defense + speed;
    // Also keeps the division below from dividing by zero.
    if (!profile || bare <= 0) return 1;

    const HeroGearBonusSnapshot bonus = ArenaPowerModelV2::BuildOwnedGearSnapshot(*profile, hero.name);
    const auto [critChance, lifeSteal] = GearUpgradeManager::GetEquippedSpecialPercents(*profile, hero.name);
    const float geared = (1 + bonus.hpPct) * hp + (1 + bonus.atkPct) * attack * 4 + (1 + bonus.defPct) * defense * 2 +
                         (1 + bonus.spdPct) * speed;
    // The clamps cap critical chance at a factor of 1.5 and life steal at 1.35, however much gear
    // stacks. A 20 percent critical chance gives 1.1.
    return geared / bare * (1 + 0.5f * Clamp01(critChance)) * (1 + 0.35f * Clamp01(lifeSteal));
}

// The power of each of the current player's heroes.
std::vector<int> RosterPowers() {
    std::vector<int> powers;
    const auto player = CurrentPlayer::Get();
    if (!player) return powers;
    for (const OwnedHero& hero : HeroDatabase::ResolveOwnedHeroes(*player)) {
        powers.push_back(PowerModel::ComputeHeroCP(hero, player.get()));
    }
    return powers;
}

// The 64-bit start value makes the whole sum 64-bit; a plain 0 would add up in int and could
// overflow.
int64_t Sum(const std::vector<int>& powers) { return std::accumulate(powers.begin(), powers.end(), int64_t{0}); }

}  // namespace

int PowerModel::ComputeHeroCP(const OwnedHero& hero, const PlayerProfile* profile) {
    if (!hero.data) return 0;
    const HeroData& data = *hero.data;
    // Stored values out of range are pulled in before any stat lookup, so level 0 counts as level
    // 1.
    const int level = Clamp(hero.level, 1, HeroData::kMaxLevel);
    const int stars = Clamp(hero.stars, 1, HeroData::MAX_STARS);
    // Attack stands in for growth in all stats: a base of 100 grown to 250 gives 2.5. The floor of
    // 1 avoids dividing by a zero base.
    const float growth =
        static_cast<float>(data.GetAttack(level, stars)) / static_cast<float>(std::max(1, data.baseAttack));
    return RoundToInt(CombatRating::ComputeBase(data) * growth * ComputeGearMultiplier(data, profile, level, stars) *
                      ComputeAverageSkillMultiplier(data, profile) * CP_DISPLAY_SCALE);
}

int PowerModel::ComputePartyCP(const std::vector<OwnedHero>& party, const PlayerProfile* profile) {
    int total = 0;
    for (const OwnedHero& hero : party) total = SaturatingAdd(total, ComputeHeroCP(hero, profile));
    return total;
}

// Averages over the filled skill slots, so multipliers of 1.0 and 1.2 with a third slot empty give
// 1.1. The slot index is also the key to the profile's skill level, so empty slots are skipped and
// not closed up.
float PowerModel::ComputeAverageSkillMultiplier(const HeroData& hero, const PlayerProfile* profile) {
    if (!profile) return 1;
    float total = 0;
    float skills = 0;
    for (int index = 0; index < Count(hero.skills); ++index) {
        if (!hero.skills[index]) continue;
        total += SkillUpgradeManager::GetDamageMultiplier(profile->GetSkillLevel(hero.name, index));
        ++skills;
    }
    return skills > 0 ? total / skills : 1;
}

int PowerModel::ComputeBestOwnedPartyCP() {
    std::vector<int> powers = RosterPowers();
    std::ranges::sort(powers, std::greater());
    // Drops everything after the three strongest, which is why the sort comes first. It also pads
    // a short roster with zeros: powers of 500 and 300 still sum to 800.
    powers.resize(kPartySize);
    return SaturateToInt(Sum(powers));
}

int64_t PowerModel::ComputeTotalRosterCP() { return Sum(RosterPowers()); }

}  // namespace qv
