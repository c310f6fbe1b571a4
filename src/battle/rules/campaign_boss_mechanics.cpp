/*
 * Picks a boss's scripted abilities from the stage when constructed, and hands them to a
 * BossAbilityRunner once a living boss is found. The choice rests on the balance numbers that
 * ResolveBalance gives, so the list stays empty unless these name stage 10.
 */
#include "battle/rules/campaign_boss_mechanics.h"

#include "base/collections.h"
#include "battle/rules/enemy_wave_builder.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/boss_ability_runner.h"
#include "battle/rules/fight/fight.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_boss_abilities.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"

namespace qv {
namespace {

constexpr int kBossStage = 10;

// All zero for a stage that has no scripted boss.
ContentBalanceAnchor ResolveBalance(const ChapterData& chapter, const StageData& stage) {
    const int gameplayChapter = chapter.GameplayChapterNumber();
    const ContentBalanceAnchor own{stage.ResolveBalanceChapterNumber(gameplayChapter), stage.BalanceStageNumber()};
    // In a dungeon chapter only the boss stage keeps its numbers. The others get zeros, which
    // never equal kBossStage.
    if (DungeonWeeklyRotation::IsDungeonChapter(&chapter)) {
        return DungeonWeeklyRotation::IsDungeonBossStage(&chapter, &stage) ? own : ContentBalanceAnchor{};
    }
    // A stage that borrows another stage's balance is judged by its gameplay numbers, so borrowing
    // from a stage 10 does not bring that boss's abilities along.
    if (stage.BalanceStageNumber() != stage.GameplayStageNumber())
        return {gameplayChapter, stage.GameplayStageNumber()};
    const auto faction = FactionCampaignProgression::TryResolveBalanceAnchor(chapter.chapterNumber, stage.stageNumber);
    return faction ? faction->anchor : own;
}

}  // namespace

CampaignBossMechanics::CampaignBossMechanics(const StageChoice& choice) {
    if (!choice.chapter || !choice.stage) return;
    const ContentBalanceAnchor balance = ResolveBalance(*choice.chapter, *choice.stage);
    if (balance.CampaignStage == kBossStage) _abilities = CampaignBossAbilities::ForChapter(balance.CampaignChapter);
}

void CampaignBossMechanics::TryAttachCampaignBossMechanics(Fight& battle) {
    const BattleUnitPtr* boss =
        FindIf(battle.enemyUnits, [](const BattleUnitPtr& enemy) { return enemy->isBoss && enemy->IsAlive(); });
    // Compares the unit itself, not its name, so repeated calls do nothing for the same boss,
    // while a new boss in a later wave gets its own runner.
    if (!boss || *boss == _campaignMechBoss) return;
    _campaignMechBoss = *boss;
    BossAbilityRunner::Spawn(battle, *boss, _abilities, (*boss)->unitName);
}

}  // namespace qv
