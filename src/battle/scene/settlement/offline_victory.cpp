#include "battle/scene/settlement/offline_victory.h"

#include "app/game_services.h"
#include "app/services/settled_battle.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/stage_data.h"
#include "battle/scene/settlement/offline_rewards.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/chapter_data.h"
#include "campaign/dungeon_progress_store.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/faction_campaign_progression.h"
#include "campaign/factions/offline_war_orders.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "economy/player_level_manager.h"
#include "engine/runtime/clock.h"
#include "events/boss/boss_context.h"
#include "events/boss/boss_reward_calculator.h"
#include "guild/service/guild_reward_bonuses.h"
#include "platform/prefs.h"
#include "progression/mission_tracker.h"
#include "tutorial/story/zirezo_quest_chain.h"

namespace qv {
namespace {

constexpr int kLastStage = 10;

int ResolveSelectedDungeonStage(const ChapterData* chapter, const StageData* stage, const BattleSession& session) {
    if (BossContext::IsActive() || !DungeonWeeklyRotation::IsDungeonChapter(chapter)) return 0;
    for (const int number : {stage ? stage->stageNumber : 0, StageIdNumber(session.progressionStageId, 1)}) {
        if (number >= 1 && number <= kLastStage) return number;
    }
    return 0;
}

// Of the faction campaigns, only a core chapter's boss drops shards.
float FactionShardChance(int chapter, int stage) {
    const bool drops = stage == kLastStage && !FactionCampaignProgression::IsAscendantChapter(chapter);
    return drops ? HeroShardEconomy::GetBossStageShardChance(chapter) : 0;
}

}  // namespace

OfflineVictory::OfflineVictory(std::shared_ptr<PlayerProfile> profile, BattleSession session, int livingHeroes,
                               int partySize)
    : _profile(std::move(profile)),
      _session(std::move(session)),
      _chapter(CampaignContext::SelectedChapter()),
      _stage(CampaignContext::SelectedStage()),
      _boss(BossContext::IsActive()),
      _dungeonStage(ResolveSelectedDungeonStage(_chapter, _stage, _session)) {
    _hard = !_boss && !_dungeonStage && !_session.progressionStageId.empty() &&
            CampaignDifficultyProgression::IsHardActive() && CampaignDifficultyProgression::SupportsChapter(_chapter);
    _stageKey = _dungeonStage || _hard ? _session.progressionStageId : _session.currentStageId;
    _firstClear = !HasStageProgress(*_profile, _stageKey);
    _stars = livingHeroes >= partySize ? 3 : livingHeroes >= 2 ? 2 : 1;
}

BattlePayout OfflineVictory::Settle(BattleResult& answer) const {
    const Prefs::Batch wholeVictory;
    BattlePayout payout{_session.ResolveResultChapterNumber(), _session.ResolveResultStageNumber(), _stars};
    OfflineRewards rewards(*_profile, answer);
    answer.firstClear = _firstClear;
    RecordClear(rewards, answer.success);
    if (!_boss && !_dungeonStage) MissionTracker::OnEvent(MissionEvent::StageCleared, 1);
    ZirezoQuestChain::OnBattleWon();

    if (_boss) {
        RewardBoss(rewards, answer, payout);
    } else if (_dungeonStage) {
        RewardDungeon(rewards, answer, payout);
    } else {
        RewardStage(rewards, answer, payout);
    }
    GameServices::SavePlayer();
    if (_dungeonStage) DungeonProgressStore::SaveFromProfile(*_profile);
    return payout;
}

void OfflineVictory::RecordClear(OfflineRewards& rewards, bool accepted) const {
    if (_dungeonStage) {
        _profile->ApplyVerifiedStageProgress(_stageKey, _stars);
    } else {
        const bool added = AddUnique(_profile->clearedStages, _stageKey);
        if (added && !accepted) Log::Warning("[Battle] Fallback: added '{}' to clearedStages", _stageKey);
        _profile->SetStarsForStage(_stageKey, _stars);
        if (!_hard && !_boss) {
            const int shownStage = StageIdNumber(OrElse(_session.progressionStageId, _session.currentStageId), 1);
            rewards.MirrorUiChapterProgress(_chapter, shownStage, _stars);
        }
    }
    // Saved with the rest, for a stage whose map knows it under another id.
    const std::string& shownId = _session.progressionStageId;
    if (!shownId.empty() && shownId != _session.currentStageId) _profile->ApplyVerifiedStageProgress(shownId, _stars);
    if (accepted) {
        Log::Warning("[Battle] Server path victory: stage={} wasFirstClear={} clearedStages.count={}", _stageKey,
                     BoolText(_firstClear), _profile->clearedStages.size());
    } else {
        Log::Warning("[Battle] Fallback: persisted {} → {}★", _stageKey, _stars);
    }
}

void OfflineVictory::Pay(int baseGold, int baseXp, BattlePayout& payout) const {
    payout.goldEarned = GuildRewardBonuses::ApplyGoldBonus(baseGold);
    _profile->gold += payout.goldEarned;
    MissionTracker::OnEvent(MissionEvent::GoldGained, payout.goldEarned);
    const int xp = SaturateToInt(GuildRewardBonuses::ApplyXpBonus(baseXp));
    payout.xpEarned = TotalDisplayedBattleXp(xp, _firstClear, _boss);
    PlayerLevelManager::AddXp(payout.xpEarned);
}

void OfflineVictory::RewardBoss(OfflineRewards& rewards, BattleResult& answer, BattlePayout& payout) const {
    const BossDropPreview preview =
        BossRewardCalculator::Compute(BossContext::SelectedBoss(), BossContext::SelectedStage());
    answer.dropItemNames.clear();
    answer.dropItemCounts.clear();
    Pay(preview.gold, preview.xp, payout);
    rewards.GrantBossDrops(preview);
}

void OfflineVictory::RewardDungeon(OfflineRewards& rewards, BattleResult& answer, BattlePayout& payout) const {
    payout.stageNum = _dungeonStage;
    answer.goldEarned = StageRewardCalculator::GetDungeonGold(_chapter, _dungeonStage, _stage);
    answer.xpEarned = StageRewardCalculator::GetDungeonXp(_chapter, _dungeonStage, _stage);
    Pay(answer.goldEarned, answer.xpEarned, payout);
    rewards.ApplyLocalDungeonRewards(_chapter, _dungeonStage, _stage, _firstClear);
}

void OfflineVictory::RewardStage(OfflineRewards& rewards, BattleResult& answer, BattlePayout& payout) const {
    const int chapter = StageIdNumber(_session.currentStageId, 0);
    const int stage = StageIdNumber(_session.currentStageId, 1);
    payout.stageNum = stage;
    if (!_hard) rewards.GrantChapterClearBonus(chapter, stage, _firstClear);

    const int balanceChapter = _stage ? _stage->ResolveBalanceChapterNumber(chapter) : chapter;
    const int balanceStage = _stage ? _stage->BalanceStageNumber() : stage;
    const auto preview =
        _chapter ? StageRewardCalculator::ComputeForChapter(_chapter, _stage ? _stage->stageNumber : stage, _stage)
                 : StageRewardCalculator::Compute(balanceChapter, balanceStage);
    answer.success ? Pay(answer.goldEarned, answer.xpEarned, payout) : Pay(preview.gold, preview.xp, payout);
    rewards.GrantStageDrops(preview);

    if (_hard) {
        rewards.ApplyLocalHardCampaignShardReward(chapter, balanceStage, _firstClear);
    } else if (FactionCampaignProgression::IsFactionChapter(chapter)) {
        rewards.RollHeroShard(FactionShardChance(chapter, stage), chapter);
        OfflineWarOrders::SettleVictory(*_profile, {chapter, stage}, Clock::UtcNow(), answer);
    } else {
        rewards.RollHeroShard(preview.shardChance, balanceChapter);
    }
}

}  // namespace qv
