// The dungeons' chapters, what may be played in them, and how their enemies are tuned.
#include "campaign/dungeon_weekly_rotation.h"

#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/meter_tick.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/rules/chapter_data.h"
#include "core/power/hard_dungeon_balance.h"
#include "core/profile/current_player.h"
#include "core/profile/player_profile.h"

namespace qv::DungeonWeeklyRotation {
namespace {

constexpr int kEarlyGateStage = 3;
constexpr int kFinalStage = 10;

// False for a null stage, which is how the multipliers below fall back to their ordinary values.
bool IsStage(const StageData* stage, int number) { return stage && stage->stageNumber == number; }

// The index of the boss wave of the primary dungeon's last stage, when other waves come before it.
std::optional<int> FinalBossWave(const ChapterData* chapter, const StageData* stage) {
    // IsStage rules out a null stage before its waves are read. Three waves give index 2, while a
    // single wave gives nothing.
    if (!IsPrimaryDungeonChapter(chapter) || !IsStage(stage, kFinalStage) || stage->waves.size() < 2)
        return std::nullopt;
    return Count(stage->waves) - 1;
}

}  // namespace

// A chapter must use configured stages only, whatever its number or id. Beyond that, one of the
// two known numbers or any dungeon id that is not blank will do.
bool IsDungeonChapter(const ChapterData* chapter) {
    if (!chapter || !chapter->configuredStagesOnly) return false;
    return chapter->chapterNumber == PrimaryDungeonChapterNumber ||
           chapter->chapterNumber == SunkenSunDungeonChapterNumber || !IsBlank(chapter->dungeonId);
}

// The id is compared without regard to case, so a dungeon with another number and the id "Crypt"
// is primary too.
bool IsPrimaryDungeonChapter(const ChapterData* chapter) {
    return IsDungeonChapter(chapter) && (chapter->chapterNumber == PrimaryDungeonChapterNumber ||
                                         EqualsIgnoreCase(chapter->dungeonId, PrimaryDungeonId));
}

// The Sunken Sun gets this balance by its number alone; any other dungeon needs the flag in its
// data.
bool UsesHardCampaignBalance(const ChapterData* chapter) {
    return IsDungeonChapter(chapter) &&
           (chapter->usesHardCampaignBalance || chapter->chapterNumber == SunkenSunDungeonChapterNumber);
}

// A chapter without an id of its own is named by its number: 11 gives "sunkenSun", and every other
// number gives "crypt", even for a chapter that is not a dungeon. Null gives an empty string.
std::string GetDungeonId(const ChapterData* chapter) {
    if (!chapter) return {};
    return OrElse(Trim(chapter->dungeonId),
                  chapter->chapterNumber == SunkenSunDungeonChapterNumber ? SunkenSunDungeonId : PrimaryDungeonId);
}

// Stage numbers are held to 1 through 10, so chapter 11 with stage 14 gives the id of its stage
// 10. A null chapter stands for the primary dungeon.
std::string GetProgressStageId(const ChapterData* chapter, int stageNumber) {
    return StagePosition{chapter ? chapter->chapterNumber : PrimaryDungeonChapterNumber,
                         Clamp(stageNumber, 1, kFinalStage)}
        .Id();
}

const ChapterData* LoadChapter(int chapterNumber) {
    if (chapterNumber == PrimaryDungeonChapterNumber) return ChapterData::Load(PrimaryDungeonAssetPath);
    if (chapterNumber == SunkenSunDungeonChapterNumber) return ChapterData::Load(SunkenSunDungeonAssetPath);
    return nullptr;
}

// Matches against the id that the loaded chapter reports, including its fallback, and the match is
// case-sensitive. A chapter that does not load is passed over.
const ChapterData* LoadChapter(std::string_view dungeonId) {
    for (const int number : {PrimaryDungeonChapterNumber, SunkenSunDungeonChapterNumber}) {
        const ChapterData* chapter = LoadChapter(number);
        if (chapter && GetDungeonId(chapter) == dungeonId) return chapter;
    }
    return nullptr;
}

// An unlock stage written in the chapter's data wins. Otherwise a dungeon on the hard balance asks
// for "9-10" and everything else, null included, for "3-10".
bool IsUnlocked(const ChapterData* chapter, const PlayerProfile& profile) {
    const std::string authored = chapter ? Trim(chapter->dungeonUnlockStageId) : "";
    const std::string_view usual =
        UsesHardCampaignBalance(chapter) ? SunkenSunUnlockRequirementStageId : UnlockRequirementStageId;
    return profile.IsStageCleared(OrElse(authored, usual));
}

bool IsUnlocked(const PlayerProfile& profile) { return IsUnlocked(nullptr, profile); }

bool IsUnlocked() {
    const auto player = CurrentPlayer::Get();
    return player && IsUnlocked(CampaignContext::SelectedChapter(), *player);
}

// Checks no date: it reads the stage's stars from the profile and depends on DungeonProgressStore
// having wiped them when the week changed. At least one star is needed.
bool IsStageClearedThisWeek(const ChapterData* chapter, int stageNumber, const PlayerProfile& profile) {
    return CampaignDifficultyProgression::GetStarsForKey(profile, GetProgressStageId(chapter, stageNumber)) > 0;
}

bool IsStageClearedThisWeek(int stageNumber, const PlayerProfile& profile) {
    return IsStageClearedThisWeek(CampaignContext::SelectedChapter(), stageNumber, profile);
}

bool IsStageClearedThisWeek(int stageNumber) {
    const auto player = CurrentPlayer::Get();
    return player && IsStageClearedThisWeek(stageNumber, *player);
}

// A stage won this week is closed until the reset, and each stage opens the next: stage 4 needs a
// win on stage 3. Stage 1 has nothing before it and needs only the unlock.
bool CanPlayStage(const ChapterData* chapter, int stageNumber, const PlayerProfile& profile) {
    if (!IsUnlocked(chapter, profile) || IsStageClearedThisWeek(chapter, stageNumber, profile)) return false;
    return stageNumber < 2 || IsStageClearedThisWeek(chapter, stageNumber - 1, profile);
}

bool CanPlayStage(int stageNumber, const PlayerProfile& profile) {
    return CanPlayStage(CampaignContext::SelectedChapter(), stageNumber, profile);
}

bool CanPlayStage(int stageNumber) {
    const auto player = CurrentPlayer::Get();
    return player && CanPlayStage(stageNumber, *player);
}

bool IsDungeonBossStage(const ChapterData* chapter, const StageData* stage) {
    if (!IsDungeonChapter(chapter) || !stage || !stage->HasBossEncounter()) return false;
    const auto anchor = HardDungeonBalance::TryResolveAnchor(chapter, stage->stageNumber);
    // Where a balance anchor exists, its campaign stage decides, and the stage's own balance
    // number is used only without one. A boss on an earlier dungeon stage therefore counts if its
    // anchor points to stage 10.
    return (anchor ? anchor->CampaignStage : stage->BalanceStageNumber()) == kFinalStage;
}

bool IsFinalStagePreBossWave(const ChapterData* chapter, const StageData* stage, int waveIndex) {
    // Without a final boss wave the limit becomes 0, which no index from 0 up can be below, so the
    // answer is false. With three waves, 0 and 1 are true and 2 is false.
    return waveIndex >= 0 && waveIndex < FinalBossWave(chapter, stage).value_or(0);
}

bool IsFinalStageBossWave(const ChapterData* chapter, const StageData* stage, int waveIndex) {
    // An empty optional equals no number, so a stage without a final boss wave is false for every
    // index.
    return FinalBossWave(chapter, stage) == waveIndex;
}

// The index counts from 0: the first wave gets 0.95 and all later ones 0.75. Nothing here tests
// for the last stage or its boss wave, so ask IsFinalStagePreBossWave first.
float FinalStagePreBossHealthMultiplier(int waveIndex) {
    return waveIndex < 1 ? FinalStageWaveOneHealthMultiplier : FinalStageWaveTwoHealthMultiplier;
}

float FinalStagePreBossAttackMultiplier(int waveIndex) {
    return waveIndex < 1 ? FinalStageWaveOneAttackMultiplier : FinalStageWaveTwoAttackMultiplier;
}

// Goes by the stage number alone: stage 3 gives 1.05, stage 10 gives 1.25, and any other stage or
// null gives 1.1. The chapter is the caller's concern.
float BossHealthMultiplierForStage(const StageData* stage) {
    if (IsStage(stage, kEarlyGateStage)) return EarlyGateBossHealthMultiplier;
    return IsStage(stage, kFinalStage) ? FinalStageBossHealthMultiplier : BossHealthMultiplier;
}

float BossDamageMultiplierForStage(const StageData* stage) {
    if (IsStage(stage, kEarlyGateStage)) return EarlyGateBossDamageMultiplier;
    return IsStage(stage, kFinalStage) ? FinalStageBossDamageMultiplier : BossDamageMultiplier;
}

// Eases two stages of the primary dungeon, 6 to 0.92 and 7 to 0.95. Everywhere else the factor is
// 1, which leaves strength as it was.
float EnemyStrengthMultiplierForStage(const ChapterData* chapter, const StageData* stage) {
    if (!IsPrimaryDungeonChapter(chapter)) return 1;
    if (IsStage(stage, 6)) return StageSixEnemyStrengthMultiplier;
    return IsStage(stage, 7) ? StageSevenEnemyStrengthMultiplier : 1;
}

bool UsesOverpowerRhythm(int stageNumber) { return stageNumber >= RhythmFirstStage && stageNumber <= RhythmLastStage; }

// Works in two steps: raise the enemy's speed with the squad's power, then lower its attack so
// that the extra turns do not add up to more damage.
OverpowerRhythm ResolveOverpowerRhythm(float partyPowerRatio, int fastestPartySpeed, int baseEnemySpeed) {
    const float t = InverseLerp(RhythmBlendStartPartyRatio, RhythmFullPartyRatio, partyPowerRatio);
    // Smooths the ramp so that it starts and ends gently, with no jump as a squad crosses either
    // ratio. A ratio of 1.525 is halfway, giving 0.5, while t = 0.25 gives only about 0.16.
    const float blend = t * t * (3 - 2 * t);

    const int baseSpeed = std::max(1, baseEnemySpeed);
    // Aims just below the party's fastest member, within 180 to 220: a speed of 200 gives 190, 150
    // is lifted to 180, and 300 is held to 220.
    const int aim = Clamp(RoundToInt(fastestPartySpeed * RhythmTargetPartySpeedRatio), RhythmMinimumEnemySpeed,
                          RhythmMaximumEnemySpeed);
    // The larger of aim and base is the target, so an enemy that is already faster is never
    // slowed. Base 100, aim 190 and blend 0.5 give 145.
    const int speed = RoundToInt(Lerp(baseSpeed, std::max(aim, baseSpeed), blend));

    // The meter gain per tick times the attack is what must hold steady, down to 96 percent at
    // full blend. Were the gains 10 before and 19 after, the attack factor would be 9.6 / 19,
    // about 0.51.
    const float pressure = MeterTickFromSpeed(baseSpeed) * Lerp(1, RhythmPressureRetention, blend);
    // The floor of 1 keeps a tiny meter gain from dividing by zero or blowing up the attack
    // factor.
    return {blend, speed, pressure / std::max(1.0f, MeterTickFromSpeed(speed))};
}

}  // namespace qv::DungeonWeeklyRotation
