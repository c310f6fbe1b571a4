// Applies the backend's answer to a battle, once for each battle and account: the trusted profile, the stage progress,
// the telemetry, the tutorial and the notices. An answer that never came is fetched again and settled the same way.
#pragma once

#include <set>

#include "app/game_services.h"
#include "app/services/pending_economy.h"

namespace qv {

struct SettledBattle;

class BattleSettlement : public Singleton<BattleSettlement> {
public:
    Task<BattleResult> ObserveLiveBattleSettlementCoreAsync(Task<BattleResult> settlement,
                                                            std::shared_ptr<BattleSubmission> submission, float started,
                                                            GameServices::LiveBattleSettlementContext context);
    Task<> RecoverPendingBattleResultAsync(NotifyPlayer notify);
    // A battle whose answer the outbox fetched again has been settled; a result screen that still waits for it shows
    // it.
    static Event<const BattleResult&>& RecoveredBattleSettled();

    // A notice made during the boot waits for the next scene.
    void TryPresentPendingBattleSettlementNotice();
    void ForgetAccount();

private:
    // False when the answer is not final yet, or was settled before.
    bool Settle(const SettledBattle& battle);
    bool TryClaimBattleSettlement(const SettledBattle& battle);
    bool NotifyFactionBattleProgress(const SettledBattle& battle);
    bool NotifyTerminalRejectedVictory(const SettledBattle& battle);
    void PresentOrQueueBattleSettlementNotice(std::string message);

    std::set<std::string> _finalizedBattleSettlements;
    std::string _pendingBattleSettlementNotice;
    std::string _pendingBattleSettlementNoticeOwner;
    bool _recoveringPendingBattle = false;
};

}  // namespace qv
