/*
 * Stores a pending hero choice in Prefs: the hero, the request id and, for offers that keep one,
 * the popup's selection. Each key joins a prefix from the terms with a hashed owner, which keeps
 * accounts on one device apart. Send takes its id from GetOrCreateRequestId before the request
 * goes out, and calls Clear once the claim has succeeded.
 */
#include "offers/hero_choice_claim.h"

#include "analytics/analytics_tracker.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "offers/rules/hero_choice_rules.h"
#include "offers/rules/sequential_offer_rules.h"
#include "offers/shop_item_data.h"
#include "platform/prefs.h"

namespace qv::HeroChoiceClaim {
namespace {

// Without an owner the bare prefix must not become a key, or players without an id would share one
// entry.
std::string Key(const char* prefix, const std::string& owner) { return owner.empty() ? "" : prefix + owner; }

}  // namespace

std::string OwnerKey(const HeroChoiceClaimTerms& terms, const PlayerProfile& profile) {
    if (IsBlank(profile.playerId)) return "";
    // The id is trimmed first, so stray spaces do not make a second owner, and hashed, so the keys
    // do not show it.
    return AnalyticsTracker::HashSensitiveTelemetryId(terms.ownerPrefix + Trim(profile.playerId));
}

std::string LockedHero(const HeroChoiceClaimTerms& terms, const PlayerProfile& profile) {
    const std::string stored = Prefs::GetString(Key(terms.heroPrefix, OwnerKey(terms, profile)));
    // Checked on reading too: a stored name that the rules do not accept counts as no choice.
    return SequentialOfferRules::IsValidHeroChoice(stored) ? stored : "";
}

std::string GetOrCreateRequestId(const HeroChoiceClaimTerms& terms, const PlayerProfile& profile,
                                 const std::string& heroName) {
    const std::string owner = OwnerKey(terms, profile);
    const std::string fresh = terms.requestIdPrefix + Guid::New();
    // Without an owner nothing is journalled, so each call returns a different id.
    if (owner.empty()) return fresh;
    const std::string stored = Prefs::GetString(Key(terms.requestPrefix, owner));
    // The stored id is reused only for the same hero. Choosing another one makes a new id, which
    // overwrites the pair.
    if (Prefs::GetString(Key(terms.heroPrefix, owner)) == heroName && stored.starts_with(terms.requestIdPrefix) &&
        HeroChoiceRules::IsValidRequestId(stored))
        return stored;
    SaveRequest(terms, profile, heroName, fresh);
    return fresh;
}

void SaveRequest(const HeroChoiceClaimTerms& terms, const PlayerProfile& profile, const std::string& heroName,
                 const std::string& requestId) {
    const std::string owner = OwnerKey(terms, profile);
    // All or nothing: one invalid part leaves the earlier pair untouched.
    if (owner.empty() || !SequentialOfferRules::IsValidHeroChoice(heroName) ||
        !HeroChoiceRules::IsValidRequestId(requestId))
        return;
    // The id and its hero are set before the single save, since GetOrCreateRequestId trusts the id
    // only beside its hero.
    Prefs::SetString(Key(terms.requestPrefix, owner), requestId);
    Prefs::SetString(Key(terms.heroPrefix, owner), heroName);
    Prefs::Save();
}

void Clear(const HeroChoiceClaimTerms& terms, const PlayerProfile& profile) {
    const std::string owner = OwnerKey(terms, profile);
    if (owner.empty()) return;
    Prefs::DeleteKey(Key(terms.requestPrefix, owner));
    Prefs::DeleteKey(Key(terms.heroPrefix, owner));
    // The prefix is null for offers that keep no selection, and Key cannot join a null prefix.
    if (terms.selectionPrefix) Prefs::DeleteKey(Key(terms.selectionPrefix, owner));
    Prefs::Save();
}

std::string SavedSelection(const HeroChoiceClaimTerms& terms, const PlayerProfile& profile) {
    if (!terms.selectionPrefix) return "";
    const std::string stored = Prefs::GetString(Key(terms.selectionPrefix, OwnerKey(terms, profile)));
    return SequentialOfferRules::IsValidHeroChoice(stored) ? stored : "";
}

void SaveSelection(const HeroChoiceClaimTerms& terms, const PlayerProfile& profile, std::string_view heroName) {
    const std::string owner = OwnerKey(terms, profile);
    if (!terms.selectionPrefix || owner.empty() || !SequentialOfferRules::IsValidHeroChoice(heroName)) return;
    const std::string key = Key(terms.selectionPrefix, owner);
    // Selecting the same hero again costs no write.
    if (Prefs::GetString(key) == heroName) return;
    Prefs::SetString(key, std::string(heroName));
    Prefs::Save();
}

std::shared_ptr<ShopItemData> ClaimPresentation(const ShopItemData& offer, std::string displayName) {
    // The changes go into a copy, so the caller's offer keeps its rewards and price. Fields not
    // set below carry over.
    auto copy = std::make_shared<ShopItemData>(offer);
    copy->displayName = std::move(displayName);
    copy->valueText = "PURCHASE COMPLETE\n<size=58%>CHOOSE DIVOV • RUVO • RUVAVIR</size>";
    copy->rewardGold = copy->rewardGems = copy->rewardEnergy = copy->rewardItemAmount = copy->rewardHeroShardAmount = 0;
    copy->rewardItemKey.clear();
    copy->rewardHeroShardName.clear();
    copy->chestItemKey.clear();
    copy->additionalItemRewards.clear();
    copy->priceUsdDisplay = "CLAIM";
    copy->priceUsdOriginalDisplay.clear();
    return copy;
}

}  // namespace qv::HeroChoiceClaim
