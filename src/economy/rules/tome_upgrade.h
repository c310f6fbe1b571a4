// What skills and leader abilities have in common: five levels, each step paid with one skill tome and gold.
#pragma once

#include <optional>
#include <string>

#include "core/enums.h"

namespace qv {

struct PlayerProfile;

struct UpgradeResult {
    bool success = false;
    int newLevel = 0;
    int previousLevel = 0;
    int tomesSpent = 0;
    int goldSpent = 0;
    std::string errorMessage;

    static UpgradeResult Refused(int level, std::string errorMessage);
    static UpgradeResult ServerOnly();
};

struct TomeCost {
    int tomeCost = 0;
    int goldCost = 0;
    bool operator==(const TomeCost&) const = default;
};

// Leaving level L costs L times `goldPerStep`.
struct TomePrices {
    static constexpr int kMaxLevel = 5;
    int goldPerStep = 0;
    bool refusalNamesGoldHeld = false;

    TomeCost Step(int currentLevel) const;
    TomeCost Between(int fromLevel, int toLevel) const;
    int MaxAffordableLevel(const PlayerProfile& profile, int level, ItemCategory tome) const;
    // Takes the price of going from `level` to the target, or nothing. Setting the new level is up to the caller.
    UpgradeResult Pay(PlayerProfile& profile, int level, int targetLevel, ItemCategory tome) const;
};

}  // namespace qv
