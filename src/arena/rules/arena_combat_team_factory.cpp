/*
 * Builds battle units from a frozen team in stages, each of which can refuse it. TryBuildTeam
 * first validates the snapshot, then resolves each hero against the local database, then computes
 * the team power and compares it with the frozen one. Only after that are stats computed and units
 * made. The hash functions write the team or the local definitions as a canonical text and hash
 * it, which gives telemetry something to compare. Snapshot, inputs, stats and units all share one
 * slot order.
 */
#include "arena/rules/arena_combat_team_factory.h"

#include "arena/rules/arena_ticket_codec.h"
#include "base/collections.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/hero_database.h"
#include "core/power/arena_power_model_v2.h"

namespace qv {
namespace {

using Contract = ArenaCombatSnapshotContract;

// Multipliers, magnitudes and leader bonuses pass through the power model's own quantizer before
// they enter a hashed text, so there is no second rounding rule to keep in step.
constexpr auto Bp = ArenaPowerModelV2::QuantizeBp;
constexpr const char* kMissing = "|missing=1";

// The text is hashed, so keys, their order and their format are part of the result: changing any
// of them changes LocalKitHash for an unchanged kit. Enums are written as numbers, so renumbering
// one changes the hash while renaming a value does not.
std::string DescribeSkill(const SkillData* skill) {
    if (!skill) return kMissing;
    return fmt::format("|asset={}|type={}|target={}|damage_bp={}|heal_bp={}|cooldown={}|target_effect={}|target_bp={}"
                       "|target_duration={}|ally_effect={}|ally_bp={}|ally_duration={}",
                       skill->name, fmt::underlying(skill->skillType), fmt::underlying(skill->targetType),
                       Bp(skill->damageMultiplier), Bp(skill->healMultiplier), skill->cooldownTurns,
                       fmt::underlying(skill->targetEffect), Bp(skill->targetEffectMagnitude),
                       skill->targetEffectDuration, fmt::underlying(skill->selfOrAllyEffect),
                       Bp(skill->selfOrAllyMagnitude), skill->selfOrAllyDuration);
}

std::string DescribeLeader(const LeaderAbility& leader) {
    // Without a bonus the target, faction and element are left out, so differences in them do not
    // change the hash.
    if (!leader.HasAnyBonus()) return "|leader_missing=1";
    return fmt::format("|leader_hp_bp={}|leader_attack_bp={}|leader_defense_bp={}|leader_speed_bp={}|leader_target={}"
                       "|leader_faction={}|leader_element={}",
                       Bp(leader.hpBonusPct), Bp(leader.attackBonusPct), Bp(leader.defenseBonusPct),
                       Bp(leader.speedBonusPct), fmt::underlying(leader.target), fmt::underlying(leader.targetFaction),
                       fmt::underlying(leader.targetElementGroup));
}

std::string DescribeKit(const HeroData* hero) {
    if (!hero) return kMissing;
    std::string text = fmt::format("|asset={}|hp={}|attack={}|defense={}|speed={}|faction={}|element={}", hero->name,
                                   hero->baseHP, hero->baseAttack, hero->baseDefense, hero->baseSpeed,
                                   fmt::underlying(hero->GetFactionGroup()), fmt::underlying(hero->element));
    // Writes exactly three entries whatever the list holds. A hero with two skills ends with
    // "|skill=2|missing=1", and a fourth skill would not show in the text. HashLocalKits can be
    // called directly, without the count check in ResolveInputs.
    for (int index = 0; index < Contract::SkillsPerHero; ++index) {
        const SkillData* skill = index < Count(hero->skills) ? hero->skills[index] : nullptr;
        text += fmt::format("|skill={}{}", index, DescribeSkill(skill));
    }
    return text + DescribeLeader(hero->leaderAbility);
}

// One input for each slot, unless `error` is set.
std::vector<ArenaPowerHeroInput> ResolveInputs(const ArenaTeamCombatSnapshot& snapshot, std::string& error) {
    // Tested on its own, because with an empty database every hero would otherwise be reported as
    // unknown.
    if (HeroDatabase::AllHeroes().empty()) {
        error = "Hero database is unavailable for the Arena snapshot.";
        return {};
    }
    std::vector<ArenaPowerHeroInput> inputs;
    for (const ArenaHeroCombatSnapshot& hero : snapshot.heroes) {
        const HeroData* definition = HeroDatabase::Resolve(hero.heroId);
        // The name must equal the frozen id, so a definition that Resolve finds under a different
        // name is refused rather than used in its place.
        if (!definition || definition->name != hero.heroId) {
            error = "Arena snapshot contains an unknown hero: " + hero.heroId + ".";
            return {};
        }
        if (Count(definition->skills) != Contract::SkillsPerHero) {
            error = "Arena hero kit does not match the combat contract: " + hero.heroId + ".";
            return {};
        }
        // The bonuses are passed by position: health, attack, defense, speed.
        inputs.emplace_back(definition, hero.level, hero.stars,
                            std::vector{hero.hpBonusBp, hero.attackBonusBp, hero.defenseBonusBp, hero.speedBonusBp},
                            hero.skillLevels, hero.leaderLevel);
    }
    return inputs;
}

// Runs before the power is judged, so a team refused for its power still carries all hashes. The
// first two hashes depend on the snapshot alone and the third on local definitions alone, which
// helps to tell a different team from different hero data.
void Diagnose(const ArenaTeamCombatSnapshot& snapshot, const std::vector<ArenaPowerHeroInput>& inputs,
              ArenaTeamBuildDiagnostics& diagnostics) {
    std::vector<const HeroData*> definitions;
    definitions.reserve(inputs.size());
    for (const ArenaPowerHeroInput& input : inputs) definitions.push_back(input.hero);
    diagnostics.OrderedHeroHash = ArenaCombatTeamFactory::HashOrderedHeroes(snapshot);
    diagnostics.FrozenBuildHash = ArenaCombatTeamFactory::HashFrozenBuild(snapshot);
    diagnostics.LocalKitHash = ArenaCombatTeamFactory::HashLocalKits(definitions);
    diagnostics.ComputedPower = ArenaPowerModelV2::ComputeTeamPower(inputs);
    diagnostics.PowerMismatch = diagnostics.ComputedPower != snapshot.teamPower;
}

}  // namespace

ArenaTeamBuild ArenaCombatTeamFactory::TryBuildTeam(const ArenaTeamCombatSnapshot& snapshot, bool isPlayer) {
    // Expected power and snapshot hash are filled in before the first check, so even a team that
    // fails at once can be identified.
    ArenaTeamBuild build{.diagnostics = {.ExpectedPower = snapshot.teamPower, .SnapshotHash = snapshot.snapshotHash}};
    // The side fixes the role that the snapshot must state, so a defender's team cannot be built
    // as the player's.
    const char* role = isPlayer ? Contract::AttackerRole : Contract::DefenderRole;
    if (!Contract::TryValidateTeam(&snapshot, role, nullptr, build.error)) return build;
    const std::vector<ArenaPowerHeroInput> inputs = ResolveInputs(snapshot, build.error);
    // A build converts to true only while its error is empty, so this catches a failure from
    // ResolveInputs.
    if (!build) return build;

    Diagnose(snapshot, inputs, build.diagnostics);
    // The comparison is exact: a difference of a single point refuses the team, and no units are
    // made.
    if (build.diagnostics.PowerMismatch) {
        build.error = "Arena team power does not match its frozen loadout.";
        return build;
    }

    const std::vector<ArenaPowerStats> stats = ArenaPowerModelV2::ComputeEffectiveStats(inputs);
    for (size_t slot = 0; slot < inputs.size(); ++slot) {
        const ArenaHeroCombatSnapshot& hero = snapshot.heroes[slot];
        auto unit = std::make_shared<BattleUnit>(*inputs[slot].hero, hero.level, isPlayer, hero.stars);
        // These stats come from the same inputs whose power was just confirmed, gear bonuses
        // included.
        unit->SetAuthoritativeCombatStats(stats[slot]);
        unit->SetCombatAbilityLevels(hero.skillLevels, hero.leaderLevel);
        build.units.push_back(std::move(unit));
        // Telemetry keeps a pointer to the hero definition, not a copy, so the definition has to
        // outlive this build.
        build.telemetryHeroes.push_back({.data = inputs[slot].hero, .level = hero.level, .stars = hero.stars});
    }
    return build;
}

// Covers only the heroes and their slots. The same heroes in another order give another hash,
// while a change of level does not.
std::string ArenaCombatTeamFactory::HashOrderedHeroes(const ArenaTeamCombatSnapshot& snapshot) {
    std::string text = fmt::format("arena-ordered-heroes-v1|count={}", snapshot.heroCount);
    for (size_t slot = 0; slot < snapshot.heroes.size(); ++slot) {
        text += fmt::format("|slot={}|hero={}", slot, snapshot.heroes[slot].heroId);
    }
    return ArenaTicketCodec::HashCanonical(text);
}

// Hero ids are not part of this text, so two teams with equal numbers but different heroes hash
// alike; HashOrderedHeroes tells them apart. Each hero needs three skill levels, or at() throws.
// TryBuildTeam has validated that beforehand, and other callers must do the same.
std::string ArenaCombatTeamFactory::HashFrozenBuild(const ArenaTeamCombatSnapshot& snapshot) {
    std::string text = fmt::format("arena-frozen-build-v1|count={}", snapshot.heroCount);
    for (size_t slot = 0; slot < snapshot.heroes.size(); ++slot) {
        const ArenaHeroCombatSnapshot& hero = snapshot.heroes[slot];
        text += fmt::format("|slot={}|level={}|stars={}|hp_bp={}|attack_bp={}|defense_bp={}|speed_bp={}|skill0={}"
                            "|skill1={}|skill2={}|leader={}",
                            slot, hero.level, hero.stars, hero.hpBonusBp, hero.attackBonusBp, hero.defenseBonusBp,
                            hero.speedBonusBp, hero.skillLevels.at(0), hero.skillLevels.at(1), hero.skillLevels.at(2),
                            hero.leaderLevel);
    }
    return ArenaTicketCodec::HashCanonical(text);
}

// A null definition is written as missing and still takes its slot, so the later heroes keep their
// numbers.
std::string ArenaCombatTeamFactory::HashLocalKits(const std::vector<const HeroData*>& definitions) {
    std::string text = fmt::format("arena-local-kit-v1|count={}", definitions.size());
    for (size_t slot = 0; slot < definitions.size(); ++slot) {
        text += fmt::format("|slot={}{}", slot, DescribeKit(definitions[slot]));
    }
    return ArenaTicketCodec::HashCanonical(text);
}

}  // namespace qv
