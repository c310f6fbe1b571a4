// Turns a stage's authored enemies into units with balanced numbers. A stage has one budget, split between health,
// attack and defence and shared among all its enemies: the authored numbers set the proportions, the balance curves the
// totals. The battle scene and the balance benchmark both build their waves here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/rules/battle_types.h"
#include "core/enums.h"

namespace qv {

struct BossDefinition;
struct ChapterData;
struct EncounterRules;
struct OwnedHero;
struct PlayerProfile;
struct StageData;

// Which stage is fought. The chapter and the stage may be null.
struct StageChoice {
    const ChapterData* chapter = nullptr;
    const StageData* stage = nullptr;
    bool hardTier = false;
    // The id that the backend approved; a dungeon's carries its week.
    std::string authorityStageId;

    // What CampaignContext holds.
    static StageChoice Selected(std::string authorityStageId);
    // The stage that a battle's approved id names ("3-7", "Hard_3-7", a weekly dungeon's "Dungeon_12_4" or
    // "Dungeon_sunkenSun_12_4", a faction campaign's "21-4"); nothing for an id that names none.
    static std::optional<StageChoice> ForBattleStage(std::string_view stageId);
};

// For a campaign, faction or dungeon stage.
class EnemyWaveBuilder {
public:
    // `profile` owns the party's gear and leader levels, which a dungeon's rhythm weighs; none gives bare numbers.
    EnemyWaveBuilder(StageChoice choice, const std::vector<OwnedHero>& party, const PlayerProfile* profile);

    const StageChoice& Choice() const { return _choice; }
    void SetAuthorityStageId(std::string stageId) { _choice.authorityStageId = std::move(stageId); }
    // The stage whose enemies are fought: an ascendant stage borrows a story stage's. Null without a stage.
    const StageData* CombatStage() const { return _combatStage; }
    int GetWaveCount() const;
    // New units each time; none past the last wave.
    BattleUnits BuildEnemyUnitsForWave(int waveIndex) const;
    // What to start the battle with.
    EncounterRules ResolveEncounterRules() const;

    // With gear and the leader's bonus; 0 for an empty party.
    static int ResolveFastestPartyCombatSpeed(const std::vector<OwnedHero>& party, const PlayerProfile* profile);

private:
    // Against a party that far outclasses a dungeon stage, enemies act more often and hit softer.
    struct OverpowerRhythm {
        float partyRatio = 0;
        int fastestPartySpeed = 0;
        float blend = 0;
    };

    void ConfigureDungeonOverpowerRhythm(const std::vector<OwnedHero>& party, const PlayerProfile* profile);
    void ShapeForDungeon(BattleUnit& enemy, int waveIndex) const;

    StageChoice _choice;
    const StageData* _combatStage = nullptr;
    int _playerPartySize = 0;
    OverpowerRhythm _rhythm;
    // Fixed when the fight is built, so that a fight across the weekly reset keeps the element it began with.
    std::optional<Element> _dungeonBossElement;
    int _dungeonWeek = -1;
    Element _dungeonElement = Element::Earth;
};

// Every wave of a relic boss fight. The last holds the boss alone; two waves from the boss's background chapter come
// before it, if that has any enemies.
std::vector<BattleUnits> BuildRelicBossWaves(const BossDefinition& boss, int bossStage,
                                             const std::vector<OwnedHero>& party);

}  // namespace qv
