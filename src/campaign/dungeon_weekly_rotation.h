// The rule book of the weekly dungeons: chapters of ten stages that cost no energy, are won once a week, and end in a
// boss whose element changes every Monday at 00:00 UTC. A null chapter or stage gives the neutral answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/color.h"
#include "base/date_time.h"
#include "core/enums.h"

namespace qv {

struct ChapterData;
struct PlayerProfile;
struct StageData;

namespace DungeonWeeklyRotation {

inline constexpr int PrimaryDungeonChapterNumber = 10;
inline constexpr int SunkenSunDungeonChapterNumber = 11;
inline constexpr std::string_view PrimaryDungeonId = "crypt";
inline constexpr std::string_view SunkenSunDungeonId = "sunkenSun";
inline constexpr std::string_view UnlockRequirementStageId = "3-10";
inline constexpr int UnlockRequirementChapter = 3;
inline constexpr std::string_view SunkenSunUnlockRequirementStageId = "9-10";
inline constexpr int EnergyCost = 0;
inline constexpr std::string_view PrimaryDungeonAssetPath = "Assets/Data/Chapters/Chapter_Dungeon_Test.asset";
inline constexpr std::string_view SunkenSunDungeonAssetPath = "Assets/Data/Chapters/Chapter_Dungeon_SunkenSun.asset";

inline constexpr float BossHealthMultiplier = 1.1f;
inline constexpr float BossDamageMultiplier = 1.05f;
inline constexpr float EarlyGateBossHealthMultiplier = 1.05f;
inline constexpr float EarlyGateBossDamageMultiplier = 1.025f;
inline constexpr float FinalStageBossHealthMultiplier = 1.25f;
inline constexpr float FinalStageBossDamageMultiplier = 1.075f;
inline constexpr float FinalStageWaveOneHealthMultiplier = 0.95f;
inline constexpr float FinalStageWaveOneAttackMultiplier = 0.85f;
inline constexpr float FinalStageWaveTwoHealthMultiplier = 0.75f;
inline constexpr float FinalStageWaveTwoAttackMultiplier = 0.80f;
inline constexpr int FinalStagePreBossSpeedCap = 110;
inline constexpr int FinalStageBossSpeed = 149;
inline constexpr float StageSixEnemyStrengthMultiplier = 0.92f;
inline constexpr float StageSevenEnemyStrengthMultiplier = 0.95f;

inline constexpr int RhythmFirstStage = 4;
inline constexpr int RhythmLastStage = 5;
inline constexpr float RhythmBlendStartPartyRatio = 1.35f;
inline constexpr float RhythmFullPartyRatio = 1.7f;
inline constexpr float RhythmTargetPartySpeedRatio = 0.95f;
inline constexpr int RhythmMinimumEnemySpeed = 180;
inline constexpr int RhythmMaximumEnemySpeed = 220;
inline constexpr float RhythmPressureRetention = 0.96f;

// The boss element that a fight is played against, and the week it belongs to.
struct EncounterSnapshot {
    Element element = Element::Earth;
    int week = -1;
    bool operator==(const EncounterSnapshot&) const = default;
};

// Against an overpowered squad, enemies act more often and hit proportionally softer.
struct OverpowerRhythm {
    float blend = 0;
    int enemySpeed = 1;
    float attackMultiplier = 1;
};

// Chapters
bool IsDungeonChapter(const ChapterData* chapter);
bool IsPrimaryDungeonChapter(const ChapterData* chapter);
bool UsesHardCampaignBalance(const ChapterData* chapter);
std::string GetDungeonId(const ChapterData* chapter);
std::string GetProgressStageId(const ChapterData* chapter, int stageNumber);
// The dungeon chapter of that number or dungeon id; null for any other.
const ChapterData* LoadChapter(int chapterNumber);
const ChapterData* LoadChapter(std::string_view dungeonId);

// Progress. What an overload leaves out is the selected chapter and the current player.
bool IsUnlocked(const ChapterData* chapter, const PlayerProfile& profile);
bool IsUnlocked(const PlayerProfile& profile);  // the primary dungeon, whatever is selected
bool IsUnlocked();
bool IsStageClearedThisWeek(const ChapterData* chapter, int stageNumber, const PlayerProfile& profile);
bool IsStageClearedThisWeek(int stageNumber, const PlayerProfile& profile);
bool IsStageClearedThisWeek(int stageNumber);
bool CanPlayStage(const ChapterData* chapter, int stageNumber, const PlayerProfile& profile);
bool CanPlayStage(int stageNumber, const PlayerProfile& profile);
bool CanPlayStage(int stageNumber);

// Enemies
bool IsDungeonBossStage(const ChapterData* chapter, const StageData* stage);
bool IsFinalStagePreBossWave(const ChapterData* chapter, const StageData* stage, int waveIndex);
bool IsFinalStageBossWave(const ChapterData* chapter, const StageData* stage, int waveIndex);
float FinalStagePreBossHealthMultiplier(int waveIndex);
float FinalStagePreBossAttackMultiplier(int waveIndex);
float BossHealthMultiplierForStage(const StageData* stage);
float BossDamageMultiplierForStage(const StageData* stage);
float EnemyStrengthMultiplierForStage(const ChapterData* chapter, const StageData* stage);
bool UsesOverpowerRhythm(int stageNumber);
OverpowerRhythm ResolveOverpowerRhythm(float partyPowerRatio, int fastestPartySpeed, int baseEnemySpeed);

// The calendar
DateTime RotationEpochUtc();
int GetWeekIndex(DateTime utc);
Element GetElementForWeek(int week);
Element GetElement(DateTime utc);
DateTime GetNextResetUtc(DateTime utc);
std::string FormatRemaining(DateTime utc);
std::string GetDisplayName(Element element);
Color GetAccentColor(Element element);

// Freezes the selected boss stage's element, so that a reset while the squad is picked does not change the fight.
void BeginHeroSelectionSnapshot();
// What it freezes; a week below 0 forgets it.
void FreezeSelectionSnapshot(const ChapterData* chapter, const StageData* stage, int week);
std::optional<EncounterSnapshot> TryGetSelectionSnapshot(const ChapterData* chapter, const StageData* stage);
// The element that squad selection plays against; nothing outside that screen or in another game mode.
std::optional<Element> TryGetActiveBossElement();
std::optional<Element> TryGetBossElement(const ChapterData* chapter, const StageData* stage, DateTime utc);
std::optional<EncounterSnapshot> TryGetEncounterSnapshot(const ChapterData* chapter, const StageData* stage,
                                                         DateTime utc);
// Reads the week out of the stage id that the server approved.
std::optional<EncounterSnapshot> TryGetAuthoritySnapshot(std::string_view authorityStageId);

}  // namespace DungeonWeeklyRotation
}  // namespace qv
