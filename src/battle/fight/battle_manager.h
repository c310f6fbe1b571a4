// The battle scene's fight: the rules' `Fight`, moved by the frame's time, with what only a scene has around it (the
// stall watchdog, the system's interruptions, the skill bar) and what the game records of a fight (analytics, balance
// telemetry, the defeat diagnosis).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "battle/rules/fight/fight.h"
#include "engine/async/routine.h"
#include "engine/scene/singleton.h"

namespace qv {

class BattleInterruption;
class SkillBar;
class StallWatchdog;

class BattleManager : public Singleton<BattleManager>, public Fight {
public:
    BattleManager();
    ~BattleManager() override;

    // Set by the scene.
    Ref<SkillBar> skillBar;

    void NoteSkillCast(const BattleUnit& caster, const SkillData& skill, bool automatic) override;
    void NoteNamedCast(const BattleUnit& caster, std::string_view name) override;
    void NoteNamedActionEnded(const BattleUnit& caster) override;
    void NoteSupplementalDamage(const BattleUnit* attacker, const BattleUnit& target, int damage,
                                std::string_view skillName) override;
    void NoteSupplementalHeal(const BattleUnit& target, int amount) override;

protected:
    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    void BattleStarting(const std::vector<OwnedHero>& heroes) override;
    void BattleStarted(const std::vector<OwnedHero>& heroes) override;
    void WaveSpawning(const BattleUnits& enemies) override;
    void LoopStopped() override;
    void FightClosed() override;
    void TurnAdvanced() override;
    void LoopFault(std::string_view tag, const std::exception* fault) const override;
    void TurnCapReached() const override;
    void PhaseReached(std::string_view phase) const override;
    void TurnClosed(std::string_view phase, const BattleUnit* unit, std::string_view reason) const override;
    bool AutoPlayUsesSkills() const override;

private:
    friend class StallWatchdog;

    // Moves the fight with each frame's time where routines resume, so that a turn begins where a frame's routines
    // run; it is not one of the manager's routines, which a closed fight stops.
    Routine RunClock();

    std::shared_ptr<StallWatchdog> _watchdog;
    std::shared_ptr<BattleInterruption> _interruption;
    RoutineHandle _clock;
};

}  // namespace qv
