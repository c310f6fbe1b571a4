// The dungeon week, its element, and which week a fight belongs to.
#include "app/game_services.h"
#include "arena/pvp_context.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/fight/battle_stage_authority.h"
#include "battle/rules/element_matrix.h"
#include "campaign/campaign_context.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "engine/scene/scenes.h"
#include "events/boss/boss_context.h"
#include "raid/raid_context.h"

namespace qv::DungeonWeeklyRotation {
namespace {}  // namespace

// Pins the week when a stage is picked, so later lookups for the same chapter and stage keep that
// week even if a reset passes meanwhile.
void BeginHeroSelectionSnapshot() {
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    const StageData* stage = CampaignContext::SelectedStage();
    // Freezing nulls with week -1 clears the previous selection, so picking any other kind of
    // stage leaves nothing pinned.
    if (!IsDungeonBossStage(chapter, stage)) return FreezeSelectionSnapshot(nullptr, nullptr, -1);
    const int week =
        BattleStageAuthority::ResolveDungeonWeek(GameServices::Player().get(), GameServices::ActiveBackend().get());
    // A negative resolved week means there is no answer, and the clock's week stands in for it.
    FreezeSelectionSnapshot(chapter, stage, week >= 0 ? week : GetWeekIndex(Clock::UtcNow()));
}

std::optional<Element> TryGetActiveBossElement() {
    if (Scenes::ActiveName() != "HeroSelect") return std::nullopt;
    if (BossContext::IsActive() || PvPContext::IsActiveMatch() || RaidContext::IsActive()) return std::nullopt;
    // A week frozen for this selection wins over the clock here, so the element shown matches the
    // pinned one.
    const auto snapshot =
        TryGetEncounterSnapshot(CampaignContext::SelectedChapter(), CampaignContext::SelectedStage(), Clock::UtcNow());
    if (!snapshot) return std::nullopt;
    return snapshot->element;
}

}  // namespace qv::DungeonWeeklyRotation
