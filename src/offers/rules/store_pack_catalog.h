// The store's real-money packs, by product id: their families, whether a profile is shown one, where they sort, and
// the flags that remember a one-time pack as bought.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/enums.h"

namespace qv {
struct OwnedHeroData;
struct PlayerProfile;
}  // namespace qv

namespace qv::StorePackCatalog {

inline constexpr std::string_view ForgeProductId = "com.quorvane.pack.forge";
inline constexpr std::string_view RuvoProductId = "com.quorvane.pack.ruvo";
inline constexpr std::string_view DizaProductId = "com.quorvane.pack.diza";
inline constexpr std::string_view SeraphineProductId = "com.quorvane.pack.seraphine";
inline constexpr std::string_view VazadaProductId = "com.quorvane.pack.vazada";
inline constexpr std::string_view CompleteRareProductId = "com.quorvane.complete.rare";
inline constexpr std::string_view CompleteEpicProductId = "com.quorvane.complete.epic";
inline constexpr std::string_view CompleteLegendaryProductId = "com.quorvane.complete.legendary";
inline constexpr std::string_view FactionHumansProductId = "com.quorvane.pack.faction.humans";
inline constexpr std::string_view FactionUndeadProductId = "com.quorvane.pack.faction.undead";
inline constexpr std::string_view FactionElvesProductId = "com.quorvane.pack.faction.elves";
inline constexpr std::string_view FactionDwarvesProductId = "com.quorvane.pack.faction.dwarves";
inline constexpr std::string_view HyperdriveProductId = "com.quorvane.pack.hyperdrive";
inline constexpr std::string_view Energy600ProductId = "com.quorvane.pack.energy.600";
inline constexpr std::string_view Energy1200ProductId = "com.quorvane.pack.energy.1200";
// The most energy that packs may leave stored.
inline constexpr int PaidEnergyStorageCap = 2'000'000;
inline constexpr const char* FactionSelectionPrefsKey = "faction_campaign.selected.v1";

constexpr bool IsFactionProgressionPack(std::string_view productId) {
    return productId == FactionHumansProductId || productId == FactionUndeadProductId ||
           productId == FactionElvesProductId || productId == FactionDwarvesProductId;
}

// Such a pack raises progression minimums, which only the backend may do.
constexpr bool RequiresAuthoritativeProgressionProjection(std::string_view productId) {
    return IsFactionProgressionPack(productId) || productId == HyperdriveProductId;
}

constexpr bool IsCompletionPack(std::string_view productId) {
    return productId == CompleteRareProductId || productId == CompleteEpicProductId ||
           productId == CompleteLegendaryProductId;
}

constexpr bool IsRepeatableResourcePack(std::string_view productId) {
    return productId == Energy600ProductId || productId == Energy1200ProductId;
}

// The one-time packs.
constexpr bool IsStorePack(std::string_view productId) {
    return productId == ForgeProductId || productId == RuvoProductId || productId == DizaProductId ||
           productId == SeraphineProductId || productId == VazadaProductId || IsCompletionPack(productId) ||
           RequiresAuthoritativeProgressionProjection(productId);
}

constexpr bool IsPackOffer(std::string_view productId) {
    return IsStorePack(productId) || IsRepeatableResourcePack(productId);
}

// The shop's hero packs tab.
constexpr bool IsHeroOfferPack(std::string_view productId) {
    return productId == RuvoProductId || productId == DizaProductId || productId == SeraphineProductId ||
           productId == VazadaProductId || RequiresAuthoritativeProgressionProjection(productId);
}

// The shop's resource packs tab.
constexpr bool IsResourceOfferPack(std::string_view productId) {
    return IsRepeatableResourcePack(productId) || productId == ForgeProductId || IsCompletionPack(productId);
}

int SortOrder(std::string_view productId);

bool IsPurchased(const PlayerProfile* profile, std::string_view productId);
void MarkPurchased(PlayerProfile* profile, std::string_view productId);

bool TryGetFactionPackDefinition(std::string_view productId, HeroFactionGroup& faction,
                                 std::vector<std::string_view>& heroIds);
bool ProgressionPackGateSatisfied(const PlayerProfile& profile);
bool FactionPackHasMeaningfulHeroValue(const PlayerProfile& profile, std::string_view productId);
// `immediateSelection` is the faction that the faction select screen shows, when it is the current screen.
bool FactionPackContextSatisfied(std::string_view productId, std::optional<HeroFactionGroup> immediateSelection);
bool HyperdriveHasMeaningfulHeroValue(const PlayerProfile& profile);
bool ProfileHeroAtStarFloor(const PlayerProfile& profile, std::string_view heroId, int floor);
bool ProfileHeroAtHyperdriveFloor(const PlayerProfile& profile, std::string_view heroId, int leaderFloor);
const OwnedHeroData* FindOwnedHero(const PlayerProfile* profile, std::string_view heroId);

// Whether a store pack is listed and may be bought. A completion pack also needs its presentation unlocked for the
// owner (`completionPresented`); whether a one-time pack was bought is asked apart, with `IsPurchased`.
bool ShouldDisplay(const PlayerProfile* profile, std::string_view productId,
                   std::optional<HeroFactionGroup> immediateSelection, bool completionPresented);

}  // namespace qv::StorePackCatalog
