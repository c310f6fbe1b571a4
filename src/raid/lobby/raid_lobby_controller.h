// The guild raid's lobby: the boss and its shared pool, the raid's state, the difficulty, and the actions that start,
// attack and claim it. Built in code under the scene's canvas.
#pragma once

#include <memory>
#include <optional>

#include "engine/async/task.h"
#include "engine/ui/ui.h"
#include "raid/rules/raid_records.h"

namespace qv {

class RaidLobbyController : public Component {
public:
    QV_RECORD()

    // The result of the last attempt, shown once by the next lobby.
    static void RememberResult(const RaidAttemptOutcome& outcome);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();
    void BuildHeader(Widget root);
    void BuildActions(Widget column);
    Widget AddButton(Widget column, const char* name, const char* label, const char* sprite, Action handler);
    Task<> Refresh();
    // Reads the status again while the screen stays, so that its windows open and close on their own.
    Routine KeepFresh();
    void Paint();
    void PaintDifficulty();
    void ClearActionFlags();

    void OnStart();
    Task<> StartRaid(RaidDifficulty tier, bool confirmed, int generation);
    void OnAttack();
    Task<> LaunchAttack(int generation);
    void OnClaim();
    Task<> Claim(int generation);
    void OnBack();
    void ShowResultPopupIfAny();
    void ShowResult(const RaidAttemptOutcome& outcome);
    void SelectDifficulty(RaidDifficulty difficulty);

    const RaidBossDefinition* _boss = nullptr;
    std::optional<RaidStatusView> _lastStatus;
    RaidDifficulty _selectedDifficulty = RaidDifficulty::Normal;
    int _lifecycleGeneration = 0;
    bool _startingRaid = false;
    bool _launchingAttack = false;
    bool _claimingRaidRewards = false;

    Widget _root, _bossNameText, _stateText, _hpText, _hpFill, _yourDamageText, _hintText;
    Widget _startBtn, _attackBtn, _claimBtn, _backBtn, _normalBtn, _hardBtn;
};

}  // namespace qv
