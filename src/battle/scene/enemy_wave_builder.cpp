/*
 * Turns the chosen stage into the enemy units of its waves, and a relic boss into a series of its
 * own. The builder settles the stage to fight, the party's size and the dungeon rhythm when it is
 * constructed. For each wave it then fills in an EnemyBudget by dungeon or campaign rules, has it
 * build the units and, in a dungeon, reshapes them. ResolveEncounterRules derives the rules for
 * the whole fight from the same choice. Relic bosses bypass the builder and use plain waves from
 * the boss's background chapter.
 */
#include "battle/scene/enemy_wave_builder.h"

#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/math.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/stage_data.h"
#include "battle/scene/enemy_budget.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/owned_hero.h"
#include "core/power/hard_dungeon_balance.h"
#include "core/power/power_model.h"
#include "core/profile/player_profile.h"
#include "economy/gear_upgrade_manager.h"
#include "economy/leader_ability_upgrade_manager.h"
#include "events/boss/rules/boss_definition.h"

namespace qv {
namespace {

namespace Dungeon = DungeonWeeklyRotation;
namespace Factions = FactionCampaignProgression;

constexpr int kFullParty = 3;
// Stands in for an enemy's speed while the builder is constructed, before there are enemies to
// ask.
constexpr int kTypicalEnemySpeed = 95;
// A fraction like the bonus it caps: at 10, gear can make a hero at most eleven times as fast.
constexpr float kMaxGearBonus = 10;

// An unknown party is balanced as a full one.
int PartySize(const std::vector<OwnedHero>& party) { return party.empty() ? kFullParty : Count(party); }

// Never below 1: a stat of 3 at 0.1 rounds to 0 and is raised to 1.
int Scaled(int stat, float multiplier) { return std::max(1, RoundToInt(multiplier * stat)); }

// Fills the unit up to its new maximum, so it suits only units that have not fought yet.
void ScaleHealth(BattleUnit& unit, float multiplier) { unit.currentHP = unit.maxHP = Scaled(unit.maxHP, multiplier); }

bool IsHardCampaign(const StageChoice& choice) {
    return choice.hardTier && CampaignDifficultyProgression::SupportsChapter(choice.chapter);
}

// Null for an ordinary stage or an incomplete choice; the constructor then fights the chosen stage
// itself.
const StageData* AscendantEncounterStage(const StageChoice& choice) {
    if (!choice.chapter || !choice.stage) return nullptr;
    return Factions::ResolveAscendantEncounterStage(choice.chapter->chapterNumber, choice.stage->stageNumber);
}

// A fight that runs across the weekly reset keeps the element that it began with.
Element ResolveDungeonElement(const StageChoice& choice) {
    const BattleManager* battle = BattleManager::Instance();
    if (battle && battle->ActiveEncounterBossElement() && Dungeon::IsDungeonBossStage(choice.chapter, choice.stage)) {
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access): checked just before
        return *battle->ActiveEncounterBossElement();
    }
    // After the running battle the approved snapshot has the next say, and the clock decides only
    // when neither has an element.
    if (const auto approved = Dungeon::TryGetAuthoritySnapshot(choice.authorityStageId)) return approved->element;
    // Read once, so that both lookups below see the same moment even at the turn of a week.
    const DateTime now = Clock::UtcNow();
    return Dungeon::TryGetBossElement(choice.chapter, choice.stage, now).value_or(Dungeon::GetElement(now));
}

void Anchor(EnemyBudget& budget, ContentBalanceAnchor anchor) {
    budget.chapter = anchor.CampaignChapter;
    budget.stage = anchor.CampaignStage;
}

// Needs a chosen stage. That holds because _combatStage is null without one, and
// BuildEnemyUnitsForWave returns before it gets here.
void BalanceAsDungeon(EnemyBudget& budget, const StageChoice& choice) {
    const int stageNumber = choice.stage->stageNumber;
    // Without an anchor the budget keeps the balance numbers of the stage itself.
    if (const auto anchor = HardDungeonBalance::TryResolveAnchor(choice.chapter, stageNumber)) Anchor(budget, *anchor);
    budget.hardBalance = Dungeon::UsesHardCampaignBalance(choice.chapter);
    budget.dungeonStrength = Dungeon::EnemyStrengthMultiplierForStage(choice.chapter, choice.stage);
    if (HardDungeonBalance::SupportsChapter(choice.chapter)) {
        budget.dungeonPressure =
            HardDungeonBalance::EncounterPressureMultiplier(stageNumber, ResolveDungeonElement(choice));
    }
}

void BalanceAsCampaign(EnemyBudget& budget, const StageChoice& choice) {
    const int chapterNumber = choice.chapter->chapterNumber;
    budget.plainCampaign = true;
    budget.hardBalance = IsHardCampaign(choice);
    // The chapters of the main story on normal difficulty, so neither hard ones nor those of a
    // faction.
    budget.normalMainCampaign = !budget.hardBalance && !Factions::IsFactionChapter(chapterNumber);
    if (!AscendantEncounterStage(choice)) return;

    // An ascendant encounter is balanced as hard whether or not the hard tier is chosen, and on
    // its anchor's numbers if it has one.
    budget.hardBalance = true;
    budget.ascendantShape = Factions::ResolveAscendantEncounterShape(chapterNumber, choice.stage->stageNumber);
    if (const auto found = Factions::TryResolveBalanceAnchor(chapterNumber, choice.stage->stageNumber)) {
        Anchor(budget, found->anchor);
    }
}

int SpeedWithGear(const OwnedHero& hero, const PlayerProfile* profile) {
    // Level and stars are held to their valid ranges before the lookup.
    const int speed =
        hero.data->GetSpeed(Clamp(hero.level, 1, HeroData::kMaxLevel), Clamp(hero.stars, 1, HeroData::MAX_STARS));
    const float bonus = profile ? GearUpgradeManager::GetEquippedPercentBonuses(*profile, hero.data->name).spdPct : 0;
    // A bonus that is not a finite number counts as none. A speed of 100 with a bonus of 0.2
    // becomes 120.
    return Scaled(speed, 1 + (std::isfinite(bonus) ? Clamp(bonus, 0.0f, kMaxGearBonus) : 0.0f));
}

// On the chapter's plain balance, with no dungeon, hard or faction rules.
BattleUnits BuildAddWaveFromStage(const ChapterData& chapter, int stageNumber, int partySize) {
    // A number past the end takes the chapter's last stage: 12 in a chapter of ten gives the
    // tenth.
    const StageData* stage = chapter.StageAt(Clamp(stageNumber, 1, Count(chapter.stages)));
    if (!stage) return {};
    const EnemyBudget budget{
        .chapter = chapter.chapterNumber, .stage = stage->BalanceStageNumber(), .partySize = partySize};
    // Only the stage's first wave is used.
    return budget.BuildWave(*stage, 0);
}

std::vector<BattleUnits> BuildBossAddWaves(const BossDefinition& boss, int bossStage, int partySize) {
    // Without a background chapter the boss comes alone.
    if (!boss.backgroundChapter) return {};
    const auto build = [&](int offset) {
        // Saturating, so the largest stage number does not overflow when 1 is added.
        return BuildAddWaveFromStage(*boss.backgroundChapter, SaturatingAdd(bossStage, offset), partySize);
    };
    BattleUnits first = build(0);
    BattleUnits second = build(1);
    // If one of the two stages yields nothing, the other fills both waves, so there are either two
    // or none. It is built again rather than copied, because a copied wave would point at the same
    // units and share their damage.
    if (first.empty()) first = build(1);
    if (second.empty()) second = build(0);
    if (first.empty()) return {};
    return {first, second};
}

// The stage multiplier raises health, attack and defense but not speed: at 1.5, 1000 base health
// becomes 1500.
BattleUnitPtr BuildRelicBoss(const BossDefinition& boss, int stage) {
    const float multiplier = boss.GetStatMultiplier(stage);
    auto unit = std::make_shared<BattleUnit>(
        boss.displayName, boss.portrait, boss.battlePrefab, true, RoundToInt(multiplier * boss.baseHP),
        RoundToInt(multiplier * boss.baseAttack), RoundToInt(multiplier * boss.baseDefense), boss.baseSpeed, false);
    unit->enemyElement = boss.element;
    return unit;
}

}  // namespace

StageChoice StageChoice::Selected(std::string authorityStageId) {
    return {CampaignContext::SelectedChapter(), CampaignContext::SelectedStage(),
            CampaignDifficultyProgression::IsHardActive(), std::move(authorityStageId)};
}

// _combatStage is worked out from _choice, so the class must declare _choice first; members are
// initialized in the order of their declaration.
EnemyWaveBuilder::EnemyWaveBuilder(StageChoice choice, const std::vector<OwnedHero>& party)
    : _choice(std::move(choice)), _combatStage(AscendantEncounterStage(_choice)), _playerPartySize(PartySize(party)) {
    if (!_combatStage) _combatStage = _choice.stage;
    ConfigureDungeonOverpowerRhythm(party);
}

int EnemyWaveBuilder::GetWaveCount() const { return _combatStage ? _combatStage->GetWaveCount() : 0; }

// Every call builds new units from a new budget, so asking for a wave again does not touch units
// already handed out.
BattleUnits EnemyWaveBuilder::BuildEnemyUnitsForWave(int waveIndex) const {
    if (!_combatStage) return {};
    const ChapterData* chapter = _choice.chapter;
    const bool dungeon = Dungeon::IsDungeonChapter(chapter);
    EnemyBudget budget{
        .chapter = _combatStage->ResolveBalanceChapterNumber(chapter ? chapter->GameplayChapterNumber() : 1),
        .stage = _combatStage->BalanceStageNumber(),
        .partySize = _playerPartySize,
        .campaignSpeedScaling = chapter != nullptr};
    if (dungeon) {
        BalanceAsDungeon(budget, _choice);
    } else if (chapter) {
        BalanceAsCampaign(budget, _choice);
    }

    const BattleUnits enemies = budget.BuildWave(*_combatStage, waveIndex);
    for (const BattleUnitPtr& enemy : enemies) {
        if (dungeon) ShapeForDungeon(*enemy, waveIndex);
        enemy->useHardCampaignPresentation = enemy->isBoss && IsHardCampaign(_choice);
    }
    return enemies;
}

// The order of the steps matters. The rhythm adjusts to the party first, then the fixed speed of
// the final boss or the cap of the waves before it has the last word on speed.
void EnemyWaveBuilder::ShapeForDungeon(BattleUnit& enemy, int waveIndex) const {
    const ChapterData* chapter = _choice.chapter;
    enemy.enemyElement = ResolveDungeonElement(_choice);
    // A blend of 0 means that the rhythm does not apply to this party or stage.
    if (_rhythm.blend > 0) {
        // Resolved again for each enemy, since the result depends on that enemy's own speed.
        const auto rhythm = Dungeon::ResolveOverpowerRhythm(_rhythm.partyRatio, _rhythm.fastestPartySpeed, enemy.speed);
        enemy.attack = Scaled(enemy.attack, rhythm.attackMultiplier);
        enemy.speed = rhythm.enemySpeed;
    }
    if (Dungeon::IsFinalStageBossWave(chapter, _combatStage, waveIndex)) enemy.speed = Dungeon::FinalStageBossSpeed;
    if (Dungeon::IsFinalStagePreBossWave(chapter, _combatStage, waveIndex)) {
        ScaleHealth(enemy, Dungeon::FinalStagePreBossHealthMultiplier(waveIndex));
        enemy.attack = Scaled(enemy.attack, Dungeon::FinalStagePreBossAttackMultiplier(waveIndex));
        // Only ever slows an enemy down; one already below the cap keeps its speed.
        enemy.speed = std::min(enemy.speed, Dungeon::FinalStagePreBossSpeedCap);
    }
    if (enemy.isBoss && Dungeon::IsDungeonBossStage(chapter, _combatStage) &&
        Dungeon::IsPrimaryDungeonChapter(chapter)) {
        ScaleHealth(enemy, Dungeon::BossHealthMultiplierForStage(_combatStage));
    }
}

void EnemyWaveBuilder::ConfigureDungeonOverpowerRhythm(const std::vector<OwnedHero>& party) {
    const StageData* stage = _choice.stage;
    // Every early return leaves _rhythm as it was, so ShapeForDungeon sees no blend from this
    // party.
    if (!Dungeon::IsPrimaryDungeonChapter(_choice.chapter) || !stage || party.empty()) return;
    if (!Dungeon::UsesOverpowerRhythm(stage->stageNumber)) return;

    const auto profile = GameServices::Player();
    const int partyPower = PowerModel::ComputePartyCP(party, profile.get());
    const int balanceChapter = stage->ResolveBalanceChapterNumber(_choice.chapter->GameplayChapterNumber());
    // A figure set on the stage itself goes before the computed one.
    const int recommended = stage->recommendedPower > 0
                                ? stage->recommendedPower
                                : PowerModel::ComputeRecommendedCP(balanceChapter, stage->BalanceStageNumber());
    if (partyPower < 1 || recommended < 1) return;

    // The guard above keeps the divisor positive. A party of 1500 against 1000 has a ratio of 1.5.
    _rhythm.partyRatio = static_cast<float>(partyPower) / recommended;
    _rhythm.fastestPartySpeed = ResolveFastestPartyCombatSpeed(party, profile.get());
    _rhythm.blend =
        Dungeon::ResolveOverpowerRhythm(_rhythm.partyRatio, _rhythm.fastestPartySpeed, kTypicalEnemySpeed).blend;
}

int EnemyWaveBuilder::ResolveFastestPartyCombatSpeed(const std::vector<OwnedHero>& party,
                                                     const PlayerProfile* profile) {
    const HeroData* leader = nullptr;
    float leaderBonus = 0;
    int fastest = 0;
    for (const OwnedHero& hero : party) {
        if (!hero.data) continue;
        // The first hero with data is the leader, whose bonus reaches the heroes after it that the
        // ability applies to; its own speed is counted without it. With a leader at 105, a bonus
        // of 0.1 and a second hero at 100, the fastest is 110.
        const bool led = leader && leader->leaderAbility.AppliesTo(hero.data);
        fastest = std::max(fastest, Scaled(SpeedWithGear(hero, profile), led ? 1 + leaderBonus : 1.0f));
        if (leader) continue;
        leader = hero.data;
        // Without a profile the leader's ability counts as level 1.
        leaderBonus = LeaderAbilityUpgradeManager::ScaleBonus(
            leader->leaderAbility.speedBonusPct, profile ? profile->GetLeaderAbilityLevel(leader->name) : 1);
    }
    return fastest;
}

EncounterRules EnemyWaveBuilder::ResolveEncounterRules() const {
    const auto& [chapter, stage, hardTier, authorityStageId] = _choice;
    // Outside dungeons only the campaign's pressure is set, and the rest keeps its defaults.
    if (!Dungeon::IsDungeonChapter(chapter)) return {.campaignPressureEnabled = true};

    EncounterRules rules{.campaignPressureEnabled = Dungeon::UsesHardCampaignBalance(chapter)};
    if (!Dungeon::IsDungeonBossStage(chapter, stage)) return rules;
    // The approved snapshot goes before the clock, so the fight keeps the element and week that it
    // was approved with.
    auto snapshot = Dungeon::TryGetAuthoritySnapshot(authorityStageId);
    if (!snapshot) snapshot = Dungeon::TryGetEncounterSnapshot(chapter, stage, Clock::UtcNow());
    if (snapshot) {
        rules.bossElement = snapshot->element;
        rules.dungeonWeekIndex = snapshot->week;
    }
    if (Dungeon::IsPrimaryDungeonChapter(chapter))
        rules.bossDamageMultiplier = Dungeon::BossDamageMultiplierForStage(stage);
    return rules;
}

std::vector<BattleUnits> BuildRelicBossWaves(const BossDefinition& boss, int bossStage,
                                             const std::vector<OwnedHero>& party) {
    std::vector<BattleUnits> waves = BuildBossAddWaves(boss, bossStage, PartySize(party));
    // The boss goes last and alone, which makes three waves with a background chapter that yields
    // enemies and one without.
    waves.push_back({BuildRelicBoss(boss, bossStage)});
    return waves;
}

}  // namespace qv
