// Claiming a chapter's milestone: the checks, the local claim, and which way a screen's claim goes.
#include "app/game_services.h"
#include "base/collections.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/remote_star_claim.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "platform/prefs.h"

namespace qv::ChapterStarRewardManager {
namespace {

using ClaimResult = ChapterStarRewardClaimResult;

constexpr ContentDifficultyTier kHard = ContentDifficultyTier::Tier2;
// The hard route passes this to GetRewards as its star maximum, where Claim passes
// GetMaxStars(chapter).
constexpr int kHardMaxStars = 30;
// Chapter 1 pays its first skill tome here, which is the tutorial's cue to teach skill upgrades.
constexpr int kFirstTomeThreshold = 20;

// Travels with each reward into the analytics calls: `source` names the kind of claim, and
// `context` pins down the chapter and the threshold.
struct RewardOrigin {
    std::string source;
    std::string context;
};

ClaimResult UnsupportedChapter() {
    return ClaimResult::Refused("unsupported_chapter", "Chapter rewards are unavailable for this game mode");
}

// Compares addresses, not player ids, so a profile object that has since been replaced is turned
// away even if it describes the same account. A null profile is also false, which lets callers
// dereference the profile once this has passed.
bool IsCurrentPlayer(const PlayerProfile* profile) {
    return profile && profile == GameServices::Player().get() && GameServices::ActiveBackend();
}

bool IsStoryChapter(const ChapterData& chapter) {
    return chapter.chapterNumber >= FirstMainCampaignChapter && chapter.chapterNumber <= LastMainCampaignChapter;
}

// Online, a dungeon is judged by the star count the server reported; offline, and for every other
// chapter, the stars are counted from the profile. Any dungeon other than DungeonChapterNumber
// reads the Sunken Sun count.
int StarsThatCount(const ChapterData& chapter, const PlayerProfile& profile) {
    if (!DungeonWeeklyRotation::IsDungeonChapter(&chapter) || GameServices::IsOffline())
        return CountEarnedStars(&chapter, profile);
    return chapter.chapterNumber == DungeonChapterNumber ? profile.trustedDungeonStars
                                                         : profile.trustedSunkenSunDungeonStars;
}

// A dungeon's context carries the week, so the same milestone earned in two weeks gives two
// different contexts: chapter 10, week 57 and threshold 20 give "dungeon_10_week_57_stars_20".
// Story and faction contexts have no week in them.
RewardOrigin OriginOf(const ChapterData& chapter, const PlayerProfile& profile, int threshold) {
    const int number = chapter.chapterNumber;
    if (DungeonWeeklyRotation::IsDungeonChapter(&chapter)) {
        return {"dungeon_star_reward",
                fmt::format("dungeon_{}_week_{}_stars_{}", number, profile.trustedDungeonProgressWeek, threshold)};
    }
    if (IsFactionCampaignChapter(number))
        return {"faction_star_reward", fmt::format("faction_{}_stars_{}", number, threshold)};
    return {"chapter_star_reward", fmt::format("chapter_{}_stars_{}", number, threshold)};
}

// Checks nothing itself, so the caller must have settled the milestone, the stars and the earlier
// claims first. Offline the rewards are granted and the player saved; online they are only
// projected, and no save is made here.
ClaimResult PayOut(PlayerProfile& profile, ContentDifficultyTier tier, int chapterNumber, int threshold, int maxStars,
                   const RewardOrigin& origin) {
    const bool offline = GameServices::IsOffline();
    const Rewards rewards = GetRewards(chapterNumber, threshold, maxStars, tier);
    const auto give = offline ? Grant : ProjectReward;
    for (const ChapterStarReward& reward : rewards) give(profile, reward, origin.source, origin.context);
    // Marked after the rewards and before the save, so that an offline save holds both together. A
    // save made before the mark would let the same milestone be claimed again after a restart.
    profile.MarkChapterStarRewardClaimed(tier, chapterNumber, threshold);
    if (offline) GameServices::SavePlayer();
    return {.success = true, .message = GetRewardSummary(chapterNumber, threshold, maxStars, tier), .rewards = rewards};
}

// An empty result means that the claim may go ahead. The chapter is tested first because the later
// steps dereference it.
std::optional<ClaimResult> RefuseHardClaim(const ChapterData* chapter, const PlayerProfile* profile, int threshold) {
    if (!CampaignDifficultyProgression::SupportsChapter(chapter) || !Contains(GetMilestones(chapter, kHard), threshold))
        return InvalidRequestFailure();
    // Has to come before the claimed check, which is the first to dereference the profile.
    if (!IsCurrentPlayer(profile)) return StateUnavailableFailure();
    if (profile->IsChapterStarRewardClaimed(kHard, chapter->chapterNumber, threshold)) return AlreadyClaimedFailure();
    if (CountEarnedStars(chapter, *profile, kHard) < threshold)
        return ClaimResult::Refused("not_enough_stars", "Earn more Hard stars first");
    return std::nullopt;
}

}  // namespace

// The local claim for every chapter that is not on the hard tier. The checks run from the chapter
// to the player to the milestone, and nothing in the profile changes until all of them have
// passed.
ClaimResult Claim(const ChapterData* chapter, PlayerProfile& profile, int threshold, bool instant) {
    if (!chapter) return InvalidRequestFailure();
    if (!SupportsChapterStarRewards(chapter)) return UnsupportedChapter();
    if (!IsCurrentPlayer(&profile)) return StateUnavailableFailure();
    // Online, a caller that does not pass `instant` is sent to the server's route, since paying
    // here would leave the server without a record of the claim.
    if (GameServices::IsOnline() && !instant) return ServerClaimRequiredFailure();
    // The threshold comes from the caller, so it must match a real milestone before any reward is
    // looked up for it.
    if (!Contains(GetMilestones(chapter), threshold)) return InvalidRequestFailure();
    const int number = chapter->chapterNumber;
    if (profile.IsChapterStarRewardClaimed(number, threshold)) return AlreadyClaimedFailure();
    if (StarsThatCount(*chapter, profile) < threshold) return NotEnoughStarsFailure();

    const ClaimResult result = PayOut(profile, ContentDifficultyTier::Tier1, number, threshold, GetMaxStars(chapter),
                                      OriginOf(*chapter, profile, threshold));
    // Follows the payout, so a refused claim never sets the cue. The flag lives in the
    // preferences, not the profile, and therefore needs its own save.
    if (GameServices::IsOffline() && number == FirstMainCampaignChapter && threshold == kFirstTomeThreshold) {
        Prefs::SetBool("tut_pending_skilltome", true);
        Prefs::Save();
    }
    return result;
}

// Runs the full set of checks again even when ClaimHardCampaignAsync has just done so, because
// this function is public and can be reached without it.
ClaimResult ClaimHardCampaignInstant(const ChapterData* chapter, PlayerProfile& profile, int threshold) {
    if (const auto refusal = RefuseHardClaim(chapter, &profile, threshold)) return *refusal;
    const int number = chapter->chapterNumber;
    return PayOut(profile, kHard, number, threshold, kHardMaxStars,
                  {"hard_campaign_star_reward", fmt::format("hard_chapter_{}_stars_{}", number, threshold)});
}

// The profile is taken as a shared pointer by value, so it stays alive while the coroutine is
// suspended. The chapter is a plain pointer and must outlive the claim.
Task<ClaimResult> ClaimAsync(const ChapterData* chapter, std::shared_ptr<PlayerProfile> profile, int threshold,
                             ContentDifficultyTier tier) {
    if (tier == kHard) co_return co_await ClaimHardCampaignAsync(chapter, profile, threshold);
    if (!SupportsChapterStarRewards(chapter)) co_return UnsupportedChapter();
    if (!IsCurrentPlayer(profile.get())) co_return StateUnavailableFailure();
    // Only an online claim needs sorting by kind. An offline one goes straight on to the
    // coordinator.
    if (GameServices::IsOnline()) {
        if (IsFactionCampaignChapter(chapter->chapterNumber))
            co_return co_await ClaimFactionRemotelyAsync(chapter, profile, threshold);
        if (!IsStoryChapter(*chapter) && !DungeonWeeklyRotation::IsDungeonChapter(chapter))
            co_return UnsupportedChapter();
        // Refuses a bad threshold before the coordinator is handed the claim.
        if (!Contains(GetMilestones(chapter), threshold)) co_return InvalidRequestFailure();
    }
    co_return OptimisticClaimCoordinator::ClaimChapterStarInstant(chapter, *profile, threshold);
}

Task<ClaimResult> ClaimHardCampaignAsync(const ChapterData* chapter, std::shared_ptr<PlayerProfile> profile,
                                         int threshold) {
    // RefuseHardClaim would also turn this chapter away, but with the general "invalid_request".
    // Testing it here first gives the player the more exact message.
    if (!CampaignDifficultyProgression::SupportsChapter(chapter))
        co_return ClaimResult::Refused("unsupported_chapter", "Hard Campaign mastery is unavailable here");
    if (const auto refusal = RefuseHardClaim(chapter, profile.get(), threshold)) co_return *refusal;
    try {
        co_return GameServices::IsOffline()
            ? ClaimHardCampaignInstant(chapter, *profile, threshold)
            : OptimisticClaimCoordinator::ClaimChapterStarInstant(chapter, *profile, threshold, kHard);
    } catch (const std::exception&) {
        // Whatever standard exception either route throws, the caller gets an answer that invites
        // another try instead of an exception. The checks above stand outside the try block.
        co_return AccountContextChangedFailure();
    }
}

}  // namespace qv::ChapterStarRewardManager
