/*
 * Settles a won battle: it fixes the stars and whether this is a first clear, records the clear,
 * then pays by the kind of stage. The StageVictory constructor reads the profile before anything
 * is written, and Settle works from that snapshot, so the object has to be built before the win is
 * recorded. Settle sends control down one of three paths, boss, dungeon or campaign; each puts
 * gold and experience through Pay and leaves items and shards to VictoryRewards, which writes to
 * the same profile and answer. Nothing in Settle checks for an earlier call, so it belongs to one
 * victory once. JudgeVictory stands apart and prices a stage from its id, without a profile.
 */
#include "battle/rules/stage_victory.h"

#include "base/collections.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "campaign/rules/war_orders.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/power/hard_campaign_balance.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "events/boss/rules/boss_reward_calculator.h"

namespace qv {
namespace {

constexpr int kLastStage = 10;
constexpr const char* kTutorialStageId = "1-1";
constexpr int kStepAfterTutorialBattle = 50;

// The number at that place of an id such as "3-7": 0 is the chapter, 1 the stage. 0 when there is none.
int IdNumber(std::string_view stageId, int place) {
    // Only two parts are checked for, so the place must be 0 or 1. An id without a dash, such as
    // "Boss_IceGolem_7", gives 0.
    const std::vector<std::string> parts = Split(stageId, '-');
    return parts.size() < 2 ? 0 : ParseInt(parts[place]).value_or(0);
}

// Of the faction campaigns, only a core chapter's boss drops shards.
float FactionShardChance(int chapter, int stage) {
    const bool drops = stage == kLastStage && !FactionCampaignProgression::IsAscendantChapter(chapter);
    return drops ? HeroShardEconomy::GetBossStageShardChance(chapter) : 0;
}

}  // namespace

// A negative base counts as 0 before the bonus of 100, or 200 for a boss, is added: -5 on a boss's
// first clear gives 200. The saturating sum stops a huge base from overflowing.
int TotalDisplayedBattleXp(int baseXp, bool firstClear, bool bossFight) {
    return SaturatingAdd(std::max(0, baseXp), !firstClear ? 0 : bossFight ? 200 : 100);
}

StagePosition LooseStagePosition(std::string_view stageId) {
    // Hard ids go first, because splitting "Hard_3-7" at the dash would leave "Hard_3" as the
    // chapter. Unlike IdNumber, which answers 0, the fallback here is 1, so the result can be
    // priced.
    if (const auto hard = CampaignDifficultyProgression::TryParseHardBattleStageId(stageId)) return *hard;
    const std::vector<std::string> parts = Split(stageId, '-');
    if (parts.size() < 2) return {1, 1};
    return {ParseInt(parts[0]).value_or(1), ParseInt(parts[1]).value_or(1)};
}

JudgedVictory JudgeVictory(std::string_view stageId) {
    const bool hard = CampaignDifficultyProgression::TryParseHardBattleStageId(stageId).has_value();
    StagePosition position = LooseStagePosition(stageId);
    const auto borrowed = FactionCampaignProgression::TryResolveBalanceAnchor(position.chapter, position.stage);
    // From here on the position is the campaign stage whose balance the faction stage borrows, no
    // longer the one in the id. The hard flag was taken from the id beforehand, and a borrowed
    // anchor can ask for hard prices by itself.
    if (borrowed) position = {borrowed->anchor.CampaignChapter, borrowed->anchor.CampaignStage};
    // The whole id is compared, so the hard version of the first stage does not move the tutorial.
    JudgedVictory judged{.tutorialAdvanceToStep = stageId == kTutorialStageId ? kStepAfterTutorialBattle : 0,
                         .priced = position};
    if (hard || (borrowed && borrowed->usesHardCampaignBalance)) {
        judged.gold = HardCampaignBalance::ComputeGoldReward(position.chapter, position.stage);
        judged.xp = HardCampaignBalance::ComputeXpReward(position.chapter, position.stage);
    } else {
        const auto preview = StageRewardCalculator::Compute(position.chapter, position.stage);
        judged.gold = preview.gold;
        judged.xp = preview.xp;
    }
    return judged;
}

// The full party is tested first, so a lone hero who survives a party of one earns three stars,
// while 2 of 4 earn two and 1 of 4 earns one.
int VictoryStars(int livingHeroes, int partySize) { return livingHeroes >= partySize ? 3 : livingHeroes >= 2 ? 2 : 1; }

StageVictory::StageVictory(PlayerProfile& profile, VictoryStage stage, int livingHeroes, int partySize)
    : _profile(profile), _stage(std::move(stage)) {
    // Dungeon and hard stages are keyed by their progression id, the others, bosses included, by
    // the id they were played under. The parameter has been moved from, so only the member may be
    // read here.
    _stageKey = _stage.dungeonStage || _stage.hard ? _stage.progressionStageId : _stage.currentStageId;
    // Has to be read before RecordClear runs, which writes the very progress that is looked up
    // here.
    _firstClear = !HasStageProgress(_profile, _stageKey);
    _stars = VictoryStars(livingHeroes, partySize);
}

BattlePayout StageVictory::Settle(BattleResult& answer, const VictoryEffects& effects, DateTime now) const {
    BattlePayout payout{_stage.resultChapterNumber, _stage.resultStageNumber, _stars};
    VictoryRewards rewards(_profile, answer, effects.itemEarned);
    answer.firstClear = _firstClear;
    RecordClear(rewards, answer.success);
    // A boss takes precedence over a dungeon stage number. The boss path keeps the stage number
    // set in the payout above; the other two replace it.
    if (_stage.boss) {
        RewardBoss(rewards, answer, payout, effects);
    } else if (_stage.dungeonStage) {
        RewardDungeon(rewards, answer, payout, effects);
    } else {
        RewardStage(rewards, answer, payout, effects, now);
    }
    return payout;
}

void StageVictory::RecordClear(VictoryRewards& rewards, bool accepted) const {
    if (_stage.dungeonStage) {
        _profile.ApplyVerifiedStageProgress(_stageKey, _stars);
    } else {
        const bool added = AddUnique(_profile.clearedStages, _stageKey);
        // Logged only when the clear is new and the result was not accepted; a repeated win adds
        // nothing to the list and stays silent.
        if (added && !accepted) Log::Warning("[Battle] Fallback: added '{}' to clearedStages", _stageKey);
        _profile.SetStarsForStage(_stageKey, _stars);
        if (!_stage.hard && !_stage.boss) {
            const int shownStage = IdNumber(OrElse(_stage.progressionStageId, _stage.currentStageId), 1);
            rewards.MirrorUiChapterProgress(_stage.chapter, shownStage, _stars);
        }
    }
    // Saved with the rest, for a stage whose map knows it under another id.
    const std::string& shownId = _stage.progressionStageId;
    // Skipped when both ids are equal, since the clear is then already stored under that id.
    if (!shownId.empty() && shownId != _stage.currentStageId) _profile.ApplyVerifiedStageProgress(shownId, _stars);
}

void StageVictory::Pay(int baseGold, int baseXp, BattlePayout& payout, const VictoryEffects& effects) const {
    payout.goldEarned = effects.goldBonus ? effects.goldBonus(baseGold) : baseGold;
    // Gold goes into the profile here, but experience only through the addXp callback. Without
    // that callback the payout still shows the experience, and this method credits none.
    _profile.gold += payout.goldEarned;
    const int xp = SaturateToInt(effects.xpBonus ? effects.xpBonus(baseXp) : baseXp);
    // The first-clear bonus is added after xpBonus, so the latter does not enlarge it: 200 raised
    // to 220 becomes 320 on a first clear, not 330.
    payout.xpEarned = TotalDisplayedBattleXp(xp, _firstClear, _stage.boss != nullptr);
    if (effects.addXp) effects.addXp(payout.xpEarned);
}

void StageVictory::RewardBoss(VictoryRewards& rewards, BattleResult& answer, BattlePayout& payout,
                              const VictoryEffects& effects) const {
    const BossDropPreview preview = BossRewardCalculator::Compute(_stage.boss, _stage.bossStage);
    // Emptied before GrantBossDrops appends, so the panel lists only the drops granted here and
    // not those the answer arrived with.
    answer.dropItemNames.clear();
    answer.dropItemCounts.clear();
    Pay(preview.gold, preview.xp, payout, effects);
    rewards.GrantBossDrops(preview);
}

void StageVictory::RewardDungeon(VictoryRewards& rewards, BattleResult& answer, BattlePayout& payout,
                                 const VictoryEffects& effects) const {
    payout.stageNum = _stage.dungeonStage;
    // The answer's figures are overwritten from the dungeon table, accepted or not. They stay the
    // base amounts; the payout holds them with bonuses.
    answer.goldEarned = StageRewardCalculator::GetDungeonGold(_stage.chapter, _stage.dungeonStage, _stage.stage);
    answer.xpEarned = StageRewardCalculator::GetDungeonXp(_stage.chapter, _stage.dungeonStage, _stage.stage);
    Pay(answer.goldEarned, answer.xpEarned, payout, effects);
    rewards.ApplyDungeonRewards(_stage.chapter, _stage.dungeonStage, _stage.stage, _firstClear);
}

void StageVictory::RewardStage(VictoryRewards& rewards, BattleResult& answer, BattlePayout& payout,
                               const VictoryEffects& effects, DateTime now) const {
    const int chapter = IdNumber(_stage.currentStageId, 0);
    const int stage = IdNumber(_stage.currentStageId, 1);
    payout.stageNum = stage;
    if (!_stage.hard) rewards.GrantChapterClearBonus(chapter, stage, _firstClear);

    const StageData* data = _stage.stage;
    // Two pairs of numbers run through this method: chapter and stage as played, taken from the
    // id, and the balance pair, which the stage data may redirect to another stage for pricing.
    const int balanceChapter = data ? data->ResolveBalanceChapterNumber(chapter) : chapter;
    const int balanceStage = data ? data->BalanceStageNumber() : stage;
    const ContentDifficultyTier tier = _stage.hard ? ContentDifficultyTier::Tier2 : ContentDifficultyTier::Tier1;
    const auto preview = _stage.chapter ? StageRewardCalculator::ComputeForChapter(
                                              tier, _stage.chapter, data ? data->stageNumber : stage, data)
                                        : StageRewardCalculator::Compute(tier, balanceChapter, balanceStage);
    // An accepted answer brings its own gold and experience. The preview is needed either way,
    // because the drops and the shard chance come from it.
    answer.success ? Pay(answer.goldEarned, answer.xpEarned, payout, effects)
                   : Pay(preview.gold, preview.xp, payout, effects);
    rewards.GrantStageDrops(preview);

    // The three kinds of shard reward exclude each other. Faction chapters roll by the chapter as
    // played and also settle war orders; the ordinary campaign rolls by the balance chapter.
    if (_stage.hard) {
        rewards.ApplyHardCampaignShardReward(chapter, balanceStage, _firstClear, now);
    } else if (FactionCampaignProgression::IsFactionChapter(chapter)) {
        rewards.RollHeroShard(FactionShardChance(chapter, stage), chapter);
        WarOrders::SettleVictory(_profile, {chapter, stage}, now, answer);
    } else {
        rewards.RollHeroShard(preview.shardChance, balanceChapter);
    }
}

}  // namespace qv
