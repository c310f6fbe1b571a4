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
    Task<BattleResult> ObserveLiveAsync(Task<BattleResult> settlement, std::shared_ptr<BattleSubmission> submission,
                                        float started, GameServices::LiveBattleSettlementContext context);
    Task<> RecoverPendingBattleResultAsync(NotifyPlayer notify);

    // A notice made during the boot waits for the next scene.
    void TryPresentPendingNotice();
    void ForgetAccount();

private:
    // False when the answer is not final yet, or was settled before.
    bool Settle(const SettledBattle& battle);
    bool TryClaim(const SettledBattle& battle);
    bool NotifyFactionBattleProgress(const SettledBattle& battle);
    bool NotifyTerminalRejectedVictory(const SettledBattle& battle);
    void PresentOrQueueNotice(std::string message);

    std::set<std::string> _finalizedBattleSettlements;
    std::string _pendingNotice;
    std::string _pendingNoticeOwner;
    bool _recoveringPendingBattle = false;
};

}  // namespace qv
