// The store's real-money packs, by product id.
#pragma once

#include <string_view>

namespace qv::StorePackCatalog {

inline constexpr std::string_view FactionHumansProductId = "com.quorvane.pack.faction.humans";
inline constexpr std::string_view FactionUndeadProductId = "com.quorvane.pack.faction.undead";
inline constexpr std::string_view FactionElvesProductId = "com.quorvane.pack.faction.elves";
inline constexpr std::string_view FactionDwarvesProductId = "com.quorvane.pack.faction.dwarves";
inline constexpr std::string_view HyperdriveProductId = "com.quorvane.pack.hyperdrive";
// The most energy that packs may leave stored.
inline constexpr int PaidEnergyStorageCap = 2'000'000;

constexpr bool IsFactionProgressionPack(std::string_view productId) {
    return productId == FactionHumansProductId || productId == FactionUndeadProductId ||
           productId == FactionElvesProductId || productId == FactionDwarvesProductId;
}

// Such a pack raises progression minimums, which only the backend may do.
constexpr bool RequiresAuthoritativeProgressionProjection(std::string_view productId) {
    return IsFactionProgressionPack(productId) || productId == HyperdriveProductId;
}

}  // namespace qv::StorePackCatalog
