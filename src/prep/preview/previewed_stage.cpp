/*
 * The constructor does the main work: it finds the chapter, computes the ordinary rewards, then
 * settles the kind and corrects the rewards for it. The methods derive keys and chapters from
 * those fields and read the player's profile at each call, so answers about progress can change
 * while kind and rewards stay as built.
 */
#include "prep/preview/previewed_stage.h"

#include "app/game_services.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_victory.h"
#include "battle/rules/victory_rewards.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "campaign/rules/stage_position.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/profile/player_profile.h"
#include "economy/sweep_manager.h"
#include "prep/battle_choice.h"

namespace qv {
namespace {

// Takes the selected chapter if either its own number or its gameplay number matches, and
// otherwise loads the faction chapter of that number. Null when there is no path for it either.
const ChapterData* ChapterNumbered(int number) {
    const ChapterData* selected = CampaignContext::SelectedChapter();
    if (selected && (selected->chapterNumber == number || selected->GameplayChapterNumber() == number)) return selected;
    const std::string factionPath = FactionCampaignProgression::ChapterAssetPath(number);
    return factionPath.empty() ? nullptr : ChapterData::Load(factionPath);
}

}  // namespace

// `data` may be null; the balance chapter is then the given chapter itself.
PreviewedStage::PreviewedStage(const StageData* data, int chapterNum, int stageNum)
    : data(data),
      chapter(ChapterNumbered(chapterNum)),
      chapterNum(chapterNum),
      stageNum(stageNum),
      balanceChapter(data ? data->ResolveBalanceChapterNumber(chapterNum) : chapterNum) {
    // Without a chapter the rewards come from the balance numbers alone, and without data the
    // stage number stands in for the balance stage.
    rewards = chapter
                  ? StageRewardCalculator::ComputeForChapter(chapter, stageNum, data)
                  : StageRewardCalculator::Compute(balanceChapter, data ? data->BalanceStageNumber() : stageNum, data);

    // The first match decides the kind: faction, dungeon, hard. A stage that matches none stays
    // Campaign.
    if (SweepManager::IsFactionChapter(chapterNum)) {
        kind = Kind::Faction;
        // In a faction chapter only the stage numbered StagesPerArea can drop a shard, and not in
        // an ascendant chapter. For the others the chance computed above is overwritten with 0,
        // which makes the preview leave the shard box out.
        const bool dropsShard = stageNum == FactionCampaignProgression::StagesPerArea &&
                                !FactionCampaignProgression::IsAscendantChapter(chapterNum);
        rewards.shardChance = dropsShard ? HeroShardEconomy::GetBossStageShardChance(chapterNum) : 0;
    } else if (DungeonWeeklyRotation::IsDungeonChapter(chapter)) {
        kind = Kind::Dungeon;
        // Starts from a fresh preview and carries over just the boss flag and the recommended
        // power, so the tome, gear and shard chances of the ordinary calculation do not show up
        // for a dungeon.
        StageRewardCalculator::StageRewardPreview dungeon;
        dungeon.gold = StageRewardCalculator::GetDungeonGold(chapter, stageNum, data);
        dungeon.xp = StageRewardCalculator::GetDungeonXp(chapter, stageNum, data);
        dungeon.isBoss = rewards.isBoss;
        dungeon.recommendedPower = rewards.recommendedPower;
        rewards = dungeon;
    } else if (chapter && BattleChoice::IsHardTier()) {
        // The tier comes from the live selection, not from the arguments, and is fixed here for
        // the life of the object.
        kind = Kind::Hard;
    }
}

std::string PreviewedStage::StageId() const { return fmt::format("{}-{}", chapterNum, stageNum); }

// Faction stages pick their heroes by their own chapter number, the others by the chapter they are
// balanced as.
int PreviewedStage::HeroChapter() const { return kind == Kind::Faction ? chapterNum : balanceChapter; }

// Differs from HeroChapter() for faction chapters that are not ascendant: their materials follow
// the balance chapter.
int PreviewedStage::MaterialChapter() const {
    return FactionCampaignProgression::IsAscendantChapter(chapterNum) ? chapterNum : balanceChapter;
}

bool PreviewedStage::IsHardCompleted() const {
    const auto player = GameServices::Player();
    return player &&
           CampaignDifficultyProgression::IsStageCompleted(*player, ContentDifficultyTier::Tier2, chapterNum, stageNum);
}

// Each kind keeps its progress under another key, so the kind must be settled first. False without
// a player, which leaves the first-clear bonus out of the experience shown.
bool PreviewedStage::IsFirstClear() const {
    const auto player = GameServices::Player();
    if (!player) return false;
    std::string key = StageId();
    if (kind == Kind::Dungeon) {
        key = DungeonWeeklyRotation::GetProgressStageId(chapter, stageNum);
    } else if (kind == Kind::Hard) {
        key = CampaignDifficultyProgression::GetStageKey(ContentDifficultyTier::Tier2, chapterNum, stageNum);
    } else if (chapter && data) {
        // Progress is looked up by gameplay numbers, which may differ from the ones displayed: a
        // chapter that plays as 3 with a stage that plays as 7 is looked up as 3 and 7, whatever
        // StageId() says.
        key = StagePosition{chapter->GameplayChapterNumber(), data->GameplayStageNumber()}.Id();
    }
    return !HasStageProgress(*player, key);
}

// False for other kinds, so callers may ask it of any stage. Either stars or the cleared flag is
// enough.
bool PreviewedStage::DungeonFirstClearConsumed() const {
    const auto player = GameServices::Player();
    if (kind != Kind::Dungeon || !player) return false;
    const std::string id = DungeonWeeklyRotation::GetProgressStageId(chapter, stageNum);
    return player->GetStarsForStage(id) > 0 || player->IsStageCleared(id);
}

}  // namespace qv
