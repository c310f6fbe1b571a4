// The questions behind the menu's red dots.
#pragma once

#include "engine/async/task.h"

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
bool HasDailyBundleClaimable();

// Keeps the shop badge true to the server: fetches the daily market, at most once a minute.
Task<> RefreshTrustedShopState();

}  // namespace NotificationManager

}  // namespace qv
