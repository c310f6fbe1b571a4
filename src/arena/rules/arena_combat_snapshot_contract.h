// What a frozen arena team and its match ticket must look like for this build. A refusal comes with a message that a
// player can read. Tickets are plain values, so copying one shares nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ArenaHeroCombatSnapshot;
struct ArenaMatchTicketSnapshot;
struct ArenaTeamCombatSnapshot;
struct BattleSubmission;

class ArenaCombatSnapshotContract {
public:
    using HeroIds = std::vector<std::string>;

    static constexpr int TicketSchemaVersion = 2;
    static constexpr const char* SnapshotRevision = "arena-team-v2";
    static constexpr const char* CombatRevision = "arena-combat-2026-08-09-v16";
    static constexpr int ChallengeRulesVersion = 2;
    static constexpr const char* SwapMovementMode = "swap_v1";
    static constexpr const char* InsertMovementMode = "insert_v2";
    static constexpr int SkillsPerHero = 3;
    static constexpr int MaxHeroesPerTeam = 3;
    static constexpr int MaxGearBonusBp = 100000;
    static constexpr const char* AttackerRole = "attacker";
    static constexpr const char* DefenderRole = "defender";
    static constexpr int kMaxHeroLevel = 120;
    static constexpr int kMaxHeroStars = 6;
    static constexpr int kMaxAbilityLevel = 5;
    // An arena stage's id is this followed by the defender's player id.
    static constexpr std::string_view kStagePrefix = "PvP_";

    static bool SupportsHero(std::string_view heroAssetId);
    static HeroIds UnsupportedHeroIds(const HeroIds& heroAssetIds);
    static std::string UnsupportedHeroMessage(const HeroIds& heroAssetIds, bool defense);
    static std::string JoinNames(const std::vector<std::string>& names);
    // Tells the backend which ticket form this build reads.
    static void PopulateCapabilities(BattleSubmission& submission);

    // A blank expected text or a null list expects nothing. Hashes are compared with each other, never recomputed.
    static bool TryValidateMatch(const ArenaMatchTicketSnapshot* match, std::string_view expectedStageId,
                                 std::string_view expectedTargetPlayerId, const HeroIds* expectedAttackerHeroIds,
                                 std::string& error);
    static bool TryValidateTeam(const ArenaTeamCombatSnapshot* team, std::string_view expectedRole,
                                const HeroIds* expectedHeroIds, std::string& error);
    static bool TryValidateHero(const ArenaHeroCombatSnapshot& hero, std::string& error);
    static bool ValidGearBp(int value);

    // In slot order, the leader first.
    static HeroIds HeroIdsOf(const ArenaTeamCombatSnapshot& team);
};

}  // namespace qv
