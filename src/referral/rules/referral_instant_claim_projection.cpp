/*
 * Builds a projection from a milestone, grants its reward to the profile, and later takes the
 * grant back or compares it with the server's result. TryCreate records the reward and the hero's
 * earlier state, Apply checks both again and writes the profile, and RollBack works from the same
 * record. The `applied` flag ties the two together: Apply needs it unset, RollBack needs it set.
 * All amounts come from the frozen definition, so a later change of the milestone status does not
 * alter a claim under way.
 */
#include "referral/rules/referral_instant_claim_projection.h"

#include <algorithm>
#include <limits>

#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "referral/rules/referral_client_safety.h"

namespace qv {
namespace {

// The one star floor that RewardIsSafe accepts for a final reward.
constexpr int kFinalStarFloor = 6;
constexpr size_t kLongestInstanceId = 64;

// Subtracting from the maximum keeps the test itself from overflowing, provided `amount` is not
// negative; RewardIsSafe has made sure of that before BalancesFit asks.
bool AddFits(int64_t balance, int64_t amount) { return balance <= std::numeric_limits<int64_t>::max() - amount; }

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// An owned hero may be stored under either of the two names, so both have to count as the same
// hero.
bool HeroMatches(const OwnedHeroData& owned, const HeroData& hero) {
    return owned.heroId == hero.name || owned.heroId == hero.heroName;
}

}  // namespace

bool ReferralInstantClaimProjection::IsRequestId(std::string_view requestId) {
    if (requestId.size() < 16 || requestId.size() > 64) return false;
    return std::ranges::all_of(requestId, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// The length is the four characters of the prefix plus 24 hexadecimal digits. Case is free in both
// parts, which is why ProjectionContractsMatch compares references without case.
bool ReferralInstantClaimProjection::IsOpaqueReference(std::string_view reference) {
    if (reference.size() != 28 || !EqualsIgnoreCase(reference.substr(0, 4), "RI1-")) return false;
    return std::ranges::all_of(reference.substr(4), IsHex);
}

// A null list is a valid empty one and gives an empty map; nullopt means that the rows break a
// rule. Callers need this difference, since a reward without items is normal.
std::optional<std::map<std::string, int>> ReferralInstantClaimProjection::TryBuildItemMultiset(
    const std::vector<ReferralItemReward>* items) {
    std::map<std::string, int> totals;
    if (!items) return totals;
    if (static_cast<int>(items->size()) > MaxItemRows) return std::nullopt;
    for (const ReferralItemReward& item : *items) {
        if (IsBlank(item.itemKey) || item.amount < 1 || item.amount > MaxItemReward) return std::nullopt;
        // A repeated key is refused, not summed: rows of 1 and 2 for the same key give nullopt
        // instead of 3.
        if (!totals.emplace(item.itemKey, item.amount).second) return std::nullopt;
    }
    return totals;
}

// Accepts two shapes of reward. A final one is a hero at the fixed star floor and nothing else;
// any other has no hero, a star floor of 0 and at least some gold, gems or items. So 10000 gold
// with one item passes as an ordinary reward but fails as a final one.
bool ReferralInstantClaimProjection::RewardIsSafe(const ReferralRewardDefinition* reward, bool finalReward,
                                                  std::map<std::string, int>& itemTotals) {
    if (!reward) return false;
    if (reward->gold < 0 || reward->gold > MaxGoldReward || reward->gems < 0 || reward->gems > MaxGemReward)
        return false;
    const auto items = TryBuildItemMultiset(&reward->items);
    if (!items) return false;
    // The totals are handed out before the shape is judged, so they may be filled even when the
    // result is false.
    itemTotals = *items;
    if (finalReward) {
        return !IsBlank(reward->heroId) && reward->heroStarFloor == kFinalStarFloor && reward->gold == 0 &&
               reward->gems == 0 && items->empty();
    }
    return IsBlank(reward->heroId) && reward->heroStarFloor == 0 &&
           (reward->gold > 0 || reward->gems > 0 || !items->empty());
}

// Null covers a blank id, a placeholder id, an empty hero database and a failed lookup alike;
// TryCreate reports them all as "hero_content_unavailable".
const HeroData* ReferralInstantClaimProjection::ResolveFixedHero(std::string_view heroId) {
    if (IsBlank(heroId) || heroId.starts_with("placeholder_")) return nullptr;
    if (HeroDatabase::AllHeroes().empty()) return nullptr;
    return HeroDatabase::GetById(heroId);
}

// True with a null `owned` means that the player lacks the hero, so callers must test both. Two
// matching heroes give false, because the reward could not tell which one to raise; `owned` then
// still points at the first and must be ignored. The pointer leads into the profile's own list and
// lasts only until that list grows or shrinks.
bool ReferralInstantClaimProjection::TryFindUniqueOwnedHero(PlayerProfile* profile, const HeroData* hero,
                                                            OwnedHeroData*& owned) {
    owned = nullptr;
    if (!profile || !hero) return false;
    for (OwnedHeroData& candidate : profile->ownedHeroes) {
        if (!HeroMatches(candidate, *hero)) continue;
        if (owned) return false;
        owned = &candidate;
    }
    return true;
}

// The instance id must fit as well as the hero, so RollBack never touches another copy of the same
// hero.
OwnedHeroData* ReferralInstantClaimProjection::FindOwnedHeroByProjection(PlayerProfile* profile,
                                                                         const ReferralClaimProjection* projection,
                                                                         const HeroData* hero) {
    if (!profile || !projection || !hero) return nullptr;
    for (OwnedHeroData& owned : profile->ownedHeroes) {
        if (owned.instanceId == projection->heroInstanceId && HeroMatches(owned, *hero)) return &owned;
    }
    return nullptr;
}

// A blank owner matches no profile, not even one whose own id is blank.
bool ReferralInstantClaimProjection::ProfileMatchesOwner(const PlayerProfile* profile, std::string_view owner) {
    return profile && !IsBlank(owner) && profile->playerId == owner;
}

// Writes `errorCode` only when something does not fit, so the caller's earlier value stays on
// success. It expects a reward and items that RewardIsSafe has accepted.
bool ReferralInstantClaimProjection::BalancesFit(const PlayerProfile& profile, const ReferralRewardDefinition& reward,
                                                 const std::map<std::string, int>& items, std::string& errorCode) {
    if (profile.gold < 0 || profile.gems < 0 || !AddFits(profile.gold, reward.gold) ||
        !AddFits(profile.gems, reward.gems)) {
        errorCode = "balance_overflow";
        return false;
    }
    for (const auto& [key, amount] : items) {
        const int count = profile.GetItemCount(key);
        // Item amounts are at least 1 here, so the subtraction cannot overflow; a count of the
        // maximum less 2 takes 2 more but not 3.
        if (count < 0 || count > std::numeric_limits<int>::max() - amount) {
            errorCode = "inventory_overflow";
            return false;
        }
    }
    return true;
}

bool ReferralInstantClaimProjection::TryCreate(const PlayerProfile* profile, const std::string& ownerPlayerId,
                                               const std::string& requestId, const ReferralInviteeStatus* invitee,
                                               const ReferralMilestoneStatus* status,
                                               std::optional<ReferralClaimProjection>& projection,
                                               std::string& errorCode) {
    // Both outputs start in the failed state, so each early return leaves no projection and,
    // unless a more exact code is set, "invalid_projection".
    projection.reset();
    errorCode = "invalid_projection";
    // The status and its definition must carry the same id, because Apply later demands that the
    // frozen id equals `milestoneId`.
    if (!ProfileMatchesOwner(profile, ownerPlayerId) || !IsRequestId(requestId) || !invitee ||
        !IsOpaqueReference(invitee->inviteeReference) || !status || status->claimed || !status->eligible ||
        !status->definition || IsBlank(status->id) || status->id != status->definition->id)
        return false;
    std::map<std::string, int> items;
    if (!RewardIsSafe(&status->definition->reward, status->definition->finalReward, items)) return false;
    std::optional<ReferralMilestoneDefinition> frozen = CloneDefinition(&*status->definition);
    // This reference leads into `frozen`, so it must not be used any more once `frozen` is moved
    // into the projection below.
    const ReferralRewardDefinition& reward = frozen->reward;
    if (!BalancesFit(*profile, reward, items, errorCode)) return false;
    ReferralClaimProjection made{.ownerPlayerId = ownerPlayerId,
                                 .requestId = requestId,
                                 .inviteeReference = invitee->inviteeReference,
                                 .milestoneId = status->id};
    if (!reward.heroId.empty()) {
        const HeroData* hero = ResolveFixedHero(reward.heroId);
        if (!hero) {
            errorCode = "hero_content_unavailable";
            return false;
        }
        made.heroAssetId = hero->name;
        OwnedHeroData* owned = nullptr;
        // The cast is there only to share the search with Apply: the search reads the profile, and
        // `owned` is only read here.
        if (!TryFindUniqueOwnedHero(const_cast<PlayerProfile*>(profile), hero, owned) ||
            (owned && (owned->stars < 1 || owned->stars > 6))) {
            errorCode = "hero_roster_invalid";
            return false;
        }
        made.heroWasOwned = owned != nullptr;
        // A new hero's instance id is derived from the request id, so the same request names the
        // same hero each time and RollBack can find it again.
        made.heroInstanceId = owned ? owned->instanceId : "referral-" + requestId;
        made.heroStarsBefore = owned ? owned->stars : 0;
        // The prefix takes 9 characters, so with a new hero a request id may have at most 55,
        // although IsRequestId allows 64. An id of 60 characters would make 69 and fail here.
        if (!owned && made.heroInstanceId.size() > kLongestInstanceId) {
            errorCode = "hero_instance_invalid";
            return false;
        }
    }
    // `made` is handed out only after the last check, so the caller never sees a half-filled
    // projection.
    made.frozenDefinition = std::move(frozen);
    projection = std::move(made);
    errorCode.clear();
    return true;
}

// Every check comes before the first write, so false leaves the profile as it was. A projection
// already applied is refused, which keeps a repeated call from granting twice.
bool ReferralInstantClaimProjection::Apply(PlayerProfile* profile, ReferralClaimProjection* projection) {
    if (!projection || projection->applied || !ProfileMatchesOwner(profile, projection->ownerPlayerId) ||
        !projection->frozenDefinition || projection->frozenDefinition->id != projection->milestoneId)
        return false;
    const ReferralRewardDefinition& reward = projection->frozenDefinition->reward;
    std::map<std::string, int> items;
    std::string ignored;
    // Balances and item counts may have changed since TryCreate, so the limits are tested against
    // the profile as it is now.
    if (!RewardIsSafe(&reward, projection->frozenDefinition->finalReward, items) ||
        !BalancesFit(*profile, reward, items, ignored))
        return false;
    const HeroData* hero = nullptr;
    OwnedHeroData* owned = nullptr;
    if (!reward.heroId.empty()) {
        hero = ResolveFixedHero(reward.heroId);
        if (!hero || hero->name != projection->heroAssetId || !TryFindUniqueOwnedHero(profile, hero, owned))
            return false;
        // The roster must still be as recorded. If the hero had 4 stars then and has 5 now, the
        // claim is refused, since RollBack would put back 4 and lose a star.
        const bool consistent = projection->heroWasOwned ? owned && owned->stars == projection->heroStarsBefore &&
                                                               owned->instanceId == projection->heroInstanceId
                                                         : !owned && !projection->heroInstanceId.empty();
        if (!consistent) return false;
    }
    profile->gold += reward.gold;
    profile->gems += reward.gems;
    for (const auto& [key, amount] : items) profile->AddItem(key, amount);
    if (hero) {
        // The floor only ever raises: with a floor of 6, a hero at 4 stars goes to 6 and one
        // already at 6 stays.
        const int stars = std::clamp(reward.heroStarFloor, 1, 6);
        if (!owned) {
            profile->ownedHeroes.push_back(
                {.heroId = hero->name, .level = 1, .xp = 0, .stars = stars, .instanceId = projection->heroInstanceId});
        } else if (owned->stars < stars) {
            owned->stars = stars;
        }
    }
    projection->applied = true;
    return true;
}

// Takes back what it can and does not stop at a mismatch, so after false the profile may be partly
// changed. False also comes back, with nothing changed, when the first guard fails.
bool ReferralInstantClaimProjection::RollBack(PlayerProfile* profile, ReferralClaimProjection* projection) {
    if (!projection || !projection->applied || !ProfileMatchesOwner(profile, projection->ownerPlayerId) ||
        !projection->frozenDefinition)
        return false;
    const ReferralRewardDefinition& reward = projection->frozenDefinition->reward;
    const int64_t gold = std::max(0, reward.gold);
    const int64_t gems = std::max(0, reward.gems);
    // Compared before the subtraction cuts off at zero: if 5000 gold was granted and 3000 is left,
    // the balance becomes 0 and the result is inexact.
    bool exact = profile->gold >= gold && profile->gems >= gems;
    profile->gold = std::max<int64_t>(0, profile->gold - gold);
    profile->gems = std::max<int64_t>(0, profile->gems - gems);
    // Item rows that break the limits are left alone as a whole, and the result counts as inexact.
    if (const auto items = TryBuildItemMultiset(&reward.items)) {
        for (const auto& [key, amount] : *items) {
            const int count = profile->GetItemCount(key);
            exact = exact && count >= amount;
            profile->SetItemCount(key, std::max(0, count - amount));
        }
    } else {
        exact = false;
    }
    if (!reward.heroId.empty()) {
        const HeroData* hero = ResolveFixedHero(reward.heroId);
        OwnedHeroData* owned = FindOwnedHeroByProjection(profile, projection, hero);
        if (projection->heroWasOwned) {
            // The earlier stars return only while the hero is not above the floor. Raised from 4
            // to 6, it goes back to 4; a hero that has since passed the floor keeps its stars, and
            // the result is inexact.
            if (owned && reward.heroStarFloor >= owned->stars)
                owned->stars = projection->heroStarsBefore;
            else
                exact = false;
        } else if (owned) {
            // Comparing addresses removes exactly the hero that was found. `owned` is no longer
            // valid afterwards.
            std::erase_if(profile->ownedHeroes, [&](const OwnedHeroData& h) { return &h == owned; });
        } else {
            exact = false;
        }
    }
    // Cleared even after an inexact rollback, so a second call cannot take the reward away twice.
    projection->applied = false;
    return exact;
}

// The balances are read from the profile as it stands, so they include the reward only if Apply
// has run before; that is not checked here. The two flags differ, as ExactResponseMatches
// requires.
std::optional<ReferralClaimResult> ReferralInstantClaimProjection::BuildImmediateResult(
    const PlayerProfile* profile, const ReferralClaimProjection* projection) {
    if (!profile || !projection || !projection->frozenDefinition) return std::nullopt;
    const ReferralRewardDefinition& reward = projection->frozenDefinition->reward;
    return ReferralClaimResult{.success = true,
                               .alreadyClaimed = false,
                               .profileSyncPending = true,
                               .requestId = projection->requestId,
                               .inviteeReference = projection->inviteeReference,
                               .milestoneId = projection->milestoneId,
                               .goldGranted = reward.gold,
                               .gemsGranted = reward.gems,
                               .goldBalance = profile->gold,
                               .gemsBalance = profile->gems,
                               .itemsGranted = CloneItems(&reward.items),
                               .heroId = reward.heroId,
                               .heroStarFloor = reward.heroStarFloor};
}

// Tells whether a result belongs to this claim at all, whether it succeeded or not. Blank request
// or milestone ids never match, even when both sides are blank.
bool ReferralInstantClaimProjection::ExactEnvelopeMatches(const ReferralClaimProjection* projection,
                                                          const ReferralClaimResult* result) {
    return projection && result && !IsBlank(projection->requestId) && projection->requestId == result->requestId &&
           ReferralClientSafety::ReferencesMatch(projection->inviteeReference, result->inviteeReference) &&
           !IsBlank(projection->milestoneId) && projection->milestoneId == result->milestoneId;
}

// The order of rows does not matter. A list that breaks the item rules matches nothing, not even
// an identical list.
bool ReferralInstantClaimProjection::ItemMultisetsMatch(const std::vector<ReferralItemReward>& expected,
                                                        const std::vector<ReferralItemReward>& actual) {
    const auto left = TryBuildItemMultiset(&expected);
    const auto right = TryBuildItemMultiset(&actual);
    return left && right && *left == *right;
}

bool ReferralInstantClaimProjection::ExactResponseMatches(const ReferralClaimProjection* projection,
                                                          const ReferralClaimResult* result) {
    if (!ExactEnvelopeMatches(projection, result) || !result->success || !result->errorCode.empty() ||
        !result->errorMessage.empty() || result->retryAfterMs != 0 ||
        result->profileSyncPending == result->alreadyClaimed || result->goldBalance < 0 || result->gemsBalance < 0 ||
        !projection->frozenDefinition)
        return false;
    const ReferralRewardDefinition& reward = projection->frozenDefinition->reward;
    // The granted amounts must equal the frozen reward, while the result's balances need only be
    // non-negative and are not compared with the profile.
    return result->goldGranted == reward.gold && result->gemsGranted == reward.gems &&
           result->heroId == reward.heroId && result->heroStarFloor == reward.heroStarFloor &&
           ItemMultisetsMatch(reward.items, result->itemsGranted);
}

std::vector<ReferralItemReward> ReferralInstantClaimProjection::CloneItems(
    const std::vector<ReferralItemReward>* source) {
    return source ? *source : std::vector<ReferralItemReward>{};
}

// The copy owns its item rows, so later edits of the source do not reach the frozen definition.
std::optional<ReferralMilestoneDefinition> ReferralInstantClaimProjection::CloneDefinition(
    const ReferralMilestoneDefinition* source) {
    if (!source) return std::nullopt;
    ReferralMilestoneDefinition copy = *source;
    copy.reward.items = CloneItems(&source->reward.items);
    return copy;
}

// True only between Apply and RollBack, and only if the hero was not owned before the claim.
bool ReferralInstantClaimProjection::ProjectsNewHero(const ReferralClaimProjection* projection) {
    return projection && projection->applied && !projection->heroWasOwned && projection->frozenDefinition &&
           !projection->frozenDefinition->reward.heroId.empty();
}

// Tells whether two projections stand for the same claim on the same terms. `applied` is left out
// on purpose of that question: a projection still matches its own copy after Apply has run on one
// of them.
bool ReferralInstantClaimProjection::ProjectionContractsMatch(const ReferralClaimProjection* left,
                                                              const ReferralClaimProjection* right) {
    if (!left || !right || !left->frozenDefinition || !right->frozenDefinition) return false;
    const ReferralMilestoneDefinition& a = *left->frozenDefinition;
    const ReferralMilestoneDefinition& b = *right->frozenDefinition;
    return left->ownerPlayerId == right->ownerPlayerId && left->requestId == right->requestId &&
           left->milestoneId == right->milestoneId &&
           EqualsIgnoreCase(left->inviteeReference, right->inviteeReference) &&
           left->heroAssetId == right->heroAssetId && left->heroInstanceId == right->heroInstanceId &&
           left->heroWasOwned == right->heroWasOwned && left->heroStarsBefore == right->heroStarsBefore &&
           a.id == b.id && a.requiredLevel == b.requiredLevel &&
           a.requiredVerifiedActiveDays == b.requiredVerifiedActiveDays &&
           a.requiredAccountAgeDays == b.requiredAccountAgeDays && a.finalReward == b.finalReward &&
           a.reward.gold == b.reward.gold && a.reward.gems == b.reward.gems && a.reward.heroId == b.reward.heroId &&
           a.reward.heroStarFloor == b.reward.heroStarFloor && ItemMultisetsMatch(a.reward.items, b.reward.items);
}

}  // namespace qv
