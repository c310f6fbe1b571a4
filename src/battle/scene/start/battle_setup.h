// Turns the selection that the earlier screens left into a running fight: an arena match, a guild raid, a relic boss,
// or else the selected stage of a chapter.
#pragma once

#include <string>
#include <vector>

#include "battle/rules/battle_types.h"
#include "battle/scene/start/battle_start_guard.h"
#include "core/definitions/owned_hero.h"

namespace qv {

class BattleUI;
class EnemyWaveBuilder;
struct RaidBossDefinition;
enum class RaidDifficulty;

class BattleSetup : public Component {
public:
    explicit BattleSetup(BattleUI& screen);

    // Whatever goes wrong ends in the start guard's popup.
    Task<> SetupBattle();
    // The raid's boss as the raid context selected it: the guild's pool as its hit points.
    static BattleUnitPtr BuildRaidBoss(const RaidBossDefinition& raid, RaidDifficulty difficulty);

private:
    Task<bool> AwaitUpgradesInFlight();
    bool PassFirstBattleGate();
    bool IsFirstTutorialContext() const;
    // False when combat must not start; the player has been told, unless the screen is gone.
    Task<bool> Approve(const char* checkpoint);
    void ShowTitles(const std::string& title, int waves, const std::string& pauseLabel);
    void FinishStart();

    Task<> SetUpArena();
    void SetUpRaid();
    Task<> SetUpRelicBoss();
    Task<> SetUpStage();
    void NameStage();
    BattleUnits BuildFirstWave(const EnemyWaveBuilder& builder);
    void TrackStageStart(int enemyCount) const;

    BattleUI& _screen;
    BattleSession& _session;
    BattleStartFlow _flow;
    std::vector<OwnedHero> _party;
};

}  // namespace qv
