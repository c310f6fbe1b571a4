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
namespace {

struct Selection {
    const ChapterData* chapter;
    const StageData* stage;
    int week;
};

std::optional<Selection> frozenSelection;

EncounterSnapshot SnapshotOf(int week) { return {GetElementForWeek(week), week}; }

}  // namespace

void BeginHeroSelectionSnapshot() {
    frozenSelection.reset();
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    const StageData* stage = CampaignContext::SelectedStage();
    if (!IsDungeonBossStage(chapter, stage)) return;
    const int week =
        BattleStageAuthority::ResolveDungeonWeek(GameServices::Player().get(), GameServices::ActiveBackend().get());
    frozenSelection = {chapter, stage, week >= 0 ? week : GetWeekIndex(Clock::UtcNow())};
}

std::optional<EncounterSnapshot> TryGetSelectionSnapshot(const ChapterData* chapter, const StageData* stage) {
    if (!frozenSelection || frozenSelection->chapter != chapter || frozenSelection->stage != stage) return std::nullopt;
    return SnapshotOf(frozenSelection->week);
}

std::optional<Element> TryGetActiveBossElement() {
    if (Scenes::ActiveName() != "HeroSelect") return std::nullopt;
    if (BossContext::IsActive() || PvPContext::IsActiveMatch() || RaidContext::IsActive()) return std::nullopt;
    const auto snapshot =
        TryGetEncounterSnapshot(CampaignContext::SelectedChapter(), CampaignContext::SelectedStage(), Clock::UtcNow());
    if (!snapshot) return std::nullopt;
    return snapshot->element;
}

std::optional<Element> TryGetBossElement(const ChapterData* chapter, const StageData* stage, DateTime utc) {
    if (!IsDungeonBossStage(chapter, stage)) return std::nullopt;
    return GetElement(utc);
}

std::optional<EncounterSnapshot> TryGetEncounterSnapshot(const ChapterData* chapter, const StageData* stage,
                                                         DateTime utc) {
    if (const auto frozen = TryGetSelectionSnapshot(chapter, stage)) return frozen;
    if (!IsDungeonBossStage(chapter, stage)) return std::nullopt;
    return SnapshotOf(GetWeekIndex(utc));
}

// "Dungeon_<week>_<stage>", or "Dungeon_<dungeon id>_<week>_<stage>".
std::optional<EncounterSnapshot> TryGetAuthoritySnapshot(std::string_view authorityStageId) {
    const std::vector<std::string> parts = Split(authorityStageId, '_');
    if ((parts.size() != 3 && parts.size() != 4) || parts.front() != "Dungeon") return std::nullopt;
    const int week = ParseInt(parts[parts.size() - 2]).value_or(-1);
    if (week < 0) return std::nullopt;
    return SnapshotOf(week);
}

}  // namespace qv::DungeonWeeklyRotation
