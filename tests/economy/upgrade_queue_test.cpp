/*
 * Drives the optimistic upgrade queue from tap to settlement against a scripted server. A tap
 * changes the local profile at once and queues a request; the answer then confirms that
 * projection, replaces it with a canonical profile, or leads to retries and a pause. The fixture
 * signs the profile in before it binds it with BeginProfile, and the tests step time forward so
 * that merge windows, spacing and back-off elapse. UpgradeQueueRestart adds a process death, after
 * which a journal in the saved preferences brings unfinished upgrades back.
 */
#include "economy/optimistic_upgrade_coordinator.h"

#include "app/game_services.h"
#include "backend/server/play_fab_backend.h"
#include "base/time.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/stage_position.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "economy/gear_upgrade_manager.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/rules/star_claim_rules.h"
#include "economy/rules/upgrade_queue_rules.h"
#include "platform/prefs.h"
#include "support/builders.h"
#include "support/scripted_server.h"
#include "support/test_account.h"
#include "support/test_log.h"
#include "support/test_time.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

namespace Queue = OptimisticUpgradeCoordinator;

// The revision decides whether a snapshot is stale. Level 30 matches the fixture's profile, and
// inventory and gear are left for the caller to fill in.
std::shared_ptr<TrustedProfileSnapshot> Snapshot(int64_t gold, int64_t revision = 0) {
    auto snapshot = std::make_shared<TrustedProfileSnapshot>();
    snapshot->success = true;
    snapshot->gold = gold;
    snapshot->progressionRevision = revision;
    snapshot->playerLevel = 30;
    snapshot->maxEnergy = 30;
    return snapshot;
}

class UpgradeQueue : public testing::Test {
protected:
    UpgradeQueue() {
        profile->gold = 100'000;
        profile->playerLevel = 30;
        profile->AddItem("UpgradeIronOre", 500);
        profile->AddItem("SkillTomeRare", 10);
        profile->AddItem("SkillTomeEpic", 10);
        profile->ownedGear = {test::MakeGear("helmet", GearSlot::Helmet, GearStatType::HP, 12)};
        test::SignIn(server, profile);
        // This binds the very object: the queue takes upgrades for it and refuses a copy with the
        // same content.
        Queue::BeginProfile(profile);
        Queue::QueueSettled().Subscribe(kForever, [this] { ++settledRaises; });
        Queue::ProfileChanged().Subscribe(kForever, [this] { ++changedRaises; });
    }

    GearUpgradeResult TapGear(int targetLevel) {
        return Queue::QueueGearUpgrade(*profile, *profile->GetGearByInstanceId("helmet"), targetLevel);
    }
    int HelmetLevel() const { return profile->GetGearByInstanceId("helmet")->level; }
    bool Sent(int calls) {
        // The count has to match exactly: if it is already past the wanted number, this waits out
        // its limit and fails.
        return test::StepUntil([&] { return upgrades.Calls() == calls; }, 30);
    }

    // What a server that did exactly as asked answers, with the balances that it holds afterwards.
    TrustedUpgradeResult Exact(const TrustedUpgradeRequest& request, int previousLevel,
                               const PlayerProfile& balances) const {
        // The copy is set back to the level before the request, since the live helmet already
        // shows the projected level and would price the wrong steps. The final balances come from
        // the profile passed in, which must not include later taps if the answer is to agree with
        // the queue.
        OwnedGearData before = *profile->GetGearByInstanceId("helmet");
        before.level = previousLevel;
        const GearUpgradeManager::AggregateCost cost =
            GearUpgradeManager::GetAggregateCost(before, request.targetLevel);
        TrustedUpgradeResult result{.success = true,
                                    .requestId = request.requestId,
                                    .action = request.action,
                                    .gearInstanceId = request.gearInstanceId,
                                    .previousLevel = previousLevel,
                                    .newLevel = request.targetLevel,
                                    .levelsApplied = request.targetLevel - previousLevel,
                                    .requestedLevels = request.requestedLevels,
                                    .targetLevel = request.targetLevel,
                                    .fullyApplied = true,
                                    .goldSpent = cost.goldCost,
                                    .finalGold = balances.gold,
                                    .progressionRevision = 7};
        for (const auto& row : cost.materials) {
            result.materialsSpent.push_back({ToString(row.category), row.amount});
            result.itemBalances.push_back({ToString(row.category), balances.GetItemCount(ToString(row.category))});
        }
        return result;
    }

    // The server is declared before the references that are taken from it, because members are
    // initialised in this order.
    std::shared_ptr<test::ScriptedServer> server = std::make_shared<test::ScriptedServer>();
    std::shared_ptr<PlayerProfile> profile = test::MakeProfile({"Hero"});
    test::ScriptedOperation<TrustedUpgradeResult, TrustedUpgradeRequest>& upgrades =
        server->On(&IBackendService::RequestTrustedUpgrade);
    test::ScriptedOperation<HeroProgressionResult, HeroProgressionRequest>& heroes =
        server->On(&IBackendService::RequestHeroProgression);
    test::TrackedEvents events;
    int settledRaises = 0;
    int changedRaises = 0;
};

TEST_F(UpgradeQueue, TwoGearTapsWithin275MsSendOneRequestAndALaterTapWaitsItsTurn) {
    upgrades.Hang();
    // Both taps fall within the 275 ms window, so the helmet shows level 2 at once while a single
    // request for two levels goes out.
    ASSERT_TRUE(TapGear(1).success);
    test::StepSeconds(0.1);
    ASSERT_TRUE(TapGear(2).success);
    EXPECT_EQ(HelmetLevel(), 2);
    ASSERT_TRUE(Sent(1));
    const double firstSent = Time::RealtimePrecise();
    const TrustedUpgradeRequest first = upgrades.LastRequest();
    EXPECT_EQ(first.requestedLevels, 2);
    EXPECT_EQ(first.targetLevel, 2);
    EXPECT_EQ(first.schemaVersion, 4);
    EXPECT_TRUE(first.compactResponse);

    // Copied before the third tap, because the server's balances after the first request cannot
    // include gold spent on a request that it has not seen.
    const PlayerProfile afterFirst = *profile;
    ASSERT_TRUE(TapGear(3).success);
    upgrades.Release(Exact(first, 0, afterFirst));
    ASSERT_TRUE(Sent(2));
    // The second send keeps about 4 s from the first, although the answer to the first came
    // sooner.
    EXPECT_GE(Time::RealtimePrecise() - firstSent, 3.99);
    EXPECT_NE(upgrades.LastRequest().requestId, first.requestId);
    EXPECT_EQ(upgrades.LastRequest().targetLevel, 3);
    EXPECT_EQ(profile->progressionRevision, 7);

    upgrades.Release(Exact(upgrades.LastRequest(), 2, *profile));
    ASSERT_TRUE(test::StepUntil([] { return !Queue::HasPending(); }, 2));
    EXPECT_EQ(HelmetLevel(), 3);
    // Settled is raised once, when the queue runs empty, and gear_upgrade is tracked per confirmed
    // request: three taps give two events.
    EXPECT_EQ(settledRaises, 1);
    EXPECT_EQ(events.Count("gear_upgrade"), 2);
}

TEST_F(UpgradeQueue, AnAnswerThatDiffersFromTheProjectionIsSettledByTheCanonicalProfile) {
    upgrades.Hang();
    ASSERT_TRUE(TapGear(1).success);
    ASSERT_TRUE(Sent(1));
    ASSERT_TRUE(TapGear(2).success);
    // Right but for the gold: the server cannot have spent what the second upgrade only queued.
    TrustedUpgradeResult wrongGold = Exact(upgrades.LastRequest(), 0, *profile);
    // The canonical profile comes inside the answer, so no separate snapshot is fetched. The queue
    // takes it as the new base and puts the second tap, still queued, back on top: level 1 becomes
    // 2, and the gold is 90,000 less the price of that one step.
    auto canonical = Snapshot(90'000, 9);
    canonical->inventory = profile->inventory;
    canonical->gearDataVersion = 3;
    canonical->ownedGear = {*profile->GetGearByInstanceId("helmet")};
    canonical->ownedGear[0].level = 1;
    wrongGold.trustedProfile = canonical;
    const int64_t versionBefore = Queue::ProfileMutationVersion();
    upgrades.Release(wrongGold);

    ASSERT_TRUE(Sent(2));
    EXPECT_EQ(server->snapshots.Calls(), 0);
    EXPECT_EQ(HelmetLevel(), 2);
    EXPECT_EQ(profile->gold, 90'000 - Exact(upgrades.LastRequest(), 1, *profile).goldSpent);
    EXPECT_EQ(changedRaises, 1);
    EXPECT_GT(Queue::ProfileMutationVersion(), versionBefore);
    EXPECT_EQ(upgrades.LastRequest().targetLevel, 2);
}

TEST_F(UpgradeQueue, ATerminalRefusalTakesTheCanonicalStateAndDropsWhatItAlreadyHolds) {
    upgrades.Hang();
    ASSERT_TRUE(TapGear(1).success);
    ASSERT_TRUE(Sent(1));
    ASSERT_TRUE(TapGear(2).success);

    auto canonical = Snapshot(50'000, 3);
    canonical->gearDataVersion = 3;
    canonical->ownedGear = {*profile->GetGearByInstanceId("helmet")};
    // The server's helmet is already at the level that the second tap asked for, so that entry has
    // nothing left to do and goes without a send. The gold is then the server's 50,000, with no
    // price taken from it.
    canonical->ownedGear[0].level = 2;
    upgrades.Release({.requestId = upgrades.LastRequest().requestId,
                      .action = "gear_upgrade",
                      .trustedProfile = canonical,
                      .errorCode = "not_enough_gold"});
    ASSERT_TRUE(test::StepUntil([] { return !Queue::HasPending(); }, 2));
    EXPECT_EQ(upgrades.Calls(), 1);
    EXPECT_EQ(profile->gold, 50'000);
    EXPECT_EQ(HelmetLevel(), 2);
}

TEST_F(UpgradeQueue, SilenceIsRetriedWithBackOffThenPausesUntilAResume) {
    std::vector<double> sentAt;
    // An empty result carries no request id and counts as no_response: it does not tell whether
    // the server applied the upgrade. The projection therefore stays on the profile, and the
    // request keeps its id even across the pause.
    upgrades.AnswerWith([&](const TrustedUpgradeRequest&) {
        sentAt.push_back(Time::RealtimePrecise());
        return TrustedUpgradeResult{};
    });
    ASSERT_TRUE(TapGear(1).success);
    ASSERT_TRUE(Sent(4));
    test::StepSeconds(30);
    ASSERT_EQ(upgrades.Calls(), 4);
    // The wait doubles from 600 ms: 0.6, 1.2 and 2.4 s separate the four sends, and the fourth
    // silence pauses the queue instead of scheduling another.
    for (const auto [call, gap] : {std::pair{1, 0.6}, {2, 1.2}, {3, 2.4}})
        EXPECT_NEAR(sentAt[call] - sentAt[call - 1], gap, 0.05);
    EXPECT_TRUE(Queue::IsRecoveryPaused());
    EXPECT_EQ(HelmetLevel(), 1);
    EXPECT_EQ(events.Last("economy_upgrade_retry_paused")["attempts"], 4);
    EXPECT_EQ(events.Last("economy_upgrade_retry_paused")["error_code"], "no_response");
    EXPECT_TRUE(test::WasLogged("[OptimisticUpgrade] Paused an ambiguous request after 4 attempts"));

    Queue::ResumePendingAfterConnectivity();
    ASSERT_TRUE(Sent(5));
    EXPECT_EQ(upgrades.Request(4).requestId, upgrades.Request(0).requestId);
}

TEST(UpgradeRetries, WaitAsTheAnswerAsks) {
    using UpgradeQueueRules::TransientRetryDelayMs;
    // Without a known error the delay is 600 ms doubled per attempt: attempt 3 gives 600 * 4 =
    // 2400, and attempt 9 would give 153,600 but stops at 8000. A timeout waits 15 s even when the
    // answer asks for 4 s.
    EXPECT_EQ(TransientRetryDelayMs("", 1, 0), 600);
    EXPECT_EQ(TransientRetryDelayMs("", 3, 0), 2400);
    EXPECT_EQ(TransientRetryDelayMs("no_idea", 9, 0), 8000);
    EXPECT_EQ(TransientRetryDelayMs("timeout", 1, 4000), 15'000);
    EXPECT_EQ(TransientRetryDelayMs("APIRequestCountExceeded", 1, 0), 15'000);
    EXPECT_EQ(TransientRetryDelayMs("CloudScriptAPIRequestError", 2, 5000), 20'000);

    const auto TryGetPlayerResourceRetryDelay = &PlayFabBackend::TryGetPlayerResourceRetryDelay;
    // With a hint of 0 a default for the error applies. A hint of 100 ms is raised to 250, while
    // for 12 s no value comes back, just as for an error that is not about the player resource.
    EXPECT_EQ(TryGetPlayerResourceRetryDelay("player_resource_lock_unavailable", 0), 3000);
    EXPECT_EQ(TryGetPlayerResourceRetryDelay("player_resource_processing", 0), 1200);
    EXPECT_EQ(TryGetPlayerResourceRetryDelay("economy_recovery_pending", 100), 250);
    EXPECT_EQ(TryGetPlayerResourceRetryDelay("player_resource_processing", 12'000), std::nullopt);
    EXPECT_EQ(TryGetPlayerResourceRetryDelay("timeout", 0), std::nullopt);

    EXPECT_TRUE(UpgradeQueueRules::IsTerminalBusinessError("not_enough_gold"));
    EXPECT_FALSE(UpgradeQueueRules::IsTerminalBusinessError("timeout"));
}

TEST_F(UpgradeQueue, ABusyServerHoldsAHeroUpgradeForTwoRetriesAtMost) {
    std::vector<double> sentAt;
    // These answers name the request and an error, so this is a busy server and not silence. After
    // one send and two retries, the first of them 3 s later, the queue pauses with level 2 still
    // shown.
    heroes.AnswerWith([&](const HeroProgressionRequest& request) {
        sentAt.push_back(Time::RealtimePrecise());
        return HeroProgressionResult{.requestId = request.requestId, .errorCode = "player_resource_lock_unavailable"};
    });
    const HeroProgressionResult queued = Queue::QueueHeroProgression(*profile, "Hero", "", "level_up");
    ASSERT_TRUE(queued.success);
    EXPECT_EQ(queued.newLevel, 2);
    EXPECT_EQ(queued.goldSpent, 100);
    EXPECT_EQ(queued.heroName, "Hero");
    ASSERT_TRUE(test::StepUntil([&] { return heroes.Calls() == 3; }, 30));
    test::StepSeconds(30);
    EXPECT_EQ(heroes.Calls(), 3);
    EXPECT_NEAR(sentAt[1] - sentAt[0], 3.0, 0.05);
    EXPECT_EQ(heroes.Request(2).requestId, queued.requestId);
    EXPECT_TRUE(Queue::IsRecoveryPaused());
    EXPECT_EQ(profile->FindOwnedHero("Hero")->level, 2);

    // After the resume a timeout gets no further automatic retry: the count goes from 3 to 4 and
    // stays there for 30 s.
    heroes.Answer({.requestId = queued.requestId, .errorCode = "timeout"});
    Queue::ResumePendingAfterConnectivity();
    ASSERT_TRUE(test::StepUntil([&] { return heroes.Calls() == 4; }, 5));
    test::StepSeconds(30);
    EXPECT_EQ(heroes.Calls(), 4);
}

TEST_F(UpgradeQueue, AHeroUpgradeIsConfirmedThroughTheCanonicalProfile) {
    // 535 gold pays exactly for levels 1 to 4, so level_max gains three levels and leaves zero.
    // The level_up at the end then fails on gold.
    profile->gold = 535;
    heroes.AnswerWith([&](const HeroProgressionRequest& request) {
        auto canonical = Snapshot(0, 4);
        canonical->ownedHeroes = {{.heroId = "Hero", .level = 4}};
        return HeroProgressionResult{.success = true,
                                     .requestId = request.requestId,
                                     .action = request.action,
                                     .heroId = request.heroId,
                                     .previousLevel = 1,
                                     .newLevel = 4,
                                     .levelsGained = 3,
                                     .goldSpent = 535,
                                     .trustedProfile = canonical};
    });
    const HeroProgressionResult queued = Queue::QueueHeroProgression(*profile, "Hero", "", "level_max");
    EXPECT_EQ(queued.levelsGained, 3);
    EXPECT_EQ(profile->gold, 0);
    ASSERT_TRUE(test::StepUntil([] { return !Queue::HasPending(); }, 10));
    EXPECT_EQ(profile->FindOwnedHero("Hero")->level, 4);
    EXPECT_EQ(events.Last("gold_spent")["source"], "hero_level_max");
    EXPECT_EQ(Queue::QueueHeroProgression(*profile, "Hero", "", "level_up").errorMessage, "Not enough gold");
}

TEST_F(UpgradeQueue, HeroProjectionsRefuseWhatTheRulesForbid) {
    profile->FindOwnedHero("Hero")->stars = 5;
    // Going from 5 to 6 stars uses up the 90 shards at once. The star_up in the table then reports
    // the star cap, although the shards are gone too.
    profile->AddShards("Hero", 90);
    EXPECT_TRUE(Queue::QueueHeroProgression(*profile, "Hero", "", "star_up").success);
    EXPECT_EQ(profile->FindOwnedHero("Hero")->stars, 6);
    EXPECT_EQ(profile->GetShardCount("Hero"), 0);
    const std::tuple<const char*, const char*, const char*> refusals[] = {
        {"Hero", "star_up", "Already at max stars"},
        {"Nobody", "level_up", "Hero is not unlocked"},
        {"Hero", "promote", "Invalid hero upgrade"},
    };
    for (const auto& [hero, action, message] : refusals)
        EXPECT_EQ(Queue::QueueHeroProgression(*profile, hero, "", action).errorMessage, message) << action;
    // At player level 1 this hero is already at its cap; until here the player was at level 30.
    profile->playerLevel = 1;
    EXPECT_EQ(Queue::QueueHeroProgression(*profile, "Hero", "", "level_up").errorMessage,
              "Hero has reached the current level cap");
}

TEST_F(UpgradeQueue, EntryPointsRefuseWithoutTouchingTheProfile) {
    const PlayerProfile before = *profile;
    // An equal copy is refused as well, because the queue goes by the object and not by its
    // content.
    PlayerProfile stranger = *profile;
    EXPECT_EQ(Queue::QueueGearUpgrade(stranger, *stranger.GetGearByInstanceId("helmet"), 1).errorMessage,
              "Invalid gear upgrade");
    EXPECT_EQ(TapGear(0).errorMessage, "Already at max level");
    EXPECT_EQ(Queue::QueueSkillUpgrade(*profile, "Hero", 3, ItemCategory::SkillTomeRare, 2).errorMessage,
              "Invalid skill upgrade");
    EXPECT_EQ(Queue::QueueLeaderUpgrade(*profile, "", Rarity::Rare, 2).errorMessage, "Invalid leader upgrade");
    profile->gold = 10;
    EXPECT_EQ(TapGear(1).errorMessage, "Not enough gold");
    EXPECT_EQ(Queue::QueueSkillUpgrade(*profile, "Hero", 0, ItemCategory::SkillTomeLegendary, 2).errorMessage,
              "Not enough legendary tomes");
    // The test's own change to the gold is taken back first, so that the JSON comparison covers
    // just what the refused calls might have changed.
    profile->gold = before.gold;
    EXPECT_EQ(ToJsonText(*profile), ToJsonText(before));
    EXPECT_FALSE(Queue::HasPending());
}

TEST_F(UpgradeQueue, WhileARewardSyncsUpgradesAreRefusedAndAfterwardsTaken) {
    for (int stage = 1; stage <= 7; ++stage) profile->clearedStages.push_back(StagePosition{1, stage}.Id());
    auto& stars = server->On(&IBackendService::ClaimStarReward);
    stars.Hang();
    // The hanging call keeps the reward in flight, and meanwhile gear and hero upgrades are turned
    // away before a price is taken. The copy below is made after the claim, so that the comparison
    // covers the upgrade calls alone.
    ASSERT_TRUE(OptimisticClaimCoordinator::ClaimChapterStarInstant(ChapterData::LoadStory(1), *profile, 20).success);

    const PlayerProfile before = *profile;
    EXPECT_EQ(TapGear(2).errorMessage, "Your reward is syncing. Try the upgrade again shortly.");
    const HeroProgressionResult hero = Queue::QueueHeroProgression(*profile, "Hero", "Hero", "level_up");
    EXPECT_EQ(hero.errorCode, "reward_syncing");
    EXPECT_EQ(ToJsonText(*profile), ToJsonText(before));
    EXPECT_FALSE(Queue::HasPending());
    ASSERT_TRUE(test::StepUntil([&] { return stars.Calls() == 1; }, 10));

    // The refusal names the waiting claim by its request id, kind, chapter and threshold. Once no
    // claim is pending, the tap that was turned away succeeds.
    StarRewardClaimResult refused{.requestId = StarClaimRules::ChapterRequestId(1, 20),
                                  .kind = "chapter",
                                  .chapterNumber = 1,
                                  .threshold = 20,
                                  .dungeonWeek = -1};
    refused.errorCode = "invalid_chapter";
    stars.Release(refused);
    ASSERT_TRUE(test::StepUntil([] { return !OptimisticClaimCoordinator::HasPendingClaims(); }, 30));
    EXPECT_TRUE(TapGear(2).success);
}

TEST_F(UpgradeQueue, ASkillPaidWithAnotherTomeIsNotAbsorbed) {
    upgrades.Hang();
    ASSERT_TRUE(Queue::QueueSkillUpgrade(*profile, "Hero", 0, ItemCategory::SkillTomeRare, 2).success);
    // Both upgrades are for the same skill and follow at once, but the tomes differ, so they stay
    // two entries. The first request asks for level 2 alone, and the second waits for its answer
    // although its epic tome is already taken from the profile: 10 - 1 = 9.
    ASSERT_TRUE(Queue::QueueSkillUpgrade(*profile, "Hero", 0, ItemCategory::SkillTomeEpic, 3).success);
    EXPECT_EQ(profile->GetSkillLevel("Hero", 0), 3);
    ASSERT_TRUE(Sent(1));
    test::StepSeconds(1);
    EXPECT_EQ(upgrades.Calls(), 1);
    EXPECT_EQ(upgrades.LastRequest().action, "skill_upgrade");
    EXPECT_EQ(upgrades.LastRequest().targetLevel, 2);
    EXPECT_EQ(profile->GetItemCount("SkillTomeEpic"), 9);
}

TEST_F(UpgradeQueue, AnAnswerForTheAccountBeforeChangesNothing) {
    upgrades.Hang();
    ASSERT_TRUE(TapGear(1).success);
    ASSERT_TRUE(Sent(1));
    const TrustedUpgradeRequest sent = upgrades.LastRequest();

    auto next = test::MakeProfile();
    next->playerId = server->playerId = "player-2";
    test::SignIn(server, next);
    Queue::ResetForAccountChange();
    Queue::BeginProfile(next);
    EXPECT_EQ(settledRaises, 1);
    // This late answer belongs to the dropped queue. If it were applied it would set revision 7,
    // so a 0 on both profiles shows that it was ignored.
    upgrades.Release(Exact(sent, 0, *profile));
    test::StepSeconds(1);
    EXPECT_EQ(profile->progressionRevision, 0);
    EXPECT_EQ(next->progressionRevision, 0);
    EXPECT_FALSE(Queue::HasPending());
    EXPECT_EQ(events.Count("gear_upgrade"), 0);
}

TEST_F(UpgradeQueue, TheOfflineBackendDropsTheQueueUnsent) {
    server->offline = true;
    ASSERT_TRUE(TapGear(1).success);
    // The entry leaves the queue without a call, and the helmet keeps its projected level 1
    // instead of being rolled back.
    ASSERT_TRUE(test::StepUntil([] { return !Queue::HasPending(); }, 2));
    EXPECT_EQ(upgrades.Calls(), 0);
    EXPECT_EQ(HelmetLevel(), 1);
    EXPECT_EQ(settledRaises, 1);
}

TEST_F(UpgradeQueue, TheSettlementBarrierWaitsWithinItsLimits) {
    EXPECT_TRUE(Queue::WaitForSettlementAsync(100, "economy").Result());
    upgrades.Hang();
    ASSERT_TRUE(TapGear(1).success);
    const double started = Time::RealtimePrecise();
    // The 100 ms asked for are raised to 250, as both the elapsed time and the event show. Running
    // out of time returns false and leaves the entry queued, so a later barrier can still see it
    // settle.
    EXPECT_FALSE(test::Await(Queue::WaitForSettlementAsync(100, "mission_state")));
    EXPECT_NEAR(Time::RealtimePrecise() - started, 0.25, 0.05);
    EXPECT_EQ(events.Last("economy_settlement_timeout")["operation"], "mission_state");
    EXPECT_EQ(events.Last("economy_settlement_timeout")["timeout_ms"], 250);
    EXPECT_EQ(events.Last("economy_settlement_timeout")["pending_count"], 1);

    const Task<bool> barrier = Queue::WaitForSettlementAsync();
    ASSERT_TRUE(Sent(1));
    upgrades.Release(Exact(upgrades.LastRequest(), 0, *profile));
    EXPECT_TRUE(test::Await(barrier, 2));
}

TEST_F(UpgradeQueue, SnapshotsWaitWhileProjectionsAreInFlight) {
    profile->progressionRevision = 10;
    // Revision 9 is behind the profile's 10 and has to wait, while an equal or newer one may be
    // applied. The rule holds for the bound object: a copy that is still loading takes even
    // revision 1.
    EXPECT_TRUE(Queue::ShouldDeferAuthoritativeSnapshot(*profile, *Snapshot(0, 9)));
    EXPECT_FALSE(Queue::ShouldDeferAuthoritativeSnapshot(*profile, *Snapshot(0, 10)));
    EXPECT_FALSE(Queue::ShouldDeferAuthoritativeSnapshot(*profile, *Snapshot(0, 11)));
    const PlayerProfile loading = *profile;
    EXPECT_FALSE(Queue::ShouldDeferAuthoritativeSnapshot(loading, *Snapshot(0, 1)));

    upgrades.Hang();
    ASSERT_TRUE(TapGear(1).success);
    // With an entry pending even revision 99 has to wait, since it could take back an upgrade that
    // the player already sees. ApplyTrustedSnapshot keeps to the same rule by itself: it returns
    // an empty result and leaves the helmet at level 1.
    EXPECT_TRUE(Queue::ShouldDeferAuthoritativeSnapshot(*profile, *Snapshot(0, 99)));
    EXPECT_EQ(profile->ApplyTrustedSnapshot(*Snapshot(0, 99)).size(), 0u);
    EXPECT_EQ(HelmetLevel(), 1);

    ASSERT_TRUE(Sent(1));
    upgrades.Release(Exact(upgrades.LastRequest(), 0, *profile));
    ASSERT_TRUE(test::StepUntil([] { return !Queue::HasPending(); }, 2));
    // The guard outlasts the queue by about 3 s, so that a snapshot made before the upgrade but
    // arriving after it does not undo it.
    EXPECT_TRUE(Queue::ShouldDeferAuthoritativeSnapshot(*profile, *Snapshot(0, 99)));
    test::StepSeconds(3.1);
    EXPECT_FALSE(Queue::ShouldDeferAuthoritativeSnapshot(*profile, *Snapshot(0, 99)));
}

TEST_F(UpgradeQueue, ThePublishedProfileEndsTheGuardAtOnce) {
    upgrades.AnswerWith([&](const TrustedUpgradeRequest& request) { return Exact(request, 0, *profile); });
    ASSERT_TRUE(TapGear(1).success);
    ASSERT_TRUE(test::StepUntil([] { return !Queue::HasPending(); }, 2));
    EXPECT_TRUE(Queue::ShouldDeferAuthoritativeSnapshot(*profile, *Snapshot(0, 99)));
    // The guard would still hold for about 3 s, but the notification lifts it with no time
    // passing.
    Queue::NotifyAuthoritativeProfileApplied();
    EXPECT_FALSE(Queue::ShouldDeferAuthoritativeSnapshot(*profile, *Snapshot(0, 99)));
}

TEST_F(UpgradeQueue, AfterALongOutageAnIdleServerSettlesTheHead) {
    ASSERT_TRUE(TapGear(1).success);
    ASSERT_TRUE(Sent(4));
    ASSERT_TRUE(test::StepUntil([] { return Queue::IsRecoveryPaused(); }, 10));
    // Quiescing succeeds with the entry still queued, because nothing is being sent while recovery
    // is paused.
    EXPECT_TRUE(test::Await(Queue::QuiesceForAuthoritativeRecoveryAsync(0)));

    // Three snapshots, none usable: 1.5 s and then 3 s apart, and nothing changes.
    const double started = Time::RealtimePrecise();
    EXPECT_FALSE(test::Await(Queue::ReconcileAfterAuthoritativeServerIdleAsync()));
    EXPECT_EQ(server->snapshots.Calls(), 3);
    EXPECT_NEAR(Time::RealtimePrecise() - started, 4.5, 0.1);
    EXPECT_TRUE(Queue::HasPending());

    // One usable snapshot is enough: the gold becomes the server's 42, the queue empties and the
    // pause ends. A further call finds nothing pending and returns true.
    server->snapshots.Answer(Snapshot(42));
    EXPECT_TRUE(test::Await(Queue::ReconcileAfterAuthoritativeServerIdleAsync()));
    EXPECT_FALSE(Queue::HasPending());
    EXPECT_FALSE(Queue::IsRecoveryPaused());
    EXPECT_EQ(profile->gold, 42);
    EXPECT_EQ(events.Last("economy_upgrade_server_idle_reconciled")["remaining_count"], 0);
    EXPECT_TRUE(test::Await(Queue::ReconcileAfterAuthoritativeServerIdleAsync()));
}

// The server's profile from before the tap: the helmet at level 0 and the balances that it had.
std::shared_ptr<TrustedProfileSnapshot> CanonicalBefore(const PlayerProfile& before, int64_t gold) {
    auto canonical = Snapshot(gold, 3);
    // Inventory and gear come from the same moment as each other, so that taking this profile
    // gives back the materials together with the level.
    canonical->inventory = before.inventory;
    canonical->gearDataVersion = 3;
    canonical->ownedGear = before.ownedGear;
    return canonical;
}

TEST_F(UpgradeQueue, AnUpgradeShownAndNotKeptGoesAgainOrIsToldUndone) {
    struct Case {
        const char* name;
        bool refusedForGood;  // else the sends go unanswered and the server is idle when it is back
        int64_t serverGold;
        const char* notice;  // none when the upgrade is kept
    };
    const Case cases[] = {
        {"never reached an idle server", false, 100'000, nullptr},
        {"never reached, and the server's gold cannot pay", false, 10,
         "Upgrade undone: Helmet Lv.1. Not enough gold. What it cost is back."},
        {"refused for good", true, 100'000, "Upgrade undone: Helmet Lv.1. Not enough gold. What it cost is back."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log keeps the lines of earlier cases, so notices are counted as a difference.
        const int undone = test::TimesLogged("Upgrade undone");
        profile->gold = 100'000;
        profile->ownedGear[0].level = 0;
        // Taken after the reset and before the tap: it is what the server holds in this case and
        // also the base for the price paid.
        const PlayerProfile before = *profile;
        const int calls = upgrades.Calls();
        upgrades.AnswerWith([&, c](const TrustedUpgradeRequest& request) {
            // Calls() already counts the send being answered, so calls + 1 is the first of this
            // case. Otherwise sends up to calls + 4 get silence, which uses up the retries and
            // pauses the queue, and the fifth is confirmed.
            if (upgrades.Calls() == calls + 1 && c.refusedForGood)
                return TrustedUpgradeResult{.requestId = request.requestId,
                                            .action = request.action,
                                            .trustedProfile = CanonicalBefore(before, c.serverGold),
                                            .errorCode = "not_enough_gold",
                                            .errorMessage = "Not enough gold"};
            if (upgrades.Calls() <= calls + 4) return TrustedUpgradeResult{};
            return Exact(request, 0, *profile);
        });
        ASSERT_TRUE(TapGear(1).success);
        const int64_t paid = before.gold - profile->gold;
        if (!c.refusedForGood) {
            ASSERT_TRUE(Sent(calls + 4));
            ASSERT_TRUE(test::StepUntil([] { return Queue::IsRecoveryPaused(); }, 10));
            EXPECT_TRUE(test::Await(Queue::QuiesceForAuthoritativeRecoveryAsync(0)));
            // The idle server still has the helmet at level 0, so the silent sends did nothing
            // there. The upgrade is then projected again if this profile can pay for it: 100,000
            // gold can, while 10 cannot and leads to the notice.
            server->snapshots.Answer(CanonicalBefore(before, c.serverGold));
            EXPECT_TRUE(test::Await(Queue::ReconcileAfterAuthoritativeServerIdleAsync()));
        }
        ASSERT_TRUE(test::StepUntil([] { return !Queue::HasPending(); }, 30));
        if (c.notice) {
            EXPECT_EQ(HelmetLevel(), 0);
            EXPECT_EQ(profile->gold, c.serverGold);
            EXPECT_TRUE(test::WasLogged(c.notice));
            EXPECT_EQ(test::TimesLogged("Upgrade undone"), undone + 1);
            continue;
        }
        // Sent again on the server's profile, under a new id, and kept.
        EXPECT_EQ(upgrades.Calls(), calls + 5);
        EXPECT_NE(upgrades.LastRequest().requestId, upgrades.Request(calls).requestId);
        EXPECT_EQ(HelmetLevel(), 1);
        EXPECT_EQ(profile->gold, before.gold - paid);
        EXPECT_EQ(test::TimesLogged("Upgrade undone"), undone);
    }
}

// The process ends: nothing of it but the saved preference store is left, and the server's profile comes back.
class UpgradeQueueRestart : public UpgradeQueue {
protected:
    // The key holds a hash made from the player id, here fixed to player-1, so another account's
    // journal lies under another key.
    static std::string JournalKey() {
        return "optimistic_upgrade_intents_v1_" +
               AnalyticsTracker::HashSensitiveTelemetryId("upgrade-intents:player-1");
    }
    void Restart(const PlayerProfile& serverCopy) {
        // Discarding first leaves just what the queue had saved by itself, as after a kill. The
        // new profile is bound before the journal is replayed, because the replay projects onto
        // the bound profile.
        Prefs::DiscardUnsaved();
        Queue::ResetForAccountChange();
        profile = std::make_shared<PlayerProfile>(serverCopy);
        test::SignIn(server, profile);
        Queue::BeginProfile(profile);
        Queue::ResumeDurableUpgradesAfterAuthoritativeBoot(profile);
    }
};

TEST_F(UpgradeQueueRestart, AnUpgradeCutOffByAKillIsSentAgainUnderItsRequestIdUnlessTheServerShowsIt) {
    struct Case {
        int serverLevel;
        bool resent;
    };
    // The server never got it; it got it and applied it; the level moved some other way.
    for (const Case c : {Case{0, true}, Case{2, false}, Case{1, false}}) {
        // The order of the cases matters: the log keeps its lines, so level 2, which expects no
        // notice, has to run before level 1, which writes it.
        SCOPED_TRACE(c.serverLevel);
        Restart(*test::MakeProfile({"Hero"}));
        profile->gold = 100'000;
        profile->AddItem("UpgradeIronOre", 500);
        profile->ownedGear = {test::MakeGear("helmet", GearSlot::Helmet, GearStatType::HP, 12)};
        const PlayerProfile before = *profile;
        upgrades.Hang();
        const int calls = upgrades.Calls();
        ASSERT_TRUE(TapGear(1).success);
        ASSERT_TRUE(TapGear(2).success);
        ASSERT_TRUE(Sent(calls + 1));
        const TrustedUpgradeRequest sent = upgrades.LastRequest();
        // The id is in the journal by the time the request is out, so a kill during the wait for
        // an answer does not lose it.
        EXPECT_NE(Prefs::GetString(JournalKey()).find(sent.requestId), std::string::npos);

        PlayerProfile serverCopy = before;
        // The server copy keeps the gold from before the taps whatever its level, so an unchanged
        // balance below shows that a dropped entry charged nothing locally.
        serverCopy.ownedGear[0].level = c.serverLevel;
        Restart(serverCopy);
        EXPECT_EQ(Queue::HasPending(), c.resent);
        if (!c.resent) {
            EXPECT_EQ(HelmetLevel(), c.serverLevel);
            EXPECT_EQ(profile->gold, before.gold);
            EXPECT_FALSE(Prefs::HasKey(JournalKey()));
            // Lv.2 was shown before the kill: one that the server did not keep is told.
            EXPECT_EQ(test::WasLogged("Upgrade undone: Helmet Lv.2. It changed elsewhere while the game was closed."),
                      c.serverLevel < 2);
            continue;
        }
        // Shown again at once, and paid once.
        EXPECT_EQ(HelmetLevel(), 2);
        EXPECT_EQ(profile->gold, before.gold - GearUpgradeManager::GetAggregateCost(before.ownedGear[0], 2).goldCost);
        ASSERT_TRUE(Sent(calls + 2));
        // The same id marks this as the earlier request repeated, not as a second purchase.
        EXPECT_EQ(upgrades.LastRequest().requestId, sent.requestId);
        EXPECT_EQ(upgrades.LastRequest().targetLevel, 2);
        // The send of the process that died is answered too, and changes nothing.
        upgrades.Release(Exact(sent, 0, *profile));
        upgrades.Release(Exact(upgrades.LastRequest(), 0, *profile));
        ASSERT_TRUE(test::StepUntil([] { return !Queue::HasPending(); }, 2));
        EXPECT_EQ(HelmetLevel(), 2);
        EXPECT_FALSE(Prefs::HasKey(JournalKey()));
    }
}

TEST_F(UpgradeQueueRestart, AHeroLevelUpCutOffByAKillIsShownAgainAndSentUnderItsRequestId) {
    profile->gold = 535;
    const PlayerProfile before = *profile;
    heroes.Hang();
    // Queueing turns level_max into the fixed target 4, and the journal replays that target:
    // although the server's profile comes back with 5,000 gold, the level stays 4 and the price
    // 535.
    ASSERT_EQ(Queue::QueueHeroProgression(*profile, "Hero", "", "level_max").newLevel, 4);
    ASSERT_TRUE(test::StepUntil([&] { return heroes.Calls() == 1; }, 5));
    const HeroProgressionRequest sent = heroes.LastRequest();

    // The server never got it; its profile has the gold back, and more besides.
    PlayerProfile serverCopy = before;
    serverCopy.gold = 5'000;
    Restart(serverCopy);
    EXPECT_EQ(profile->FindOwnedHero("Hero")->level, 4);
    EXPECT_EQ(profile->gold, 5'000 - 535);
    ASSERT_TRUE(test::StepUntil([&] { return heroes.Calls() == 2; }, 5));
    EXPECT_EQ(heroes.LastRequest().requestId, sent.requestId);
    EXPECT_EQ(heroes.LastRequest().targetLevel, 4);

    // A star that the server shows already is not asked for again.
    Prefs::SetString(JournalKey(), R"({"entries":[{"requestId":"r","action":"star_up","heroId":"Hero",)"
                                   R"("previousLevel":1,"targetLevel":2}]})");
    // Restart discards unsaved preferences, so the handwritten journal has to be saved first.
    ASSERT_TRUE(Prefs::Save());
    PlayerProfile starred = before;
    starred.FindOwnedHero("Hero")->stars = 2;
    Restart(starred);
    EXPECT_FALSE(Queue::HasPending());
    EXPECT_FALSE(Prefs::HasKey(JournalKey()));
}

TEST_F(UpgradeQueueRestart, AJournalWaitsForItsOwnerAndADamagedOneIsSetAside) {
    const PlayerProfile first = *profile;
    upgrades.Hang();
    ASSERT_TRUE(TapGear(1).success);
    ASSERT_TRUE(Sent(1));
    const std::string journal = Prefs::GetString(JournalKey());
    ASSERT_NE(journal.find(upgrades.LastRequest().requestId), std::string::npos);

    // Another player boots on this device: nothing of the first one's is queued, and its journal stays.
    auto next = test::MakeProfile();
    next->playerId = server->playerId = "player-2";
    Queue::ResetForAccountChange();
    test::SignIn(server, next);
    Queue::BeginProfile(next);
    Queue::ResumeDurableUpgradesAfterAuthoritativeBoot(next);
    EXPECT_FALSE(Queue::HasPending());
    // The journal is compared whole: binding another player must neither replay nor rewrite it, or
    // the first player's upgrade would be lost.
    EXPECT_EQ(Prefs::GetString(JournalKey()), journal);

    // The text breaks off inside an entry and cannot be parsed, so the boot goes on with an empty
    // queue and the raw text is kept under a key of its own. The tap at the end shows that new
    // queue activity does not overwrite that copy.
    Prefs::SetString(JournalKey(), "{\"entries\":[{\"requestId\":");
    ASSERT_TRUE(Prefs::Save());
    server->playerId = "player-1";
    Restart(first);
    EXPECT_FALSE(Queue::HasPending());
    EXPECT_TRUE(test::WasLogged("[OptimisticUpgrade] Upgrade intent load failed: "));
    EXPECT_EQ(Prefs::GetString(JournalKey() + ".unreadable"), "{\"entries\":[{\"requestId\":");
    ASSERT_TRUE(TapGear(1).success);
    EXPECT_EQ(Prefs::GetString(JournalKey() + ".unreadable"), "{\"entries\":[{\"requestId\":");
}

TEST_F(UpgradeQueue, ANewBindingDropsAQueueThatIsNotItsOwn) {
    // Binding the same object again raises neither event.
    Queue::BeginProfile(profile);
    EXPECT_EQ(changedRaises + settledRaises, 0);
    upgrades.Hang();
    ASSERT_TRUE(TapGear(1).success);
    // The player and the content are the same but the object is new. The queued entry was
    // projected on the old one, so binding the new one drops it and raises settled.
    auto reloaded = std::make_shared<PlayerProfile>(*profile);
    test::SignIn(server, reloaded);
    Queue::BeginProfile(reloaded);
    EXPECT_FALSE(Queue::HasPending());
    EXPECT_EQ(settledRaises, 1);

    // With nothing queued, the reset raises changed but not settled, which was already raised when
    // the entry was dropped.
    Queue::ResetForAccountChange();
    EXPECT_EQ(changedRaises, 1);
    EXPECT_EQ(settledRaises, 1);
}

}  // namespace
}  // namespace qv
