// A stage won offline and the same stage won against the service, from the same profile and with the same seed, pay
// the same gold, gems, experience, levels and stars.
#include "backend/offline/local_mock_backend.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/random.h"
#include "battle/scene/settlement/offline_victory.h"
#include "campaign/campaign_context.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "campaign/rules/war_orders.h"
#include "core/definitions/hero_database.h"
#include "core/heroes/hero_talent_system.h"
#include "core/records/battle_records.h"
#include "core/records/upgrade_records.h"
#include "economy/sweep_manager.h"
#include "function_fixture.h"
#include "guild/rules/guild_perk_rules.h"
#include "guild/service/guild_reward_bonuses.h"
#include "platform/prefs.h"
#include "service/social/guilds.h"
#include "support/signed_in.h"

namespace qv::test {
namespace {

const std::vector<std::string> kSquad{"Archer_01", "Warrior_01", "Support_01"};

// Keeps the order and drops all else, so comparing two lists checks which heroes are owned and in
// what order, not their levels.
std::vector<std::string> HeroIds(const std::vector<OwnedHeroData>& heroes) {
    std::vector<std::string> ids;
    for (const OwnedHeroData& hero : heroes) ids.push_back(hero.heroId);
    return ids;
}

// Holds two copies of one player: `profile` is the device's and Profile() reads the service's.
// Both must start equal and go through the same steps, so any change a test makes by hand to one
// has to be made to the other before the next comparison.
class SameNumbersTest : public SignedIn<FunctionTest> {
protected:
    SameNumbersTest() {
        *profile = service::NewServerProfile(player, now);
        profile->ownedHeroes.push_back({.heroId = kStarterHeroId, .instanceId = "starter"});
        // The war orders as the faction screen shows them, brought to the clock.
        WarOrders::CatchUp(*profile, now);
        // Saved last, after the starter hero and the war orders are in place, so the service
        // begins with exactly what the device has.
        SaveProfile(*profile);
        judge->LoginAsGuest();
    }

    // Story chapters are looked up by number; the dungeon and faction stages pass their loaded
    // chapter to the overload below.
    BattlePayout WinOffline(int chapter, int stage, int living, int partySize) {
        return WinOffline(ChapterData::LoadStory(chapter), stage, living, partySize);
    }
    BattlePayout WinOffline(const ChapterData* chapter, int stage, int living, int partySize) {
        // The chapter and stage are selected before the victory is built, as the game's campaign
        // state is shared and would otherwise still hold the previous battle.
        CampaignContext::SelectChapter(chapter);
        CampaignContext::SelectStage(chapter->StageAt(stage));
        // Chapter 1 and stage 3 give "1-3", used both as the session's ids and as the submitted
        // stage.
        const std::string id = fmt::format("{}-{}", chapter->chapterNumber, stage);
        const BattleSession session{id, id};
        const OfflineVictory victory(profile, session, living, partySize);
        auto submission = std::make_shared<BattleSubmission>(
            BattleSubmission{.stageId = id, .victory = true, .livingHeroes = living});
        // The local judge answers the submission first, and the victory then settles that answer
        // into the payout that is compared.
        BattleResult answer = judge->SubmitBattleResult(submission).Result();
        return victory.Settle(answer);
    }

    // The fight as the game plays it on automatic play, and its report; `living` is the heroes it left standing.
    BattleResult WinOnline(const std::string& id, const std::vector<std::string>& squad, int& living) {
        // BeginBattle has to come first: its answer holds the ticket that the report must carry to
        // SubmitBattleResult.
        const Json approval = Call("BeginBattle", ToJson(BattleSubmission{.stageId = id, .heroInstanceIds = squad}));
        const BattleSubmission report = PlayedOnAuto(
            {.stageId = id, .heroInstanceIds = squad, .victory = true, .ticket = approval["ticket"].AsString()});
        // The report went in marked as won, so this checks that the played fight really ended that
        // way.
        EXPECT_TRUE(report.victory) << id << " was lost on automatic play";
        // Handed back so that the offline win can be settled with the same number of survivors.
        living = report.livingHeroes;
        return CallFor<BattleResult>("SubmitBattleResult", report);
    }

    // Uses expectations that don't stop the test, so one run lists every field that differs, each
    // with the step's name. Stars, inventory, token progress and talents are compared as JSON
    // text, which covers their whole content.
    void ExpectSameProfiles(const std::string& step) {
        const PlayerProfile server = Profile();
        EXPECT_EQ(server.gold, profile->gold) << step;
        EXPECT_EQ(server.gems, profile->gems) << step;
        EXPECT_EQ(server.experience, profile->experience) << step;
        EXPECT_EQ(server.playerLevel, profile->playerLevel) << step;
        EXPECT_EQ(ToJsonText(server.stageStars), ToJsonText(profile->stageStars)) << step;
        EXPECT_EQ(HeroIds(server.ownedHeroes), HeroIds(profile->ownedHeroes)) << step;
        EXPECT_EQ(ToJsonText(server.inventory), ToJsonText(profile->inventory)) << step;
        EXPECT_EQ(server.factionOrders, profile->factionOrders) << step;
        EXPECT_EQ(ToJsonText(server.factionTokenProgress), ToJsonText(profile->factionTokenProgress)) << step;
        EXPECT_EQ(ToJsonText(server.heroTalentLevels), ToJsonText(profile->heroTalentLevels)) << step;
    }

    void PlayFirstChapter();
    void SweepAStageOfTheFirstChapter();

    // The player joins a guild of that level on the service, and the device knows it from its copy of the guild.
    void JoinGuild(int level) {
        const GuildRecord guild{.id = "guild-perks", .name = "Dawnguard", .level = level};
        // The guild and the membership are committed together, so the service sees both or
        // neither.
        auto tx = store->Begin();
        service::SaveGuild(*tx, guild);
        service::SetGuildMembership(*tx, player, guild.id);
        tx->Commit();
        profile->playerGuildId = guild.id;
        // The key ends in the guild's id, which must equal the playerGuildId set above for the
        // device to find its copy.
        Prefs::SetString(std::string(GuildRewardBonuses::SELF_SNAPSHOT_PREFIX) + guild.id, ToJsonText(guild));
    }

    // Made before the constructor's body runs, which already logs in with it. It stands for the
    // backend in offline play.
    std::shared_ptr<LocalMockBackend> judge = std::make_shared<LocalMockBackend>();
};

// Plays stages 1 to 10 twice each, first on the service and then offline, since the offline win
// needs the survivors of the online fight. A failed ASSERT leaves only this helper, not the test
// that called it.
void SameNumbersTest::PlayFirstChapter() {
    for (int stage = 1; stage <= 10; ++stage) {
        // The squad grows as the first companions join, trained well enough to win on automatic play.
        const auto train = [](PlayerProfile& player) {
            // Raises heroes to level 30 and never lowers one: level 12 becomes 30, level 34 stays.
            for (OwnedHeroData& hero : player.ownedHeroes) hero.level = std::max(hero.level, 30);
        };
        // The same training goes to both copies, or the online fight would use a squad that the
        // device doesn't have.
        train(*profile);
        ChangeProfile(train);
        std::vector<std::string> squad = HeroIds(profile->ownedHeroes);
        // At most three heroes fight. The minimum matters early on: resizing a single hero to 3
        // would add two empty ids.
        squad.resize(std::min<size_t>(squad.size(), 3));

        int standing = 0;
        Random::Seed(100 + stage);
        const BattleResult online = WinOnline(fmt::format("1-{}", stage), squad, standing);
        ASSERT_TRUE(online.validated) << stage << " " << online.errorCode;
        // The online run has moved the generator on, so it is set back to the same seed, 103 for
        // stage 3, before the offline rewards are drawn.
        Random::Seed(100 + stage);
        const BattlePayout offline = WinOffline(1, stage, standing, static_cast<int>(squad.size()));

        EXPECT_EQ(online.goldEarned, offline.goldEarned) << stage;
        // The service's experience is turned into the displayed total, first clear included,
        // because that is the figure the offline payout holds.
        EXPECT_EQ(TotalDisplayedBattleXp(online.xpEarned, online.firstClear, false), offline.xpEarned) << stage;
        EXPECT_EQ(online.starsEarned, offline.starsEarned) << stage;
        // Compared after each stage, as a difference would carry over into all later ones; this
        // way the first stage to differ is named.
        ExpectSameProfiles("stage 1-" + std::to_string(stage));
    }
}

TEST_F(SameNumbersTest, TheFirstChapterPaysTheSameOnlineAndOffline) {
    PlayFirstChapter();
    // Equal profiles would prove little if nothing had been paid, so the level and the number of
    // heroes must have grown.
    EXPECT_GT(profile->playerLevel, 1);
    EXPECT_GE(profile->ownedHeroes.size(), 3u);
}

TEST_F(SameNumbersTest, ASweepPaysTheSameOnlineAndOffline) {
    PlayFirstChapter();
    SweepAStageOfTheFirstChapter();
}

TEST_F(SameNumbersTest, AGuildsPerksPayTheSameOnlineAndOffline) {
    JoinGuild(5);
    // Shows that the device reads its copy of the guild, 15 percent gold and 10 percent experience
    // at level 5, before any stage is played with the bonuses.
    ASSERT_EQ(GuildRewardBonuses::GetGoldBonusPercent(), 15);
    ASSERT_EQ(GuildRewardBonuses::GetXpBonusPercent(), 10);
    PlayFirstChapter();
    SweepAStageOfTheFirstChapter();
}

void SameNumbersTest::SweepAStageOfTheFirstChapter() {
    // The sweep needs the first chapter played beforehand; this stops early if 1-9 was not won
    // with three stars.
    ASSERT_EQ(profile->GetStarsForStage("1-9"), 3);
    // Both start the sweep with the same energy, at the same moment.
    now = Clock::UtcNow();
    profile->energy = 60;
    // The offline sweep is given no time, so the test's clock was set to the real one above.
    // Regeneration starting at that moment leaves no past hours for either side to turn into extra
    // energy.
    profile->lastEnergyRegenUtc = now.ToIso();
    ChangeProfile([&](PlayerProfile& server) {
        server.energy = profile->energy;
        server.lastEnergyRegenUtc = profile->lastEnergyRegenUtc;
    });

    Random::Seed(77);
    // Chapter 1, stage 9, six times: the same sweep that the request below names as "1-9" with a
    // count of 6. It changes the device's profile directly.
    const auto offline = SweepManager::Sweep(ChapterData::LoadStory(1)->StageAt(9), 1, 9, 6, *profile);
    Random::Seed(77);
    const ServerSweepResult online =
        CallFor<ServerSweepResult>("RequestSweep", SweepRequest{.requestId = "same", .stageId = "1-9", .count = 6});
    ASSERT_TRUE(offline);
    ASSERT_TRUE(online.success) << online.errorCode;
    EXPECT_EQ(online.totalGold, offline->totalGold);
    EXPECT_EQ(online.totalXp, offline->totalXp);
    EXPECT_EQ(online.materialsEarned, offline->materialsEarned);
    EXPECT_EQ(online.shardsEarned, offline->shardsEarned);
    // Energy is checked here because ExpectSameProfiles doesn't compare it.
    EXPECT_EQ(Profile().energy, profile->energy);
    ExpectSameProfiles("sweep");
}

// The weekly dungeon, the human faction campaign and a talent bought with the token that it earned.
TEST_F(SameNumbersTest, ADungeonStageAFactionStageAndATalentCostAndPayTheSameOnlineAndOffline) {
    const std::vector<std::string> humans{"Support_01", "Paladin_01", "Aeryn"};
    now = Clock::UtcNow();
    for (const std::string& id : humans) {
        // The instance id equals the hero id, so one list of names serves as the squad on both
        // sides.
        profile->ownedHeroes.push_back({.heroId = id, .level = 60, .stars = 5, .instanceId = id});
    }
    profile->clearedStages = {"3-10", "4-10"};
    // Saved only after the heroes and cleared stages are set, so the service knows them before the
    // first battle begins.
    SaveProfile(*profile);

    // The week becomes part of the service's stage id, so week 12 would give "Dungeon_12_1". It
    // comes from the real time set above, as LoadChapter is given no date.
    const int week = DungeonWeeklyRotation::GetWeekIndex(now);
    // Each row names one stage twice: by id for the service, and by chapter and stage number for
    // the device.
    const struct {
        const ChapterData* chapter;
        std::string onlineId;
        int stage;
    } battles[] = {
        {DungeonWeeklyRotation::LoadChapter(10), fmt::format("Dungeon_{}_1", week), 1},
        {DungeonWeeklyRotation::LoadChapter(10), fmt::format("Dungeon_{}_2", week), 2},
        {ChapterData::Load(FactionCampaignProgression::ChapterAssetPath(21)), "21-1", 1},
        {ChapterData::Load(FactionCampaignProgression::ChapterAssetPath(21)), "21-2", 2},
    };
    for (const auto& battle : battles) {
        ASSERT_TRUE(battle.chapter) << battle.onlineId;
        int living = 0;
        Random::Seed(7);
        const BattleResult online = WinOnline(battle.onlineId, humans, living);
        ASSERT_TRUE(online.validated) << battle.onlineId << " " << online.errorCode;
        Random::Seed(7);
        // The 3 is the size of the human squad and must change along with that list.
        const BattlePayout offline = WinOffline(battle.chapter, battle.stage, living, 3);
        EXPECT_EQ(online.goldEarned, offline.goldEarned) << battle.onlineId;
        EXPECT_EQ(online.starsEarned, offline.starsEarned) << battle.onlineId;
        ExpectSameProfiles(battle.onlineId);
    }
    // The battles must have earned exactly one token, which pays for the talent below on each
    // side.
    ASSERT_EQ(profile->GetItemCount(HeroTalentSystem::HumanTokenKey), 1);

    // Spends on the device's profile; the request after it asks the service for the same step,
    // node 0 of the defense tree to level 1 for Aeryn.
    const HeroTalentSystem::Verdict offline =
        HeroTalentSystem::TrySpendLocal(*profile, *HeroDatabase::GetById("Aeryn"), HeroTalentTree::Defense, 0);
    const TrustedUpgradeResult online =
        CallFor<TrustedUpgradeResult>("RequestTrustedUpgrade", TrustedUpgradeRequest{.schemaVersion = 4,
                                                                                     .requestId = "talent",
                                                                                     .action = "talent_upgrade",
                                                                                     .heroId = "Aeryn",
                                                                                     .talentTree = "defense",
                                                                                     .talentNode = 0,
                                                                                     .requestedLevels = 1,
                                                                                     .targetLevel = 1});
    ASSERT_TRUE(offline.success) << offline.reason;
    ASSERT_TRUE(online.success) << online.errorCode;
    // Inventory and talent levels are both part of this comparison, so the token spent and the
    // level gained must agree.
    ExpectSameProfiles("talent");
}

}  // namespace
}  // namespace qv::test
