// ClaimStarReward: a star milestone of a story, weekly dungeon or faction chapter ("chapter"), of a story chapter's
// hard tier ("hard_chapter") or of a relic boss ("boss"), judged by the milestone rules of the offline game: the same
// milestones, the same stars and the same rewards. A dungeon's stars are those of the service's current week, and a
// claim named for another week is "dungeon_rotation_ended"; each milestone is paid once, as on the device. Each
// milestone's request id is fixed, so a claim sent again gets its grant back, marked as already processed, with the
// profile as it is now; a refusal is judged again, since stars can still be earned.
#include "base/collections.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/boss_star_milestones.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/dungeon_week_progress.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "campaign/rules/star_milestones.h"
#include "core/profile/player_profile.h"
#include "core/records/reward_records.h"
#include "economy/rules/star_claim_rules.h"
#include "events/boss/boss_database.h"
#include "events/boss/rules/boss_definition.h"
#include "service/functions/claim_replay.h"
#include "service/functions/function.h"
#include "service/functions/server_clock_state.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {
namespace {

namespace Chapters = ChapterStarRewardManager;
namespace Bosses = BossStarRewardManager;

// Given to GetRewards for the hard tier, where the other tier asks GetMaxStars of the chapter.
constexpr int kHardMaxStars = 30;

// What one claim is about, once its request has been read.
struct Milestone {
    // Compared with the request's threshold, and also reported to the client in the answer.
    int earnedStars = 0;
    std::vector<ChapterStarReward> rewards;
    // Read under the same key that MarkClaimed writes; if the two ever differed, a milestone could
    // be paid twice.
    bool claimed = false;
    // Chooses between the boss and the chapter rules when the rewards are paid.
    bool bossClaim = false;
};

FunctionAnswer Refuse(const StarRewardClaimRequest& request, std::string code, std::string message) {
    StarRewardClaimResult result = AnswerTo(request);
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return FunctionAnswer::Result(ToJson(result));
}

// Finds the chapter by number, trying story, then weekly dungeon, then faction. A story number is
// accepted for any kind, which is how "hard_chapter" finds its chapter; outside the story range
// only "chapter" goes on. Null means that the number names nothing claimable.
const ChapterData* ChapterOf(const StarRewardClaimRequest& request) {
    const int number = request.chapterNumber;
    if (number >= Chapters::FirstMainCampaignChapter && number <= Chapters::LastMainCampaignChapter)
        return ChapterData::LoadStory(number);
    if (request.kind != "chapter") return nullptr;
    if (const ChapterData* dungeon = DungeonWeeklyRotation::LoadChapter(number)) return dungeon;
    return FactionCampaignProgression::IsFactionChapter(number)
               ? ChapterData::Load(FactionCampaignProgression::ChapterAssetPath(number))
               : nullptr;
}

// Also asked with null, since ClaimStarReward calls it before it knows whether the chapter exists.
bool IsDungeon(const ChapterData* chapter) { return DungeonWeeklyRotation::IsDungeonChapter(chapter); }

// Expects a profile already brought to the service's clock, since a dungeon's stars are counted
// from its weekly progress. Nothing is returned for an unknown chapter or for a threshold that is
// not one of its milestones.
std::optional<Milestone> StoryMilestone(const StarRewardClaimRequest& request, const PlayerProfile& profile) {
    const ChapterData* chapter = ChapterOf(request);
    if (!chapter || !Contains(Chapters::GetMilestones(chapter), request.threshold)) return std::nullopt;
    // Dungeon stars come from the week's own record, the others from the profile's lasting stage
    // results.
    const int earned = IsDungeon(chapter) ? DungeonWeekProgress::EarnedStars(profile, chapter->chapterNumber)
                                          : Chapters::CountEarnedStars(chapter, profile);
    return Milestone{
        .earnedStars = earned,
        .rewards = Chapters::GetRewards(request.chapterNumber, request.threshold, Chapters::GetMaxStars(chapter)),
        .claimed = profile.IsChapterStarRewardClaimed(request.chapterNumber, request.threshold)};
}

// As StoryMilestone, but with the tier passed to each rule, so that hard stars and hard claims are
// kept apart from the ordinary ones of the same chapter.
std::optional<Milestone> HardMilestone(const StarRewardClaimRequest& request, const PlayerProfile& profile) {
    constexpr ContentDifficultyTier kHard = ContentDifficultyTier::Tier2;
    const ChapterData* chapter = ChapterOf(request);
    // The chapter can be null here, and IsHard is asked first, so the milestones are read only for
    // a chapter that has the hard tier.
    if (!Chapters::IsHard(chapter, kHard) || !Contains(Chapters::GetMilestones(chapter, kHard), request.threshold))
        return std::nullopt;
    return Milestone{.earnedStars = Chapters::CountEarnedStars(chapter, profile, kHard),
                     .rewards = Chapters::GetRewards(request.chapterNumber, request.threshold, kHardMaxStars, kHard),
                     .claimed = profile.IsChapterStarRewardClaimed(kHard, request.chapterNumber, request.threshold)};
}

// The boss is found by its id alone; the request's chapter number plays no part.
std::optional<Milestone> BossMilestone(const StarRewardClaimRequest& request, const PlayerProfile& profile) {
    const BossDefinition* boss = BossDatabase::GetById(request.bossId);
    if (!boss || !Contains(Bosses::GetMilestones(boss), request.threshold)) return std::nullopt;
    return Milestone{.earnedStars = Bosses::CountEarnedStars(boss, profile),
                     .rewards = Bosses::GetRewards(boss, request.threshold, Bosses::GetMaxStars(boss)),
                     .claimed = profile.IsBossStarRewardClaimed(boss->bossId, request.threshold),
                     .bossClaim = true};
}

// Any kind not named here is treated as "chapter", which is right only because IsValid has already
// turned unknown kinds away.
std::optional<Milestone> MilestoneOf(const StarRewardClaimRequest& request, const PlayerProfile& profile) {
    if (request.kind == "boss") return BossMilestone(request, profile);
    if (request.kind == "hard_chapter") return HardMilestone(request, profile);
    return StoryMilestone(request, profile);
}

// Has to branch on the kind just as MilestoneOf does, so that the mark lands where the next claim
// looks for it.
void MarkClaimed(PlayerProfile& profile, const StarRewardClaimRequest& request) {
    if (request.kind == "boss") {
        profile.MarkBossStarRewardClaimed(request.bossId, request.threshold);
    } else if (request.kind == "hard_chapter") {
        profile.MarkChapterStarRewardClaimed(ContentDifficultyTier::Tier2, request.chapterNumber, request.threshold);
    } else {
        profile.MarkChapterStarRewardClaimed(request.chapterNumber, request.threshold);
    }
}

// The threshold starts at 1 because 0 would be reached with no stars at all.
bool IsValid(const StarRewardClaimRequest& request) {
    const bool knownKind = request.kind == "chapter" || request.kind == "hard_chapter" || request.kind == "boss";
    return !request.requestId.empty() && knownKind && request.threshold >= 1;
}

// Reads the claim lists and the snapshot from the call's profile, so that has to hold the paid
// profile before this is called.
Json Answer(const FunctionCall& call, const StarRewardClaimRequest& request, const Milestone& milestone,
            std::vector<StarRewardGrant> grants) {
    StarRewardClaimResult result = AnswerTo(request);
    result.success = true;
    result.earnedStars = milestone.earnedStars;
    result.rewards = std::move(grants);
    result.claimedChapterRewards = call.profile.claimedChapterStarRewards;
    result.claimedBossRewards = call.profile.claimedBossStarRewards;
    result.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(call.profile, call.now));
    return ToJson(result);
}

// Works on a copy of the profile and puts it back only when everything is paid and marked. A
// refusal at any step therefore leaves the player's profile alone, including the catch-up to the
// clock.
FunctionAnswer ClaimStarReward(FunctionCall& call) {
    if (std::optional<Json> replay = ReplayedClaim(call)) {
        // The kept snapshot dates from the grant; sending it again would show the client an
        // outdated profile.
        if (replay->Has("trustedProfile"))
            replay->Set("trustedProfile", ToJson(TrustedSnapshotOf(call.profile, call.now)));
        return FunctionAnswer::Result(std::move(*replay));
    }
    const StarRewardClaimRequest request =
        FromJson<StarRewardClaimRequest>(call.parameter).value_or(StarRewardClaimRequest{});
    if (!IsValid(request)) return Refuse(request, "invalid_request", "Invalid star reward claim");
    // Judged on the profile brought to the service's clock, which a refusal leaves as it was.
    PlayerProfile profile = call.profile;
    CatchUpOnServerClock(profile, call.now);
    // Checked before the milestone is looked up, so that a claim for one week is not judged by the
    // stars of another: a request naming week 12 is refused once the profile stands in week 13.
    if (IsDungeon(ChapterOf(request)) && request.dungeonWeek != profile.trustedDungeonProgressWeek)
        return Refuse(request, "dungeon_rotation_ended", "The dungeon's week has ended");
    const std::optional<Milestone> milestone = MilestoneOf(request, profile);
    if (!milestone) {
        // Only sorts out the reason for the refusal. What is left for the last answer is a known
        // boss or chapter without that milestone, or a chapter without a hard tier.
        if (request.kind == "boss" && !BossDatabase::GetById(request.bossId))
            return Refuse(request, "invalid_boss", "Unknown boss");
        if (request.kind != "boss" && !ChapterOf(request))
            return Refuse(request, "invalid_chapter", "Chapter rewards are unavailable for this game mode");
        return Refuse(request, "invalid_request", "Reward unavailable");
    }
    // Comes before the star count, so a milestone already paid says so whatever the stars are now.
    if (milestone->claimed) return Refuse(request, "already_claimed", "Already claimed");
    // Reaching the threshold exactly is enough: for a milestone of 15, 14 stars are refused and 15
    // are paid.
    if (milestone->earnedStars < request.threshold) return Refuse(request, "not_enough_stars", "Earn more stars first");
    // Has to succeed before the first reward is paid, since its result is what the answer lists as
    // granted.
    const std::optional<std::vector<StarRewardGrant>> grants = StarClaimRules::TryFreezeStarRewards(milestone->rewards);
    if (!grants) return Refuse(request, "invalid_request", "Reward unavailable");

    // Pays into the copy, so a fault halfway through leaves the call's profile without a partial
    // reward.
    for (const ChapterStarReward& reward : milestone->rewards) {
        if (milestone->bossClaim) {
            Bosses::Pay(profile, reward);
        } else {
            Chapters::Pay(profile, reward);
        }
    }
    MarkClaimed(profile, request);
    AdvanceRevision(profile);
    // The local copy is spent after this line; Answer reads the call's profile instead.
    call.profile = std::move(profile);
    Json answer = Answer(call, request, *milestone, *grants);
    KeepGrantedClaim(call, answer);
    return FunctionAnswer::Result(std::move(answer));
}

// Its request id is its own (see claim_replay.h).
const FunctionRegistration registration{Read("ClaimStarReward", ClaimStarReward)};

}  // namespace
}  // namespace qv::service
