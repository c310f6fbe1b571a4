/*
 * Checks that heroes whose shards suffice are unlocked without a tap. Offline, CheckNow unlocks
 * and saves on the device; online, it sends an unlock request and takes the hero from the profile
 * snapshot in the answer. The tests script the unlock operation before they call CheckNow, and
 * where an answer is held back they release it and step the frames so that it is handled. The
 * activated ids are collected through the HeroActivated event.
 */
#include <gmock/gmock.h>

#include "core/records/upgrade_records.h"
#include "heroes/hero_auto_activation.h"
#include "support/builders.h"
#include "support/scripted_backend.h"
#include "support/test_account.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv::test {
namespace {

using testing::ElementsAre;

class AutoActivation : public testing::Test {
protected:
    void SetUp() override {
        InstallHeroes({MakeHero("Diza"), MakeHero("Ruvo"), MakeHero("Divov")});
        profile->heroShards = {{"Ruvo", 10}};
        SignIn(backend, profile);
        HeroAutoActivation::HeroActivated().Subscribe(kForever,
                                                      [this](const std::string& id) { activated.push_back(id); });
    }

    // The answer to a successful unlock. Its snapshot lists Diza beside the new hero, because it
    // stands for the account's whole roster and not just for what changed.
    static HeroProgressionResult RuvoUnlocked() {
        const TrustedProfileSnapshot snapshot{.success = true, .ownedHeroes = {{"Diza_01"}, {"Ruvo_01"}}};
        return {
            .success = true, .heroId = "Ruvo_01", .trustedProfile = std::make_shared<TrustedProfileSnapshot>(snapshot)};
    }

    std::shared_ptr<ScriptedBackend> backend = std::make_shared<ScriptedBackend>();
    std::shared_ptr<PlayerProfile> profile = MakeProfile({"Diza_01"});
    // Bound to the backend's operation when the fixture is built, so it must stay declared after
    // backend.
    ScriptedOperation<HeroProgressionResult, HeroProgressionRequest>& unlock =
        backend->On(&IBackendService::RequestHeroProgression);
    std::vector<std::string> activated;
};

TEST_F(AutoActivation, OfflineUnlocksEveryAffordableHeroInCatalogueOrder) {
    backend->offline = true;
    // Diza has shards to spare but is already owned, so she is passed over. Ruvo comes before
    // Divov in the installed catalogue, whatever the order of the shards here. Divov's 12 shards
    // less the cost of 10 leave 2.
    profile->heroShards = {{"Divov", 12}, {"Diza", 50}, {"Ruvo", 10}};
    HeroAutoActivation::CheckNow();
    EXPECT_THAT(activated, ElementsAre("Ruvo_01", "Divov_01"));
    EXPECT_EQ(profile->GetShardCount("Divov"), 2);
    EXPECT_EQ(profile->ownedGear.size(), 12u);
    // One save for each of the two unlocks, and no request to the server.
    EXPECT_EQ(backend->On(&IBackendService::SavePlayerProfile).Calls(), 2);
    EXPECT_EQ(unlock.Calls(), 0);
}

TEST_F(AutoActivation, OnlineWaitsForTheServerOneCheckAtATime) {
    unlock.Hang();
    HeroAutoActivation::CheckNow();
    // The first check is still waiting for its answer, so this one must not send a second request.
    // The shards stay at 10 meanwhile, since nothing is spent ahead of the server's word.
    HeroAutoActivation::CheckNow();
    ASSERT_EQ(unlock.Calls(), 1);
    EXPECT_EQ(unlock.LastRequest().action, "unlock");
    EXPECT_EQ(profile->GetShardCount("Ruvo"), 10);

    unlock.Release(RuvoUnlocked());
    StepFrames();
    EXPECT_THAT(activated, ElementsAre("Ruvo_01"));
    EXPECT_TRUE(profile->OwnsHero("Ruvo"));
}

TEST_F(AutoActivation, RequestIdIsKeptUntilTheServerRefusesForGood) {
    unlock.Throw("socket closed");
    HeroAutoActivation::CheckNow();
    EXPECT_TRUE(WasLogged("[HeroAutoActivation] Check failed: socket closed"));
    for (const char* code : {"timeout", "not_enough_shards", "timeout"}) {
        unlock.AnswerOnce({.errorCode = code});
        HeroAutoActivation::CheckNow();
    }
    // Requests 0 and 1 end in a broken connection and a timeout, which leave open whether the
    // server acted, so request 2 repeats their id. It is refused for want of shards, which settles
    // the matter, and request 3 starts with a new id.
    EXPECT_EQ(unlock.Request(2).requestId, unlock.Request(0).requestId);
    EXPECT_NE(unlock.Request(3).requestId, unlock.Request(2).requestId);
    EXPECT_TRUE(activated.empty());
}

TEST_F(AutoActivation, AnswerForAnAccountThatLeftIsIgnored) {
    unlock.Hang();
    HeroAutoActivation::CheckNow();
    // The account changes while the request is under way, so the success that follows belongs to
    // someone else.
    backend->playerId = "player-2";
    unlock.Release(RuvoUnlocked());
    StepFrames();
    EXPECT_FALSE(profile->OwnsHero("Ruvo"));
    EXPECT_TRUE(activated.empty());
}

TEST_F(AutoActivation, SnapshotThatAddsNoHeroEndsTheCheck) {
    HeroProgressionResult result = RuvoUnlocked();
    // Takes Ruvo out of the snapshot again but leaves his ten shards, so he still looks affordable
    // after a successful answer. Trying again at once would go round without end; the single call
    // shows that the check stops.
    result.trustedProfile->ownedHeroes.pop_back();
    result.trustedProfile->heroShards = {{"Ruvo", 10}};
    unlock.Answer(result);
    HeroAutoActivation::CheckNow();
    EXPECT_EQ(unlock.Calls(), 1);
    EXPECT_TRUE(activated.empty());
}

}  // namespace
}  // namespace qv::test
