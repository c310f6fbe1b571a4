// The questions behind the menu's red dots.
#pragma once

namespace qv {

namespace NotificationManager {

bool HasDailyReward();
bool HasHeroCollectionPending();
bool HasSummonAvailable();
bool HasCampaignProgress();
bool HasMissionClaimable();
bool HasRankingReward();
bool HasShopOffer();
bool HasInventoryNew();
bool HasGuildPending();
bool HasUpgradePending();
bool HasBossAvailable();
bool HasFriendsRequest();
bool HasCommunityMessage();
bool HasBattlePassClaimable();
bool HasCampaignStarRewardClaimable();

}  // namespace NotificationManager

}  // namespace qv
