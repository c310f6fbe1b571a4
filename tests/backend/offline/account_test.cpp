/*
 * Exercises the offline account from sign-in to battles, with the stored preferences as the state
 * that outlives each session. Most tests change or damage that store, restart the game and check
 * which profile comes back and what recovery the player is told of. OfflineBattles begins and
 * submits battles through the same backend, checking squad rules, first clears and event score. A
 * recovery is reported once, so the order of the TakeProfileRecovery calls matters.
 */
#include <gtest/gtest.h>

#include "backend/offline/local_limited_progress_event_state.h"
#include "backend/offline/local_profile_store.h"
#include "base/asset_files.h"
#include "base/collections.h"
#include "base/json.h"
#include "core/records/account_records.h"
#include "core/records/referral_records.h"
#include "core/records/shop_records.h"
#include "core/records/title_config.h"
#include "core/records/upgrade_records.h"
#include "economy/energy_manager.h"
#include "platform/prefs.h"
#include "platform/prefs_file.h"
#include "support/offline_game.h"
#include "support/temp_folder.h"
#include "support/test_log.h"

namespace qv {
namespace {

TEST(OfflineAccount, TheGuestAndItsProfileSurviveARestart) {
    // This backend is gone after the statement; the game below finds the same guest through what
    // was stored.
    const AuthResult first = LocalMockBackend().LoginWithGoogle("").Result();
    // The id is 18 characters long: the 6 of the prefix and 12 more.
    EXPECT_TRUE(first.isNewPlayer && first.playerId.starts_with("guest_") && first.playerId.size() == 18);
    // A fresh backend has no signed-in player, even though a guest is already stored.
    EXPECT_EQ(LocalMockBackend().TryChangeDisplayName("Robin").Result().errorCode, "NotAuthenticated");

    test::OfflineGame game;
    EXPECT_FALSE(game.backend->LoginAsGuest().Result().isNewPlayer);
    // Names are trimmed before they are measured and kept: this one counts as two characters, and
    // the next is stored without its spaces.
    EXPECT_EQ(game.backend->TryChangeDisplayName(" ab ").Result().errorCode, "TooShort");
    EXPECT_TRUE(game.backend->TryChangeDisplayName(" Robin ").Result().success);
    game.Restart();
    EXPECT_EQ(game.profile->playerId, first.playerId);
    EXPECT_EQ(game.profile->displayName, "Robin");
    EXPECT_EQ(game.backend->TakeProfileRecovery(), ProfileRecovery::None);
}

TEST(OfflineAccount, AnUnreadableProfileIsSetAsideAndAnEarlierVersionsLastGoodCopyRestored) {
    test::OfflineGame game;
    // Valid JSON whose gold is text, so it parses but does not read as a profile.
    const auto corrupt = [](const char* key) {
        Prefs::SetString(key, R"({"gold":"lots"})");
        Prefs::Save();
    };
    // The copy must be made before the profile is damaged, or there would be nothing good to
    // restore.
    Prefs::SetString(LocalMockBackend::kLastGoodProfileKey, Prefs::GetString(LocalMockBackend::PROFILE_KEY));
    corrupt(LocalMockBackend::PROFILE_KEY);
    game.Restart();
    EXPECT_EQ(game.profile->ownedHeroes.size(), 3u);
    EXPECT_EQ(game.backend->TakeProfileRecovery(), ProfileRecovery::RestoredLastGoodCopy);
    // Taking the recovery clears it, so the player is told once.
    EXPECT_EQ(game.backend->TakeProfileRecovery(), ProfileRecovery::None);
    // The profile that took its place is newer, and is written once.
    EXPECT_FALSE(Prefs::HasKey(LocalMockBackend::kLastGoodProfileKey));

    // With both copies damaged a new profile starts; its empty hero list tells it from the
    // restored one, which had 3 heroes.
    corrupt(LocalMockBackend::PROFILE_KEY);
    corrupt(LocalMockBackend::kLastGoodProfileKey);
    game.Restart();
    EXPECT_TRUE(game.profile->ownedHeroes.empty());
    EXPECT_EQ(game.backend->TakeProfileRecovery(), ProfileRecovery::StartedAnew);

    // The new profile was stored, so another restart has nothing to recover.
    game.Restart();
    EXPECT_EQ(game.backend->TakeProfileRecovery(), ProfileRecovery::None);
    // Each of the three damaged texts is still kept under some key: one from the first round and
    // two from the second, none overwriting another.
    EXPECT_EQ(
        CountIf(Prefs::Keys(), [](const std::string& key) { return Prefs::GetString(key) == R"({"gold":"lots"})"; }),
        3);
}

TEST(OfflineAccount, AProfileThatTheFileLostOrCannotReadIsTakenFromTheSecondCopyAndThePlayerTold) {
    // The empty optional stands for a profile missing from the file, the text for one that is
    // there but does not read.
    for (const std::optional<PrefsFile::Value>& damage : {std::optional<PrefsFile::Value>(), {R"({"gold":"lots"})"}}) {
        const test::TempFolder folder;
        ASSERT_EQ(Prefs::Open(folder.Path()).error, "");
        test::OfflineGame game;
        // An unusual amount, so that the restored copy can't be mistaken for a fresh profile.
        game.profile->gold = 4321;
        ASSERT_TRUE(LocalProfileStore::Save(*game.profile));
        // With the store closed, the damage goes into the file itself and the reopened store has
        // to cope with it.
        Prefs::Close();
        PrefsFile(folder.Path() + "/prefs.sqlite").Commit({{LocalMockBackend::PROFILE_KEY, damage}});

        ASSERT_EQ(Prefs::Open(folder.Path()).error, "");
        game.Restart();
        EXPECT_EQ(game.profile->gold, 4321);
        EXPECT_EQ(game.backend->TakeProfileRecovery(), ProfileRecovery::RestoredLastGoodCopy);
        EXPECT_EQ(Prefs::RecoveryNotice(), "Your latest save could not be read, so the last good copy was restored.");
        // Damaged text is set aside under its own key; a missing profile leaves nothing to set
        // aside.
        if (damage)
            EXPECT_EQ(Prefs::GetString(LocalMockBackend::PROFILE_KEY + std::string(".unreadable")),
                      R"({"gold":"lots"})");
        // The store must let go of the file before the temporary folder is destroyed at the end of
        // the round.
        Prefs::Close();
    }
}

TEST(OfflineAccount, AProfileLostEverywhereStartsAnewAndThePlayerIsTold) {
    test::OfflineGame game;
    // Deleting through Prefs, unlike the direct write to the file in the test above, leaves no
    // second copy to restore from.
    Prefs::DeleteKey(LocalMockBackend::PROFILE_KEY);
    Prefs::Save();
    game.Restart();
    EXPECT_TRUE(game.profile->ownedHeroes.empty());
    EXPECT_EQ(game.backend->TakeProfileRecovery(), ProfileRecovery::StartedAnew);
    EXPECT_EQ(Prefs::RecoveryNotice(), "Your saved progress could not be found, so a new game was started.");
}

// A new player killed before the game saved anything after their sign-in had no progress to lose.
TEST(OfflineAccount, ANewPlayerKilledRightAfterSigningInIsNotToldOfALoss) {
    const std::string playerId = LocalMockBackend().LoginAsGuest().Result().playerId;
    // Drops whatever sign-in had not yet saved. The player id outlives this, as the next session
    // shows, so a known id without saved progress must not count as a loss.
    Prefs::DiscardUnsaved();

    test::OfflineGame game;
    EXPECT_EQ(game.profile->playerId, playerId);
    EXPECT_EQ(game.backend->TakeProfileRecovery(), ProfileRecovery::None);
    EXPECT_EQ(Prefs::RecoveryNotice(), "");
}

TEST(OfflineAccount, AFailedSaveIsReported) {
    test::OfflineGame game;
    ++game.profile->gold;
    // The switch is static and outlasts a single call, so it has to be turned off again before the
    // last save can succeed.
    Prefs::SimulateFullDisk(true);
    EXPECT_FALSE(game.backend->SavePlayerProfile(game.profile).Result());
    EXPECT_FALSE(game.backend->SaveDefenseTeam(game.squad).Result());
    Prefs::SimulateFullDisk(false);
    EXPECT_TRUE(game.backend->SavePlayerProfile(game.profile).Result());
}

TEST(OfflineAccount, RefusalsEchoTheirRequest) {
    LocalMockBackend backend;
    // The request names no gear slot, so the refusal carries -1 for it, while the id and skill
    // index come back as sent.
    const auto upgrade = backend.RequestTrustedUpgrade({.requestId = "r1", .skillIndex = 2}).Result();
    EXPECT_EQ(std::tuple(upgrade.success, upgrade.requestId, upgrade.skillIndex, upgrade.gearSlot, upgrade.errorCode),
              std::tuple(false, "r1", 2, -1, "local_mock"));
    EXPECT_EQ(backend.GetDailyMarket().Result().message, "Local mock uses the offline daily-market implementation");
    // The invitee reference is not echoed letter for letter: it comes back in upper case.
    EXPECT_EQ(backend.ClaimReferralMilestoneAsync({.inviteeReference = "ab"}).Result().inviteeReference, "AB");
    // The query succeeds although the program is off, and exactly one milestone is marked as the
    // final one.
    const ReferralProgramResult program = backend.GetReferralProgramAsync().Result();
    EXPECT_TRUE(program.success && !program.enabled);
    EXPECT_EQ(CountIf(program.milestones, [](const auto& milestone) { return milestone.finalReward; }), 1);
}

class OfflineBattles : public testing::Test {
protected:
    // True only if the battle is accepted and the backend has written a local ticket into the
    // shared submission, which is why the pointer is kept here.
    bool Begin(std::string stageId, std::vector<std::string> heroIds = {}) {
        auto submission = std::make_shared<BattleSubmission>();
        submission->stageId = std::move(stageId);
        submission->heroInstanceIds = std::move(heroIds);
        return game.backend->BeginBattle(submission).Result() && submission->ticket.starts_with("local-");
    }

    // Sends a new submission that doesn't carry the ticket from Begin; a test that needs an
    // approved battle calls Begin first with the same stage id.
    BattleResult Submit(BattleSubmission submission) {
        return game.backend->SubmitBattleResult(std::make_shared<BattleSubmission>(std::move(submission))).Result();
    }

    int ExpeditionScore() const { return LocalLimitedProgressEventState::GetStatus(game.profile->playerId).score; }

    test::OfflineGame game;
};

TEST_F(OfflineBattles, FactionStagesNeedAnOwnedSquadOfTheirFaction) {
    // An ordinary stage starts without any heroes named; the faction stages below do not.
    EXPECT_TRUE(Begin("3-5"));
    EXPECT_TRUE(Begin("21-3", game.squad));
    // Stage ids are matched strictly: a leading zero is refused, and so is a stage number of 11.
    EXPECT_FALSE(Begin("21-03", game.squad));
    EXPECT_FALSE(Begin("21-11", game.squad));
    // Naming one owned hero twice does not make a squad.
    EXPECT_FALSE(Begin("21-3", {"Ada_01", "Ada_01"}));
    // The squad that chapter 21 accepts is of the wrong faction for chapter 22.
    EXPECT_FALSE(Begin("22-3", game.squad));
    EXPECT_FALSE(Begin("22-3", {"Dunn_01"}));
}

TEST_F(OfflineBattles, AVictoryIsAFirstClearUntilTheStageHasProgress) {
    // Two living heroes earn two stars.
    const BattleResult won = Submit({.stageId = "1-1", .victory = true, .livingHeroes = 2});
    EXPECT_EQ(std::tuple(won.firstClear, won.starsEarned, won.tutorialAdvanceToStep), std::tuple(true, 2, 50));
    // A defeat is no first clear and earns no stars, but still pays gold and experience.
    const BattleResult lost = Submit({.stageId = "1-1"});
    EXPECT_EQ(std::tuple(lost.firstClear, lost.starsEarned, lost.goldEarned, lost.xpEarned),
              std::tuple(false, 0, 50, 25));

    // Stars on the profile are what end the first clear, so they are set by hand here.
    game.profile->SetStarsForStage("1-1", 1);
    EXPECT_FALSE(Submit({.stageId = "1-1", .victory = true}).firstClear);
    // The hard stage has progress of its own: the star on 1-1 does not count against it, though
    // the submission names 1-1 for analytics.
    const BattleResult hard = Submit({.stageId = "Hard_1-1",
                                      .victory = true,
                                      .analyticsGameplayStageId = "1-1",
                                      .analyticsProgressionStageId = "hard-key"});
    EXPECT_TRUE(hard.firstClear);
    EXPECT_GT(hard.goldEarned, won.goldEarned);
}

TEST_F(OfflineBattles, EachApprovedBattleFeedsTheExpeditionOnce) {
    Begin("Hard_2-1");
    // A defeat scores too. The second submission has no begun battle left to use up, so the score
    // stays at 8.
    Submit({.stageId = "Hard_2-1"});
    Submit({.stageId = "Hard_2-1"});
    EXPECT_EQ(ExpeditionScore(), 8);
    Begin("3-5");
    Submit({.stageId = "3-5", .victory = true});
    EXPECT_EQ(ExpeditionScore(), 8 + EnergyManager::StageCost(3));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(OfflineAccount, TheNewsIsTheTitleDataThatTheServiceServes) {
    const auto config = LocalMockBackend().FetchTitleConfig().Result();
    // Stops the test here when there is no config, because the pointer is followed below.
    ASSERT_TRUE(config);
    const std::string notes =
        Json::Parse(*AssetFiles::Read("data/Service/title_data.json"))->operator[]("patch_notes").AsString();
    // Without this, missing notes on both sides would compare as equal.
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(config->balanceValues.at("patch_notes"), notes);
}

}  // namespace
}  // namespace qv
