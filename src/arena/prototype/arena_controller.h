// An arena screen that runs without a backend: a rank, a power and attempts set in its scene, demo opponents graded
// by power, and attacks that only count down. No player route opens it.
#pragma once

#include <vector>

#include "arena/pro/arena_opponent_data.h"
#include "arena/pro/defense_slot_view.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

class OpponentRowView;

namespace prototype {

class ArenaController : public Component {
public:
    using OpponentData = qv::ArenaController::OpponentData;
    using Difficulty = qv::ArenaController::Difficulty;

    int playerRank = 37;
    int64_t teamPower = 0;
    int attempts = 5;
    int maxAttempts = 5;
    float refreshInterval = 900;
    float margin = 0.05f;
    std::vector<OpponentData> demoOpponents;
    std::vector<Ref<DefenseSlotView>> defenseSlots = std::vector<Ref<DefenseSlotView>>(3);
    Ref<Text> rankNumber;
    Ref<Text> attemptsValue;
    Ref<Text> teamPowerValue;
    Ref<Text> refreshTimer;
    Widget opponentList;
    std::string opponentRowPrefab;
    Ref<Text> tierLabel;
    Ref<Text> ranksToLabel;
    Ref<Text> winsValue;
    Ref<Text> lossesValue;
    Ref<Image> tierBarFill;
    Ref<Button> editTeamButton;
    QV_RECORD(playerRank, teamPower, attempts, maxAttempts, refreshInterval, margin, demoOpponents, defenseSlots,
              rankNumber, attemptsValue, teamPowerValue, refreshTimer, opponentList, opponentRowPrefab, tierLabel,
              ranksToLabel, winsValue, lossesValue, tierBarFill, editTeamButton)
    QV_ACTIONS(RollOpponents)

    void RefreshStats();
    void RollOpponents();
    std::vector<OpponentData> FetchOpponents() const;
    void Populate(const std::vector<OpponentData>& opponents);
    Difficulty ComputeDifficulty(int64_t opponentPower) const;
    void OnAttack(const OpponentData& opponent);
    void SetDefenseHero(int slot, const Sprite& portrait, int level);

private:
    void OnFirstFrame() override;
    void Update() override;

    std::vector<Ref<OpponentRowView>> _rows;
    float _timeLeft = 0;
};

}  // namespace prototype
}  // namespace qv
