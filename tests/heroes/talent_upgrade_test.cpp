#include "heroes/talent_upgrade.h"

#include "collection_fixture.h"
#include "core/heroes/hero_talent_system.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

class TalentUpgradeTest : public test::CollectionTest {
protected:
    static constexpr const char* kFirstNode = "@TalentNode_defense|0/UpgradeTalent";

    TalentUpgradeTest() {
        profile->factionCampaignEnabled = true;
        profile->AddItem(HeroTalentSystem::ElvesTokenKey, 3);
    }

    void OpenTalents() {
        Open();
        Tap("@TALENTSTab");
    }
    int Rank(const std::string& heroId = kDiza) const {
        return HeroTalentSystem::GetRank(*profile, heroId, HeroTalentTree::Defense, 0);
    }
    auto& Upgrades() { return backend->On(&IBackendService::RequestTrustedUpgrade); }
    Json Outcome() const { return events.Last("faction_talent_upgrade")["outcome"]; }

    static TrustedUpgradeResult Granted(TrustedUpgradeRequest request) {
        return {.success = true,
                .requestId = request.requestId,
                .action = request.action,
                .heroId = request.heroId,
                .talentTree = request.talentTree,
                .talentNode = request.talentNode,
                .newLevel = request.targetLevel,
                .requestedLevels = 1,
                .targetLevel = request.targetLevel,
                .progressionRevision = 7};
    }

    test::TrackedEvents events;
};

TEST_F(TalentUpgradeTest, EachRankCostsATokenAndThreeOpenTheNextNode) {
    Open();
    const std::string health = TextAt("Health/Value");
    Tap("@TALENTSTab");
    EXPECT_EQ(TextAt("TalentNode_defense|1/UpgradeTalent/Label"), "LOCKED");
    // A refused upgrade says why on a tap, and spends nothing.
    Tap("@TalentNode_defense|1/UpgradeTalent");
    EXPECT_TRUE(Sees("Reach rank 3 in the previous talent first."));
    game.Wait(3);
    for (int i = 0; i < 4; ++i) Tap(kFirstNode);
    Shot("hero_talents");
    EXPECT_EQ(Rank(), 3);
    EXPECT_EQ(profile->GetItemCount(HeroTalentSystem::ElvesTokenKey), 0);
    EXPECT_EQ(Saves(), 3);
    EXPECT_EQ(TextAt("TalentNode_defense|1/UpgradeTalent/Label"), "NEED 1 TOKEN");
    Tap("@TalentNode_defense|1/UpgradeTalent");
    EXPECT_TRUE(
        Sees(fmt::format("Not enough {}.", HeroTalentSystem::TokenDisplayName(HeroTalentSystem::ElvesTokenKey))));
    EXPECT_EQ(Rank(), 3);

    Tap("ASCENDANT  IV-VI");
    Tap("UTILITY");
    EXPECT_TRUE(Scenes::Find("TalentNode_utility|5"));
    Tap("@STATSTab");
    EXPECT_NE(TextAt("Health/Value"), health);
}

TEST_F(TalentUpgradeTest, OnlineOneRequestIsOutAtATimeAndOnlyItsOwnAnswerCounts) {
    GoOnline();
    OpenTalents();
    Upgrades().Hang();
    Tap(kFirstNode);
    Tap(kFirstNode);
    ASSERT_EQ(Upgrades().Calls(), 1);
    TrustedUpgradeResult foreign = Granted(Upgrades().LastRequest());
    foreign.requestId = "another";
    Upgrades().Release(foreign);
    game.Wait(0.1);
    EXPECT_EQ(Outcome(), "response_mismatch");
    EXPECT_EQ(Rank(), 0);

    Upgrades().Throw();
    Tap(kFirstNode);
    EXPECT_EQ(Outcome(), "pending");

    Upgrades().AnswerWith(Granted);
    Tap(kFirstNode);
    EXPECT_EQ(Outcome(), "success");
    EXPECT_TRUE(Sees("RANK 1/5"));
}

TEST_F(TalentUpgradeTest, AParkedRequestIsFinishedInPlaceOfTheTappedOne) {
    GoOnline();
    Upgrades().AnswerWith(Granted);
    const TrustedUpgradeRequest request{.requestId = "old",
                                        .action = "talent_upgrade",
                                        .heroId = "Garrik",
                                        .talentTree = "defense",
                                        .talentNode = 0,
                                        .targetLevel = 1};
    const std::pair<std::string, const char*> cases[] = {
        {"{broken", "failed"}, {ToJsonText(request), "success"}, {ToJsonText(request), "already_applied"}};
    for (const auto& [payload, outcome] : cases) {
        auto order = *TalentUpgrade::Prepare(*HeroDatabase::GetById(kDiza), HeroTalentTree::Defense, 0);
        order.parked = {.flow = "faction_talent", .action = "upgrade", .requestId = "old", .payload = payload};
        test::Await(TalentUpgrade::RunAsync(order));
        EXPECT_EQ(Outcome(), outcome);
    }
    EXPECT_EQ(Upgrades().Calls(), 1);
    EXPECT_EQ(Rank("Garrik"), 1);
    EXPECT_EQ(Rank(), 0);
}

TEST_F(TalentUpgradeTest, TheTabStaysShutUntilTheServerOpensTheFactions) {
    profile->factionCampaignEnabled = false;
    GoOnline();
    OpenTalents();
    EXPECT_EQ(HeroDetailPanel::Instance()->ActiveTab(), HeroDetailPanel::DetailTabStats);
}

}  // namespace
}  // namespace qv
