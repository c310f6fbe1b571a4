// The one-time welcome offer. Today's contract sells a bundle and the fixed hero Vaelith at two stars or more, for 48
// hours from a start that the backend sets; the oldest contracts let the buyer choose one of three heroes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/event.h"
#include "core/records/offer_records.h"
#include "engine/async/task.h"

namespace qv {

struct PlayerProfile;
struct ShopItemData;

class WelcomeOfferManager {
public:
    QV_NESTED_ENUM(PurchaseOutcome, Failed, Pending, Granted);

    static constexpr const char* kProductId = "com.quorvane.welcome";
    static constexpr const char* ResourcePath = "Shop/ShopItem_welcome_offer";
    static constexpr TimeSpan PromoWindow = TimeSpan::FromHours(48);
    static constexpr int kCurrentContractVersion = 3;
    static constexpr int LegacyV2ContractVersion = 2;
    static constexpr int LegacyChoiceVersion = 1;
    static constexpr const char* kFixedHero = "Vaelith";
    static constexpr int FixedHeroTargetStars = 2;
    static constexpr int LegacyV2FixedHeroTargetStars = 3;
    static constexpr const char* LegacyFixedHeroName = "Ruvavir";
    static constexpr int LegacyHeroShardAmount = 30;
    static constexpr int LegacyEnergyAmount = 60;
    static constexpr const char* LegacyChestItemKey = "Silver Chest";
    static constexpr int MinPlayerLevel = 3;
    static constexpr const char* PresentationMode = "fixed_epic_tank_2star_v3";
    static constexpr const char* LegacyPresentationIconPath = "Assets/Art/Heroes/Starter_RareHeroChoice_Portrait.png";
    static constexpr std::array<std::string_view, 3> LegacyHeroChoices = {"Divov", "Ruvo", "Ruvavir"};
    static constexpr int kCompletionWaitMs = 45'000;

    static bool IsValidHeroChoice(std::string_view heroName);
    static bool IsFixedHero(std::string_view heroName);
    // Judged by the server's clock, so never true before that is known.
    static bool HasExpiredCurrentOffer(const PlayerProfile& profile);
    static bool IsCurrentOfferPurchasedOrExpired(const PlayerProfile& profile);

    static bool IsEligible(const PlayerProfile& profile);
    static bool ShouldTrigger(const PlayerProfile& profile);
    static bool IsPromoActive(const PlayerProfile& profile);
    static bool ShouldShowInMainMenu(const PlayerProfile& profile);
    static bool ShouldShowInStore(const PlayerProfile& profile) { return ShouldShowInMainMenu(profile); }
    static bool ShouldShow(const PlayerProfile& profile) { return ShouldShowInMainMenu(profile); }
    static TimeSpan Remaining(const PlayerProfile& profile);
    static std::string RemainingText(const PlayerProfile& profile);
    static bool HasPendingHeroChoice(const PlayerProfile& profile);

    static const ShopItemData* LoadOffer();
    // The offer, or while a bought hero choice waits, the presentation that claims it.
    static const ShopItemData* LoadOfferForProfile(const PlayerProfile& profile);

    // One start request at a time for an account; true when the offer is open for this player.
    static Task<bool> EnsureStartedAsync(std::shared_ptr<PlayerProfile> profile);
    static bool HasVerifiedOfferContract(const PlayerProfile& profile);
    static int PurchaseContractVersionFor(const PlayerProfile& profile);
    static Task<PurchaseOutcome> PurchaseAsync(std::shared_ptr<PlayerProfile> profile, const ShopItemData* item);
    // What a paid purchase gives on the device: every reward of the offer and its hero's stars. Saving is the caller's.
    static void GrantPurchase(PlayerProfile& profile, const ShopItemData& item, int contractVersion);

    // Claims the hero that a bought hero choice still waits for; refusals are results with a code and a message.
    static Task<WelcomeHeroChoiceResult> ClaimHeroChoiceAsync(std::shared_ptr<PlayerProfile> profile,
                                                              std::string heroName);
    static bool CanSelectHero(const PlayerProfile& profile, std::string_view heroName);
    // The three legacy heroes while a bought choice waits, else the fixed hero.
    static std::vector<std::string> EffectiveHeroChoicesFor(const PlayerProfile& profile);
    static bool OwnsChoice(const PlayerProfile& profile, std::string_view heroName);
    static bool HasUnownedHeroChoice(const PlayerProfile& profile);
    // The legacy hero last selected in the popup, kept per account until the choice is claimed.
    static std::string SavedHeroChoice(const PlayerProfile& profile);
    static void SaveHeroChoice(const PlayerProfile& profile, std::string_view heroName);
    static std::string LockedHeroChoice(const PlayerProfile& profile);

    // Raises a hero to a star count, adding it when it is not owned; true when this changed anything.
    static bool EnsureHeroStarFloor(PlayerProfile& profile, std::string_view heroName, int targetStars,
                                    std::string_view source);
    static Event<>& HeroChoiceResolved();
};

}  // namespace qv
