/*
 * Turns a chapter number into advice on weapon rarity, weapon level and the boss to farm, and
 * joins these into a hint. Most of it is fixed lookup by chapter. The weapon gap check alone reads
 * the current player, comparing owned weapons with the advised rarity.
 */
#include "core/power/progression_advisor.h"

#include "base/collections.h"
#include "base/math.h"
#include "core/profile/current_player.h"
#include "core/profile/player_profile.h"

namespace qv {

// Each wall reached multiplies again: chapters 1 to 3 give 1.25, 4 and 5 give 1.4, 6 and 7 give
// 1.96, and from 8 on it is 2.744. The first test takes the front entry as the lowest wall, so
// keep the list ascending.
float ProgressionAdvisor::GetWallMultiplier(int chapter) {
    float multiplier = chapter < WallChapters.front() ? EARLY_BASELINE_MULTIPLIER : 1;
    for (const int wall : WallChapters) {
        if (chapter >= wall) multiplier *= WallMultiplier;
    }
    return multiplier;
}

Rarity ProgressionAdvisor::GetRecommendedWeaponTier(int chapter) {
    if (chapter <= 5) return Rarity::Common;
    return chapter <= 7 ? Rarity::Rare : Rarity::Epic;
}

int ProgressionAdvisor::GetRecommendedWeaponLevel(int chapter) {
    // The level drops from 7 to 3 at chapter 6 because the advised rarity moves from Common to
    // Rare there.
    static constexpr int kLevelByChapter[] = {0, 0, 3, 5, 7, 3, 4, 6, 10};
    return kLevelByChapter[Clamp(chapter, 1, Count(kLevelByChapter)) - 1];
}

std::string ProgressionAdvisor::GetRecommendedBoss(int chapter) {
    // These chapter breaks match those of the weapon tier, so boss and rarity change together in
    // the hint.
    if (chapter <= 5) return "Frostspire";
    return chapter <= 7 ? "Tempest Wyvern" : "Inferno Demon";
}

std::string ProgressionAdvisor::GetProgressionHint(int chapter) {
    const int level = GetRecommendedWeaponLevel(chapter);
    const std::string boss = GetRecommendedBoss(chapter);
    switch (chapter) {
        case 1: return "Build your squad and spend stage materials on armor when needed.";
        case 2: return "Upgrade a key skill and several armor pieces to keep pace.";
        case 3: return "Keep improving hero levels, skills, and armor.";
        case 4:
        case 5: return fmt::format("Upgrade Common weapons (Lv {0}+) — farm {1} for relic shards.", level, boss);
        default:
            return fmt::format("Recommended: {0} weapons (Lv {1}+) — farm {2}.", GetRecommendedWeaponTier(chapter),
                               level, boss);
    }
}

bool ProgressionAdvisor::IsUnderPowered(int playerPower, int recommendedPower) {
    // The comparison is strict: against a recommended 1000, a power of 749 is too low and 750 is
    // not.
    return static_cast<float>(recommendedPower) * 0.75f > static_cast<float>(playerPower);
}

bool ProgressionAdvisor::HasWeaponTierGap(int chapter) {
    const auto player = CurrentPlayer::Get();
    const int neededRank = RarityRank(GetRecommendedWeaponTier(chapter));
    // Without a player there is no gap, but a player who owns no weapon has one. A higher rarity
    // also satisfies the check, and weapon level plays no part.
    return player && !AnyOf(player->ownedGear, [&](const OwnedGearData& piece) {
               return piece.slot == GearSlot::Weapon && RarityRank(piece.rarity) >= neededRank;
           });
}

}  // namespace qv
