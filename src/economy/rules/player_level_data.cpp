/*
 * Computes the experience each account level costs under two curve versions, converts progress
 * between them, and looks up level rewards in the loaded asset. The versions differ only above
 * level 30, where the current one adds a growing surcharge.
 */
#include "economy/rules/player_level_data.h"

#include "base/collections.h"
#include "base/data_assets.h"
#include "base/log.h"

namespace qv {

int PlayerLevelData::NormalizeCurveVersion(int curveVersion) {
    return curveVersion < CurrentCurveVersion ? LegacyCurveVersion : CurrentCurveVersion;
}

int64_t PlayerLevelData::XpToNext(int level, int curveVersion) const {
    const int64_t from = std::max(level, 1);
    if (from >= maxLevel) return kNoNextLevel;
    const int64_t base = from * (from * xpFormulaQuadratic + xpFormulaBase);
    if (curveVersion < CurrentCurveVersion || from <= LateCurveStartLevel) return base;
    // Level 40 with the default numbers: the base is 40 * (400 + 500) = 36000, the factor 100 + 12
    // * 10 = 220 percent, the result 79200. Adding 50 rounds to the nearest whole.
    return (base * (100 + LateCurvePercentPerLevel * (from - LateCurveStartLevel)) + 50) / 100;
}

int64_t PlayerLevelData::ConvertXpPreservingProgress(int currentLevel, int64_t currentXp, int fromVersion,
                                                     int toVersion) const {
    if (currentLevel >= maxLevel) return 0;
    const int64_t xp = std::max<int64_t>(0, currentXp);
    const int64_t before = XpToNext(currentLevel, fromVersion);
    const int64_t after = XpToNext(currentLevel, toVersion);
    // Equal costs need no conversion, and a cost below 1 cannot be divided by.
    if (before == after || before < 1 || after < 1) return xp;
    // Wide, because the XP comes from a stored profile and may be anything.
    const __int128 converted = (static_cast<__int128>(xp) * after + before / 2) / before;
    // Half of level 40 stays half: 18000 of 36000 becomes 39600 of 79200.
    return static_cast<int64_t>(std::min<__int128>(converted, std::numeric_limits<int64_t>::max()));
}

const PlayerLevelReward* PlayerLevelData::GetReward(int level) const {
    return FindBy(rewards, &PlayerLevelReward::level, level);
}

const PlayerLevelData* PlayerLevelDatabase::GetActive() {
    // Runs once; a missing asset is remembered as null too, so the warning appears once.
    static const PlayerLevelData* active = []() -> const PlayerLevelData* {
        const auto all = DataAssets::LoadAll<PlayerLevelData>("PlayerLevel");
        if (!all.empty()) return all.front();
        Log::Warning("[PlayerLevelDatabase] No PlayerLevelData asset found!");
        return nullptr;
    }();
    return active;
}

}  // namespace qv
