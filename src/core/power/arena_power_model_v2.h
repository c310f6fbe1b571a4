// The arena's power model and the stats that its battles are fought with. The server computes the same numbers, so
// every rounding and every grouping here must stay exactly as it is. The first hero of a team leads it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct HeroAbilityLevelSnapshot;
struct HeroData;
struct HeroGearBonusSnapshot;
struct PlayerProfile;

struct ArenaPowerHeroInput {
    ArenaPowerHeroInput() = default;
    // Lists of any length: a missing bonus is 0 and a missing skill level 1.
    ArenaPowerHeroInput(const HeroData* hero, int level, int stars, const std::vector<int>& gearBonusBp = {},
                        const std::vector<int>& skillLevels = {}, int leaderLevel = 1);

    int GetGearBonusBp(int index) const;
    int GetSkillLevel(int index) const;

    const HeroData* hero = nullptr;
    int level = 1;
    int stars = 1;
    std::array<int, 4> gearBonusBp{};  // gear and talents: HP, attack, defence, speed
    std::array<int, 3> skillLevels{1, 1, 1};
    int leaderLevel = 1;
};

struct ArenaPowerStats {
    int hp = 0;
    int attack = 0;
    int defense = 0;
    int speed = 0;

    std::string ToString() const;
    bool operator==(const ArenaPowerStats&) const = default;
};

class ArenaPowerModelV2 {
public:
    static constexpr int Version = 2;
    static constexpr int MinimumWinRatioBp = 6500;
    static constexpr double SurvivalAxisWeight = 27;
    static constexpr double TeamSupportAxisWeight = 475;
    static constexpr double DisplayScale = 3.5;
    static constexpr int LeaderLevelStepBp = 300;
    static constexpr int MaxGearBonusBp = 100000;

    // Ids that resolve to no hero are dropped.
    static int ComputeOwnedTeamPower(const std::vector<std::string>& heroIds, const PlayerProfile& profile);
    static int ComputeBestOwnedAttackTeamPower(const PlayerProfile& profile, int maxHeroes = 3);
    // The lists are parallel, and all but the first may be short.
    static int ComputeSnapshotTeamPower(const std::vector<std::string>& heroIds, const std::vector<int>& levels,
                                        const std::vector<int>& stars,
                                        const std::vector<HeroGearBonusSnapshot>& gearBonuses,
                                        const std::vector<HeroAbilityLevelSnapshot>& abilityLevels);
    // The hero's gear and talent bonuses together.
    static HeroGearBonusSnapshot BuildOwnedGearSnapshot(const PlayerProfile& profile, const std::string& heroId);

    static int ComputeBestTeamPower(const std::vector<ArenaPowerHeroInput>& candidates, int maxHeroes = 3);
    static int ComputeTeamPower(const std::vector<ArenaPowerHeroInput>& team);
    static std::vector<ArenaPowerStats> ComputeEffectiveStats(const std::vector<ArenaPowerHeroInput>& team);
    static int ComputeHeroPower(const ArenaPowerHeroInput& input, const ArenaPowerStats& stats, int teamSize);
    static int ComputeHeroPower(const ArenaPowerHeroInput& input);

    // All three round half to even and saturate.
    static int QuantizeBp(float fraction);
    static int RoundEven(double value);
    static int RoundRatio(int64_t numerator, int64_t denominator);
};

}  // namespace qv
