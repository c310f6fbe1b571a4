/*
 * Records the strength of a battle's party in two views: the owned heroes with their level,
 * skills, talents and gear, and the units that the battle manager fielded with their stats.
 * Capture walks the heroes once, adding to the totals and the per-hero lists together, and has
 * BuildOf turn each hero it keeps into a log value; StatsOf does the same for the units
 * afterwards.
 */
#include "analytics/balance/balance_party.h"

#include <algorithm>
#include <numeric>

#include "app/game_services.h"
#include "base/collections.h"
#include "base/math.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/element_matrix.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/owned_hero.h"
#include "core/heroes/hero_talent_system.h"
#include "core/power/power_model.h"
#include "core/profile/player_profile.h"
#include "economy/gear_upgrade_manager.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"

namespace qv {
namespace {

using BalanceLog::Value;

constexpr int kMaxGearLevel = 20;

Value ArrayOf(const std::vector<int>& numbers) { return Value::Array({numbers.begin(), numbers.end()}); }

// Saturates instead of overflowing.
int Sum(const std::vector<int>& numbers) { return std::accumulate(numbers.begin(), numbers.end(), 0, SaturatingAdd); }

std::vector<int> SkillLevels(const PlayerProfile& profile, const HeroData& hero) {
    std::vector<int> levels;
    levels.reserve(hero.skills.size());
    for (int index = 0; index < Count(hero.skills); ++index) levels.push_back(profile.GetSkillLevel(hero.name, index));
    return levels;
}

// One rank per node, tree after tree, with no node left out, so a position always means the same
// node: node 2 of the second tree sits at NodeCountPerTree + 2.
std::vector<int> TalentRanks(const PlayerProfile& profile, const std::string& heroId) {
    std::vector<int> ranks;
    for (const HeroTalentTree tree : EnumValues<HeroTalentTree>()) {
        for (int node = 0; node < HeroTalentSystem::NodeCountPerTree; ++node) {
            ranks.push_back(HeroTalentSystem::GetRank(profile, heroId, tree, node));
        }
    }
    return ranks;
}

std::vector<int> GearLevels(const PlayerProfile& profile, const std::string& heroId) {
    std::vector<int> levels;
    const HeroEquipment* equipment = profile.FindEquipment(heroId);
    if (!equipment) return levels;
    // Empty slots are skipped, so a position does not tell the slot. Levels 25 and 4 are kept as
    // 20 and 4, which BuildOf logs with an average of 12 and a maximum of 20.
    for (const GearSlot slot : kGearSlots) {
        const OwnedGearData* gear = profile.GetGearByInstanceId(equipment->GetInstanceIdForSlot(slot));
        if (gear) levels.push_back(Clamp(gear->level, 0, kMaxGearLevel));
    }
    return levels;
}

Value BuildOf(const OwnedHero& hero, int power, const PlayerProfile& profile) {
    // The definition's name is the key for the profile lookups, while the log shows heroName.
    // hero.data must not be null, which Capture checks.
    const std::string& heroId = hero.data->name;
    const std::vector<int> talents = TalentRanks(profile, heroId);
    const std::vector<int> gear = GearLevels(profile, heroId);
    const auto bonus = GearUpgradeManager::GetEquippedPercentBonuses(profile, heroId);
    const auto special = GearUpgradeManager::GetEquippedSpecialPercents(profile, heroId);
    // Without gear the average is 0 divided by 1, and the maximum is given as 0, since max_element
    // would have nothing to point at.
    return Value::Object({{"hero", hero.data->heroName},
                          {"lv", hero.level},
                          {"stars", hero.stars},
                          {"rarity", ToString(hero.data->rarity)},
                          {"cp", power},
                          {"skills", ArrayOf(SkillLevels(profile, *hero.data))},
                          {"leaderLv", profile.GetLeaderAbilityLevel(heroId)},
                          {"talentRanks", ArrayOf(talents)},
                          {"talentRankTotal", Sum(talents)},
                          {"gearLevels", ArrayOf(gear)},
                          {"gearLevelAvg", static_cast<float>(Sum(gear)) / std::max(1, Count(gear))},
                          {"gearLevelMax", gear.empty() ? 0 : *std::max_element(gear.begin(), gear.end())},
                          {"gearPct", Value::Array({bonus.hpPct, bonus.atkPct, bonus.defPct, bonus.spdPct})},
                          {"critPct", special.critChancePct},
                          {"lifeStealPct", special.lifeStealPct}});
}

// Logs the plain stats beside the effective ones, so the two can be compared.
Value StatsOf(const BattleUnit& unit) {
    return Value::Object({{"hero", unit.unitName},
                          {"lv", unit.level},
                          {"hp", unit.maxHP},
                          {"atk", unit.attack},
                          {"effAtk", unit.EffectiveAttack()},
                          {"def", unit.defense},
                          {"effDef", unit.EffectiveDefense()},
                          {"spd", unit.speed},
                          {"effSpd", unit.EffectiveSpeed()},
                          {"critPct", unit.critChancePct},
                          {"lifeStealPct", unit.lifeStealPct}});
}

}  // namespace

BalanceParty BalanceParty::Capture(const std::vector<OwnedHero>& heroes, const BattleManager& manager) {
    const auto player = GameServices::Player();
    // A default profile stands in without a player: builds are still recorded, with a power of 0.
    const PlayerProfile nobody;
    // An active boss event decides the defending element, otherwise the encounter's boss does;
    // with neither there is none.
    const std::optional<Element> defender =
        BossContext::IsActive() ? BossContext::SelectedBoss()->element : manager.ActiveEncounterBossElement();
    BalanceParty party;
    for (const OwnedHero& hero : heroes) {
        // Skipped before anything is added, which keeps summaries, elements and builds in step.
        if (!hero.data) continue;
        const int power = player ? PowerModel::ComputeHeroCP(hero, player.get()) : 0;
        party.cpSum = SaturatingAdd(party.cpSum, power);
        party.summaries.push_back(fmt::format("{}:{}:{}", hero.data->heroName, hero.level, hero.stars));
        party.elements.push_back(ElementMatrix::GetDisplayName(hero.data->element));
        party.builds.push_back(BuildOf(hero, power, player ? *player : nobody));
        // The max raises a negative starting value to 0 before the first hero is counted. Without
        // a defender the field is left as it was, so "no counters" and "not applicable" can stay
        // distinct.
        if (defender) {
            party.counterHeroes =
                std::max(0, party.counterHeroes) + ElementMatrix::IsCounter(hero.data->element, *defender);
        }
    }
    for (const BattleUnitPtr& unit : manager.playerUnits) party.fielded.push_back(StatsOf(*unit));
    return party;
}

}  // namespace qv
