/*
 * Turns a battle's stage id into the stage data, cost and progress key needed to settle it, and
 * decides whether a player may fight it. ResolveBattleStage picks a resolver by prefix or chapter
 * number, and each resolver returns nothing as soon as a part of the id fails to match. The
 * resulting BattleStage also records its kind through the boss, dungeonStage, faction and hard
 * fields. IsBattleStageOpen reads those fields to choose the unlock rule, so a resolver must set
 * them correctly.
 */
#include "service/functions/battle_stage.h"

#include "base/format.h"
#include "base/strings.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "campaign/rules/stage_position.h"
#include "core/power/hard_campaign_balance.h"
#include "core/profile/player_profile.h"
#include "economy/rules/energy_rules.h"
#include "events/boss/boss_database.h"
#include "events/boss/rules/boss_definition.h"
#include "events/boss/rules/boss_stage_progress.h"

namespace qv::service {
namespace {

constexpr std::string_view kBossPrefix = "Boss_";
constexpr std::string_view kDungeonPrefix = "Dungeon_";
// The last number tried with LoadStory when searching for a chapter by its gameplay number.
constexpr int kLastStoryChapter = 9;

// Matches the gameplay number, which can differ from stageNumber and from the place in the list.
// Empty entries are skipped.
const StageData* StageNumbered(const ChapterData& chapter, int gameplayStage) {
    for (const StageData* stage : chapter.stages) {
        if (stage && stage->GameplayStageNumber() == gameplayStage) return stage;
    }
    return nullptr;
}

// LoadStory takes the chapter's asset number, while the id carries the gameplay number, so the
// chapters are loaded in turn until one reports the number sought.
const ChapterData* StoryChapterNumbered(int gameplayChapter) {
    for (int number = 1; number <= kLastStoryChapter; ++number) {
        const ChapterData* chapter = ChapterData::LoadStory(number);
        if (chapter && chapter->GameplayChapterNumber() == gameplayChapter) return chapter;
    }
    return nullptr;
}

// Two numberings meet here. If a chapter has chapterNumber 4 but gameplay number 3, its stage 7
// (the same in both) is fought as "3-7" while progress is kept under "4-7". The result points at
// the chapter and stage passed in, so both must outlive it. Result numbers are raised to at least
// 1.
VictoryStage CampaignStage(const ChapterData& chapter, const StageData& stage) {
    const std::string gameplayId = StagePosition{chapter.GameplayChapterNumber(), stage.GameplayStageNumber()}.Id();
    return {.chapter = &chapter,
            .stage = &stage,
            .currentStageId = gameplayId,
            .progressionStageId = fmt::format("{}-{}", chapter.chapterNumber, stage.stageNumber),
            .resultChapterNumber = std::max(1, chapter.chapterNumber),
            .resultStageNumber = std::max(1, stage.stageNumber)};
}

// Each lookup runs only if the one before succeeded, so a malformed id, an unknown chapter and an
// unknown stage all end in the same empty answer. Energy is priced by the gameplay chapter.
std::optional<BattleStage> Story(std::string_view stageId) {
    const std::optional<StagePosition> position = StagePosition::Parse(stageId);
    const ChapterData* chapter = position ? StoryChapterNumbered(position->chapter) : nullptr;
    const StageData* stage = chapter ? StageNumbered(*chapter, position->stage) : nullptr;
    if (!stage) return std::nullopt;
    return BattleStage{CampaignStage(*chapter, *stage), EnergyRules::StageCost(chapter->GameplayChapterNumber())};
}

std::optional<BattleStage> Hard(std::string_view stageId) {
    const auto position = CampaignDifficultyProgression::TryParseHardBattleStageId(stageId);
    // Unlike Story, the chapter number from the id goes straight to LoadStory and the stage number
    // to StageAt, with no search by gameplay number.
    const ChapterData* chapter = position ? ChapterData::LoadStory(position->chapter) : nullptr;
    const StageData* stage = chapter ? chapter->StageAt(position->stage) : nullptr;
    if (!stage || !CampaignDifficultyProgression::SupportsChapter(chapter)) return std::nullopt;
    BattleStage battle{CampaignStage(*chapter, *stage), HardCampaignBalance::EnergyCost};
    battle.victory.hard = true;
    // Replaces the normal tier's key set by CampaignStage, so that hard clears are recorded apart
    // from normal ones. currentStageId keeps its plain form, which leaves the hard flag to tell
    // the two apart.
    battle.victory.progressionStageId = CampaignDifficultyProgression::GetStageKey(
        ContentDifficultyTier::Tier2, chapter->chapterNumber, stage->stageNumber);
    return battle;
}

std::optional<BattleStage> Boss(std::string_view stageId) {
    // The last underscore separates the number, so a boss id may contain underscores itself. In
    // "Boss_IceGolem_7" it is at index 13 and the prefix is 5 long, giving the 8 characters
    // "IceGolem" and then 7. In "Boss_7" it is at index 4, inside the prefix, and the id is
    // refused.
    const size_t split = stageId.rfind('_');
    if (split == std::string_view::npos || split < kBossPrefix.size()) return std::nullopt;
    const BossDefinition* boss = BossDatabase::GetById(stageId.substr(kBossPrefix.size(), split - kBossPrefix.size()));
    // A number that does not parse becomes 0 and fails the range check below.
    const int number = ParseInt(stageId.substr(split + 1)).value_or(0);
    if (!boss || !boss->isActive || number < 1 || number > boss->TotalStages()) return std::nullopt;
    // Its clears and stars are kept under this id: another spelling of the number would be a stage never cleared.
    if (stageId != BossStageProgress::BossStageKey(*boss, number)) return std::nullopt;
    // The background chapter supplies just the result's chapter number, 1 if there is none. The
    // victory's chapter and stage are not set for a boss.
    const ChapterData* background = boss->backgroundChapter;
    return BattleStage{{.boss = boss,
                        .bossStage = number,
                        .currentStageId = std::string(stageId),
                        .resultChapterNumber = background ? std::max(1, background->chapterNumber) : 1,
                        .resultStageNumber = number},
                       boss->energyCost};
}

// "Dungeon_WEEK_STAGE" names the primary dungeon, "Dungeon_ID_WEEK_STAGE" another.
std::optional<BattleStage> Dungeon(std::string_view stageId) {
    const std::vector<std::string> parts = Split(stageId, '_');
    if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
    const ChapterData* chapter =
        parts.size() == 3 ? DungeonWeeklyRotation::LoadChapter(DungeonWeeklyRotation::PrimaryDungeonChapterNumber)
                          : DungeonWeeklyRotation::LoadChapter(parts[1]);
    // Week and stage are counted from the end, so both forms share this code: "Dungeon_12_4" and
    // "Dungeon_sunkenSun_12_4" each give week 12 and stage 4. An unreadable week becomes -1 and is
    // refused, while week 0 is accepted.
    const int week = ParseInt(parts[parts.size() - 2]).value_or(-1);
    const int number = ParseInt(parts.back()).value_or(0);
    const StageData* stage = chapter ? chapter->StageAt(number) : nullptr;
    if (!stage || week < 0) return std::nullopt;
    // The week is carried along as the id named it and plays no part in finding the chapter or the
    // stage.
    BattleStage battle{CampaignStage(*chapter, *stage), DungeonWeeklyRotation::EnergyCost, week};
    battle.victory.dungeonStage = number;
    battle.victory.progressionStageId = DungeonWeeklyRotation::GetProgressStageId(chapter, number);
    return battle;
}

// Faction battles are paid in war orders on victory, never in energy.
std::optional<BattleStage> Faction(const StagePosition& position) {
    // The chapter is loaded by the number in the id, but the stage is found by its gameplay
    // number. IsFactionStage must also accept the pair, so having the data is not enough.
    const ChapterData* chapter = ChapterData::Load(FactionCampaignProgression::ChapterAssetPath(position.chapter));
    const StageData* stage = chapter ? StageNumbered(*chapter, position.stage) : nullptr;
    if (!stage || !FactionCampaignProgression::IsFactionStage(position.chapter, position.stage)) return std::nullopt;
    BattleStage battle{CampaignStage(*chapter, *stage), 0};
    battle.faction = FactionCampaignProgression::TryGetRequiredFaction(position.chapter);
    return battle;
}

}  // namespace

// Prefixed ids go first. Story and faction ids share one form, so the chapter number decides:
// "21-4" goes to Faction if chapter 21 is a faction chapter, otherwise to Story. Text that fits
// nothing also reaches Story, which returns nothing when it cannot parse it.
std::optional<BattleStage> ResolveBattleStage(std::string_view stageId) {
    if (stageId.starts_with(kBossPrefix)) return Boss(stageId);
    if (stageId.starts_with(kDungeonPrefix)) return Dungeon(stageId);
    if (stageId.starts_with(CampaignDifficultyProgression::HardBattleStagePrefix)) return Hard(stageId);
    const std::optional<StagePosition> position = StagePosition::Parse(stageId);
    if (position && FactionCampaignProgression::IsFactionChapter(position->chapter)) return Faction(*position);
    return Story(stageId);
}

// Expects a battle made by ResolveBattleStage. The boss test must stay first, because a boss
// battle has no chapter or stage and the later branches dereference them. Dungeon and faction
// battles do have both, so they must be caught before the campaign rule at the end, which would
// otherwise judge them as story stages.
bool IsBattleStageOpen(const BattleStage& battle, const PlayerProfile& profile) {
    const VictoryStage& stage = battle.victory;
    if (stage.boss) {
        return !BossStageProgress::IsLocked(*stage.boss, profile.playerLevel) &&
               BossStageProgress::IsUnlocked(stage.boss, &profile, stage.bossStage);
    }
    if (stage.dungeonStage) return DungeonWeeklyRotation::CanPlayStage(stage.chapter, stage.dungeonStage, profile);
    if (battle.faction) {
        return FactionCampaignProgression::HasTrustedMainCampaignUnlock(profile) &&
               FactionCampaignProgression::IsStageUnlocked(profile, stage.chapter->chapterNumber,
                                                           stage.stage->stageNumber);
    }
    const ContentDifficultyTier tier = stage.hard ? ContentDifficultyTier::Tier2 : ContentDifficultyTier::Tier1;
    return CampaignDifficultyProgression::IsStageUnlocked(profile, tier, stage.chapter->chapterNumber,
                                                          stage.stage->stageNumber);
}

}  // namespace qv::service
