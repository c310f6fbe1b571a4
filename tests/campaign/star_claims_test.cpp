/*
 * Follows a chapter's star claim through its outcomes. Offline, ClaimAsync checks the milestone,
 * grants the reward and saves the profile at once. Online, it waits for the server, and the
 * profile changes after an answer that fits the request, the lease and the signed-in account. The
 * synchronous Claim applies a reward locally and, when online, insists on being told that the
 * server has already granted it.
 */
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/remote_star_claim.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "campaign/rules/stage_position.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/reward_records.h"
#include "platform/prefs.h"
#include "support/signed_in_test.h"
#include "support/test_log.h"
#include "support/test_time.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

using namespace ChapterStarRewardManager;
using enum ContentDifficultyTier;

class StarClaims : public test::SignedInTest {
protected:
    // At three stars each.
    void Clear(int chapter, int stages, const std::string& prefix = "") {
        // No stars are recorded here; a cleared id on its own counts as three.
        for (int stage = 1; stage <= stages; ++stage)
            profile->clearedStages.push_back(prefix + StagePosition{chapter, stage}.Id());
    }
    ChapterStarRewardClaimResult ClaimNow(const ChapterData* chapter, int threshold,
                                          ContentDifficultyTier tier = Tier1) {
        return test::Await(ClaimAsync(chapter, profile, threshold, tier));
    }

    const ChapterData* forest = ChapterData::LoadStory(1);
    const ChapterData* crypt = ChapterData::Load("Chapters/Chapter_Dungeon_Test");
};

TEST_F(StarClaims, OfflineAMilestoneIsGrantedAndSavedOnce) {
    // Seven stages make 21 stars, which reaches the milestone at 20 but not the one at 25.
    Clear(1, 7);
    const auto result = ClaimNow(forest, 20);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, "1 Rare Skill Tome");
    EXPECT_TRUE(Prefs::GetBool("tut_pending_skilltome"));

    EXPECT_EQ(ClaimNow(forest, 20).errorCode, "already_claimed");
    EXPECT_EQ(ClaimNow(forest, 25).errorCode, "not_enough_stars");
    // 21 stars would cover 12, but 12 is not a milestone, so the request itself is refused.
    EXPECT_EQ(ClaimNow(forest, 12).errorCode, "invalid_request");
    // A profile other than the signed-in one is turned away before anything is granted.
    EXPECT_EQ(test::Await(ClaimAsync(forest, test::MakeProfile(), 5)).errorCode, "state_unavailable");
    EXPECT_EQ(profile->GetItemCount(result.rewards.at(0).id), 1);
    // None of the refused claims above may add a second save.
    EXPECT_EQ(Saves(), 1);
}

TEST_F(StarClaims, TheHardTierKeepsItsOwnStarsAndMarks) {
    Clear(1, 10);
    // Hard clears share the list with the Normal ones and differ by this prefix. Six stages make
    // 18 Hard stars, enough for 10 but not for 20, although Normal has 30.
    Clear(1, 6, "difficulty/tier_2/campaign/");
    EXPECT_EQ(ClaimNow(forest, 20, Tier2).message, "Earn more Hard stars first");
    // 15 is a milestone in Normal but not in Hard, where the steps are 10, 20 and 30.
    EXPECT_EQ(ClaimNow(forest, 15, Tier2).errorCode, "invalid_request");
    EXPECT_EQ(ClaimNow(crypt, 10, Tier2).errorCode, "unsupported_chapter");
    EXPECT_TRUE(ClaimNow(forest, 10, Tier2).success);
    EXPECT_EQ(ClaimNow(forest, 10, Tier2).errorCode, "already_claimed");
    // The Hard claim at 10 leaves the Normal one at 10 free to be claimed.
    EXPECT_TRUE(ClaimNow(forest, 10).success);
}

TEST_F(StarClaims, OnlineALocalClaimOnlyProjectsAndADungeonGoesByTheServersStars) {
    GoOnline();
    Clear(1, 7);
    // The dungeon has 30 stars by its local clears but 19 by the server's count. The claim at 20
    // below fails because the server's number decides.
    Clear(10, 10);
    profile->trustedDungeonStars = 19;
    const test::TrackedEvents events;
    // The last argument says whether the server has granted the reward. Without that, an online
    // claim is refused even with enough stars.
    EXPECT_EQ(Claim(forest, *profile, 20, false).errorCode, "server_claim_required");
    EXPECT_EQ(Claim(crypt, *profile, 20, true).errorCode, "not_enough_stars");

    EXPECT_TRUE(Claim(forest, *profile, 20, true).success);
    EXPECT_EQ(events.Last("reward_projection_applied")["context"], "chapter_1_stars_20");
    // A projection updates the profile in memory and reports itself, but neither saves nor sets
    // the pending tome flag that an offline claim leaves.
    EXPECT_EQ(Saves(), 0);
    EXPECT_FALSE(Prefs::HasKey("tut_pending_skilltome"));
}

// Every test here starts online with a server that holds its answer back, so a claim stays pending
// until the test releases it or scripts another reply.
class RemoteStarClaims : public StarClaims {
protected:
    RemoteStarClaims() {
        GoOnline();
        SwitchAccount("ada");
        // Has to follow SwitchAccount, which replaces the profile; progress written earlier would
        // stay with the old one. Thirty stars cover all the thresholds claimed below.
        Clear(22, 10);
        server.Hang();
    }
    Task<ChapterStarRewardClaimResult> Start(int threshold) { return ClaimAsync(undead, profile, threshold); }
    // An answer that matches a claim on chapter 22 at this threshold. Its Gold entry has no
    // amount, and the claim's result drops it, leaving one reward.
    static StarRewardClaimResult Granted(int threshold) {
        return {.success = true,
                .requestId = fmt::format("star_faction_22_{}_reward", threshold),
                .kind = "chapter",
                .chapterNumber = 22,
                .threshold = threshold,
                .dungeonWeek = -1,
                .rewards = {{.type = "Gems", .id = "gems", .amount = 9}, {.type = "Gold"}},
                .claimedChapterRewards = {fmt::format("22:{}", threshold)}};
    }

    const ChapterData* undead = ChapterData::Load(FactionCampaignProgression::ChapterAssetPath(22));
    test::ScriptedOperation<StarRewardClaimResult, StarRewardClaimRequest>& server =
        backend->On(&IBackendService::ClaimStarReward);
};

TEST_F(RemoteStarClaims, NothingChangesUntilTheAnswerAndAnOmittedListIsKept) {
    // The answer lists chapter claims and says nothing of boss claims. That silence must not wipe
    // the mark set here.
    profile->MarkBossStarRewardClaimed("Ogre", 5);
    const auto claim = Start(5);
    EXPECT_FALSE(profile->IsChapterStarRewardClaimed(22, 5));

    server.Release(Granted(5));
    EXPECT_EQ(test::Await(claim).rewards.size(), 1u);
    EXPECT_TRUE(profile->IsChapterStarRewardClaimed(22, 5));
    EXPECT_TRUE(profile->IsBossStarRewardClaimed("Ogre", 5));
}

TEST_F(RemoteStarClaims, TheServersSnapshotHoldsTheRewards) {
    StarRewardClaimResult answer = Granted(5);
    // With a snapshot attached, the balance is taken from it: 777, without adding the 9 gems
    // listed as the reward.
    answer.trustedProfile = std::make_shared<TrustedProfileSnapshot>();
    answer.trustedProfile->success = true;
    answer.trustedProfile->gems = 777;
    server.Answer(answer);
    EXPECT_TRUE(test::Await(Start(5)).success);
    EXPECT_EQ(profile->gems, 777);
}

TEST_F(RemoteStarClaims, OneClaimAtATimeUntilItsLeaseRunsOut) {
    const auto first = Start(5);
    EXPECT_EQ(test::Await(Start(10)).errorCode, "star_reward_in_progress");
    // One second past the lease, a claim that never got its answer no longer blocks the next.
    test::StepSeconds(RemoteClaimLeaseSeconds + 1);
    const auto second = Start(10);

    // The first claim's answer arrives after the second has taken over. It is turned down and must
    // not free the second's lease, so a third claim is still refused.
    server.Release(Granted(5));
    EXPECT_EQ(test::Await(first).errorCode, "claim_superseded");
    EXPECT_EQ(test::Await(Start(15)).errorCode, "star_reward_in_progress");
    server.Release(Granted(10));
    EXPECT_TRUE(test::Await(second).success);
}

TEST_F(RemoteStarClaims, AFaultAWrongAnswerOrAnotherAccountChangesNothing) {
    server.Throw();
    EXPECT_TRUE(test::Await(Start(5)).retryable);
    EXPECT_TRUE(test::WasLogged("[FactionReward] Claim failed"));
    // A successful answer for the milestone at 10 does not settle a claim at 5.
    server.Answer(Granted(10));
    EXPECT_EQ(test::Await(Start(5)).errorCode, "response_mismatch");

    server.Hang();
    const auto claim = Start(5);
    // Keeps hold of the first account's profile, because the switch puts another in its place. The
    // late answer must touch neither of them.
    const auto first = profile;
    SwitchAccount("bran");
    server.Release(Granted(5));
    EXPECT_EQ(test::Await(claim).errorCode, "account_context_changed");
    EXPECT_TRUE(first->claimedChapterStarRewards.empty());
    EXPECT_TRUE(profile->claimedChapterStarRewards.empty());
}

// Each request carries week 7. The dungeon chapter must get the same week back, while a Hard
// chapter's answer is exact with -1 and wrong with 7.
TEST(StarRewardResponse, OnlyADungeonsEchoesItsWeek) {
    const std::tuple<const char*, int, int, bool> cases[] = {{"chapter", 10, 7, true},
                                                             {"chapter", 10, -1, false},
                                                             {"hard_chapter", 4, -1, true},
                                                             {"hard_chapter", 4, 7, false}};
    for (const auto& [kind, chapter, answeredWeek, exact] : cases) {
        EXPECT_EQ(IsExactStarRewardResponse({.kind = kind, .chapterNumber = chapter, .dungeonWeek = 7},
                                            {.kind = kind, .chapterNumber = chapter, .dungeonWeek = answeredWeek}),
                  exact);
    }
}

}  // namespace
}  // namespace qv
