// How a raid attempt is settled once its fight has ended: the damage is staged durably, the pending result is shown,
// the submission goes to the backend (or to the facade's recovery, for a backend that journals) and the player returns
// to the lobby. Nothing acts for an attempt once its account is no longer the signed-in one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/rules/fight_replay.h"
#include "raid/raid_combat_tally.h"
#include "raid/raid_difficulty.h"
#include "raid/rules/raid_records.h"

namespace qv {

class IBackendService;
class IRaidBackend;
struct RaidBossDefinition;

// What the attempt was, as it stood when its battle began, and how it ended.
struct RaidAttemptFacts : RaidCombatTally {
    std::string ticket;
    std::string ownerPlayerId;  // empty offline
    int64_t accountGeneration = 0;
    std::shared_ptr<IBackendService> accountBackend;
    std::shared_ptr<IRaidBackend> raidBackend;
    const RaidBossDefinition* definition = nullptr;
    RaidDifficulty difficulty = RaidDifficulty::Normal;
    int64_t partyPower = 0;
    int64_t dynamicDamageCap = 0;
    int64_t startRemainingHp = -1;
    double startPoolFraction = -1;

    std::vector<std::string> fieldedHeroIds;
    std::string endReason;
    std::string endMessage;  // what the lobby's result line says of it
    int64_t damage = 0;
    bool bossDefeated = false;
    // The attempt's commands, sent with its damage.
    FightLog fightLog;
};

namespace RaidAttemptSettlement {

inline constexpr int DirectSubmitTries = 3;
inline constexpr int MinimumBannerMs = 1'600;
inline constexpr int RecoveryLimitMs = 4'000;

RaidAttemptFacts CaptureAtBegin(const RaidBossDefinition& definition);
bool AccountIsCurrent(const RaidAttemptFacts& facts);
// Stages, presents and starts the settlement; answers whether the damage was staged. `onHandoff` runs once staging
// has been tried.
bool Settle(RaidAttemptFacts facts, const std::function<void()>& onHandoff);
// Also the result panel's continue action; a second call while the lobby loads does nothing.
void ReturnToLobby(const RaidAttemptFacts& facts);
// The outcome the lobby shows when it opens.
void Publish(const RaidAttemptOutcome& outcome, bool unseen);

}  // namespace RaidAttemptSettlement
}  // namespace qv
