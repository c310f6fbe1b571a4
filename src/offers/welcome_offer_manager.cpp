/*
 * Answers when the welcome offer may be shown, how long it still runs, and how its hero reaches a
 * profile. IsEligible is the base test that the trigger, promo, menu and countdown answers build
 * on; the start time in the profile and the server clock then narrow them. Once bought, a pending
 * hero choice swaps the offer for a claim presentation.
 */
#include "offers/welcome_offer_manager.h"

#include <algorithm>

#include "analytics/analytics_tracker.h"
#include "analytics/gameplay_events.h"
#include "base/collections.h"
#include "base/data_assets.h"
#include "base/format.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "offers/hero_choice_claim.h"
#include "offers/rules/sequential_offer_rules.h"
#include "offers/shop_item_data.h"
#include "ui/common/hero_unlock_announcement.h"

namespace qv {
namespace {

// The icon is changed on the returned presentation, so the offer passed in keeps its own.
std::shared_ptr<ShopItemData> MakeChoicePresentation(const ShopItemData& offer) {
    auto copy = HeroChoiceClaim::ClaimPresentation(offer, "Welcome Hero Choice");
    copy->icon = WelcomeOfferManager::LegacyPresentationIconPath;
    return copy;
}

}  // namespace

bool WelcomeOfferManager::IsValidHeroChoice(std::string_view heroName) {
    return SequentialOfferRules::IsValidHeroChoice(heroName);
}

bool WelcomeOfferManager::IsFixedHero(std::string_view heroName) { return SequentialOfferRules::IsFixedHero(heroName); }

bool WelcomeOfferManager::HasExpiredCurrentOffer(const PlayerProfile& profile) {
    return SequentialOfferRules::WelcomeHasExpiredCurrentOffer(profile, PromoWindow);
}

bool WelcomeOfferManager::IsCurrentOfferPurchasedOrExpired(const PlayerProfile& profile) {
    return SequentialOfferRules::WelcomeIsCurrentOfferPurchasedOrExpired(profile, PromoWindow);
}

// Buying either the welcome or the ascension offer ends eligibility, and so does a Vaelith at two
// stars, whom this offer could not raise.
bool WelcomeOfferManager::IsEligible(const PlayerProfile& profile) {
    return !profile.welcomeOfferPurchased && !profile.ruvavirAscensionOfferPurchased && profile.tutorialComplete &&
           profile.playerLevel >= MinPlayerLevel && profile.GetHeroStars(kFixedHero) < FixedHeroTargetStars;
}

// A start that does not parse counts as not started.
bool WelcomeOfferManager::ShouldTrigger(const PlayerProfile& profile) {
    return IsEligible(profile) && !DateTime::Parse(profile.welcomeOfferStartUtc);
}

bool WelcomeOfferManager::IsPromoActive(const PlayerProfile& profile) {
    if (!IsEligible(profile)) return false;
    const std::optional<DateTime> start = DateTime::Parse(profile.welcomeOfferStartUtc);
    if (!start) return false;
    const std::optional<DateTime> now = profile.TryGetTrustedServerUtc();
    // Without a server time the promo counts as running. The end is exclusive: a start on Monday
    // at 10:00 stops being active on Wednesday at 10:00 exactly.
    return !now || *now < *start + PromoWindow;
}

// An empty start still shows the offer, so the player can see it before the backend has set the
// time.
bool WelcomeOfferManager::ShouldShowInMainMenu(const PlayerProfile& profile) {
    return IsEligible(profile) && (profile.welcomeOfferStartUtc.empty() || IsPromoActive(profile));
}

// Gives the full 48 hours while the start or the server time is unknown, and zero rather than a
// negative span once the window has passed.
TimeSpan WelcomeOfferManager::Remaining(const PlayerProfile& profile) {
    if (!IsEligible(profile)) return {};
    const std::optional<DateTime> start = DateTime::Parse(profile.welcomeOfferStartUtc);
    const std::optional<DateTime> now = profile.TryGetTrustedServerUtc();
    if (!start || !now) return PromoWindow;
    const TimeSpan left = *start + PromoWindow - *now;
    return left.ticks > 0 ? left : TimeSpan{};
}

std::string WelcomeOfferManager::RemainingText(const PlayerProfile& profile) {
    const TimeSpan left = Remaining(profile);
    if (left.Days() >= 1) return fmt::format("{}d {}h", left.Days(), left.Hours());
    if (left.TotalHours() >= 1) return fmt::format("{}h {}m", static_cast<int>(left.TotalHours()), left.Minutes());
    return fmt::format("{}m {}s", left.Minutes(), left.Seconds());
}

bool WelcomeOfferManager::HasPendingHeroChoice(const PlayerProfile& profile) {
    return profile.welcomeOfferPurchased && profile.welcomeHeroChoicePending;
}

const ShopItemData* WelcomeOfferManager::LoadOffer() {
    static const ShopItemData* offer = DataAssets::Load<ShopItemData>(ResourcePath);
    return offer;
}

const ShopItemData* WelcomeOfferManager::LoadOfferForProfile(const PlayerProfile& profile) {
    const ShopItemData* offer = LoadOffer();
    if (!offer || !HasPendingHeroChoice(profile)) return offer;
    // Built once and held by the static pointer, so the raw pointer handed out stays valid for
    // later callers.
    static const std::shared_ptr<ShopItemData> presentation = MakeChoicePresentation(*offer);
    return presentation.get();
}

bool WelcomeOfferManager::EnsureHeroStarFloor(PlayerProfile& profile, std::string_view heroName, int targetStars,
                                              std::string_view source) {
    if (IsBlank(heroName)) return false;
    const HeroData* hero = nullptr;
    // Either of the hero's two names matches, and the first match ends the search.
    for (const HeroData* candidate : HeroDatabase::AllHeroes()) {
        if (candidate && (candidate->heroName == heroName || candidate->name == heroName)) hero = candidate;
        if (hero) break;
    }
    if (!hero) return false;
    const int target = std::clamp(targetStars, 1, 6);
    int previous = 0;
    if (OwnedHeroData* owned = profile.FindOwnedHero(hero->name) ? profile.FindOwnedHero(hero->name)
                                                                 : profile.FindOwnedHero(hero->heroName)) {
        previous = std::clamp(owned->stars, 1, 6);
        // Stars only go up: with a target of 2, a hero at 1 becomes 2 and the call goes on to
        // report it, while a hero at 3 stays at 3 and the call returns false.
        if (owned->stars < target) owned->stars = target;
        if (previous >= target) return false;
    } else {
        // A new hero starts directly at the target stars. Only this branch announces an unlock,
        // since raising an owned hero unlocks nothing.
        OwnedHeroData& added = profile.ownedHeroes.emplace_back();
        added.heroId = hero->name;
        added.stars = target;
        added.level = 1;
        added.xp = 0;
        added.instanceId = Guid::New().substr(0, 16);
        AnalyticsTracker::TrackHeroUnlocked(hero->heroName, ToString(hero->rarity), source);
        HeroUnlockAnnouncement::Queue(hero->heroName);
    }
    // A previous count of 0 marks a hero that was added, because owned heroes are clamped to at
    // least 1.
    AnalyticsTracker::Track(
        "offer_hero_star_floor_applied",
        {{"hero_id", hero->heroName}, {"previous_stars", previous}, {"target_stars", target}, {"source", source}});
    return true;
}

Event<>& WelcomeOfferManager::HeroChoiceResolved() {
    static Event<> event;
    return event;
}

}  // namespace qv
