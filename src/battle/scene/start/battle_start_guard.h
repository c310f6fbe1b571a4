// Keeps combat from starting unless the backend has approved it and the screen that asked is still the one on show.
// A start that fails ends in the retry popup.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace qv {

class BattleManager;
class BattleStartGuard;
struct BattleSession;

enum class BattleStartVerificationStatus { Rejected, Approved, Stale };

// One run of the start flow. After every await, a flow that cannot continue must change nothing.
struct BattleStartFlowContext {
    Ref<BattleStartGuard> guard;
    Ref<BattleManager> manager;
    int epoch = 0;
    int sceneHandle = 0;
    bool discardTracked = false;

    // The first refusal is reported, with this checkpoint.
    bool ContinueBattleStartAfterAwait(const char* checkpoint);
    // Empty while the flow is current.
    std::string StaleReason() const;
};
using BattleStartFlow = std::shared_ptr<BattleStartFlowContext>;

class BattleStartGuard : public Component {
public:
    explicit BattleStartGuard(BattleSession& session) : _session(session) {}

    // Makes every earlier flow stale.
    BattleStartFlow BeginBattleStartFlow();
    void InvalidateBattleStartLifetime(std::string reason);
    // Uses the approval that squad selection got, or else asks the backend.
    Task<BattleStartVerificationStatus> BeginVerifiedBattle(std::vector<std::string> heroIds, BattleStartFlow flow);

    void HandleBattleSetupFailure(const std::string& errorCode, const std::exception* fault = nullptr);
    // Without a code, the backend's last refusal chooses the message.
    void AbortUnverifiedBattleStart(const std::string& errorCodeOverride = "");
    // The retry popup, whose button starts the battle afresh.
    void ShowFailure(const std::string& title, const std::string& body);
    bool IsFailureVisible() const { return _battleStartFailureVisible; }
    void RetryUnverifiedBattleStart();

private:
    friend struct BattleStartFlowContext;

    void OnDisable() override { InvalidateBattleStartLifetime("disabled"); }
    void OnDestroy() override;
    void ShowPopup(const std::string& title, const std::string& body, void (BattleStartGuard::*retry)());
    void HidePopup();
    void RouteToTutorialBattle();
    void RetryRecoveredTutorialStage2Route();

    BattleSession& _session;
    int _battleStartEpoch = 0;
    std::string _battleStartInvalidationReason;  // empty while a start may go on
    bool _battleStartFailureVisible = false;
};

}  // namespace qv
