// Dresses every new hero in common gear and its own relic, and repairs gear data at boot. Saving is up to the caller.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include "core/enums.h"

namespace qv {

struct OwnedGearData;
struct PlayerProfile;

class StarterGearGranter {
public:
    static constexpr std::array NON_WEAPON_SLOTS{GearSlot::Helmet, GearSlot::Chest, GearSlot::Gloves, GearSlot::Boots,
                                                 GearSlot::Accessory};

    // Whether a clean-up also removes ordinary gear that nobody wears.
    enum class SpareGear { Remove, Keep };

    struct RepairReport {
        bool reset = false;
        int artifactRepairs = 0;
        int removed = 0;
        int granted = 0;

        bool ChangedAnything() const { return reset || artifactRepairs > 0 || removed > 0 || granted > 0; }
    };

    // Fills the hero's empty slots and answers the number of new pieces.
    static int GrantStarterGearAndRelic(PlayerProfile& profile, const std::string& heroId);
    // True when a new relic had to be made.
    static bool EnsureRelicEquipped(PlayerProfile& profile, const std::string& heroId);

    static bool IsRelicInstance(const OwnedGearData& piece);
    static bool IsBossArtifactInstance(const OwnedGearData& piece);
    static bool IsEquippedAnywhere(const PlayerProfile& profile, std::string_view instanceId);
    static void UnequipEverywhere(PlayerProfile& profile, std::string instanceId);

    // The boot's repair: the steps below, in their order. Offline the profile is the only copy of the player's gear,
    // so spare pieces stay. Online nothing is done once the server owns the gear.
    static RepairReport RepairAtBoot(PlayerProfile& profile, bool offline);
    static void ResetAllGear(PlayerProfile& profile);
    static int MigrateLegacyArtifactSlots(PlayerProfile& profile);
    static int CleanupOrphanedGear(PlayerProfile& profile, SpareGear spareGear);
    static int MigrateAllHeroes(PlayerProfile& profile);

    static bool NormalizeLegacyFangbladeRoll(OwnedGearData& piece);
    // Positive when `a` is the better one.
    static int CompareAccessoryForRestore(const OwnedGearData& a, const OwnedGearData& b);
    static int RarityStrength(Rarity rarity);
};

}  // namespace qv
