/*
 * Decides whether a profile may be offered the Vazada pack. GateReason runs the checks in order
 * and names the first that fails; ShouldShow accepts only its "eligible" answer, so display and
 * analytics follow one rule.
 */
#include "offers/vazada_launch_offer_manager.h"

#include <algorithm>

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/data_assets.h"
#include "base/format.h"
#include "core/profile/player_profile.h"
#include "offers/shop_item_data.h"
#include "shop/shop_controller.h"

namespace qv::VazadaLaunchOfferManager {

const ShopItemData* LoadOffer() {
    static const ShopItemData* offer = DataAssets::Load<ShopItemData>(ResourcePath);
    return offer;
}

// Sums stages 10-1 to 10-10. Each is clamped to 0..3, so the total stays within 0 and 30 whatever
// the profile holds.
int CurrentDungeonStars(const PlayerProfile* profile) {
    if (!profile) return 0;
    int stars = 0;
    for (int stage = 1; stage <= 10; ++stage) {
        stars += std::clamp(profile->GetStarsForStage(fmt::format("{}-{}", DungeonChapter, stage)), 0, 3);
    }
    return stars;
}

// Offline this asks for nothing more; online the recorded week must not be negative and the
// recorded stars must be 10 to 19.
bool HasTrustedMilestone(const PlayerProfile& profile) {
    if (GameServices::IsOffline()) return true;
    return profile.trustedDungeonProgressWeek >= 0 && profile.trustedDungeonStars >= RequiredDungeonStars &&
           profile.trustedDungeonStars < FreeUnlockAvailableAtStars;
}

std::string GateReason(const PlayerProfile* profile) {
    if (!profile) return "no_profile";
    if (profile->vazadaPackPurchased) return "already_purchased";
    if (profile->OwnsHero(HeroName)) return "vazada_owned";
    const int stars = CurrentDungeonStars(profile);
    if (stars < RequiredDungeonStars) return "dungeon_stars_below_10";
    if (stars >= FreeUnlockAvailableAtStars) return "free_unlock_available";
    if (!HasTrustedMilestone(*profile)) return "trusted_dungeon_milestone_missing";
    if (!profile->IsChapterStarRewardClaimed(DungeonChapter, RequiredDungeonStars))
        return "first_vazada_reward_unclaimed";
    // With 5 to 9 shards the pack is eligible; at 10 the free unlock is affordable.
    const int shards = profile->GetShardCount(HeroName);
    if (shards < RequiredEarnedShards) return "earned_shards_below_5";
    return shards < UnlockShardCost ? "eligible" : "free_unlock_ready";
}

bool ShouldShow(const PlayerProfile& profile) { return GateReason(&profile) == "eligible"; }

void OpenStore() {
    ShopController::RequestPacksTabOnNextLoad();
    SceneLoader::GoToShop();
}

}  // namespace qv::VazadaLaunchOfferManager
