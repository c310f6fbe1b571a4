// What a won battle of a campaign, hard, dungeon or relic-boss stage grants, decided on the profile alone. The device
// settles an offline victory with it and the service every victory, so that a reward is the same number in both.
//
//     const StageVictory victory(profile, stage, living, partySize);  // before anything records the win
//     const BattlePayout payout = victory.Settle(answer, effects, now);
#pragma once

#include <functional>
#include <string>

#include "base/date_time.h"
#include "battle/rules/victory_rewards.h"
#include "campaign/rules/stage_position.h"

namespace qv {

struct BattleResult;
struct BossDefinition;
struct ChapterData;
struct PlayerProfile;
struct StageData;

// What the result shows. No stars means that the victory was not settled.
struct BattlePayout {
    int chapterNum = 1;
    int stageNum = 1;
    int starsEarned = 0;
    int goldEarned = 0;
    int xpEarned = 0;
};

// Which stage was won, as the battle's setup named it.
struct VictoryStage {
    const ChapterData* chapter = nullptr;
    const StageData* stage = nullptr;
    const BossDefinition* boss = nullptr;  // set for a relic boss's battle
    int bossStage = 0;
    bool hard = false;
    int dungeonStage = 0;            // 1 to 10 in a weekly dungeon, else 0
    std::string currentStageId;      // "3-7", "Boss_IceGolem_7"
    std::string progressionStageId;  // the key of the stage's clear and stars, where it has one
    int resultChapterNumber = 1;
    int resultStageNumber = 1;
};

// What lies beside the profile: the experience with its level-ups, the guild's bonuses, telemetry of items.
struct VictoryEffects {
    std::function<void(int64_t)> addXp;
    std::function<int(int)> goldBonus;  // none adds nothing
    std::function<int64_t(int64_t)> xpBonus;
    ItemEarnedReport itemEarned;
};

// The experience of a battle with its first-clear bonus.
int TotalDisplayedBattleXp(int baseXp, bool firstClear, bool bossFight);

// What a backend judges a won stage to pay before the settlement's own rules: the stage's gold and experience, and
// the tutorial step that the first battle leads to (0 for any other).
struct JudgedVictory {
    int gold = 0;
    int xp = 0;
    int tutorialAdvanceToStep = 0;
    StagePosition priced;  // the stage whose table priced it
};
JudgedVictory JudgeVictory(std::string_view stageId);
// The chapter and stage of an id such as "3-7", or "Hard_3-7"; whatever does not read as a number counts as 1.
StagePosition LooseStagePosition(std::string_view stageId);

// Stars of a won battle by the heroes left standing: all of them three, two of them two, else one.
int VictoryStars(int livingHeroes, int partySize);

class StageVictory {
public:
    StageVictory(PlayerProfile& profile, VictoryStage stage, int livingHeroes, int partySize);

    bool FirstClear() const { return _firstClear; }
    int Stars() const { return _stars; }
    const VictoryStage& Stage() const { return _stage; }
    const std::string& StageKey() const { return _stageKey; }

    // Records the clear, grants every reward and lists the drops in `answer`. When the backend did not accept the
    // result (`answer.success` false), gold and experience come from the stage's own table.
    BattlePayout Settle(BattleResult& answer, const VictoryEffects& effects, DateTime now) const;

private:
    void RecordClear(VictoryRewards& rewards, bool accepted) const;
    void RewardBoss(VictoryRewards& rewards, BattleResult& answer, BattlePayout& payout,
                    const VictoryEffects& effects) const;
    void RewardDungeon(VictoryRewards& rewards, BattleResult& answer, BattlePayout& payout,
                       const VictoryEffects& effects) const;
    void RewardStage(VictoryRewards& rewards, BattleResult& answer, BattlePayout& payout, const VictoryEffects& effects,
                     DateTime now) const;
    void Pay(int baseGold, int baseXp, BattlePayout& payout, const VictoryEffects& effects) const;

    PlayerProfile& _profile;
    VictoryStage _stage;
    std::string _stageKey;
    bool _firstClear = false;
    int _stars = 0;
};

}  // namespace qv
