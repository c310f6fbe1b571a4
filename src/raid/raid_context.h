// The raid that the player is about to fight, carried from the lobby through squad selection into the battle. The
// selection is spent when the battle starts; the attempt lives on until its damage is settled.
#pragma once

#include <cstdint>
#include <string>

#include "raid/raid_difficulty.h"

namespace qv {

struct RaidBossDefinition;

class RaidContext {
public:
    static bool IsActive();
    static const RaidBossDefinition* Boss();
    static int64_t RemainingPoolHP();
    // Below 1 when unknown.
    static int64_t AuthoritativeMaxPoolHP();
    static RaidDifficulty Difficulty();

    static const std::string& AttemptTicket();
    static int64_t PartyPower();
    static int64_t DynamicDamageCap();
    // Both -1 when unknown.
    static int64_t StartRemainingPoolHP();
    static double StartPoolFraction();
    static const std::string& AttemptOwnerPlayerId();
    static int64_t AttemptAccountGeneration();
    // The seed of the attempt's fight as its authorization gave it; empty when it gave none.
    static const std::string& AttemptFightSeed();
    static void SetAttemptFightSeed(std::string fightSeed);

    // Also ends any boss or arena selection, and any earlier attempt.
    static void Select(const RaidBossDefinition* boss, int64_t remainingPoolHP,
                       RaidDifficulty difficulty = RaidDifficulty::Normal, int64_t maxPoolHP = 0);
    // Notes the signed-in server account as the attempt's owner.
    static void SetAttemptTicket(std::string ticket);
    // A negative pool or fraction means that the server did not report it.
    static void AuthorizeAttempt(std::string ticket, int64_t remainingPoolHP, int64_t partyPower,
                                 int64_t dynamicDamageCap, int64_t startRemainingPoolHP, double startPoolFraction);

    // Forgets the attempt but for its ticket.
    static void ClearAttemptMetadata();
    // Forgets the attempt.
    static void CompleteAttempt();
    // Forgets the selection.
    static void Clear();
    // Forgets both.
    static void Reset();
};

}  // namespace qv
