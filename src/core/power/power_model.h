// Combat power: the one number by which heroes are shown and stages are sized. The arithmetic is single precision in
// a fixed order, so do not regroup it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct BossDefinition;
struct HeroData;
struct OwnedHero;
struct PlayerProfile;

class PowerModel {
public:
    static constexpr float CP_DISPLAY_SCALE = 3.5f;

    // Without a profile a hero counts with no gear, talents or skill levels.
    static int ComputeHeroCP(const OwnedHero& hero, const PlayerProfile* profile);
    static int ComputePartyCP(const std::vector<OwnedHero>& party, const PlayerProfile* profile);
    static float ComputeAverageSkillMultiplier(const HeroData& hero, const PlayerProfile* profile);
    // Of the current player.
    static int ComputeBestOwnedPartyCP();
    static int64_t ComputeTotalRosterCP();

    // What the player is advised to bring.
    static int ComputeRecommendedCP(int chapter, int stage);
    static int ComputeBossRecommendedCP(const BossDefinition& boss, int stage);
    static int GetRecommendedHeroCount(int chapter, int stage);
    static int GetRecommendedHeroLevel(int chapter, int stage);
    static int GetRecommendedSkillLevel(int chapter, int stage);
    static int GetRecommendedGearLevel(int chapter, int stage);
    static float GetRecommendedStarLevel(int chapter, int stage);
    static float GetRecommendedGearMultiplier(int chapter, int stage);
    static float GetRecommendedCombatBaseline(int chapter, int stage);
    static std::string GetExpectationSummary(int chapter, int stage);

    // What enemies are sized against.
    static int ComputeEnemyBudgetCP(int chapter, int stage);
    static float GetExpectedHeroCount(int chapter, int stage);
    static int GetExpectedHeroLevel(int chapter, int stage);
    static float GetExpectedStarLevel(int chapter);
    static float GetExpectedSkillMultiplier(int chapter);
    static float GetExpectedGearMultiplier(int chapter);
    static float GetExpectedCombatBaseline(int chapter);
};

}  // namespace qv
