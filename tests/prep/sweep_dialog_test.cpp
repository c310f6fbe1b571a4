/*
 * Drives the sweep dialog through a simulated game and checks what the player reads on it against
 * what the profile gains or loses. Most tests choose a stage, open the dialog, press widgets by
 * name or label, and let game time pass so that the dialog can react. Server cases share one
 * scripted endpoint: a request is left hanging, the test acts in the meantime, and then releases
 * the answer. Level-up popups are a second state under test, since they must wait until the dialog
 * is done. The last part kills and restarts the whole game to check that a waiting level survives.
 */
#include "prep/sweep_dialog.h"

#include "app/game_services.h"
#include "app/global_escape_handler.h"
#include "base/clock.h"
#include "base/format.h"
#include "battle/rules/stage_reward_calculator.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "economy/durable_pending_economy.h"
#include "economy/player_level_manager.h"
#include "economy/player_level_popup_controller.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input.h"
#include "events/boss/rules/boss_definition.h"
#include "events/boss/rules/boss_reward_calculator.h"
#include "offers/welcome_offer_popup.h"
#include "platform/device.h"
#include "prep/prep_fixture.h"
#include "prep/sweep/sweep_forecast.h"
#include "prep/sweep/sweep_settlement.h"
#include "progression/mission_tracker.h"
#include "support/game_test.h"
#include "support/tracked_events.h"
#include "ui/common/overlay_registry.h"

namespace qv {
namespace {

class SweepDialogTest : public test::PrepTest {
protected:
    // Stage 2 of chapter 1 is cleared up front because it is the stage that Show opens by default.
    SweepDialogTest() { Clear(1, 2); }

    auto& Sweep() { return server->On(&IBackendService::RequestSweep); }
    void Show(const ChapterData* chapter = Story(1), int stage = 2) {
        Choose(chapter, stage);
        SweepDialog::Show(chapter->StageAt(stage), chapter->chapterNumber, stage);
        game.Wait(0.3);
    }
    // Leaves the request open: Hang keeps the call unanswered until Answer releases it, so a test
    // can press buttons or close the dialog in between. Hang has to come before the press, or the
    // request would meet whatever answer was scripted earlier.
    void SendToServer() {
        server->offline = false;
        Sweep().Hang();
        Show();
        Press("@Confirm");
    }
    // Releases the request left open by SendToServer or by a RETRY press, then gives the dialog a
    // second to handle the answer before the test looks at it.
    void Answer(ServerSweepResult answer) {
        Sweep().Release(std::move(answer));
        game.Wait(1);
    }
    // The gold shown on the result card and the gold of the profile snapshot are both 777, so a
    // test can check either one. The stage id must match the stage that was asked for; another one
    // makes an answer that the dialog will not settle.
    static ServerSweepResult Granted(std::string stageId = "1-2") {
        ServerSweepResult answer{.success = true, .stageId = stageId, .battlesRun = 1, .totalGold = 777};
        answer.trustedProfile = std::make_shared<TrustedProfileSnapshot>();
        answer.trustedProfile->success = true;
        answer.trustedProfile->gold = 777;
        return answer;
    }
    void PointAt(const std::string& path) {
        Input::Feed({.kind = InputEvent::Kind::PointerMove, .position = Scenes::Find(path)->WorldRect().Center()});
    }
};

TEST_F(SweepDialogTest, FourSweepsPayWhatTheDialogShowedAndOneLevelUpPopupFollows) {
    PlayerLevelPopupController::EnsureExists();
    int levelUpGold = 0;
    // A level-up pays gold into the same profile as the sweep. It is summed here so that it can be
    // subtracted before the balance is compared with the promised amount. A level without a reward
    // arrives as null and counts as 0.
    PlayerLevelManager::OnLeveledUp().Subscribe(GameServices::Instance(), [&](int, const PlayerLevelReward* reward) {
        levelUpGold += reward ? reward->gold : 0;
    });
    Open(Story(1));
    Press("@Stage_2");
    Press("SIMULATION");
    Press("@Tick_4");
    const std::string promised = TextAt("GoldSlot/Value");
    // A battle on this stage costs 4 energy, so four of them take 16 of the 30 the player has.
    EXPECT_TRUE(Sees("16 / 30"));
    Press("@Confirm");
    game.Wait(1);

    EXPECT_TRUE(Sees("4  BATTLES WON"));
    EXPECT_EQ(TextAt("Card_Gold/Value"), "+" + promised);
    // Without a level gained, the popup checks below would have nothing to wait for, so the test
    // stops here in that case.
    ASSERT_GT(profile->playerLevel, 1);
    EXPECT_EQ(Grouped(profile->gold - levelUpGold), promised);
    EXPECT_FALSE(PlayerLevelPopupController::IsShowing());
    Press("AWESOME!");
    EXPECT_TRUE(PlayerLevelPopupController::IsShowing());
    // Nothing may be left in the queue once the popup is up: several battles in one sweep lead to
    // a single popup.
    EXPECT_FALSE(PlayerLevelPopupController::HasPending());
}

// A level reached in a run that RUN AGAIN began waits, like any other, while the dialog stays open for more runs, and
// is shown once the player is done with the dialog, whichever way.
TEST_F(SweepDialogTest, ALevelReachedAfterRunAgainIsShownOnceTheDialogCloses) {
    PlayerLevelPopupController::EnsureExists();
    GlobalEscapeHandler::EnsureInstance("GlobalEscapeHandler");
    // Three ways to leave the result: its button, the back key, and going on to another setup that
    // is then cancelled. The third needs energy for one more battle, and 60 covers it: five
    // battles at 4 take 20 and leave 40.
    for (const char* done : {"tap AWESOME!", "back", "tap \"RUN AGAIN\" \n wait 0.3 \n tap CANCEL"}) {
        SCOPED_TRACE(done);
        // Put back on every pass, since the pass before ended at level 5. The experience is chosen
        // so that one battle stays short of the next level and four more reach it; the two asserts
        // on playerLevel hold that in place if the rewards change.
        profile->energy = 60;
        profile->playerLevel = 4;
        profile->experience = 1700;
        Open(Story(1));
        Press("@Stage_2");
        Press("SIMULATION");
        Press("@Tick_1");
        Press("@Confirm");
        ASSERT_EQ(profile->playerLevel, 4);
        Press("RUN AGAIN");
        Press("@Tick_4");
        Press("@Confirm");
        ASSERT_EQ(profile->playerLevel, 5);
        EXPECT_FALSE(PlayerLevelPopupController::IsShowing()) << "over the dialog";
        game.Run(done);
        game.Wait(0.5);
        EXPECT_FALSE(SweepDialog::IsShowing());
        EXPECT_TRUE(PlayerLevelPopupController::IsShowing());
        EXPECT_TRUE(Sees("YOU HAVE REACHED THE NEXT LEVEL!"));
        // The popup is dismissed before the next pass, which opens the stage screen again in the
        // same running game.
        Press("CONTINUE");
        game.Wait(2);
        Press("CONTINUE");
    }
}

// The round close of the frame does what CANCEL does before the battles, and what AWESOME! does after them.
TEST_F(SweepDialogTest, TheRoundCloseCancelsTheSetupAndEndsTheResult) {
    profile->energy = 30;
    Show();
    Press("@SetupGroup/Close");
    EXPECT_FALSE(SweepDialog::IsShowing());
    // Closing the setup costs nothing, while the close after the battles below must not give the
    // spent energy back.
    EXPECT_EQ(profile->energy, 30);
    Show();
    Press("@Confirm");
    game.Wait(1);
    ASSERT_TRUE(Sees("BATTLE WON"));
    Press("@ResultGroup/Close");
    EXPECT_FALSE(SweepDialog::IsShowing());
    EXPECT_LT(profile->energy, 30);
}

// The stage costs 4 energy a battle. With 3 the dialog does not open at all, and with 13 the limit
// is 13 / 4 = 3 battles.
TEST_F(SweepDialogTest, TheCountStaysWithinWhatThePlayerCanPay) {
    profile->energy = 3;
    Show();
    EXPECT_FALSE(SweepDialog::IsShowing());
    // A dialog that refused to open must not leave the level popups suspended, because no close
    // would follow to let them through again.
    EXPECT_FALSE(PlayerLevelPopupController::Suspended());
    EXPECT_TRUE(Sees("Not enough energy"));

    profile->energy = 13;
    Show();
    // A tick beyond the limit is refused with a message and leaves the count at 1; it does not
    // fall back to 3. Dragging the handle far past the end does stop at 3.
    Press("@Tick_4");
    EXPECT_TRUE(Sees("×1"));
    EXPECT_TRUE(Sees("Not enough Energy for 4 battles."));
    game.Drag("@Handle", {1200, 0});
    EXPECT_TRUE(Sees("×3"));
}

TEST_F(SweepDialogTest, ThePowerChipSaysLowInWordsAndNothingMoreWhenThereIsEnough) {
    Show();
    const std::string power = TextAt("PowerChip/Value");
    EXPECT_THAT(power, testing::Not(testing::HasSubstr("OK")));
    EXPECT_THAT(power, testing::Not(testing::HasSubstr("!")));
    const bool low = power.find("LOW") != std::string::npos;
    // Compares two booleans, so the value must have this colour exactly when the word LOW is
    // absent. The test therefore holds whether or not the default squad is strong enough.
    EXPECT_EQ(Widget(Scenes::Find("PowerChip/Value")).With<Text>().GetColor() == Color::Hex(0x6EE672), !low) << power;
}

TEST(SweepText, PowerIsAShortAmountNeverAboveTheSquads) {
    // Thousands are cut, not rounded: 12,960 reads 12K, because 13K would claim more power than
    // the squad has. The smaller amounts here are written out in full.
    const std::pair<int, const char*> cases[] = {{950, "950"}, {8'350, "8,350"}, {8'999, "8,999"}, {12'960, "12K"}};
    for (const auto& [power, text] : cases) EXPECT_EQ(SweepText::FormatPower(power), text) << power;
}

TEST_F(SweepDialogTest, SixteenBattlesNeedASecondTapInTime) {
    profile->energy = 100;
    Show();
    Press("@Tick_16");
    Press("@Confirm");
    // Longer than the time allowed for the second tap, so the next press counts as a first one
    // again and the energy stays at 100. The third press comes at once and starts the battles.
    game.Wait(2.5);
    Press("@Confirm");
    EXPECT_EQ(profile->energy, 100);
    Press("TAP TO CONFIRM");
    EXPECT_TRUE(Sees("16  BATTLES WON"));
}

TEST_F(SweepDialogTest, ABossIsSweptOnTheDeviceAndRunAgainReopensIt) {
    const BossDefinition* boss = BossDatabase::GetById("IceGolem");
    profile->playerLevel = 100;
    // Enough for five battles: four in the first sweep, and one for the run that RUN AGAIN starts,
    // after which nothing is left.
    profile->energy = boss->energyCost * 5;
    int stagesReported = 0;
    // Declared after stagesReported, so it is destroyed before the counter that the callback
    // writes to.
    const Lifetime listener;
    MissionTracker::Reported().Subscribe(listener, [&](MissionEvent event, int amount) {
        if (event == MissionEvent::StageCleared) stagesReported += amount;
    });
    SweepDialog::ShowForBoss(boss, 3);
    game.Wait(0.3);
    Press("@Tick_4");
    Shot("sweep_boss");
    Press("@Confirm");
    // Read straight after the press, with no waiting and no server answer scripted: the boss sweep
    // is paid and settled on the spot.
    EXPECT_EQ(profile->energy, boss->energyCost);
    EXPECT_EQ(profile->gold, 4 * BossRewardCalculator::GetGoldReward(3));
    EXPECT_TRUE(profile->IsStageCleared("Boss_IceGolem_3"));
    EXPECT_EQ(stagesReported, 1) << "four runs of one boss stage count once";

    // Finds the button anew at each call instead of keeping a pointer, since the dialog goes back
    // to its setup and returns to the result between the checks.
    const auto runAgainFace = [] { return Widget(Scenes::Find("RunAgain")).With<Image>().GetSprite().Name(); };
    EXPECT_THAT(runAgainFace(), testing::Not(testing::HasSubstr("gray")));
    Press("RUN AGAIN");
    EXPECT_TRUE(Sees(boss->displayName));
    Press("@Confirm");
    // With no energy for one more battle, RUN AGAIN wears the gray face and says so, and the result stays.
    EXPECT_THAT(runAgainFace(), testing::HasSubstr("gray"));
    Press("RUN AGAIN");
    EXPECT_TRUE(Sees("Not enough energy"));
    EXPECT_TRUE(Sees("BATTLE WON"));
    Shot("sweep_run_again_short");
    // The energy is written directly into the profile and the dialog is not told, so it has to
    // notice the change by itself within the 0.2 seconds.
    profile->energy = boss->energyCost;
    game.Wait(0.2);
    EXPECT_THAT(runAgainFace(), testing::Not(testing::HasSubstr("gray"))) << "once the energy is back";
}

TEST_F(SweepDialogTest, AFactionSweepNeedsTheServer) {
    profile->factionOrders = 3;
    Show(Faction(21), 10);
    EXPECT_TRUE(Sees("VAELITH SHARDS"));
    // The server is still offline here. The refusal leaves the dialog open, so the same button can
    // be pressed again once the server is reachable.
    Press("@Confirm");
    EXPECT_TRUE(Sees("requires a server connection"));

    ServerSweepResult answer = Granted("21-10");
    answer.shardsEarned = {{"Vaelith", 1}, {"Diza", 2}, {"Seraphine", 1}, {"Kragg", 3}};
    answer.materialsEarned = {{"UpgradeStardust", 2}, {"UpgradeMythrilShard", 5}};
    answer.rareTomesEarned = answer.factionOrdersSpent = answer.factionTokensEarned = 1;
    answer.factionTokenItemTypeName = "FactionTokenValorMark";
    // Both win counts are 4, yet the line must read 3/4 and not 4/4, next to the one mark that was
    // earned.
    answer.factionWinsTowardNext = answer.factionWinsRequired = 4;
    server->offline = false;
    Sweep().Answer(answer);
    Press("@Confirm");
    game.Wait(3);
    EXPECT_TRUE(Sees("1 WAR ORDER USED  •  VALOR MARK: 3/4 WINS  •  +1 VALOR MARK"));
    Shot("sweep_faction");
}

TEST_F(SweepDialogTest, TheServerIsAskedOnceAndItsAnswerApplied) {
    SendToServer();
    // Neither moving the count nor pressing the busy button may send a second request while the
    // first is open.
    Press("@Tick_2");
    Press("PROCESSING");
    EXPECT_EQ(Sweep().Calls(), 1);
    EXPECT_EQ(Sweep().LastRequest().stageId, "1-2");
    Answer(Granted());
    EXPECT_EQ(profile->gold, 777);
    EXPECT_EQ(TextAt("Card_Gold/Value"), "+777");
}

TEST_F(SweepDialogTest, AnAnswerThatSettlesNothingOffersARetry) {
    // In order: an empty answer, a timeout with its own text, a success for a different stage, and
    // a success without a profile snapshot. The last two show that the success flag alone is not
    // enough to change the profile.
    const std::pair<ServerSweepResult, const char*> cases[] = {
        {{}, "Simulation could not be verified."},
        {{.errorCode = "timeout", .errorMessage = "Sweep verification timed out"}, "Sweep verification timed out"},
        {Granted("1-1"), "being reconciled"},
        {{.success = true, .stageId = "1-2"}, "could not be applied"},
    };
    SendToServer();
    for (const auto& [answer, message] : cases) {
        Answer(answer);
        EXPECT_TRUE(Sees(message));
        EXPECT_EQ(TextAt("Confirm"), "RETRY");
        EXPECT_EQ(profile->gold, 0);
        // Sends the request again and leaves it hanging for the next case. After the last case one
        // request is still open, which the empty answer below releases before the endpoint is
        // switched to throwing.
        Press("@Confirm");
    }
    Answer({});
    const test::TrackedEvents events;
    Sweep().Throw();
    Press("@Confirm");
    EXPECT_TRUE(Sees("Connection interrupted"));
    EXPECT_TRUE(test::WasLogged("[SweepDialog] Verified sweep failed: "));
    EXPECT_EQ(events.Last("sweep_dialog_exception")["dialog_closed"], false);
    EXPECT_FALSE(events.Last("sweep_dialog_exception")["message"].AsString().empty());
}

TEST_F(SweepDialogTest, TheJournalWinsOverTheDialogsMemoryOfAPendingSweep) {
    // NextRequest takes the journal entry, the dialog's remembered request, the stage and the
    // count. With neither of the first two it makes a fresh request; an empty result means that
    // the sweep may not be sent.
    const SweepRequest first = *SweepSettlement::NextRequest(std::nullopt, std::nullopt, "3-7", 4);
    const DurablePendingEconomy::Entry pending{.requestId = first.requestId, .payload = ToJsonText(first)};
    const SweepRequest other{.requestId = "remembered", .stageId = "3-8", .count = 1};
    EXPECT_EQ(ToJsonText(*SweepSettlement::NextRequest(pending, other, "3-7", 4)), pending.payload);
    // A pending sweep of 3-7 with 4 battles blocks a different count as well as a different stage.
    // A remembered request follows the same rule when the journal is empty.
    EXPECT_FALSE(SweepSettlement::NextRequest(pending, std::nullopt, "3-7", 5));
    EXPECT_FALSE(SweepSettlement::NextRequest(pending, std::nullopt, "3-8", 4));
    EXPECT_EQ(SweepSettlement::NextRequest(std::nullopt, other, "3-8", 1)->requestId, "remembered");
    EXPECT_FALSE(SweepSettlement::NextRequest(std::nullopt, other, "3-8", 2));
    EXPECT_NE(SweepSettlement::NextRequest(std::nullopt, std::nullopt, "3-8", 1)->requestId, first.requestId);
}

TEST_F(SweepDialogTest, ATimedOutSweepIsRetriedUnderItsOwnRequestIdAndCannotBeChangedFirst) {
    SendToServer();
    // A timeout does not tell whether the server already ran the sweep, so the retry has to carry
    // the same id for the server to recognise it.
    const std::string sent = Sweep().LastRequest().requestId;
    Answer({.errorCode = "timeout", .errorMessage = "Sweep verification timed out"});
    EXPECT_EQ(TextAt("Confirm"), "RETRY");

    Press("@Tick_2");
    Press("@Confirm");
    EXPECT_TRUE(Sees("Retry the pending simulation before changing it."));
    EXPECT_EQ(Sweep().Calls(), 1);

    // Back to the count that was sent, which lifts the refusal.
    Press("@Tick_1");
    Press("@Confirm");
    EXPECT_EQ(Sweep().Calls(), 2);
    EXPECT_EQ(Sweep().LastRequest().requestId, sent);
    Answer(Granted());
    EXPECT_EQ(profile->gold, 777);

    Press("AWESOME!");
    profile->energy = 30;
    // Once the first sweep is settled its id is used up. This second request is left hanging
    // across the account change below.
    SendToServer();
    const std::string next = Sweep().LastRequest().requestId;
    EXPECT_NE(next, sent);
    // Another account has neither the dialog's memory nor the journal of the first one.
    SweepDialog::ResetForAccountChange();
    DurablePendingEconomy::ResetForAccountChange();
    profile->playerId = server->playerId = "player-2";
    SignIn(server, profile);
    // Releases the first account's request after the second has signed in. The late answer must
    // not leave its id behind as something for the new account to retry.
    Answer({.errorCode = "timeout"});
    SendToServer();
    EXPECT_NE(Sweep().LastRequest().requestId, next);
}

TEST_F(SweepDialogTest, AnAnswerCountsAfterClosingButNotAfterAnAccountChange) {
    SendToServer();
    SweepDialog::ResetForAccountChange();
    // The account was reset while the request was open, so its 777 gold must reach nobody. Closing
    // with CANCEL further down is different: the sweep still belongs to the player and is paid
    // with a toast.
    Answer(Granted());
    EXPECT_EQ(profile->gold, 0);
    EXPECT_FALSE(PlayerLevelPopupController::Suspended());

    SendToServer();
    Press("CANCEL");
    Answer(Granted());
    EXPECT_EQ(profile->gold, 777);
    EXPECT_TRUE(Sees("Simulation complete - rewards added."));
}

TEST_F(SweepDialogTest, ATooltipSurvivesTheFadeOfTheOneBefore) {
    Show();
    PointAt("GoldSlot");
    game.Wait(0.2);
    PointAt("RewardLabel");
    // Short enough to fall within the fade of the gold tooltip. When that fade ends it must not
    // take the newer shard tooltip with it.
    game.Wait(0.05);
    PointAt("ShardSlot");
    game.Wait(0.3);
    EXPECT_TRUE(Sees("Defeating enemies can drop shards"));
    Shot("sweep_tooltip");
    PointAt("RewardLabel");
    game.Wait(0.2);
    EXPECT_EQ(Scenes::Find("Tooltip"), nullptr);
}

TEST_F(SweepDialogTest, AFingerMustHoldForATooltip) {
    // On a touch device the tooltip waits for a held finger: nothing after 0.3 seconds, shown by
    // 0.6. No pointer-up is sent, so the finger stays down throughout.
    Device::Facts().platform = RuntimePlatform::Android;
    Show();
    Input::Feed({.kind = InputEvent::Kind::PointerDown, .position = Scenes::Find("XpSlot")->WorldRect().Center()});
    game.Wait(0.3);
    EXPECT_FALSE(Sees("Player XP"));
    game.Wait(0.3);
    EXPECT_TRUE(Sees("Player XP"));
}

TEST_F(SweepDialogTest, ForecastsTurnFromOddsToAmounts) {
    SweepTarget target{.stage = PreviewedStage(Story(1)->StageAt(10), 1, 10)};
    target.stage->rewards.gold = 500;
    target.stage->rewards.shardChance = 0.2f;
    // At a chance of 0.2 the expected shards are 0.8 for 4 battles, still shown as odds, and 1.0
    // for 5, the first shown as an amount. 8 battles give 1.6, rounded to 2, and 21 give 4.2,
    // rounded to 4. Gold is cut instead: 21 x 500 = 10,500 reads 10K.
    const std::tuple<int, const char*, const char*> cases[] = {
        {4, "2,000", "+? 20%"}, {5, "2,500", "ABOUT 1"}, {8, "4,000", "ABOUT 2"}, {21, "10K", "ABOUT 4"}};
    for (const auto& [count, gold, shards] : cases) {
        EXPECT_EQ(SweepForecast::For(target, count).gold.value, gold);
        EXPECT_EQ(SweepForecast::For(target, count).shards.value, shards);
    }
}

TEST_F(SweepDialogTest, TheMaterialEstimateComesFromTheRulesThatPay) {
    // A boss stage of chapter 2 pays twice 2 to 4 iron ore and a quarter of its stage number: 10 a battle.
    const SweepTarget boss{.stage = PreviewedStage(Story(2)->StageAt(10), 2, 10)};
    // On average 2 x (3 + 2) = 10 ore a battle, where 2 is the whole part of 10 / 4, so 16 battles
    // come to 160.
    EXPECT_EQ(SweepForecast::For(boss, 16).materials.value, "ABOUT 160");
    int paid = 0;
    // Rolls 50 sweeps of 16 battles with the paying rules and compares the average sweep with the
    // estimate. The tolerance of 8 is 5% of 160, which leaves room for chance but not for a
    // different formula.
    for (int battle = 0; battle < 16 * 50; ++battle)
        paid += StageRewardCalculator::ComputeMaterialDrops(2, 10, true).front().amount;
    EXPECT_NEAR(paid / 50.0, 160, 8);
}

// A level reached in a run that RUN AGAIN began waits for the dialog to close; a game killed before that shows it at
// the next start, and once it has been seen, never again.
class SweepLevelAfterAKill : public test::GameTest {};

TEST_F(SweepLevelAfterAKill, IsShownAtTheNextStartAndOnlyOnce) {
    Launch(
        [&] {
            PlayerProfile& player = BootPastTheTutorial();
            // The progress is written straight into the profile, and SavePlayer follows before the
            // stage screen is loaded, so no battle has to be fought first.
            for (const char* stage : {"1-1", "1-2", "1-3", "1-4"}) player.ApplyVerifiedStageProgress(stage, 3);
            player.playerLevel = 4;
            player.experience = 1700;
            player.energy = 36;
            GameServices::SavePlayer();
            game.Run("load StageSelect \n wait 2 \n tap @Stage_4 \n wait 1 \n tap @SweepButton \n wait 1 \n "
                     "tap @Tick_1 \n tap @Confirm \n wait 2");
            // The first battle must stay below level 5, so that the level falls in the run that
            // RUN AGAIN began.
            ASSERT_EQ(GameServices::Player()->playerLevel, 4);
            game.Run("tap \"RUN AGAIN\" \n wait 1 \n tap @Tick_1 \n tap @Confirm \n wait 2");
            ASSERT_EQ(GameServices::Player()->playerLevel, 5);
            EXPECT_TRUE(SweepDialog::IsShowing());
            EXPECT_FALSE(PlayerLevelPopupController::IsShowing());
        },
        Ending::Kill);
    Launch([&] {
        // On the next day, when the login rewards are due too.
        Clock::Advance(TimeSpan::FromDays(1));
        Boot();
        game.Run("until-scene MainMenu 30 \n wait 3");
        EXPECT_TRUE(Sees("YOU HAVE REACHED THE NEXT LEVEL!"));
        game.Wait(2);
        Shot("sweep_level_after_a_kill");
        EXPECT_FALSE(WelcomeOfferPopup::IsOpen()) << "one popup at a time";
        EXPECT_FALSE(OverlayRegistry::AnyOpen({OverlayKind::DailyRewardPopup, OverlayKind::DailyRewardSequence}));
        game.Run("tap CONTINUE \n wait 1");
        EXPECT_FALSE(PlayerLevelPopupController::IsShowing());
    });
    // A third start, after the popup was seen and dismissed, finds it neither on screen nor in the
    // queue.
    Launch([&] {
        Boot();
        game.Run("until-scene MainMenu 30 \n wait 3");
        EXPECT_FALSE(PlayerLevelPopupController::IsShowing() || PlayerLevelPopupController::HasPending());
    });
}

}  // namespace
}  // namespace qv
