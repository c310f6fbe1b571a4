// Times what the system does to a running battle (a pause, a loss of focus) for telemetry, and starts the tutorial's
// first battle over when it was the one interrupted.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace qv {

class BattleManager;

class BattleInterruption : public std::enable_shared_from_this<BattleInterruption> {
public:
    // A shorter loss of focus with no pause in it is not worth a report.
    static constexpr float FOCUS_ONLY_INTERRUPTION_SECONDS = 0.75f;

    explicit BattleInterruption(BattleManager& battle) : _battle(battle) {}

    void NotePause(bool paused);
    void NoteFocus(bool focused);
    void ResetOsInterruptionForNewBattle();

private:
    struct Open {
        double startedAt = 0;
        std::string trigger;
        std::string battleState;
        bool firstTutorialBattle = false;
        // A real pause is reported at once, as the game may never come back from it.
        bool confirmed = false;
    };

    void Begin(const char* trigger);
    void EndIfClear();
    bool CanRestartTutorial() const;
    void RestartFirstTutorialBattleAfterInterruption();

    BattleManager& _battle;
    std::optional<Open> _open;
    bool _pauseSignalActive = false;
    bool _focusLossSignalActive = false;
    bool _tutorialInterruptionRecoveryAttempted = false;
};

}  // namespace qv
