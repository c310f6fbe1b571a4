// Shows a battle's result, first at once and then as it was settled, and leads the player on from it. Should the result
// panel fail, a system popup takes its place, so that there is always a way out.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/component.h"

namespace qv {

class BattleUI;
class VictoryResultPanel;
struct BattlePayout;
struct BattleResult;
struct BattleSession;

class BattleResultScreen : public Component {
public:
    explicit BattleResultScreen(BattleUI& screen);

    bool IsShowing() const { return _battleResultEscapeVisible; }
    // For the telemetry of a player who leaves before the backend has answered.
    void SetSettlementPending(bool pending) { _settlementPending = pending; }
    // While held, the player cannot leave.
    void HoldContinue(bool held);

    void PresentPendingBattleResultEscape(bool victory, int presentationStars);
    void PresentPendingArenaResultEscape(bool victory);
    void ShowSettled(const BattlePayout& payout, const BattleResult& answer);

    void OnContinue();
    void OnRetry();
    void ContinueFromArenaResult();
    // What the result's CONTINUE does, in the form that it took.
    void Continue();

private:
    struct Fallback {
        const char* faultPrefix;
        const char* title;
        const char* body;
    };

    void OnDestroy() override;
    Routine ReleaseLevelUpsAfterReveal();
    void ReleaseLevelUps();
    void Present(const std::function<void(VictoryResultPanel&)>& show, void (BattleResultScreen::*onContinue)(),
                 const Fallback& fallback);
    void FillSettled(VictoryResultPanel& panel, const BattlePayout& payout, const BattleResult& answer) const;
    void MarkPendingBattleResultPresented(float handlerRealtime);
    bool CanLeave() const;
    void TrackBattleResultContinue(const std::string& destination) const;
    void Leave(const std::string& destination, const char* failureToast);
    void SetButtonsInteractable(bool interactable);

    BattleUI& _screen;
    const BattleSession& _session;
    void (BattleResultScreen::*_continue)() = &BattleResultScreen::OnContinue;
    bool _battleResultEscapeVisible = false;
    bool _battleResultWasVictory = false;
    bool _battleContinueConsumed = false;
    bool _settlementPending = false;
    bool _holdsLevelUps = false;
    int _battleResultPresentationStars = 0;
    float _battleResultPresentedRealtime = 0;
    std::string _battleResultTelemetryBattleId;
};

}  // namespace qv
