// Settles a won battle on the device, since the offline backend judges a battle but grants nothing. It reads the stage
// from the campaign and boss selections and touches no widget, so the balance benchmark uses it too.
//
//     const OfflineVictory victory(profile, session, living, partySize);  // before anything records the win
//     const BattlePayout payout = victory.Settle(answer);
#pragma once

#include <memory>
#include <string>

#include "battle/scene/battle_session.h"

namespace qv {

class OfflineRewards;
struct BattleResult;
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

class OfflineVictory {
public:
    OfflineVictory(std::shared_ptr<PlayerProfile> profile, BattleSession session, int livingHeroes, int partySize);

    // Records the clear, grants every reward, lists the drops in `answer` and saves. When the backend did not accept
    // the result, gold and experience come from the stage's own table.
    BattlePayout Settle(BattleResult& answer) const;

private:
    void RecordClear(OfflineRewards& rewards, bool accepted) const;
    void RewardBoss(OfflineRewards& rewards, BattleResult& answer, BattlePayout& payout) const;
    void RewardDungeon(OfflineRewards& rewards, BattleResult& answer, BattlePayout& payout) const;
    void RewardStage(OfflineRewards& rewards, BattleResult& answer, BattlePayout& payout) const;
    void Pay(int baseGold, int baseXp, BattlePayout& payout) const;

    std::shared_ptr<PlayerProfile> _profile;
    BattleSession _session;
    const ChapterData* _chapter = nullptr;
    const StageData* _stage = nullptr;
    bool _boss = false;
    bool _hard = false;
    int _dungeonStage = 0;  // 0 outside a dungeon
    std::string _stageKey;
    bool _firstClear = false;
    int _stars = 0;
};

}  // namespace qv
