// Which store packs the shop lists: the catalogue's rule, the faction that the faction screen shows, and whether a
// completion pack's presentation was unlocked for its owner.
#include "analytics/screen_view_tracker.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "offers/rules/store_pack_catalog.h"
#include "offers/store_pack_presentation_state.h"
#include "platform/prefs.h"

namespace qv::StorePackPresentationState {

// A blank id becomes an empty owner, which callers treat as a player without unlocks.
std::string OwnerKey(const PlayerProfile& profile) { return IsBlank(profile.playerId) ? "" : profile.playerId; }

// ActivateCompletion writes under this key and ShouldPresentCompletionPack reads it, so a changed
// format would hide packs already unlocked. The owner in it keeps players on one device apart.
std::string CompletionKey(std::string_view owner, std::string_view productId) {
    return std::string(CompletionPrefix) + std::string(owner) + "." + std::string(productId);
}

bool ShouldPresentCompletionPack(const PlayerProfile& profile, std::string_view productId) {
    // Other packs need no unlock, so they pass even without a player id.
    if (!StorePackCatalog::IsCompletionPack(productId)) return true;
    const std::string owner = OwnerKey(profile);
    return !owner.empty() && Prefs::GetInt(CompletionKey(owner, productId)) == 1;
}

std::optional<HeroFactionGroup> TryGetImmediateFactionSelection() {
    // The stored faction counts only while its screen is open; elsewhere an old selection is
    // ignored.
    if (ScreenViewTracker::CurrentScreen() != "QV_FactionSelect_Pro") return std::nullopt;
    const std::string stored = Prefs::GetString(StorePackCatalog::FactionSelectionPrefsKey);
    if (stored == "humans") return HeroFactionGroup::Human;
    if (stored == "undead") return HeroFactionGroup::Undead;
    if (stored == "elves") return HeroFactionGroup::Elves;
    // The stored spelling differs from the "dwarves" in the product id.
    if (stored == "dwarfs") return HeroFactionGroup::Dwarves;
    return std::nullopt;
}

bool ShouldDisplay(const PlayerProfile* profile, std::string_view productId) {
    // Without a profile this is false for every pack, and the catalogue's rule makes the final
    // decision.
    const bool presented = profile && ShouldPresentCompletionPack(*profile, productId);
    return StorePackCatalog::ShouldDisplay(profile, productId, TryGetImmediateFactionSelection(), presented);
}

}  // namespace qv::StorePackPresentationState
