/*
 * Runs an arena screen from values held in the component itself. The first frame starts the
 * countdown, fills the stat labels and builds the rows; Update then counts down and rebuilds the
 * rows at zero, as RollOpponents does on request. Populate grades each opponent against teamPower
 * and binds its button to OnAttack, which spends an attempt, redraws the stats and switches the
 * buttons off after the last one.
 */
#include "arena/prototype/arena_controller.h"

#include "arena/pro/opponent_row_view.h"
#include "base/format.h"
#include "base/log.h"
#include "base/time.h"
#include "engine/ui/ui.h"

namespace qv::prototype {

QV_COMPONENT(ArenaController);

void ArenaController::OnFirstFrame() {
    _timeLeft = refreshInterval;
    RefreshStats();
    Populate(FetchOpponents());
}

void ArenaController::Update() {
    _timeLeft -= Time::Delta();
    if (_timeLeft <= 0) {
        _timeLeft = refreshInterval;
        Populate(FetchOpponents());
    }
    if (refreshTimer) {
        // With 125.9 seconds left the label reads "2:05".
        const int left = static_cast<int>(std::max(0.0f, _timeLeft));
        refreshTimer->SetText(fmt::format("Refreshes in {}:{:02}", left / 60, left % 60));
    }
}

void ArenaController::RefreshStats() {
    if (rankNumber) rankNumber->SetText(fmt::format("#{}", playerRank));
    if (attemptsValue) attemptsValue->SetText(fmt::format("{} / {}", attempts, maxAttempts));
    if (teamPowerValue) teamPowerValue->SetText(Grouped(teamPower));
}

void ArenaController::RollOpponents() { Populate(FetchOpponents()); }

std::vector<ArenaController::OpponentData> ArenaController::FetchOpponents() const { return demoOpponents; }

void ArenaController::Populate(const std::vector<OpponentData>& opponents) {
    for (const Ref<OpponentRowView>& row : _rows) {
        if (row) Widget(row).Destroy();
    }
    _rows.clear();
    if (!opponentList || opponentRowPrefab.empty()) return;
    for (const OpponentData& opponent : opponents) {
        // A target ranked level with or below the player is merely logged; its row is still built.
        if (opponent.rank >= playerRank) {
            Log::Warning("Arena-regel brudt: modstander {} (#{}) er ikke højere rangeret end spilleren (#{})",
                         opponent.name, opponent.rank, playerRank);
        }
        Ref<OpponentRowView> row = opponentList.AddTemplate(opponentRowPrefab).With<OpponentRowView>();
        row->Setup(opponent, ComputeDifficulty(opponent.power));
        // Captures the opponent by value, because the list from FetchOpponents is a temporary that
        // is gone before a click.
        row->SetAttack([this, opponent] { OnAttack(opponent); }, attempts > 0);
        _rows.push_back(row);
    }
}

// With margin 0.05 and teamPower 1000, a power of 950 is Easy (997.5 < 1000), 1000 is Normal and
// 1060 is Hard (1007 > 1000).
ArenaController::Difficulty ArenaController::ComputeDifficulty(int64_t opponentPower) const {
    const float power = static_cast<float>(opponentPower);
    const float own = static_cast<float>(teamPower);
    if ((1 + margin) * power < own) return Difficulty::Easy;
    return own < (1 - margin) * power ? Difficulty::Hard : Difficulty::Normal;
}

void ArenaController::OnAttack(const OpponentData& opponent) {
    if (attempts < 1) return;
    --attempts;
    RefreshStats();
    for (const Ref<OpponentRowView>& row : _rows) {
        if (row) row->SetAttackEnabled(attempts > 0);
    }
    Log::Info("Attack: {} (#{})", opponent.name, opponent.rank);
}

void ArenaController::SetDefenseHero(int slot, const Sprite& portrait, int level) {
    if (slot < 0 || slot >= static_cast<int>(defenseSlots.size()) || !defenseSlots[slot]) return;
    defenseSlots[slot]->SetHero(portrait, level);
}

}  // namespace qv::prototype
