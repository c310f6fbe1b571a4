// How content with difficulty tiers is named in ids and stored progress, for every game mode.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/enum.h"
#include "core/enums.h"

namespace qv {

class ContentDifficultyMultiplierProfile;

QV_ENUM(TieredContentMode, Campaign, FactionCampaign, Dungeon, RaidBoss);

namespace ContentDifficultyTierContract {

inline constexpr int ContractVersion = 2;
inline constexpr ContentDifficultyTier DefaultTier = ContentDifficultyTier::Tier1;
inline constexpr std::string_view Tier1ClientId = "tier1";
inline constexpr std::string_view Tier2ClientId = "tier2";
inline constexpr std::string_view Tier1ServerId = "tier_1";
inline constexpr std::string_view Tier2ServerId = "tier_2";
inline constexpr std::string_view Tier2ProgressionNamespace = "difficulty/tier_2/";
inline constexpr bool Tier2ClientReleaseEnabled = true;

// Both leave every number as it is: the hard campaign's balance comes from HardCampaignBalance.
const ContentDifficultyMultiplierProfile& Tier1Identity();
const ContentDifficultyMultiplierProfile& CampaignTier2();

bool IsKnownMode(TieredContentMode mode);
bool IsKnownTier(ContentDifficultyTier tier);
bool IsPlayable(ContentDifficultyTier tier);
// Only the story campaign has a hard tier.
bool IsPlayable(TieredContentMode mode, ContentDifficultyTier tier);

std::optional<std::string> TryGetModeId(TieredContentMode mode);
std::optional<ContentDifficultyTier> TryResolvePlayableClientTierId(std::string_view id);
std::optional<ContentDifficultyTier> TryResolvePlayableServerTierId(std::string_view id);

// The normal tier keeps the key that it had before there were tiers.
std::optional<std::string> TryBuildProgressionStorageKey(TieredContentMode mode, ContentDifficultyTier tier,
                                                         std::string_view legacyKey);
std::optional<std::string> TryBuildPlayableProgressionKey(TieredContentMode mode, ContentDifficultyTier tier,
                                                          std::string_view legacyKey);
// Null for a tier that the mode does not have.
const ContentDifficultyMultiplierProfile* TryGetPlayableMultiplierProfile(TieredContentMode mode,
                                                                          ContentDifficultyTier tier);

}  // namespace ContentDifficultyTierContract
}  // namespace qv
