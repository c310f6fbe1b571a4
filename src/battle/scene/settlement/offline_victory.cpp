/*
 * Settles a victory on the device's own profile. The selected stage is captured when the object is
 * built, before the backend is asked, because the selection and the profile may have changed by
 * the time its answer is back. Settling then computes the payout through the shared victory rules,
 * reports missions and quests, and saves the profile last.
 */
#include "battle/scene/settlement/offline_victory.h"

#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_progress_store.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "economy/player_level_manager.h"
#include "events/boss/boss_context.h"
#include "guild/service/guild_reward_bonuses.h"
#include "platform/prefs.h"
#include "progression/mission_tracker.h"
#include "tutorial/story/zirezo_quest_chain.h"

namespace qv {
namespace {

constexpr int kLastStage = 10;

// Tries the stage's own number first, then the one in the progression id, and takes the first from
// 1 to 10. A missing stage counts as 0, so with 7 in the id the result is 7. The result 0 means
// that this is no dungeon stage, as for a boss.
int ResolveSelectedDungeonStage(const ChapterData* chapter, const StageData* stage, const BattleSession& session) {
    if (BossContext::IsActive() || !DungeonWeeklyRotation::IsDungeonChapter(chapter)) return 0;
    for (const int number : {stage ? stage->stageNumber : 0, StageIdNumber(session.progressionStageId, 1)}) {
        if (number >= 1 && number <= kLastStage) return number;
    }
    return 0;
}

// The victory rules reach player levels, guild bonuses and analytics only through these functions.
VictoryEffects DeviceEffects() {
    return {.addXp = [](int64_t xp) { PlayerLevelManager::AddXp(xp); },
            .goldBonus = [](int gold) { return GuildRewardBonuses::ApplyGoldBonus(gold); },
            .xpBonus = [](int64_t xp) { return GuildRewardBonuses::ApplyXpBonus(xp); },
            .itemEarned = [](const std::string& item, int amount,
                             const char* source) { AnalyticsTracker::TrackItemEarned(item, amount, source, ""); }};
}

}  // namespace

VictoryStage SelectedVictoryStage(const BattleSession& session) {
    VictoryStage stage{.chapter = CampaignContext::SelectedChapter(),
                       .stage = CampaignContext::SelectedStage(),
                       .boss = BossContext::IsActive() ? BossContext::SelectedBoss() : nullptr,
                       .bossStage = BossContext::IsActive() ? BossContext::SelectedStage() : 0,
                       .currentStageId = session.currentStageId,
                       .progressionStageId = session.progressionStageId,
                       .resultChapterNumber = session.ResolveResultChapterNumber(),
                       .resultStageNumber = session.ResolveResultStageNumber()};
    // Must be set before the next statement, which reads it: a boss or dungeon stage is never
    // hard, nor is one without a progression id.
    stage.dungeonStage = ResolveSelectedDungeonStage(stage.chapter, stage.stage, session);
    stage.hard = !stage.boss && !stage.dungeonStage && !session.progressionStageId.empty() &&
                 CampaignDifficultyProgression::IsHardActive() &&
                 CampaignDifficultyProgression::SupportsChapter(stage.chapter);
    return stage;
}

// The victory is built from the profile and session members, so the class must declare both before
// it, as members are initialised in the order of their declaration.
OfflineVictory::OfflineVictory(std::shared_ptr<PlayerProfile> profile, BattleSession session, int livingHeroes,
                               int partySize)
    : _profile(std::move(profile)),
      _session(std::move(session)),
      _victory(*_profile, SelectedVictoryStage(_session), livingHeroes, partySize) {}

BattlePayout OfflineVictory::Settle(BattleResult& answer) const {
    // Named, so that it lives until the return and spans the settlement, the events and both
    // saves.
    const Prefs::Batch wholeVictory;
    const VictoryStage& stage = _victory.Stage();
    const BattlePayout payout = _victory.Settle(answer, DeviceEffects(), Clock::UtcNow());
    // Both branches only log; the payout above has been worked out either way.
    if (answer.success) {
        Log::Warning("[Battle] Server path victory: stage={} wasFirstClear={} clearedStages.count={}",
                     _victory.StageKey(), BoolText(_victory.FirstClear()), _profile->clearedStages.size());
    } else {
        Log::Warning("[Battle] Fallback: persisted {} → {}★", _victory.StageKey(), _victory.Stars());
    }
    // Boss and dungeon victories do not count as cleared campaign stages.
    if (!stage.boss && !stage.dungeonStage) MissionTracker::OnEvent(MissionEvent::StageCleared, 1);
    MissionTracker::OnEvent(MissionEvent::GoldGained, payout.goldEarned);
    ZirezoQuestChain::OnBattleWon();
    // Saved after the mission and quest events, so that whatever they change in the profile is
    // written too.
    GameServices::SavePlayer();
    // Asks the chapter and not the dungeon stage, which can be 0 when no valid number was found.
    if (DungeonWeeklyRotation::IsDungeonChapter(stage.chapter)) DungeonProgressStore::SaveFromProfile(*_profile);
    return payout;
}

}  // namespace qv
