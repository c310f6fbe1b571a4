// What a referral reward that the server confirmed reports: the claim itself, the currencies and items it earned, the
// missions' gold and a hero that joined.
#include "analytics/analytics_tracker.h"
#include "analytics/gameplay_events.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "progression/mission_tracker.h"
#include "referral/rules/referral_instant_claim_projection.h"
#include "ui/common/hero_unlock_announcement.h"

namespace qv {
namespace {

// Shared by the currency, item, claim and hero events here, so that they can be grouped under one
// source.
constexpr const char* kSource = "referral_milestone";

// Amounts of zero or less send nothing. The balance reported with a currency is whatever the
// profile holds at the time of the call.
void TrackCurrencies(const PlayerProfile& profile, const ReferralClaimResult& result, const std::string& milestone) {
    if (result.goldGranted > 0) {
        AnalyticsTracker::TrackCurrencyEarned("gold", result.goldGranted, kSource, profile.gold, milestone);
        AnalyticsTracker::TrackRewardClaimed(kSource, "Gold", "Gold", result.goldGranted, milestone);
        // This advances missions and is more than reporting, so a second call for the same claim
        // would count the gold twice. Gems have no such step.
        MissionTracker::OnEvent(MissionEvent::GoldGained, result.goldGranted);
    }
    if (result.gemsGranted > 0) {
        AnalyticsTracker::TrackCurrencyEarned("gems", result.gemsGranted, kSource, profile.gems, milestone);
        AnalyticsTracker::TrackRewardClaimed(kSource, "Gems", "Gems", result.gemsGranted, milestone);
    }
    for (const ReferralItemReward& item : result.itemsGranted) {
        if (item.amount <= 0) continue;
        AnalyticsTracker::TrackItemEarned(item.itemKey, item.amount, kSource);
        AnalyticsTracker::TrackRewardClaimed(kSource, "Item", item.itemKey, item.amount, milestone);
    }
}

}  // namespace

// Reports nothing if an argument is null, the claim was already taken, the answer does not match
// the projection, or the profile belongs to another player. These checks come before the first
// event, so a rejected claim leaves no partial trail.
void ReferralInstantClaimProjection::TrackConfirmed(const PlayerProfile* profile,
                                                    const ReferralClaimProjection* projection,
                                                    const ReferralClaimResult* result) {
    if (!profile || !projection || !result || result->alreadyClaimed || !ExactResponseMatches(projection, result) ||
        !ProfileMatchesOwner(profile, projection->ownerPlayerId))
        return;
    AnalyticsTracker::Track("referral_reward_claimed", {{"request_id", projection->requestId},
                                                        {"milestone_id", projection->milestoneId},
                                                        {"already_claimed", false},
                                                        {"hero_reward", !result->heroId.empty()},
                                                        {"hero_id", result->heroId},
                                                        {"hero_star_floor", result->heroStarFloor},
                                                        {"gold", result->goldGranted},
                                                        {"gems", result->gemsGranted},
                                                        {"settlement", "committed"}});
    TrackCurrencies(*profile, *result, projection->milestoneId);
    // The claim event above names the hero even if the player had it before. The unlock event and
    // announcement are for a hero that was not owned when the projection was made.
    if (result->heroId.empty() || projection->heroWasOwned) return;
    // A hero id that does not resolve is skipped, since both calls need the hero's data.
    if (const HeroData* hero = ResolveFixedHero(result->heroId)) {
        AnalyticsTracker::TrackHeroUnlocked(hero->heroName, ToString(hero->rarity), kSource);
        HeroUnlockAnnouncement::Queue(hero->heroName);
    }
}

}  // namespace qv
