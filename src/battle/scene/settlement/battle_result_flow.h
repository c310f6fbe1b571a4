// What follows the end of a fight: the next wave, or once for the whole battle its settlement with the backend. A raid
// settles itself.
#pragma once

#include <memory>
#include <set>

#include "battle/rules/battle_types.h"
#include "engine/scene/component.h"

namespace qv {

class BattleUI;
struct BattlePayout;
struct BattleResult;
struct BattleSession;
struct BattleSubmission;

class BattleResultFlow : public Component {
public:
    explicit BattleResultFlow(BattleUI& screen);

    // What a victory shows until it is settled.
    static int PresentationStars(int livingHeroes, int partySize);

private:
    void OnCreate() override;
    void HandleStateChanged(BattleState state);
    void HandleBattleEnded(bool victory);
    Task<> HandleBattleEndedAsync(bool victory);
    Task<> Settle(bool victory);
    void AwaitRecoveredAnswer(const std::string& settlementId, BattlePayout payout);
    void SubmitRankingStatsForBattle(bool victory) const;
    std::shared_ptr<BattleSubmission> BuildSubmission(bool victory, int livingHeroes) const;
    Task<BattleResult> Submit(std::shared_ptr<BattleSubmission> submission) const;
    void KeepDeviceBooks(bool victory, const BattlePayout& payout) const;

    BattleUI& _screen;
    const BattleSession& _session;
    std::set<BattleUnitPtr> _rankingCountedEnemies;
    bool _battleResultFlowStarted = false;
};

}  // namespace qv
