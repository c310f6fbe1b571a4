/*
 * Uses the badge's type as an index into a table of questions and shows the dot by the answer. The
 * enum and the table must therefore keep the same order: an entry added to one needs its partner
 * at the same place in the other. The answer is fetched on enable and then whenever the timer
 * reaches checkInterval.
 */
#include "ui/common/notification_badge.h"

#include "base/time.h"
#include "engine/scene_file/component_type.h"
#include "menu/notification_manager.h"

namespace qv {
namespace {

// In the order of the badge types.
constexpr bool (*kQuestions[])() = {
    NotificationManager::HasDailyReward,
    NotificationManager::HasHeroCollectionPending,
    NotificationManager::HasSummonAvailable,
    NotificationManager::HasCampaignProgress,
    NotificationManager::HasMissionClaimable,
    NotificationManager::HasRankingReward,
    NotificationManager::HasShopOffer,
    NotificationManager::HasInventoryNew,
    NotificationManager::HasGuildPending,
    NotificationManager::HasUpgradePending,
    NotificationManager::HasBossAvailable,
    NotificationManager::HasFriendsRequest,
    NotificationManager::HasCommunityMessage,
    NotificationManager::HasBattlePassClaimable,
    NotificationManager::HasCampaignStarRewardClaimable,
};

}  // namespace

QV_COMPONENT(NotificationBadge);

void NotificationBadge::Refresh() {
    const auto index = static_cast<size_t>(type);
    // A type beyond the table's end hides the dot and asks nothing.
    if (badgeObject) badgeObject.Active(index < std::size(kQuestions) && kQuestions[index]());
}

void NotificationBadge::Update() {
    // Unscaled, so that the dot keeps up while game time is slowed or stopped.
    _timer += Time::UnscaledDelta();
    if (_timer < checkInterval) return;
    // The remainder is dropped, so one long frame leads to one check and not to several in a row.
    _timer = 0;
    Refresh();
}

}  // namespace qv
