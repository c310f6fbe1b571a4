// Reads the server's arena match ticket strictly, and builds the canonical texts whose hashes bind it together.
// The hashes show that two parties disagree; they are no signature.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arena/rules/arena_combat_snapshot_contract.h"
#include "core/records/arena_records.h"

namespace qv {

// The battle that the client asked for.
struct ArenaTicketExpectation {
    std::string ticket;
    std::string stageId;
    std::string targetPlayerId;
    std::string attackerOwnerId;
    std::optional<std::vector<std::string>> attackerHeroIds;
};

// Either the ticket, or a code and a message.
struct ArenaTicketReading {
    std::optional<ArenaMatchTicketSnapshot> match;
    std::string errorCode;
    std::string errorMessage;
};

class ArenaTicketCodec {
public:
    static constexpr int TicketSchemaVersion = ArenaCombatSnapshotContract::TicketSchemaVersion;
    static constexpr const char* SnapshotRevision = ArenaCombatSnapshotContract::SnapshotRevision;
    static constexpr int64_t TicketLifetimeMs = 1800000;
    static constexpr int64_t MinimumWinAgeMs = 10000;
    static constexpr int64_t MinimumReusableLifetimeMs = 60000;
    static constexpr const char* kClimbChallenge = "climb";
    static constexpr const char* kHoldChallenge = "hold";

    static ArenaTicketReading TryParseAndValidate(const Json& envelope, const ArenaTicketExpectation& expected);
    static bool HasStandardLifetime(const ArenaMatchTicketSnapshot& match);
    static bool HasKnownChallengeKind(const ArenaMatchTicketSnapshot& match);

    // Throws for a hero with fewer than three skill levels.
    static std::string ComputeTeamHash(const ArenaTeamCombatSnapshot& team);
    static std::string ComputeMatchHash(const ArenaMatchTicketSnapshot& match);
    static std::string HashCanonical(std::string_view canonical);

    static int ComputeTeamPower(const ArenaTeamCombatSnapshot& team);
    static HeroGearBonusSnapshot GearBonusOf(const ArenaHeroCombatSnapshot& hero);
};

}  // namespace qv
