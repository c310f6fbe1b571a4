// The one-time hero-ascension offer, which follows the welcome offer and keeps to the same kind of contract.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/enum.h"
#include "base/event.h"
#include "core/records/offer_records.h"
#include "engine/async/task.h"

namespace qv {

struct PlayerProfile;
struct ShopItemData;

class RuvavirAscensionOfferManager {
public:
    QV_NESTED_ENUM(PurchaseOutcome, Failed, Pending, Granted);

    static constexpr const char* kProductId = "com.quorvane.ruvavir_ascension";
    static constexpr const char* ResourcePath = "Shop/ShopItem_ruvavir_ascension";
    static constexpr const char* HeroName = "Vaelith";
    static constexpr TimeSpan PromoWindow = TimeSpan::FromHours(72);
    static constexpr int RequiredLevel = 10;
    static constexpr int TargetStars = 4;
    static constexpr int LegacyV2TargetStars = 6;
    static constexpr int OfferContractVersion = 3;
    static constexpr int LegacyV2ContractVersion = 2;
    static constexpr int LegacyChoiceVersion = 1;
    static constexpr const char* LegacyTomeItemKey = "SkillTomeRare";
    static constexpr int LegacyTomeAmount = 3;
    static constexpr const char* LegacyRelicShardItemKey = "RelicShardUncommon";
    static constexpr int LegacyRelicShardAmount = 12;
    static constexpr int HeroShardAmount = 90;
    static constexpr const char* AutoPopupPrefPrefix = "ruvavir.ascension.auto.popup.v3.";
    static constexpr const char* Source = "ruvavir_ascension_offer";

    static bool IsValidHeroChoice(std::string_view heroName);
    static bool UsesFixedHeroContract(const PlayerProfile& profile);
    // True once the welcome offer no longer stands in the way.
    static bool IsWelcomeResolved(const PlayerProfile& profile);
    static bool HasChoiceBelowTarget(const PlayerProfile& profile);
    static bool HasSelectableHeroChoice(const PlayerProfile& profile);
    static bool CanSelectHero(const PlayerProfile& profile, std::string_view heroName);

    static bool IsCommonEligible(const PlayerProfile& profile);
    static bool HasReachedRelicMilestone(const PlayerProfile& profile);
    static bool IsEligible(const PlayerProfile& profile);
    static std::string GateReason(const PlayerProfile* profile);
    // 3 once the current welcome offer is bought or over, else the relic level.
    static int RequiredLevelFor(const PlayerProfile& profile);
    static void TrackGateOnce(const PlayerProfile* profile);
    static std::string RemainingText(const PlayerProfile& profile);
    static bool HasVerifiedSelectorSupport(const PlayerProfile& profile);
    static int PurchaseContractVersionFor(const PlayerProfile& profile);
    static Task<PurchaseOutcome> PurchaseAsync(std::shared_ptr<PlayerProfile> profile, const ShopItemData* item);
    // What a paid purchase gives on the device under its contract: every reward of the offer and the hero's stars.
    static void GrantPurchase(PlayerProfile& profile, const ShopItemData& item, int contractVersion);

    static Task<RuvavirAscensionHeroChoiceResult> ClaimHeroChoiceAsync(std::shared_ptr<PlayerProfile> profile,
                                                                       std::string heroName);
    static std::string LockedHeroChoice(const PlayerProfile& profile);
    // Raised after a confirmed hero choice.
    static Event<>& HeroChoiceResolved();

    static bool HasPendingHeroChoice(const PlayerProfile& profile);
    static bool ShouldTrigger(const PlayerProfile& profile);
    static bool ShouldShowInStore(const PlayerProfile& profile);
    static bool ShouldShow(const PlayerProfile& profile) { return ShouldShowInStore(profile); }
    static bool ShouldShowInMainMenu(const PlayerProfile& profile) { return ShouldShowInStore(profile); }
    // The three legacy heroes while a choice waits or under the oldest contract, else the fixed hero.
    static std::vector<std::string> EffectiveHeroChoicesFor(const PlayerProfile& profile);
    static Task<bool> EnsureStartedAsync(std::shared_ptr<PlayerProfile> profile);
    static const ShopItemData* LoadOffer();
    static const ShopItemData* LoadOfferForProfile(const PlayerProfile& profile);
    static bool CanAutoPresent(const PlayerProfile& profile);
    static void MarkAutoPresented(const PlayerProfile& profile);
};

}  // namespace qv
