// A stage won offline and the same stage won against the service, from the same profile and with the same seed, pay
// the same gold, gems, experience, levels and stars.
#include "backend/offline/local_mock_backend.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/random.h"
#include "battle/scene/settlement/offline_victory.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/definitions/hero_database.h"
#include "core/records/battle_records.h"
#include "economy/sweep_manager.h"
#include "function_fixture.h"
#include "support/signed_in.h"

namespace qv::test {
namespace {

const std::vector<std::string> kSquad{"Archer_01", "Warrior_01", "Support_01"};

std::vector<std::string> HeroIds(const std::vector<OwnedHeroData>& heroes) {
    std::vector<std::string> ids;
    for (const OwnedHeroData& hero : heroes) ids.push_back(hero.heroId);
    return ids;
}

class SameNumbersTest : public SignedIn<FunctionTest> {
protected:
    SameNumbersTest() {
        *profile = service::NewServerProfile(player, now);
        profile->ownedHeroes.push_back({.heroId = kStarterHeroId, .instanceId = "starter"});
        SaveProfile(*profile);
        judge->LoginAsGuest();
    }

    BattlePayout WinOffline(int chapter, int stage, int living, int partySize) {
        CampaignContext::SelectChapter(ChapterData::LoadStory(chapter));
        CampaignContext::SelectStage(ChapterData::LoadStory(chapter)->StageAt(stage));
        const std::string id = fmt::format("{}-{}", chapter, stage);
        const BattleSession session{id, id};
        const OfflineVictory victory(profile, session, living, partySize);
        auto submission = std::make_shared<BattleSubmission>(
            BattleSubmission{.stageId = id, .victory = true, .livingHeroes = living});
        BattleResult answer = judge->SubmitBattleResult(submission).Result();
        return victory.Settle(answer);
    }

    BattleResult WinOnline(int chapter, int stage, int living, const std::vector<std::string>& squad) {
        const std::string id = fmt::format("{}-{}", chapter, stage);
        const Json approval = Call("BeginBattle", ToJson(BattleSubmission{.stageId = id, .heroInstanceIds = squad}));
        return CallFor<BattleResult>("SubmitBattleResult", BattleSubmission{.stageId = id,
                                                                            .heroInstanceIds = squad,
                                                                            .victory = true,
                                                                            .turnsTaken = 12,
                                                                            .livingHeroes = living,
                                                                            .ticket = approval["ticket"].AsString()});
    }

    void ExpectSameProfiles(const std::string& step) {
        const PlayerProfile server = Profile();
        EXPECT_EQ(server.gold, profile->gold) << step;
        EXPECT_EQ(server.gems, profile->gems) << step;
        EXPECT_EQ(server.experience, profile->experience) << step;
        EXPECT_EQ(server.playerLevel, profile->playerLevel) << step;
        EXPECT_EQ(ToJsonText(server.stageStars), ToJsonText(profile->stageStars)) << step;
        EXPECT_EQ(HeroIds(server.ownedHeroes), HeroIds(profile->ownedHeroes)) << step;
        EXPECT_EQ(ToJsonText(server.inventory), ToJsonText(profile->inventory)) << step;
    }

    void PlayFirstChapter();

    std::shared_ptr<LocalMockBackend> judge = std::make_shared<LocalMockBackend>();
};

void SameNumbersTest::PlayFirstChapter() {
    const int living[] = {1, 1, 1, 2, 3, 1, 2, 3, 3, 2};
    for (int stage = 1; stage <= 10; ++stage) {
        // The squad grows as the first companions join.
        std::vector<std::string> squad = HeroIds(profile->ownedHeroes);
        squad.resize(std::min<size_t>(squad.size(), 3));
        const int standing = std::min(living[stage - 1], static_cast<int>(squad.size()));

        Random::Seed(100 + stage);
        const BattlePayout offline = WinOffline(1, stage, standing, static_cast<int>(squad.size()));
        Random::Seed(100 + stage);
        const BattleResult online = WinOnline(1, stage, standing, squad);
        ASSERT_TRUE(online.validated) << stage << " " << online.errorCode;

        EXPECT_EQ(online.goldEarned, offline.goldEarned) << stage;
        EXPECT_EQ(TotalDisplayedBattleXp(online.xpEarned, online.firstClear, false), offline.xpEarned) << stage;
        EXPECT_EQ(online.starsEarned, offline.starsEarned) << stage;
        ExpectSameProfiles("stage 1-" + std::to_string(stage));
    }
}

TEST_F(SameNumbersTest, TheFirstChapterPaysTheSameOnlineAndOffline) {
    PlayFirstChapter();
    EXPECT_GT(profile->playerLevel, 1);
    EXPECT_GE(profile->ownedHeroes.size(), 3u);
}

TEST_F(SameNumbersTest, ASweepPaysTheSameOnlineAndOffline) {
    PlayFirstChapter();
    ASSERT_EQ(profile->GetStarsForStage("1-9"), 3);
    // Both start the sweep with the same energy, at the same moment.
    now = Clock::UtcNow();
    profile->energy = 60;
    profile->lastEnergyRegenUtc = now.ToIso();
    ChangeProfile([&](PlayerProfile& server) {
        server.energy = profile->energy;
        server.lastEnergyRegenUtc = profile->lastEnergyRegenUtc;
    });

    Random::Seed(77);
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
    EXPECT_EQ(Profile().energy, profile->energy);
    ExpectSameProfiles("sweep");
}

}  // namespace
}  // namespace qv::test
