/*
 * Names the fight by the first context that fits: the boss, the weekly dungeon, then the campaign.
 */
#include "battle/scene/result/result_stage_line.h"

#include <fmt/format.h>

#include "campaign/campaign_context.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/stage_numbering.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"

namespace qv {

std::string ResultStageLine(int chapterNum, int stageNum) {
    // An active boss context without a chosen boss falls through to the chapter.
    if (const BossDefinition* boss = BossContext::IsActive() ? BossContext::SelectedBoss() : nullptr)
        return fmt::format("{} — Stage {}", boss->displayName, stageNum);
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    // The selected chapter counts only if its number is the one asked for.
    if (chapter && chapter->chapterNumber == chapterNum && DungeonWeeklyRotation::IsDungeonChapter(chapter))
        return fmt::format("Dungeon Stage {}", stageNum);
    return "Stage " + StageNumbering::ForPlayer(chapterNum, stageNum);
}

}  // namespace qv
