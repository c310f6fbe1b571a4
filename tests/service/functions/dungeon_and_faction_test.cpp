// The weekly dungeons' and the faction campaigns' battles, their star milestones and the talents that faction tokens
// buy, as the service settles them.
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/star_milestones.h"
#include "core/heroes/hero_talent_system.h"
#include "core/records/battle_records.h"
#include "core/records/reward_records.h"
#include "core/records/upgrade_records.h"
#include "economy/rules/star_claim_rules.h"
#include "function_fixture.h"

namespace qv::test {
namespace {

// Humans all: the human faction campaign's own squad.
const std::vector<std::string> kHumans{"Support_01", "Paladin_01", "Aeryn"};
// The token that victories in the human campaign earn and that the talents of its heroes cost, so
// the battle and the talent tests count the same item.
constexpr const char* kValorMark = HeroTalentSystem::HumanTokenKey;

class DungeonAndFactionTest : public FunctionTest {
protected:
    // The instance ids equal the hero ids, so kHumans serves both as the roster and as the squad
    // in a request. The two cleared stages open the two campaigns: without 3-10 the dungeons are
    // locked, and without 4-10 the faction stages are. Tests that need a closed campaign overwrite
    // this list.
    DungeonAndFactionTest() {
        ChangeProfile([](PlayerProfile& profile) {
            for (const std::string& id : kHumans) {
                profile.ownedHeroes.push_back({.heroId = id, .level = 60, .stars = 5, .instanceId = id});
            }
            profile.clearedStages = {"3-10", "4-10"};
        });
    }

    // Taken from the fixture's `now`, so a test that moves the clock past the reset gets the new
    // week here and in the stage ids built from it.
    int Week() const { return DungeonWeeklyRotation::GetWeekIndex(now); }
    // A negative week stands for the current one; tests pass another to ask for a rotation that is
    // over.
    std::string DungeonStage(int stage, int week = -1) const {
        return fmt::format("Dungeon_{}_{}", week < 0 ? Week() : week, stage);
    }

    // Hands back the raw answer without expecting success, since many tests look for the refusal's
    // errorCode.
    Json Begin(const std::string& stageId, std::vector<std::string> squad = kHumans) {
        return Call("BeginBattle", ToJson(BattleSubmission{.stageId = stageId, .heroInstanceIds = std::move(squad)}));
    }
    // A victory is the fight played on automatic play; a defeat is given up.
    BattleResult Submit(const Json& approval, bool victory = true) {
        // The stage and the ticket come from the approval, which ties the result to the battle
        // that was begun. Submitting the same approval twice therefore repeats one battle instead
        // of fighting a second.
        const BattleSubmission claim{.stageId = approval["stageId"].AsString(),
                                     .heroInstanceIds = kHumans,
                                     .victory = victory,
                                     .turnsTaken = 1,
                                     .ticket = approval["ticket"].AsString()};
        // A claimed victory first goes through PlayedOnAuto; a defeat is sent as it stands.
        // Neither may come back with an error.
        const BattleResult result = CallFor<BattleResult>("SubmitBattleResult", victory ? PlayedOnAuto(claim) : claim);
        EXPECT_EQ(result.errorCode, "");
        return result;
    }
    BattleResult Win(const std::string& stageId) {
        const Json approval = Begin(stageId);
        // An EXPECT and not an ASSERT, because gtest's fatal assertions need a function that
        // returns void. A refused start thus goes on to Submit and fails there as well; the stage
        // id in the message tells which one it was.
        EXPECT_TRUE(approval["success"].AsBool()) << stageId << " " << approval.Dump();
        const BattleResult result = Submit(approval, true);
        EXPECT_GT(result.starsEarned, 0) << stageId << " was lost on automatic play";
        return result;
    }

    // The request id is the caller's choice: the same id again asks for the stored answer, a new
    // id for a second payment. The week matters for dungeon chapters, and faction claims leave it
    // at -1.
    StarRewardClaimResult ClaimChapter(int chapter, int threshold, const std::string& requestId, int week = -1) {
        return CallFor<StarRewardClaimResult>("ClaimStarReward", StarRewardClaimRequest{.requestId = requestId,
                                                                                        .kind = "chapter",
                                                                                        .chapterNumber = chapter,
                                                                                        .threshold = threshold,
                                                                                        .dungeonWeek = week});
    }

    // Always asks for one level, while the target is given apart. A target of 2 from rank 0
    // therefore contradicts the request.
    TrustedUpgradeResult Talent(const std::string& requestId, int node, int targetLevel,
                                const std::string& hero = "Aeryn") {
        return CallFor<TrustedUpgradeResult>("RequestTrustedUpgrade",
                                             TrustedUpgradeRequest{.schemaVersion = 4,
                                                                   .requestId = requestId,
                                                                   .action = "talent_upgrade",
                                                                   .heroId = hero,
                                                                   .talentTree = "offense",
                                                                   .talentNode = node,
                                                                   .requestedLevels = 1,
                                                                   .targetLevel = targetLevel});
    }
};

TEST_F(DungeonAndFactionTest, ADungeonStageIsFreeWonOnceAWeekAndItsWeekEndsWithTheRotation) {
    // Kept to show that the approval leaves the energy where it was: a dungeon start costs none.
    const int energy = Profile().energy;
    const Json approval = Begin(DungeonStage(1));
    ASSERT_TRUE(approval["success"].AsBool()) << approval.Dump();
    EXPECT_EQ(approval["energy"].AsInt(), energy);

    const BattleResult won = Submit(approval, true);
    ASSERT_TRUE(won.validated) << won.errorCode;
    EXPECT_GT(won.starsEarned, 0);
    EXPECT_GT(won.goldEarned, 0);
    ASSERT_TRUE(won.trustedProfile);
    EXPECT_EQ(won.trustedProfile->dungeonProgressWeek, Week());
    EXPECT_EQ(won.trustedProfile->dungeonEarnedStars, won.starsEarned);
    // The profile files the stage under chapter 10 as "10-1", without the week that the requested
    // id carries.
    EXPECT_EQ(won.trustedProfile->dungeonClearedStages, std::vector<std::string>{"10-1"});

    // Won this week: not again, and the next stage opens.
    EXPECT_EQ(Begin(DungeonStage(1))["errorCode"].AsString(), "stage_locked");
    // Stage 2 has not been won yet, so stage 3 is still shut although stage 1 is done.
    EXPECT_EQ(Begin(DungeonStage(3))["errorCode"].AsString(), "stage_locked");
    // Last week's id gets a code of its own, apart from a locked stage, so the two refusals can be
    // told from each other.
    EXPECT_EQ(Begin(DungeonStage(1, Week() - 1))["errorCode"].AsString(), "dungeon_rotation_ended");
    EXPECT_EQ(Begin("Dungeon_x_1")["errorCode"].AsString(), "invalid_stage");
    EXPECT_TRUE(Win(DungeonStage(2)).validated);

    // Next Monday the week's progress is gone and stage 1 is open again.
    now = DungeonWeeklyRotation::GetNextResetUtc(now).AddSeconds(1);
    // The clock now stands one second past the reset. The snapshot already shows the new week with
    // no stars, and the stored profile read below has lost the cleared stage too.
    const Json snapshot = Call("GetTrustedProfile");
    EXPECT_EQ(snapshot["dungeonProgressWeek"].AsInt(), Week());
    EXPECT_EQ(snapshot["dungeonEarnedStars"].AsInt(), 0);
    EXPECT_FALSE(Profile().IsStageCleared("10-1"));
    EXPECT_TRUE(Win(DungeonStage(1)).validated);
}

TEST_F(DungeonAndFactionTest, ADungeonIsShutUntilItsStoryStageIsCleared) {
    // Leaves out 3-10 and keeps 4-10, so the missing story stage is the one thing that can lock
    // the dungeon.
    ChangeProfile([](PlayerProfile& profile) { profile.clearedStages = {"4-10"}; });
    EXPECT_EQ(Begin(DungeonStage(1))["errorCode"].AsString(), "stage_locked");
}

TEST_F(DungeonAndFactionTest, ADungeonMilestoneCountsThisWeeksStarsAndPaysOnce) {
    // One id serves the refused claims, the paid one and the replay. The early refusals must not
    // be stored under it, or the claim that has earned its stars would get the old refusal back.
    const std::string id = StarClaimRules::DungeonRequestId(10, Week(), 10);
    int stars = 0;
    // Wins stage after stage until ten stars are reached and claims in vain before each win. At
    // three stars a stage the sums would be 3, 6, 9 and 12, so the fourth win would end the loop.
    for (int stage = 1; stars < 10; ++stage) {
        EXPECT_EQ(ClaimChapter(10, 10, id, Week()).errorCode, "not_enough_stars");
        const BattleResult won = Win(DungeonStage(stage));
        ASSERT_TRUE(won.validated) << stage;
        stars += won.starsEarned;
    }
    // Enough stars are there by now, so it is the week named in the claim that refuses it.
    EXPECT_EQ(ClaimChapter(10, 10, id, Week() - 1).errorCode, "dungeon_rotation_ended");

    const int64_t gold = Profile().gold;
    const StarRewardClaimResult claimed = ClaimChapter(10, 10, id, Week());
    ASSERT_TRUE(claimed.success) << claimed.errorCode;
    EXPECT_EQ(claimed.earnedStars, stars);
    EXPECT_EQ(claimed.dungeonWeek, Week());
    const auto rewards = ChapterStarRewardManager::GetRewards(10, 10, 30);
    // Compared as multisets, so the order of the rewards does not matter, only which ones there
    // are and how many.
    EXPECT_TRUE(
        StarClaimRules::RewardMultisetMatches(StarClaimRules::TryFreezeStarRewards(rewards).value(), claimed.rewards));
    const PlayerProfile after = Profile();
    EXPECT_TRUE(ClaimChapter(10, 10, id, Week()).alreadyProcessed);
    // The whole profile is compared as text, so a replay that changed any stored field would show,
    // not just one that paid gold again.
    EXPECT_EQ(ToJsonText(Profile()), ToJsonText(after));
    EXPECT_EQ(ClaimChapter(10, 10, "another", Week()).errorCode, "already_claimed");
    // Not strictly greater, since the milestone's rewards need not include gold.
    EXPECT_GE(after.gold, gold);
}

TEST_F(DungeonAndFactionTest, AFactionVictorySpendsAWarOrderAndEarnsTokens) {
    // As in the dungeons, the start takes no energy. It takes no war order either: the approval
    // still shows four of four and none reserved, and the count falls to three when the victory is
    // submitted.
    const int energy = Profile().energy;
    const Json approval = Begin("21-1");
    ASSERT_TRUE(approval["success"].AsBool()) << approval.Dump();
    EXPECT_EQ(approval["energy"].AsInt(), energy);
    EXPECT_EQ(approval["factionOrders"].AsInt(), 4);
    EXPECT_EQ(approval["maxFactionOrders"].AsInt(), 4);
    EXPECT_TRUE(approval["factionCampaignEnabled"].AsBool());
    EXPECT_FALSE(approval["factionOrderReserved"].AsBool());

    const BattleResult won = Submit(approval);
    ASSERT_TRUE(won.validated) << won.errorCode;
    EXPECT_EQ(won.factionOrdersSpent, 1);
    EXPECT_EQ(won.factionTokenItemTypeName, kValorMark);
    EXPECT_TRUE(won.factionFirstVictoryTokenAwarded);
    // The first victory on a stage earns a token at once, so one battle is enough to find one in
    // the inventory.
    EXPECT_EQ(won.factionTokensEarned, 1);
    const PlayerProfile after = Profile();
    EXPECT_EQ(after.factionOrders, 3);
    EXPECT_EQ(after.GetItemCount(kValorMark), 1);
    EXPECT_TRUE(after.IsStageCleared("21-1"));
    EXPECT_EQ(Submit(approval).factionOrdersSpent, 1);  // the verdict again, with nothing spent twice
    EXPECT_EQ(Profile().factionOrders, 3);

    // A defeat spends none.
    EXPECT_TRUE(Submit(Begin("21-2"), false).validated);
    EXPECT_EQ(Profile().factionOrders, 3);
}

TEST_F(DungeonAndFactionTest, WarOrdersComeBackOnTheServicesClockAndAWinWithoutOneEarnsNoToken) {
    // Four first victories use up the four orders that the profile starts with.
    for (int stage = 1; stage <= 4; ++stage) ASSERT_TRUE(Win(fmt::format("21-{}", stage)).validated) << stage;
    EXPECT_EQ(Profile().factionOrders, 0);
    // A player without orders may still fight and clear the stage. What falls away is the token,
    // even though this is the stage's first victory.
    const BattleResult spent = Win("21-5");
    ASSERT_TRUE(spent.validated);
    EXPECT_EQ(spent.factionOrdersSpent, 0);
    EXPECT_EQ(spent.factionTokensEarned, 0);
    EXPECT_TRUE(Profile().IsStageCleared("21-5"));

    // Exactly one regeneration period, read from the profile itself, brings back one order and no
    // more; the win below then spends it.
    now = now.AddSeconds(Profile().factionOrderRegenSeconds);
    EXPECT_EQ(Call("GetTrustedProfile")["factionOrders"].AsInt(), 1);
    EXPECT_EQ(Win("21-6").factionOrdersSpent, 1);
}

TEST_F(DungeonAndFactionTest, AFactionSweepSpendsAWarOrderARunAndCountsEachAsAVictory) {
    ASSERT_TRUE(Win("21-1").validated);  // three stars, and three orders left
    // The stage defaults to 21-1, the one already won, so a call needs to name another only to be
    // refused.
    const auto sweep = [&](const std::string& requestId, int count, const std::string& stageId = "21-1") {
        return CallFor<ServerSweepResult>("RequestSweep",
                                          SweepRequest{.requestId = requestId, .stageId = stageId, .count = count});
    };
    EXPECT_EQ(sweep("unwon", 1, "21-2").errorCode, "not_enough_stars");
    EXPECT_EQ(sweep("too-many", 5).errorCode, "invalid_request");
    // Four runs pass the check on the count, where five did not, but three orders are left after
    // the win. The refusal must spend none of them, as the sweep of two below ends with one.
    EXPECT_EQ(sweep("short", 4).errorCode, "not_enough_war_orders");
    ChangeProfile([](PlayerProfile& profile) { profile.playerLevel = 100; });  // no level's reward in the sums
    const int energy = Profile().energy;
    const int64_t gold = Profile().gold;
    const ServerSweepResult swept = sweep("two", 2);
    ASSERT_TRUE(swept.success) << swept.errorCode;
    EXPECT_EQ(swept.battlesRun, 2);
    EXPECT_EQ(swept.factionOrdersSpent, 2);
    EXPECT_EQ(swept.energySpent, 0);
    EXPECT_EQ(swept.factionTokenItemTypeName, kValorMark);
    EXPECT_EQ(swept.factionWinsTowardNext, 3);  // the won battle and both runs, of four to a token
    EXPECT_GT(swept.totalGold, 0);
    const PlayerProfile after = Profile();
    EXPECT_EQ(after.factionOrders, 1);
    EXPECT_EQ(after.energy, energy);
    // Holds exactly because the raised player level keeps level rewards out; otherwise the gold
    // could rise by more than the sweep reports.
    EXPECT_EQ(after.gold, gold + swept.totalGold);

    EXPECT_EQ(ToJsonText(sweep("two", 2)), ToJsonText(swept));  // the stored answer, and nothing spent again
    EXPECT_EQ(Profile().factionOrders, 1);
    // Spends the last order. One battle, two runs and this run make 1 + 2 + 1 = 4 victories, which
    // completes a token.
    EXPECT_EQ(sweep("last", 1).factionTokensEarned, 1);  // the fourth victory
}

TEST_F(DungeonAndFactionTest, RefusesFactionStartsThatThePlayerCannotMake) {
    // Neither 21-1 nor 21-2 is won here, so the third stage is out of reach.
    EXPECT_EQ(Begin("21-3")["errorCode"].AsString(), "stage_locked");
    EXPECT_EQ(Begin("25-1")["errorCode"].AsString(), "stage_locked");  // the ascendant area after the core one
    EXPECT_EQ(Begin("21-11")["errorCode"].AsString(), "invalid_stage");
    EXPECT_EQ(Begin("21-1", {"Archer_01"})["errorCode"].AsString(), "invalid_team");
    ChangeProfile([](PlayerProfile& profile) { profile.ownedHeroes.push_back({.heroId = "Garrik"}); });
    EXPECT_EQ(Begin("21-1", {"Aeryn", "Garrik"})["errorCode"].AsString(), "invalid_team");
    // The opposite of the dungeon's case: 3-10 stays and 4-10 goes, and now even the first faction
    // stage is locked.
    ChangeProfile([](PlayerProfile& profile) { profile.clearedStages = {"3-10"}; });
    EXPECT_EQ(Begin("21-1")["errorCode"].AsString(), "stage_locked");
}

TEST_F(DungeonAndFactionTest, AFactionMilestonePaysItsTableOnce) {
    // The stars are written straight into the profile, 2 x 3 = 6 in all, which lies between the
    // two thresholds claimed below: enough for 5 and too few for 10.
    ChangeProfile([](PlayerProfile& profile) {
        for (int stage = 1; stage <= 2; ++stage) profile.SetStarsForStage(fmt::format("21-{}", stage), 3);
    });
    const std::string id = "star_faction_21_5_reward";
    EXPECT_EQ(ClaimChapter(21, 10, "short").errorCode, "not_enough_stars");
    const StarRewardClaimResult claimed = ClaimChapter(21, 5, id);
    ASSERT_TRUE(claimed.success) << claimed.errorCode;
    EXPECT_TRUE(StarClaimRules::RewardMultisetMatches(
        StarClaimRules::TryFreezeStarRewards(ChapterStarRewardManager::GetFactionCampaignRewards(21, 5)).value(),
        claimed.rewards));
    EXPECT_TRUE(ClaimChapter(21, 5, id).alreadyProcessed);
    // The milestone itself is marked as claimed, so a new request id does not pay it again.
    EXPECT_EQ(ClaimChapter(21, 5, "again").errorCode, "already_claimed");
}

TEST_F(DungeonAndFactionTest, ATalentRankIsBoughtWithTheHerosFactionTokenOnce) {
    // Two tokens for a rank that costs one, so a second charge would be affordable and would show
    // as a count of zero.
    ChangeProfile([](PlayerProfile& profile) { profile.AddItem(kValorMark, 2); });
    const TrustedUpgradeResult bought = Talent("talent-1", 0, 1);
    ASSERT_TRUE(bought.success) << bought.errorCode << " " << bought.errorMessage;
    EXPECT_EQ(bought.talentTokenKey, kValorMark);
    EXPECT_EQ(bought.talentTokensSpent, 1);
    EXPECT_EQ(bought.previousLevel, 0);
    EXPECT_EQ(bought.newLevel, 1);
    ASSERT_TRUE(bought.trustedProfile);
    const PlayerProfile after = Profile();
    EXPECT_EQ(HeroTalentSystem::GetRank(after, "Aeryn", HeroTalentTree::Offense, 0), 1);
    EXPECT_EQ(after.GetItemCount(kValorMark), 1);

    // The same id gets the first answer back, success included, and the token count stays at one.
    // A new id for the same rank is refused instead, because the target is already reached.
    const TrustedUpgradeResult replay = Talent("talent-1", 0, 1);
    EXPECT_TRUE(replay.success);
    EXPECT_EQ(Profile().GetItemCount(kValorMark), 1);
    EXPECT_EQ(Talent("talent-2", 0, 1).errorCode, "target_reached");
}

TEST_F(DungeonAndFactionTest, RefusesTalentsThatCannotBeBoughtAndChangesNothing) {
    // One token is at hand, so none of the refusals in the table can be for want of tokens. Kragg
    // is owned, which leaves his faction as the reason, while Garrik is not owned at all.
    ChangeProfile([](PlayerProfile& profile) {
        profile.AddItem(kValorMark, 1);
        profile.ownedHeroes.push_back({.heroId = "Kragg"});
    });
    const PlayerProfile before = Profile();
    const struct {
        std::string hero;
        int node;
        int target;
        std::string code;
    } cases[] = {
        {"Aeryn", 1, 1, "talent_dependency_locked"}, {"Aeryn", 3, 1, "talent_dependency_locked"},
        {"Aeryn", 0, 2, "invalid_request"},          {"Aeryn", 9, 1, "invalid_talent"},
        {"Garrik", 0, 1, "hero_not_owned"},          {"Kragg", 0, 1, "talent_faction_unavailable"},
    };
    // Gives every case its own request id, so no case is answered with the stored result of
    // another.
    int id = 0;
    for (const auto& refused : cases) {
        const TrustedUpgradeResult answer =
            Talent("refused-" + std::to_string(++id), refused.node, refused.target, refused.hero);
        EXPECT_FALSE(answer.success) << refused.hero << " " << refused.node;
        EXPECT_EQ(answer.errorCode, refused.code) << refused.hero << " " << refused.node;
    }
    // One comparison after all six refusals: none may have taken the token, raised a rank or
    // touched anything else in the profile.
    EXPECT_EQ(ToJsonText(Profile()), ToJsonText(before));

    // The request that would otherwise succeed, node 0 to rank 1, now fails on the price alone.
    ChangeProfile([](PlayerProfile& profile) { profile.RemoveItem(kValorMark, 1); });
    EXPECT_EQ(Talent("poor", 0, 1).errorCode, "not_enough_faction_tokens");
    // Without the faction campaign's story stage, the talents stay shut.
    ChangeProfile([](PlayerProfile& profile) {
        // The token is put back first, so the refusal below comes from the shut campaign and not
        // from an empty purse.
        profile.AddItem(kValorMark, 1);
        profile.clearedStages.clear();
        profile.factionCampaignEnabled = false;
    });
    EXPECT_EQ(Talent("shut", 0, 1).errorCode, "talent_faction_unavailable");
}

}  // namespace
}  // namespace qv::test
