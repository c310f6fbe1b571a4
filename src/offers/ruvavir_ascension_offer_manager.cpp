/*
 * Decides who may see the hero-ascension offer, why a player may not, and which form of the shop
 * item they get. Hero and contract rules come from the rule classes; IsEligible joins them with
 * the purchase flag, the welcome offer and the player's progress. The store and the automatic
 * popup build on that answer, while GateReason walks the same conditions to name the first that
 * fails. The popup also needs a per-player preference, which MarkAutoPresented sets and
 * CanAutoPresent reads.
 */
#include "offers/ruvavir_ascension_offer_manager.h"

#include "analytics/analytics_tracker.h"
#include "analytics/gameplay_events.h"
#include "base/collections.h"
#include "base/data_assets.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "offers/hero_choice_claim.h"
#include "offers/rules/hero_choice_rules.h"
#include "offers/rules/sequential_offer_rules.h"
#include "offers/shop_item_data.h"
#include "offers/welcome_offer_manager.h"
#include "platform/prefs.h"
#include "tutorial/relic_boss_onboarding.h"

namespace qv {
namespace {

using Offer = RuvavirAscensionOfferManager;

}  // namespace

bool Offer::IsValidHeroChoice(std::string_view heroName) { return WelcomeOfferManager::IsValidHeroChoice(heroName); }

bool Offer::UsesFixedHeroContract(const PlayerProfile& profile) {
    return SequentialOfferRules::AscensionUsesFixedHeroContract(profile);
}

bool Offer::IsWelcomeResolved(const PlayerProfile& profile) {
    return SequentialOfferRules::AscensionIsWelcomeResolved(profile);
}

bool Offer::HasChoiceBelowTarget(const PlayerProfile& profile) {
    return SequentialOfferRules::AscensionHasChoiceBelowTarget(profile);
}

bool Offer::HasSelectableHeroChoice(const PlayerProfile& profile) {
    return SequentialOfferRules::AscensionHasSelectableHeroChoice(profile);
}

bool Offer::CanSelectHero(const PlayerProfile& profile, std::string_view heroName) {
    return HeroChoiceRules::AscensionCanSelectHero(profile, heroName);
}

namespace {

// The player id enters the key only as a hash. Without a usable id or hash the key is empty, and
// then the popup neither opens by itself nor gets marked.
std::string AutoPopupKey(const PlayerProfile& profile) {
    if (IsBlank(profile.playerId)) return "";
    const std::string hash =
        AnalyticsTracker::HashSensitiveTelemetryId("ruvavir-ascension-auto-popup-owner:" + Trim(profile.playerId));
    return hash.empty() ? "" : Offer::AutoPopupPrefPrefix + hash;
}

// Works on a copy, so the loaded item keeps its fixed-hero contents. Gold, gems, price and ids
// carry over; the item rewards become 3 tomes and 12 relic shards.
std::shared_ptr<ShopItemData> LegacyPresentation(const ShopItemData& offer) {
    auto copy = std::make_shared<ShopItemData>(offer);
    copy->displayName = "Rare Hero Ascension";
    copy->valueText = "90 HERO SHARDS\n<size=58%>CHOOSE DIVOV • RUVO • RUVAVIR</size>";
    copy->rewardEnergy = 0;
    copy->rewardItemKey = Offer::LegacyTomeItemKey;
    copy->rewardItemAmount = Offer::LegacyTomeAmount;
    copy->additionalItemRewards = {{Offer::LegacyRelicShardItemKey, Offer::LegacyRelicShardAmount}};
    // The name stays empty beside an amount of 90 because the player has yet to choose the hero.
    copy->rewardHeroShardName.clear();
    copy->rewardHeroShardAmount = Offer::HeroShardAmount;
    copy->chestItemKey.clear();
    return copy;
}

}  // namespace

bool Offer::HasPendingHeroChoice(const PlayerProfile& profile) {
    return profile.ruvavirAscensionOfferPurchased && profile.ruvavirAscensionHeroChoicePending;
}

bool Offer::IsCommonEligible(const PlayerProfile& profile) {
    return !profile.ruvavirAscensionOfferPurchased && HasSelectableHeroChoice(profile) && IsWelcomeResolved(profile);
}

bool Offer::HasReachedRelicMilestone(const PlayerProfile& profile) {
    return profile.tutorialComplete &&
           profile.playerLevel >= std::max(RequiredLevel, RelicBossOnboarding::UnlockLevel());
}

// Once the current welcome offer is bought or expired, tutorial and level are not asked for; until
// then the relic milestone is the other way in.
bool Offer::IsEligible(const PlayerProfile& profile) {
    return IsCommonEligible(profile) &&
           (WelcomeOfferManager::IsCurrentOfferPurchasedOrExpired(profile) || HasReachedRelicMilestone(profile));
}

bool Offer::ShouldShowInStore(const PlayerProfile& profile) { return IsEligible(profile); }

// Once a start time is recorded this stays false, even if the popup was never marked as shown.
bool Offer::ShouldTrigger(const PlayerProfile& profile) {
    return IsEligible(profile) && profile.ruvavirAscensionOfferStartUtc.empty() && CanAutoPresent(profile);
}

int Offer::RequiredLevelFor(const PlayerProfile& profile) {
    if (WelcomeOfferManager::IsCurrentOfferPurchasedOrExpired(profile)) return WelcomeOfferManager::MinPlayerLevel;
    // The higher gate wins: an unlock level of 12 gives 12, one of 8 gives 10.
    return std::max(RequiredLevel, RelicBossOnboarding::UnlockLevel());
}

// The first failing check names the reason, so a level 5 player with a waiting welcome hero choice
// gets welcome_hero_choice_pending, not player_level_too_low. Keep the conditions in step with
// IsEligible, or analytics will disagree with the store.
std::string Offer::GateReason(const PlayerProfile* profile) {
    if (!profile) return "no_profile";
    if (profile->ruvavirAscensionOfferPurchased) return "already_purchased";
    if (profile->welcomeHeroChoicePending) return "welcome_hero_choice_pending";
    if (!IsWelcomeResolved(*profile)) {
        return profile->welcomeOfferContractVersion == WelcomeOfferManager::kCurrentContractVersion &&
                       !profile->welcomeOfferStartUtc.empty()
                   ? "welcome_offer_active"
                   : "welcome_offer_unresolved";
    }
    if (!HasSelectableHeroChoice(*profile))
        return UsesFixedHeroContract(*profile) ? "vaelith_already_four_stars" : "all_choice_heroes_at_target_stars";
    if (WelcomeOfferManager::IsCurrentOfferPurchasedOrExpired(*profile)) return "eligible";
    if (!profile->tutorialComplete) return "tutorial_incomplete";
    if (profile->playerLevel < RequiredLevelFor(*profile)) return "player_level_too_low";
    return "eligible";
}

void Offer::TrackGateOnce(const PlayerProfile* profile) {
    static bool reported = false;
    // The first call uses up the run's only report, also with a null profile, which sends -1 for
    // level and stars.
    if (std::exchange(reported, true)) return;
    AnalyticsTracker::TrackLimitedOfferGate(
        "ruvavir_ascension", GateReason(profile), profile ? profile->playerLevel : -1,
        profile ? RequiredLevelFor(*profile) : RequiredLevel, profile ? profile->GetHeroStars(HeroName) : -1,
        profile && profile->welcomeOfferPurchased, profile && profile->tutorialComplete);
}

std::string Offer::RemainingText(const PlayerProfile& profile) { return IsEligible(profile) ? "PERMANENT" : ""; }

bool Offer::CanAutoPresent(const PlayerProfile& profile) {
    const std::string key = AutoPopupKey(profile);
    return !key.empty() && Prefs::GetInt(key) != 1;
}

void Offer::MarkAutoPresented(const PlayerProfile& profile) {
    const std::string key = AutoPopupKey(profile);
    if (key.empty()) return;
    Prefs::SetInt(key, 1);
    Prefs::Save();
}

const ShopItemData* Offer::LoadOffer() {
    static const ShopItemData* offer = DataAssets::Load<ShopItemData>(ResourcePath);
    return offer;
}

const ShopItemData* Offer::LoadOfferForProfile(const PlayerProfile& profile) {
    const ShopItemData* offer = LoadOffer();
    // A failed load returns null here, before anything is copied from it. Players on the fixed
    // contract get the loaded item itself unless a choice still waits.
    if (!offer || (UsesFixedHeroContract(profile) && !profile.ruvavirAscensionHeroChoicePending)) return offer;
    // Both copies are built once and live until the program ends, so the raw pointers handed out
    // stay valid. The profile only picks between them.
    static const std::shared_ptr<ShopItemData> legacy = LegacyPresentation(*offer);
    static const std::shared_ptr<ShopItemData> claim = HeroChoiceClaim::ClaimPresentation(*legacy, "Rare Hero Choice");
    return HasPendingHeroChoice(profile) ? claim.get() : legacy.get();
}

Event<>& Offer::HeroChoiceResolved() {
    static Event<> event;
    return event;
}

}  // namespace qv
