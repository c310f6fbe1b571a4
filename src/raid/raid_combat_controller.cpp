// The raid beside the battle: it counts the boss's turns against the attempt's limit, ends the attempt when the boss
// or the party falls, and settles the hit points that the boss lost with the raid backend before the lobby opens.
#include "raid/raid_combat_controller.h"

#include "app/scene_loader.h"
#include "base/log.h"
#include "battle/fight/battle_manager.h"
#include "battle/fight/battle_unit.h"
#include "core/definitions/hero_data.h"
#include "engine/scene/component.h"
#include "engine/scene/node.h"
#include "engine/scene_file/component_type.h"
#include "raid/lobby/raid_lobby_controller.h"
#include "raid/raid_backend.h"
#include "raid/raid_boss_definition.h"
#include "raid/raid_context.h"
#include "raid/raid_manager.h"

namespace qv {

QV_ENUM(RaidEndReason, TurnLimit, TeamWipe, BossDefeated, Retreat);

namespace {

// Says how the attempt ended in the words the lobby's result line looks for.
const char* EndMessage(RaidEndReason reason) {
    switch (reason) {
        case RaidEndReason::TurnLimit: return "Turn limit reached";
        case RaidEndReason::TeamWipe: return "Party wiped";
        case RaidEndReason::BossDefeated: return "Boss defeated";
        case RaidEndReason::Retreat: return "Retreated";
    }
    return "";
}

class RaidAttempt : public Component {
public:
    QV_RECORD()

    void Start(const RaidBossDefinition& definition, std::shared_ptr<BattleUnit> boss) {
        _def = &definition;
        _boss = std::move(boss);
        _bossHpAtStart = _boss ? _boss->currentHP : 0;
        _difficulty = RaidContext::Difficulty();
        _attemptTurnLimit = definition.AttemptTurnLimitFor(_difficulty);
        BattleManager* battle = BattleManager::Instance();
        if (!battle) return;
        battle->raidMode = true;
        battle->OnTurnStart.Subscribe(this, [this](BattleUnit& unit) { TurnStarted(unit); });
        battle->OnBattleEnded.Subscribe(
            this, [this](bool victory) { End(victory ? RaidEndReason::BossDefeated : RaidEndReason::TeamWipe); });
    }

    bool Retreat() {
        if (!_def || !_boss) return false;
        End(RaidEndReason::Retreat);
        return true;
    }

private:
    void TurnStarted(BattleUnit& unit) {
        if (_resolved || !_boss || !_boss->IsAlive() || &unit != _boss.get()) return;
        if (++_bossTurn > _attemptTurnLimit) End(RaidEndReason::TurnLimit);
    }

    std::vector<std::string> FieldedHeroes() const {
        std::vector<std::string> names;
        if (const BattleManager* battle = BattleManager::Instance()) {
            for (const auto& unit : battle->GetPlayerUnits()) {
                if (unit && unit->data && !unit->data->heroName.empty()) names.push_back(unit->data->heroName);
            }
        }
        return names;
    }

    void End(RaidEndReason reason) {
        if (_resolved) return;
        _resolved = true;
        const int64_t damage = std::max<int64_t>(0, _bossHpAtStart - (_boss ? std::max(0, _boss->currentHP) : 0));
        Log::Info("[Raid] Attempt ended: {} after {} boss turns, {} damage", ToString(reason), _bossTurn, damage);
        if (BattleManager* battle = BattleManager::Instance();
            battle && reason != RaidEndReason::BossDefeated && reason != RaidEndReason::TeamWipe)
            battle->ForceEndBattle(false);
        Settle(damage, FieldedHeroes(), EndMessage(reason));
    }

    Task<> Settle(int64_t damage, std::vector<std::string> heroes, std::string message) {
        RaidAttemptOutcome outcome;
        const std::shared_ptr<IRaidBackend> backend = RaidManager::Backend();
        try {
            if (auto* journal = dynamic_cast<IRaidSubmissionRecoveryBackend*>(backend.get())) {
                const std::string ticket = RaidContext::AttemptTicket();
                journal->StageAttemptSubmission(ticket, damage, heroes);
                outcome = co_await journal->SubmitAttemptAsync(ticket, damage, heroes);
            } else if (backend) {
                outcome = co_await backend->SubmitAttemptAsync(damage, heroes);
            } else {
                outcome.message = "Could not reach the raid server";
            }
        } catch (const std::exception& fault) {
            Log::Warning("[Raid] Attempt submission failed: {}", fault.what());
            outcome.message = "The raid attempt could not be saved.";
        }
        if (outcome.success && outcome.message.empty()) outcome.message = message;
        RaidCombatController::LastOutcome() = outcome;
        RaidLobbyController::RememberResult(outcome);
        RaidContext::CompleteAttempt();
        if (IsAlive()) SceneLoader::Load("GuildRaid");
    }

    const RaidBossDefinition* _def = nullptr;
    std::shared_ptr<BattleUnit> _boss;
    int64_t _bossHpAtStart = 0;
    RaidDifficulty _difficulty = RaidDifficulty::Normal;
    int _attemptTurnLimit = 1;
    int _bossTurn = 0;
    bool _resolved = false;
};

QV_COMPONENT(RaidAttempt);

Ref<RaidAttempt>& Active() {
    static Ref<RaidAttempt> active;
    return active;
}

}  // namespace

void RaidCombatController::Begin(const RaidBossDefinition& definition, std::shared_ptr<BattleUnit> boss) {
    Node& node = Node::Create("RaidCombatController_" + definition.raidId);
    RaidAttempt& attempt = node.AddComponent<RaidAttempt>();
    Active() = attempt;
    attempt.Start(definition, std::move(boss));
}

bool RaidCombatController::Retreat() { return Active() && Active()->Retreat(); }

void RaidCombatController::ResetForAccountChange() {
    Active() = {};
    LastOutcome().reset();
}

std::optional<RaidAttemptOutcome>& RaidCombatController::LastOutcome() {
    static std::optional<RaidAttemptOutcome> outcome;
    return outcome;
}

}  // namespace qv
