/*
 * Translates game modes and difficulty tiers into ids, progression keys and multiplier profiles,
 * and back from tier ids. Functions with "Playable" in their name that take a mode first pass the
 * pair through IsPlayable, then hand over to the plain lookup. Unknown input comes back as an
 * empty optional or a null pointer, so callers must test the result before using it.
 */
#include "campaign/rules/content_difficulty_tier_contract.h"

#include "base/strings.h"
#include "core/power/content_difficulty_multiplier_profile.h"

namespace qv::ContentDifficultyTierContract {
namespace {

// All eight multipliers get the same identity value; two profiles made here differ in their
// revision text alone.
ContentDifficultyMultiplierProfile Identity(std::string revision) {
    constexpr int one = ContentDifficultyMultiplierProfile::IdentityBasisPoints;
    return {std::move(revision), one, one, one, one, one, one, one, one};
}

// Matches the whole id exactly, so the client's "tier2" is not accepted where the server's
// "tier_2" is expected, nor the other way round.
std::optional<ContentDifficultyTier> TierNamed(std::string_view id, std::string_view tier1Id,
                                               std::string_view tier2Id) {
    if (id == tier1Id) return ContentDifficultyTier::Tier1;
    if (id == tier2Id) return ContentDifficultyTier::Tier2;
    return std::nullopt;
}

}  // namespace

const ContentDifficultyMultiplierProfile& Tier1Identity() {
    // Built on the first call and kept until the program ends, which lets
    // TryGetPlayableMultiplierProfile hand out its address.
    static const ContentDifficultyMultiplierProfile profile = Identity("tier1-identity-v1");
    return profile;
}

const ContentDifficultyMultiplierProfile& CampaignTier2() {
    static const ContentDifficultyMultiplierProfile profile = Identity("campaign-hard-2026-09-01-v6");
    return profile;
}

bool IsKnownMode(TieredContentMode mode) { return IsDefined(mode); }
bool IsKnownTier(ContentDifficultyTier tier) { return IsDefined(tier); }
bool IsPlayable(ContentDifficultyTier tier) { return IsKnownTier(tier); }

bool IsPlayable(TieredContentMode mode, ContentDifficultyTier tier) {
    return IsKnownMode(mode) && IsKnownTier(tier) &&
           (tier == ContentDifficultyTier::Tier1 || mode == TieredContentMode::Campaign);
}

std::optional<std::string> TryGetModeId(TieredContentMode mode) {
    switch (mode) {
        case TieredContentMode::Campaign: return "campaign";
        case TieredContentMode::FactionCampaign: return "faction_campaign";
        case TieredContentMode::Dungeon: return "dungeon";
        case TieredContentMode::RaidBoss: return "raid_boss";
    }
    // Reached by a value outside the enumerators, such as one cast from a bad number.
    return std::nullopt;
}

std::optional<ContentDifficultyTier> TryResolvePlayableClientTierId(std::string_view id) {
    return TierNamed(id, Tier1ClientId, Tier2ClientId);
}

std::optional<ContentDifficultyTier> TryResolvePlayableServerTierId(std::string_view id) {
    return TierNamed(id, Tier1ServerId, Tier2ServerId);
}

std::optional<std::string> TryBuildProgressionStorageKey(TieredContentMode mode, ContentDifficultyTier tier,
                                                         std::string_view legacyKey) {
    const std::optional<std::string> modeId = TryGetModeId(mode);
    // A blank key is refused for both tiers; with Tier2 it would otherwise yield a bare prefix
    // shared by the whole mode.
    if (!modeId || !IsKnownTier(tier) || IsBlank(legacyKey)) return std::nullopt;
    if (tier == ContentDifficultyTier::Tier1) return std::string(legacyKey);
    // Campaign, Tier2 and "1-4" give "difficulty/tier_2/campaign/1-4", which cannot collide with
    // the Tier1 key "1-4".
    return fmt::format("{}{}/{}", Tier2ProgressionNamespace, *modeId, legacyKey);
}

std::optional<std::string> TryBuildPlayableProgressionKey(TieredContentMode mode, ContentDifficultyTier tier,
                                                          std::string_view legacyKey) {
    // Stricter than the storage key alone: Dungeon with Tier2 has a storage key but is refused
    // here.
    if (!IsPlayable(mode, tier)) return std::nullopt;
    return TryBuildProgressionStorageKey(mode, tier, legacyKey);
}

const ContentDifficultyMultiplierProfile* TryGetPlayableMultiplierProfile(TieredContentMode mode,
                                                                          ContentDifficultyTier tier) {
    if (!IsPlayable(mode, tier)) return nullptr;
    // Anything but Tier1 takes the campaign's profile, which is right only because the check above
    // let Tier2 through for Campaign alone.
    return tier == ContentDifficultyTier::Tier1 ? &Tier1Identity() : &CampaignTier2();
}

}  // namespace qv::ContentDifficultyTierContract
