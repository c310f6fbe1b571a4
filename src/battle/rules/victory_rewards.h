// The kinds of reward that a won stage grants. Each goes into the profile and onto the list that the result panel
// shows. Saving is the caller's.
#pragma once

#include <functional>
#include <string>

#include "base/date_time.h"
#include "battle/rules/stage_reward_calculator.h"

namespace qv {

struct BattleResult;
struct BossDropPreview;
struct PlayerProfile;

// The stage has stars, or is among the cleared ones.
bool HasStageProgress(const PlayerProfile& profile, const std::string& stageId);

// Told of each hero shard grant that telemetry reports on its own: the item, the amount and the source.
using ItemEarnedReport = std::function<void(const std::string&, int, const char*)>;

class VictoryRewards {
public:
    VictoryRewards(PlayerProfile& profile, BattleResult& display, ItemEarnedReport itemEarned)
        : _profile(profile), _display(display), _itemEarned(std::move(itemEarned)) {}

    // Rolls tomes and gear, and grants the materials.
    void GrantStageDrops(const StageRewardCalculator::StageRewardPreview& preview);
    void GrantBossDrops(const BossDropPreview& preview);
    void RollHeroShard(float chance, int chapter);
    // The story's gifts of the first companions.
    void GrantChapterClearBonus(int chapter, int stage, bool firstClear);
    // A first clear pays its own amount, and uses up that day's daily shards of the stage.
    void ApplyHardCampaignShardReward(int chapter, int stage, bool firstClear, DateTime now);
    void ApplyDungeonRewards(const ChapterData* chapter, int dungeonStage, const StageData* stage, bool firstClear);
    // For a chapter that is played under another number: records the stars under the number that the map shows too.
    void MirrorUiChapterProgress(const ChapterData* chapter, int stage, int starsEarned);

private:
    void Show(const std::string& name, int count);
    void GrantItem(ItemCategory category, int amount, const std::string& displayName);
    void GrantShards(const std::string& heroName, int amount, const char* suffix = "");
    void GrantTrackedShards(const std::string& heroName, int amount, const char* source);
    void GrantMaterial(const StageRewardCalculator::MaterialDrop& drop);
    void TryDropGear(Rarity rarity);
    void TryDropWeeklyDungeonArtifact(const ChapterData* chapter);
    bool ClaimHardDay(int chapter, int stage, const std::string& today, bool firstClear);

    PlayerProfile& _profile;
    BattleResult& _display;
    ItemEarnedReport _itemEarned;
};

}  // namespace qv
