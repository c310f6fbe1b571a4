/*
 * Reduces a team of heroes to one integer, its arena power. Hero ids, with a profile or a stored
 * snapshot, are turned into ArenaPowerHeroInput records; the first of a team is its leader and may
 * raise the stats of the others. ComputeHeroPower then rates a hero's skills on the unraised base
 * stats and scales that score by how far the actual stats exceed them. Stats use whole-number
 * ratios with one rounding rule, and the kit rating uses doubles added in a fixed order, so equal
 * input gives equal power.
 */
#include "core/power/arena_power_model_v2.h"

#include <stdexcept>
#include "base/collections.h"
#include "base/math.h"
#include "core/definitions/hero_database.h"
#include "core/heroes/hero_talent_system.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "economy/rules/gear_upgrade_rules.h"

namespace qv {

namespace {

using Model = ArenaPowerModelV2;
using Team = std::vector<ArenaPowerHeroInput>;
using Effect = StatusEffectType;

constexpr int kFullTeam = 3;
constexpr int kSkillSlots = 3;
constexpr int kMaxAbilityLevel = 5;
constexpr int64_t kWholeBp = 10000;
constexpr int64_t kWholePpm = 1000000;
constexpr double kControlAxisWeight = 150;
// Each star multiplies by 1.18, in millionths: the third entry is 1.18 x 1.18 = 1.3924. The index
// is stars - 1, so raising HeroData::MAX_STARS above 6 needs more entries.
constexpr int64_t StarPpm[] = {1000000, 1180000, 1392400, 1643032, 1938778, 2287758};
// Indexed by the skill level itself, which callers clamp to 1 to 5; the leading 0 just fills index
// 0.
constexpr int SkillLevelBp[] = {0, 10000, 11000, 12000, 13000, 15000};

// Lets lists that are too short, as in a stored snapshot, count as the fallback instead of being
// read past their end.
template <class List>
typename List::value_type AtOrDefault(const List& list, int index, typename List::value_type fallback = {}) {
    return index >= 0 && index < Count(list) ? list[index] : fallback;
}

// A bonus of 1250 on a stat of 1000 gives 1125. Negative bonuses count as none, and the cap holds
// for gear and talents together, since BuildOwnedGearSnapshot has already added them.
int ApplyGearBonus(int stat, int bonusBp) {
    return Model::RoundRatio(stat * (kWholeBp + Clamp(bonusBp, 0, Model::MaxGearBonusBp)), kWholeBp);
}

int ApplyLeaderBonus(int stat, float fraction, int leaderLevel) {
    const int bonusBp = Model::QuantizeBp(fraction);
    // A stat that the leader does not raise stays untouched at any leader level; without this exit
    // the level step alone would raise it.
    if (bonusBp < 1) return stat;
    // Level 1 adds no step, so the ability's own figure applies there unchanged.
    return Model::RoundRatio(stat * (kWholeBp + bonusBp + int64_t{Model::LeaderLevelStepBp} * (leaderLevel - 1)),
                             kWholeBp);
}

ArenaPowerStats ComputePreLeaderStats(const ArenaPowerHeroInput& input) {
    if (!input.hero) return {};
    const HeroData& hero = *input.hero;
    const int64_t starPpm = StarPpm[Clamp(input.stars, 1, HeroData::MAX_STARS) - 1];
    const int64_t levelBp = kWholeBp + int64_t{800} * (Clamp(input.level, 1, HeroData::kMaxLevel) - 1);
    // Level and stars are multiplied before the single rounding. Base 100 at level 6 with 3 stars
    // gives 1.4 x 1.3924 x 100 = 194.9, so 195. Gear is applied to that rounded number, and moving
    // it inside would shift results.
    const auto grown = [&](int base) { return Model::RoundRatio(levelBp * starPpm * base, kWholeBp * kWholePpm); };
    return {ApplyGearBonus(grown(hero.baseHP), input.gearBonusBp[0]),
            ApplyGearBonus(grown(hero.baseAttack), input.gearBonusBp[1]),
            ApplyGearBonus(grown(hero.baseDefense), input.gearBonusBp[2]),
            ApplyGearBonus(Model::RoundRatio(starPpm * hero.baseSpeed, kWholePpm), input.gearBonusBp[3])};
}

bool LeaderAppliesTo(const HeroData* leader, const HeroData* ally) {
    return leader && ally && leader->leaderAbility.AppliesTo(ally);
}

// Gives the stats before any leader bonus when either hero is missing or the ability does not
// cover this ally. The leader's own level is used, not the follower's.
ArenaPowerStats ComputeFollowerStats(const ArenaPowerHeroInput& leader, const ArenaPowerHeroInput& follower) {
    const ArenaPowerStats stats = ComputePreLeaderStats(follower);
    if (!LeaderAppliesTo(leader.hero, follower.hero)) return stats;
    const LeaderAbility& ability = leader.hero->leaderAbility;
    const int level = Clamp(leader.leaderLevel, 1, kMaxAbilityLevel);
    return {ApplyLeaderBonus(stats.hp, ability.hpBonusPct, level),
            ApplyLeaderBonus(stats.attack, ability.attackBonusPct, level),
            ApplyLeaderBonus(stats.defense, ability.defenseBonusPct, level),
            ApplyLeaderBonus(stats.speed, ability.speedBonusPct, level)};
}

// Running totals over a hero's skills. The first four are weighed separately in ComputeHeroPower,
// while the two boosts are fractions that multiply there as 1 + boost.
struct KitAxes {
    double damage = 0;
    double sustain = 0;
    double control = 0;
    double support = 0;
    double attackBoost = 0;
    double speedBoost = 0;
};

// One skill as the hero uses it.
struct Cast {
    const SkillData& skill;
    double share;  // of the hero's turns
    double levelFactor;
    int teamSize;
};

// Snaps a float to whole basis points, so tiny differences in its last digits do not reach the
// score. Negative values count as 0.
double Quantized(float fraction) { return std::max(0, Model::QuantizeBp(fraction)) / 10000.0; }

void AddOffense(KitAxes& axes, const Cast& cast) {
    const auto& [skill, share, levelFactor, teamSize] = cast;
    const bool area = skill.targetType == TargetType::AllEnemies;
    // An effect counts once for each enemy of a full side, whereas area damage below counts just
    // double.
    const double targets = area ? teamSize : 1;
    const double magnitude = Quantized(skill.targetEffectMagnitude);
    const double duration = std::max(0, skill.targetEffectDuration);
    // The part of the fight in which the effect is active: a skill with a share of 0.25 and an
    // effect of 2 turns gives 0.5. The cap keeps overlapping casts from counting twice.
    const double uptime = std::min(1.0, share * duration);

    double damage = levelFactor * Quantized(skill.damageMultiplier) * (area ? 2 : 1);
    switch (skill.targetEffect) {
        // Burn is part of the damage, so the share is applied to it at the end with the rest: 0.2
        // for 2 turns at skill level 1 adds 0.2 x 2 x 0.5 = 0.2.
        case Effect::Burn: damage += ((levelFactor * magnitude) * duration) * 0.5; break;
        case Effect::DefenseDown: axes.control += ((levelFactor * (magnitude * 0.6)) * targets) * uptime; break;
        case Effect::AttackDown:
        case Effect::SpeedDown: axes.control += ((levelFactor * (magnitude * 0.5)) * targets) * uptime; break;
        // A stun depends on neither magnitude nor skill level, and its share times duration is not
        // capped. One turn on three enemies at a share of 0.25 gives 0.75.
        case Effect::Stun: axes.control += share * (targets * duration); break;
        default: break;
    }
    axes.damage += share * damage;
}

// Healing allies counts as support, multiplied by the team size only when it reaches all of them.
// Other healing counts as sustain, at three times its value.
void AddHealing(KitAxes& axes, const Cast& cast) {
    const double heal = cast.levelFactor * Quantized(cast.skill.healMultiplier);
    if (cast.skill.TargetsAllies()) {
        axes.support += cast.share * (heal * (cast.skill.targetType == TargetType::AllAllies ? cast.teamSize : 1));
    } else {
        axes.sustain += cast.share * (heal * 3.0);
    }
}

void AddBuff(KitAxes& axes, const Cast& cast) {
    const auto& [skill, share, levelFactor, teamSize] = cast;
    const bool wholeTeam = skill.targetType == TargetType::AllAllies;
    const double magnitude = levelFactor * Quantized(skill.selfOrAllyMagnitude);
    const double duration = std::max(0, skill.selfOrAllyDuration);
    const double uptime = std::min(1.0, share * duration);
    // A buff of 0.2 on a team of three at an uptime of 0.5 gives 0.2 x 3 x 0.5 x 0.5 = 0.15.
    const double teamBuff = ((magnitude * teamSize) * uptime) * 0.5;

    switch (skill.selfOrAllyEffect) {
        case Effect::DefenseUp:
            // A defence buff for the whole team counts twice on purpose of the axes: as sustain
            // for the caster and as support for the team.
            axes.sustain += (magnitude * 0.6) * uptime;
            if (wholeTeam) axes.support += teamBuff;
            break;
        case Effect::AttackUp:
        case Effect::SpeedUp:
            // Unlike defence, an attack or speed buff lands on one axis: support for the whole
            // team, otherwise the hero's own boost.
            if (wholeTeam) {
                axes.support += teamBuff;
            } else {
                (skill.selfOrAllyEffect == Effect::AttackUp ? axes.attackBoost : axes.speedBoost) += magnitude * uptime;
            }
            break;
        case Effect::Taunt:
            axes.sustain += uptime * 0.3;
            axes.control += uptime * 0.4;
            break;
        // Uses share times duration without the uptime cap, so repeated casts add up.
        case Effect::HealOverTime: axes.sustain += share * ((magnitude * duration) * 1.5); break;
        case Effect::Shield:
            if (wholeTeam) axes.support += (share * (magnitude * teamSize)) * 3.0;
            break;
        default: break;
    }
}

// The last skill takes its share of the turns first; the basic attack gets what is left.
KitAxes RateKit(const ArenaPowerHeroInput& input, int teamSize) {
    // The hero must not be null here; ComputeHeroPower tests that first.
    KitAxes axes;
    double remaining = 1;
    for (int slot = kSkillSlots - 1; slot >= 0; --slot) {
        const SkillData* skill = AtOrDefault(input.hero->skills, slot);
        // An empty slot takes no share, which leaves its turns to the slots below.
        if (!skill) continue;
        const int level = Clamp(input.GetSkillLevel(slot), 1, kMaxAbilityLevel);
        const int cooldown = slot == 0 ? 1 : std::max(1, skill->GetEffectiveCooldown(level));
        // With cooldowns of 4 and 3, the last skill gets 1/4 of the turns, the middle one 0.75 / 3
        // = 0.25, and the basic attack the remaining 0.5. Cooldowns are at least 1, so the
        // division holds and the shares never exceed 1 in total.
        const Cast cast{*skill, remaining / cooldown, SkillLevelBp[level] / 10000.0, teamSize};
        remaining -= cast.share;
        // In this order, since sums of doubles depend on it.
        AddHealing(axes, cast);
        AddBuff(axes, cast);
        AddOffense(axes, cast);
    }
    return axes;
}

// Widened to 64 bits before multiplying. HP 1000, attack 100, defence 50 and speed 100 weigh 1000
// + 400 + 100 + 100 = 1600.
int64_t StatWeight(const ArenaPowerStats& stats) {
    return int64_t{stats.hp} + int64_t{4} * stats.attack + int64_t{2} * stats.defense + stats.speed;
}

std::vector<int> GearBpFromSnapshot(const HeroGearBonusSnapshot& gear) {
    std::vector<int> bonuses;
    // The order HP, attack, defence, speed is the one by which ComputePreLeaderStats indexes the
    // bonuses.
    for (const float fraction : {gear.hpPct, gear.atkPct, gear.defPct, gear.spdPct}) {
        bonuses.push_back(Clamp(Model::QuantizeBp(fraction), 0, Model::MaxGearBonusBp));
    }
    return bonuses;
}

ArenaPowerHeroInput BuildOwnedInput(const PlayerProfile& profile, const std::string& requestedId,
                                    const HeroData& hero) {
    // A profile record may hold the requested id, the hero's name or another id that resolves to
    // the same hero. Without a record the hero is rated at level 1 with 1 star.
    const OwnedHeroData* owned = FindIf(profile.ownedHeroes, [&](const OwnedHeroData& record) {
        return record.heroId == requestedId || record.heroId == hero.name ||
               HeroDatabase::Resolve(record.heroId) == &hero;
    });
    std::vector<int> skillLevels;
    skillLevels.reserve(kSkillSlots);
    for (int slot = 0; slot < kSkillSlots; ++slot) skillLevels.push_back(profile.GetSkillLevel(hero.name, slot));
    return ArenaPowerHeroInput(&hero, owned ? owned->level : 1, owned ? owned->stars : 1,
                               GearBpFromSnapshot(Model::BuildOwnedGearSnapshot(profile, hero.name)), skillLevels,
                               profile.GetLeaderAbilityLevel(hero.name));
}

}  // namespace

ArenaPowerHeroInput::ArenaPowerHeroInput(const HeroData* hero, int level, int stars,
                                         const std::vector<int>& gearBonusBp, const std::vector<int>& skillLevels,
                                         int leaderLevel)
    : hero(hero), level(level), stars(stars), leaderLevel(leaderLevel) {
    // Missing values are filled in, with no gear bonus and skill level 1, and surplus ones are
    // ignored. The parameters hide the members of the same name, hence this->.
    for (int i = 0; i < Count(this->gearBonusBp); ++i) this->gearBonusBp[i] = AtOrDefault(gearBonusBp, i, 0);
    for (int i = 0; i < Count(this->skillLevels); ++i) this->skillLevels[i] = AtOrDefault(skillLevels, i, 1);
}

int ArenaPowerHeroInput::GetGearBonusBp(int index) const { return AtOrDefault(gearBonusBp, index, 0); }
int ArenaPowerHeroInput::GetSkillLevel(int index) const { return AtOrDefault(skillLevels, index, 1); }

std::string ArenaPowerStats::ToString() const { return fmt::format("[{},{},{},{}]", hp, attack, defense, speed); }

int ArenaPowerModelV2::ComputeOwnedTeamPower(const std::vector<std::string>& heroIds, const PlayerProfile& profile) {
    Team team;
    for (const std::string& heroId : heroIds) {
        // Unknown ids are skipped, so if the first one does not resolve, the next hero that does
        // becomes the leader.
        if (const HeroData* hero = HeroDatabase::Resolve(heroId))
            team.push_back(BuildOwnedInput(profile, heroId, *hero));
    }
    return ComputeTeamPower(team);
}

int ArenaPowerModelV2::ComputeBestOwnedAttackTeamPower(const PlayerProfile& profile, int maxHeroes) {
    Team candidates;
    for (const OwnedHeroData& owned : profile.ownedHeroes) {
        const HeroData* hero = HeroDatabase::Resolve(owned.heroId);
        // Two records that resolve to one hero make one candidate; otherwise that hero could fill
        // two places in a team.
        if (!hero || FindBy(candidates, &ArenaPowerHeroInput::hero, hero)) continue;
        candidates.push_back(BuildOwnedInput(profile, owned.heroId, *hero));
    }
    return ComputeBestTeamPower(candidates, maxHeroes);
}

int ArenaPowerModelV2::ComputeSnapshotTeamPower(const std::vector<std::string>& heroIds, const std::vector<int>& levels,
                                                const std::vector<int>& stars,
                                                const std::vector<HeroGearBonusSnapshot>& gearBonuses,
                                                const std::vector<HeroAbilityLevelSnapshot>& abilityLevels) {
    Team team;
    // The lists run in parallel with heroIds, so i must advance past an unknown hero too, or the
    // later heroes would get a neighbour's values.
    for (int i = 0; i < Count(heroIds); ++i) {
        const HeroData* hero = HeroDatabase::Resolve(heroIds[i]);
        if (!hero) continue;
        const HeroAbilityLevelSnapshot abilities = AtOrDefault(abilityLevels, i);
        team.emplace_back(hero, AtOrDefault(levels, i, 1), AtOrDefault(stars, i, 1),
                          GearBpFromSnapshot(AtOrDefault(gearBonuses, i)), abilities.skillLevels,
                          abilities.leaderLevel);
    }
    return ComputeTeamPower(team);
}

// Gear comes as fractions and talents as basis points, so talents are converted: 250 becomes
// 0.025. Their sum is not capped here; that happens when it is turned back into basis points.
HeroGearBonusSnapshot ArenaPowerModelV2::BuildOwnedGearSnapshot(const PlayerProfile& profile,
                                                                const std::string& heroId) {
    const auto [hp, attack, defense, speed] = GearUpgradeManager::GetEquippedPercentBonuses(profile, heroId);
    const auto talents = HeroTalentSystem::GetStatBonusesBasisPoints(profile, heroId);
    const auto fraction = [](int basisPoints) { return static_cast<float>(basisPoints) / 10000; };
    return {hp + fraction(talents.hp), attack + fraction(talents.attack), defense + fraction(talents.defense),
            speed + fraction(talents.speed)};
}

int ArenaPowerModelV2::ComputeBestTeamPower(const Team& candidates, int maxHeroes) {
    // A follower's power depends on the leader alone and is never negative, so each leader's best team is that
    // leader's strongest followers: there is no need to try every line-up.
    int64_t best = 0;
    for (const ArenaPowerHeroInput& leader : candidates) {
        if (!leader.hero) continue;
        std::vector<int> followers;
        for (const ArenaPowerHeroInput& other : candidates) {
            // Compared by address, so just the leader's own entry is left out.
            if (&other != &leader)
                followers.push_back(ComputeHeroPower(other, ComputeFollowerStats(leader, other), kFullTeam));
        }
        std::ranges::sort(followers, std::greater());
        // Relies on the descending sort to keep the strongest. If there are too few followers, it
        // pads with zeros, which add nothing: followers of 900, 700 and 400 with maxHeroes 3
        // contribute 1600.
        followers.resize(Clamp(maxHeroes, 1, kFullTeam) - 1);
        // Rated without any leader bonus, as ComputeEffectiveStats does for the first hero of a
        // team.
        int64_t power = ComputeHeroPower(leader);
        for (const int follower : followers) power += follower;
        best = std::max(best, power);
    }
    return SaturateToInt(best);
}

// Heroes are rated as part of a full team of three even when fewer are given, so team-wide skills
// keep their value. The 64-bit sum is cut to the int range at the end.
int ArenaPowerModelV2::ComputeTeamPower(const Team& team) {
    const std::vector<ArenaPowerStats> stats = ComputeEffectiveStats(team);
    int64_t power = 0;
    for (size_t i = 0; i < team.size(); ++i) power += ComputeHeroPower(team[i], stats[i], kFullTeam);
    return SaturateToInt(power);
}

std::vector<ArenaPowerStats> ArenaPowerModelV2::ComputeEffectiveStats(const Team& team) {
    std::vector<ArenaPowerStats> stats;
    for (const ArenaPowerHeroInput& input : team) {
        // While the list is still empty the input is the leader, who does not receive the bonus.
        stats.push_back(stats.empty() ? ComputePreLeaderStats(input) : ComputeFollowerStats(team.front(), input));
    }
    return stats;
}

int ArenaPowerModelV2::ComputeHeroPower(const ArenaPowerHeroInput& input, const ArenaPowerStats& stats, int teamSize) {
    if (!input.hero) return 0;
    const HeroData& hero = *input.hero;
    const int64_t baseWeight = StatWeight({hero.baseHP, hero.baseAttack, hero.baseDefense, hero.baseSpeed});
    const int64_t weight = StatWeight(stats);
    // Also protects the division by baseWeight below.
    if (baseWeight <= 0 || weight <= 0) return 0;

    const KitAxes axes = RateKit(input, Clamp(teamSize, 1, kFullTeam));
    const double pace = (axes.speedBoost + 1) * (hero.baseSpeed / 100.0);
    // Base defence of 100 gives 250. From 598 upwards the floor of 1 applies, which keeps the
    // divisor of the survival term positive.
    const double resistance = std::max(1.0, hero.baseDefense * -0.5 + 300.0);
    const double damage = (axes.attackBoost + 1) * ((axes.damage * hero.baseAttack) * pace);
    const double survival = ((axes.sustain + 1) * (hero.baseHP / resistance)) * SurvivalAxisWeight;
    const double control = (axes.control * pace) * kControlAxisWeight;
    const double support = (axes.support * pace) * TeamSupportAxisWeight;
    const double score = support + (control + (damage + survival));
    if (score <= 0) return 0;
    // Level, stars, gear and leader enter through this ratio alone: stats weighing 3200 against a
    // base of 1600 double the score.
    return RoundEven(((score * static_cast<double>(weight)) / static_cast<double>(baseWeight)) * DisplayScale);
}

int ArenaPowerModelV2::ComputeHeroPower(const ArenaPowerHeroInput& input) {
    return ComputeHeroPower(input, ComputePreLeaderStats(input), kFullTeam);
}

// Widened to double before multiplying, so the product is not rounded to float precision first.
int ArenaPowerModelV2::QuantizeBp(float fraction) { return RoundEven(double{fraction} * 10000.0); }

int ArenaPowerModelV2::RoundEven(double value) { return RoundToInt(value); }

// Divides and rounds to the nearest whole number, with halves going to the even neighbour: 5 / 2
// gives 2, 7 / 2 gives 4 and -7 / 2 gives -4. Throws when the denominator is below 1.
int ArenaPowerModelV2::RoundRatio(int64_t numerator, int64_t denominator) {
    if (denominator < 1) throw std::out_of_range("denominator");
    const int64_t quotient = numerator / denominator;
    const int64_t below = std::abs(numerator % denominator);
    // Comparing the two distances finds the half without doubling the remainder, which could
    // overflow.
    const int64_t above = denominator - below;
    const bool awayFromZero = below > above || (below == above && quotient % 2 != 0);
    return SaturateToInt(awayFromZero ? quotient + (numerator < 0 ? -1 : 1) : quotient);
}

}  // namespace qv
