// What an attempt may deal and who may fight it, decided alike on the device and on the service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raid/rules/raid_records.h"

namespace qv {

struct PlayerProfile;

namespace RaidAttemptRules {

inline constexpr int MAX_PARTY_SIZE = 3;
inline constexpr int64_t HARD_ATTEMPT_DAMAGE_CAP = 10'000'000;
inline constexpr int64_t DYNAMIC_CAP_FLOOR = 50'000;
inline constexpr double DYNAMIC_CAP_MULTIPLIER = 23;
inline constexpr int64_t PERSONAL_CYCLE_DAMAGE_CAP = 20'000'000;

// The shared pool of a guild with this many members: the boss's full pool belongs to its target headcount, and a
// smaller guild faces its share of it, so a guild of one fights a pool that one player's cap can empty.
int64_t PoolFor(const RaidBossDefinition& boss, RaidDifficulty tier, int memberCount);
// One attempt for every started group of three heroes.
int AttemptsFor(int heroCount);
// Trimmed names, or nothing for an empty, oversized or repeating party.
std::optional<std::vector<std::string>> CanonicalParty(const std::vector<std::string>& party);
int64_t PersonalCap(const RaidMetaRecord& record);
// min(hard cap, max(floor, multiplier x power)), each from the record or its default.
int64_t AttemptDamageCap(const RaidMetaRecord& record, int64_t partyPower);

// What an attempt's reported damage adds to a contribution of `before`.
struct Accepted {
    int64_t damage = 0;
    int64_t remainingBefore = 0;  // of the personal cap
    bool personalCapClipped = false;
};
Accepted AcceptDamage(const RaidMetaRecord& record, int64_t reported, int64_t attemptCap, int64_t before);

// The names of the player's heroes, as parties name them.
std::vector<std::string> OwnedHeroNames(const PlayerProfile& profile);
// The sum of the party's hero powers, limited to 1..2^31-1.
int64_t ComputeTrustedPartyPower(const PlayerProfile& profile, const std::vector<std::string>& party);

}  // namespace RaidAttemptRules
}  // namespace qv
