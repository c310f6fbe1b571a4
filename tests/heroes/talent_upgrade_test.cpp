/*
 * Checks how a talent rank is bought, offline and online. Offline a tap spends a token and saves
 * at once. Online the rank counts only when the server's answer matches the request; a request
 * without a clear answer stays parked in a journal, and is sent again by the next upgrade or by
 * the recovery in the background. Some tests tap the page, while those about parked requests call
 * Prepare and RunAsync directly, and the outcome is read from the tracked event.
 */
#include "heroes/talent_upgrade.h"

#include "base/record.h"
#include "collection_fixture.h"
#include "core/heroes/hero_talent_system.h"
#include "core/records/upgrade_records.h"
#include "economy/durable_economy_recovery.h"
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
    // Reads only the latest event, so it has to be checked before the next upgrade runs.
    Json Outcome() const { return events.Last("faction_talent_upgrade")["outcome"]; }

    // A success that repeats the request's own id, action, hero, node and target, so that it
    // passes as the answer to that request. Tests change fields of it to get a foreign answer or a
    // refusal.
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
    // The fourth tap finds no token left; the node itself goes up to rank 5, so it is the tokens
    // that stop it at 3, with one save for each rank.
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

    // A call that throws leaves open whether the server acted, so the outcome is pending and not
    // failed.
    Upgrades().Throw();
    Tap(kFirstNode);
    EXPECT_EQ(Outcome(), "pending");

    // Granted answers whatever request arrives, so the ids match whether the tap repeats the
    // pending request or sends a new one.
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
    // The order matters: the unreadable payload fails without a call, the second gives Garrik his
    // rank, and the third finds it made and sends nothing, which leaves one call in all.
    const std::pair<std::string, const char*> cases[] = {
        {"{broken", "failed"}, {ToJsonText(request), "success"}, {ToJsonText(request), "already_applied"}};
    for (const auto& [payload, outcome] : cases) {
        // The new order is for Diza and the parked request for Garrik, so her rank must stay 0.
        auto order = *TalentUpgrade::Prepare(*HeroDatabase::GetById(kDiza), HeroTalentTree::Defense, 0);
        order.parked = {.flow = "faction_talent", .action = "upgrade", .requestId = "old", .payload = payload};
        test::Await(TalentUpgrade::RunAsync(order));
        EXPECT_EQ(Outcome(), outcome);
    }
    EXPECT_EQ(Upgrades().Calls(), 1);
    EXPECT_EQ(Rank("Garrik"), 1);
    EXPECT_EQ(Rank(), 0);
}

// A rank asked for while the server could not answer is sent again from the journal, by the recovery in the background
// or by the next tap. Refused for good, it was never made, and the player, who was told that it was being confirmed, is
// told so and why; a refusal that proves nothing keeps it pending and quiet, and a rank the server already has was
// made.
TEST_F(TalentUpgradeTest, AReplayedRankThatTheServerRefusesSaysItWasNotMade) {
    const std::string undone =
        fmt::format("Upgrade undone: Diza's {} Rank 1. Not enough Dawn Seeds. What it cost is back.",
                    HeroTalentSystem::GetDefinition(HeroTalentTree::Defense, 0)->name);
    struct Case {
        const char* code;
        const char* message;
        bool told;
        bool settled;
    };
    // The first two messages differ only in the full stop, and both must give the same text, so
    // the stop is added only where it is missing.
    const Case cases[] = {{"not_enough_faction_tokens", "Not enough Dawn Seeds.", true, true},
                          {"talent_dependency_locked", "Not enough Dawn Seeds", true, true},
                          {"target_reached", "This talent already has that rank", false, true},
                          {"timeout", "The upgrade is still being confirmed.", false, false}};
    GoOnline();
    OpenTalents();
    int request = 0;
    for (const bool byTap : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(fmt::format("{} {}", byTap ? "tap" : "recovery", c.code));
            const TrustedUpgradeRequest parked{.schemaVersion = 4,
                                               .requestId = fmt::format("parked{}", ++request),
                                               .action = "talent_upgrade",
                                               .heroId = kDiza,
                                               .talentTree = "defense",
                                               .talentNode = 0,
                                               .targetLevel = 1};
            // Puts the request in the journal as if it had been sent and never answered; the
            // counter gives each of the eight rounds an id of its own.
            DurablePendingEconomy::Put("faction_talent", "upgrade", "Archer_01|defense|0", parked.requestId,
                                       ToJsonText(parked));
            Upgrades().AnswerWith([&](TrustedUpgradeRequest sent) {
                TrustedUpgradeResult refusal = Granted(sent);
                refusal.success = false;
                refusal.errorCode = c.code;
                refusal.errorMessage = c.message;
                return refusal;
            });
            // The log keeps the lines of earlier rounds, so the count is compared with the one
            // from before.
            const int told = test::TimesLogged("Upgrade undone");
            if (byTap) {
                test::Await(TalentUpgrade::RunAsync(
                    *TalentUpgrade::Prepare(*HeroDatabase::GetById("Garrik"), HeroTalentTree::Defense, 0)));
            } else {
                // Waits a second longer than the journal's grace period, so that the recovery
                // takes the request up.
                game.Wait(DurablePendingEconomy::ForegroundMutationGraceSeconds + 1);
                test::Await(DurableEconomyRecovery::RunAsync(false));
            }
            EXPECT_EQ(test::TimesLogged("Upgrade undone"), told + (c.told ? 1 : 0));
            if (c.told) EXPECT_TRUE(Sees(undone));
            EXPECT_EQ(DurablePendingEconomy::GetPending("faction_talent", "upgrade").has_value(), !c.settled);
            EXPECT_EQ(Rank(), 0);
            EXPECT_EQ(profile->GetItemCount(HeroTalentSystem::ElvesTokenKey), 3) << "nothing is spent";
            // The timeout case leaves its request pending, and it would get into the next round if
            // it were not resolved here.
            DurablePendingEconomy::Resolve("faction_talent", parked.requestId, {.committed = true});
            game.Wait(6);
        }
    }
}

TEST_F(TalentUpgradeTest, TheTabStaysShutUntilTheServerOpensTheFactions) {
    // Undoes what the constructor set, before the page opens; the tap on the tab then leaves STATS
    // active.
    profile->factionCampaignEnabled = false;
    GoOnline();
    OpenTalents();
    EXPECT_EQ(HeroDetailPanel::Instance()->ActiveTab(), HeroDetailPanel::DetailTabStats);
}

}  // namespace
}  // namespace qv
