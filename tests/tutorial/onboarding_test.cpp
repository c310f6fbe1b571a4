/*
 * Checks when the lessons after the first battle become due, whom they belong to and what ends
 * them, mostly by asking the onboarding rules directly instead of playing battles. The fixture
 * signs a player in, and a test then edits that player's profile in place; the rules read the
 * change at the next question. Sessions, device preferences and title data count as well, so a
 * test sets these up before it asks. Where a lesson has something to show, the test builds a bare
 * screen for it, taps the guide and looks at the tracked events for what was reported.
 */
#include "analytics/retention_telemetry.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "campaign/rules/chapter_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/starter_gear_granter.h"
#include "core/records/title_config.h"
#include "economy/skill_upgrade_manager.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "platform/prefs.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dedadev_squad_tutorial.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/early_retention_onboarding.h"
#include "tutorial/energy_onboarding.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/onboarding_gate.h"
#include "tutorial/shop_onboarding.h"
#include "tutorial/skill_onboarding.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_hints.h"
#include "tutorial/tutorial_popup.h"

namespace qv {
namespace {

using OnboardingGate::Beat;
namespace Early = EarlyRetentionOnboarding;
namespace Factions = FactionTalentOnboarding;

// Diza in her starter gear, with the tutorial behind her. The scenes that the lessons lead to are empty.
class OnboardingTest : public test::SignedInGameTest {
protected:
    OnboardingTest() {
        SignInAs("player-1");
        for (const char* scene :
             {SceneLoader::SCENE_STAGESELECT, SceneLoader::SCENE_HEROCOLLECTION, SceneLoader::SCENE_FACTIONS}) {
            Scenes::Register(scene, [] {});
        }
    }

    // Makes a new profile on each call, so edits made to the last one are gone, even for the same
    // id. What a lesson still knows after a second sign-in was therefore kept outside the profile.
    // The profile and the backend must carry the same id.
    void SignInAs(const std::string& playerId) {
        profile = test::MakeProfile({"Archer_01"});
        profile->playerId = backend->playerId = playerId;
        profile->tutorialComplete = true;
        profile->tutorialStep = 100;
        profile->gold = 100'000;
        profile->AddItem("UpgradeIronOre", 100);
        profile->clearedStages = {"1-1", "1-2"};
        StarterGearGranter::GrantStarterGearAndRelic(*profile, "Archer_01");
        test::SignIn(backend, profile);
    }

    // The config is built afresh and holds this key alone, so a second call drops the key set by
    // the first.
    void SetTitleData(const std::string& key, const std::string& value) {
        auto config = std::make_shared<TitleConfig>();
        config->balanceValues[key] = value;
        GameServices::Instance()->AdoptAccount(backend, profile, config);
    }

    // Joining takes two things: the assignment on the profile and the switch in the title data.
    // The switch is given as " ON " so that capitals and blanks round the word are covered too.
    void JoinExperiment(const std::string& experimentId, const std::string& featureKey, const std::string& titleKey) {
        profile->retentionExperiments.push_back(
            {experimentId, featureKey, "treatment_v1", "assignment-0123456789", "2026-12-01T00:00:00.000Z"});
        SetTitleData(titleKey, " ON ");
    }

    // Makes the player one who has come back. Deferred introductions hold off during the first
    // session, so a test that needs one calls this before it asks.
    static void StartSecondSession() {
        RetentionTelemetry::BeginSession();
        RetentionTelemetry::ResetForAccountChange();
        RetentionTelemetry::BeginSession();
    }

    // Needs a helmet on the profile, which the starter gear provides. The level rises before the
    // notice goes out, so the lesson finds the upgrade already made.
    void UpgradeGear() {
        ++FindBy(profile->ownedGear, &OwnedGearData::slot, GearSlot::Helmet)->level;
        GearOnboarding::NotifyUpgradePerformed();
    }

    // A member, so it exists before the constructor's body signs the player in.
    test::TrackedEvents events;
};

TEST_F(OnboardingTest, OneDeferredIntroductionStartsInARunFromTheSecondSessionOn) {
    profile->clearedStages = {"1-3", "1-4", "1-10", "2-10"};
    // Energy this low makes its introduction due even in the first session, while the shop and the
    // arena still wait.
    profile->energy = 9;
    EXPECT_FALSE(ShopOnboarding::IsPending());
    EXPECT_FALSE(ArenaOnboarding::IsIntroPending());
    EXPECT_TRUE(EnergyOnboarding::IsIntroPending());

    StartSecondSession();
    EXPECT_TRUE(ShopOnboarding::IsPending());
    OnboardingGate::NotifyBeatStarted(Beat::Roulette);
    // The second notice for the same beat must report nothing new.
    OnboardingGate::NotifyBeatStarted(Beat::Roulette);
    EXPECT_EQ(events.Count("onboarding_beat_started"), 1);
    EXPECT_TRUE(OnboardingGate::IsRouletteIntroPending());
    // Roulette now holds the run's one place, so the shop has to wait although it was due a moment
    // ago. The arena waits for the second session but not for that place.
    EXPECT_FALSE(ShopOnboarding::IsPending());
    EXPECT_TRUE(ArenaOnboarding::IsIntroPending());
}

TEST_F(OnboardingTest, SomeLessonsBelongToThePlayerAndSomeToTheDevice) {
    ArenaOnboarding::MarkIntroDone();
    DungeonOnboarding::MarkIntroDone();
    // A name that merely begins like the hero's must not queue the lesson; the id warrior_01 does.
    DedadevSquadTutorial::QueueIfDedadev("Dedadevil");
    EXPECT_FALSE(DedadevSquadTutorial::IsPending());
    DedadevSquadTutorial::QueueIfDedadev("warrior_01");
    SignInAs("player-2");
    // The arena's mark holds for the next player on this device, while the dungeon's stays with
    // the player who made it.
    EXPECT_TRUE(ArenaOnboarding::IntroDone());
    EXPECT_FALSE(DungeonOnboarding::IntroDone());
    EXPECT_FALSE(DedadevSquadTutorial::IsPending());

    SignInAs("player-1");
    EXPECT_TRUE(DedadevSquadTutorial::IsPending());
    DedadevSquadTutorial::Complete();
    // Once completed, the lesson cannot be queued again for this player.
    DedadevSquadTutorial::QueueIfDedadev("Dedadev");
    EXPECT_FALSE(DedadevSquadTutorial::IsPending());
}

// A replay repeats the lessons, never their gifts, offline as online.
TEST_F(OnboardingTest, AReplayNeverOffersTheFreeChestAgain) {
    for (const bool offline : {false, true}) {
        backend->offline = offline;
        ShopOnboarding::NotifyChestClaimed();
        // The reset must leave the claim on the profile, and with it the lesson stays done.
        ShopOnboarding::ResetForTutorialReplay();
        EXPECT_TRUE(ShopOnboarding::IsDone()) << offline;
        EXPECT_TRUE(profile->shopTutorialChestClaimed) << offline;
    }
}

TEST_F(OnboardingTest, TheSkillLessonWaitsForAnAffordableUltimate) {
    Prefs::SetBool(SkillOnboarding::PendingPref, true);
    EXPECT_FALSE(SkillOnboarding::IsPending());
    // The pending mark alone is not enough: the tomes are missing, though the gold is there from
    // the start. The kind of tome is looked up by the hero's rarity, so the test names none
    // itself.
    profile->AddItem(ToString(SkillUpgradeManager::GetRequiredTome(HeroDatabase::GetById("Archer_01")->rarity)), 9);
    EXPECT_TRUE(SkillOnboarding::IsPending());
    SkillOnboarding::NotifyUpgradePerformed();
    EXPECT_FALSE(SkillOnboarding::IsPending());
}

TEST_F(OnboardingTest, TheArmourLessonLeadsFromTheMapToTheUpgradeAndOnToStageThree) {
    int stageThreePresses = 0;
    // Stands for a visit to the map: a stage three button that counts its presses, with the
    // lesson's routine running on it. The routine gets a function that hands it the button, and
    // that function holds its own copy of the widget because it outlives this call.
    const auto openMap = [&] {
        const Widget stage = Widget::Overlay("Map", 0).Add("Stage3");
        stage.Button(stage.AsOwner(), [&] { ++stageThreePresses; });
        stage.With<Button>().StartRoutine(Early::RunOnStageMap([stage] { return Ref<Button>(stage); }));
        game.Wait(1);
    };
    openMap();
    game.Tap("UPGRADE GEAR");
    game.UntilScene("HeroCollection");

    UpgradeGear();
    bool popupHidden = false;
    // True means that the lesson takes over from the usual popup, which it hides through the
    // callback.
    EXPECT_TRUE(Early::TryHandleSuccessfulGearUpgrade(Widget::Overlay("Upgrade", 0), [&] { popupHidden = true; }));
    game.Tap("CONTINUE TO 1-3");
    game.UntilScene("StageSelect");
    EXPECT_TRUE(popupHidden);
    openMap();
    // The request left by CONTINUE presses stage three without a tap when the map opens, and is
    // used up by it.
    EXPECT_EQ(stageThreePresses, 1);
    EXPECT_FALSE(Early::HasPendingContinueRequest());

    // With no request left, the map asks first, and the count goes from 1 to 2 only after the tap.
    openMap();
    game.Tap("CONTINUE TO 1-3");
    game.Wait(0.1);
    EXPECT_EQ(stageThreePresses, 2);
}

TEST_F(OnboardingTest, LaterSnoozesThePromptForThatPlayerAndAnotherPlayersAnswerDoesNothing) {
    ASSERT_TRUE(Early::TryShowGearHandoffPrompt("main_menu"));
    // Refused because the prompt is already up. After LATER it is refused from another screen too,
    // so the snooze is not tied to the place that showed it.
    EXPECT_FALSE(Early::TryShowGearHandoffPrompt("main_menu"));
    game.Tap("LATER");
    EXPECT_FALSE(Early::TryShowGearHandoffPrompt("stage_select"));

    SignInAs("player-2");
    ASSERT_TRUE(Early::TryShowGearHandoffPrompt("main_menu"));
    // The player changes under the open prompt. The tap must not count for the new one, so the
    // last event is still the one that reported the prompt.
    profile->playerId = "player-3";
    game.Tap("UPGRADE GEAR");
    EXPECT_EQ(events.Last("early_retention_onboarding")["action"], "gear_handoff_shown");
}

TEST_F(OnboardingTest, OnlineAReplayedGearLessonEndsWithAConfirmedUpgradeLongAfterStageThree) {
    backend->offline = false;
    JoinExperiment("retention_e1_v1", "early_flow_v1", "early_retention_onboarding_v1");
    ASSERT_TRUE(Early::IsEnabled());
    // Stage three is behind the player, which must not close the replayed lesson before its
    // upgrade.
    profile->clearedStages.push_back("1-3");
    UpgradeGear();
    GearOnboarding::ResetForTutorialReplay();
    EXPECT_TRUE(GearOnboarding::IsPending());
    // The helmet keeps the level it gained before the reset, but that upgrade does not count for
    // the replay; only this second one ends it.
    UpgradeGear();
    EXPECT_TRUE(GearOnboarding::IsDone());
}

TEST_F(OnboardingTest, FactionsAreIntroducedFirstAndTalentsOnceATokenIsEarned) {
    StartSecondSession();
    EXPECT_FALSE(Factions::TryGetCurrentStage());
    // Until now the stages were missing, not the session, which is why no stage of the
    // introduction was found above.
    profile->clearedStages = {"1-10", "4-10"};
    EXPECT_TRUE(Factions::IsFactionIntroPending());

    Factions::NotifyStageOneSelected(ChapterData::Load("FactionChapters/Chapter_Faction_Elves"), 1);
    EXPECT_EQ(Factions::TryGetCurrentStage(), Factions::Stage::AwaitFirstTrustedToken);
    profile->factionFirstVictoryTokenClaimed = true;
    profile->AddItem("FactionTokenGraveOath", 1);
    EXPECT_FALSE(Factions::IsTalentIntroPending()) << "nobody here is undead";
    // The first token fits no hero of this player. This one fits the archer, so the talent
    // introduction becomes due and names her.
    profile->AddItem("FactionTokenDawnSeed", 1);
    const auto intro = Factions::TryCaptureTalentIntro();
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->heroId, "Archer_01");

    // The same data in a new profile object: the fence captured before no longer fits, so marking
    // with it changes nothing. A fence captured now does complete the introduction.
    test::SignIn(backend, profile = std::make_shared<PlayerProfile>(*profile));
    Factions::MarkTalentIntroDone(intro->fence, intro->heroId);
    EXPECT_TRUE(Factions::IsTalentIntroPending()) << "a stale fence writes nothing";
    Factions::MarkTalentIntroDone(Factions::TryCaptureTalentIntro()->fence, intro->heroId);
    EXPECT_EQ(Factions::TryGetCurrentStage(), Factions::Stage::Complete);

    profile->heroTalentLevels.push_back({"Archer_01", "offense", 0, 1});
    Factions::ResetForTutorialReplay();
    // A replay goes back to the very first step, even for a player who already has a talent level.
    EXPECT_TRUE(Factions::IsFactionIntroPending());
}

TEST_F(OnboardingTest, TheHubPointsAtOneNewModeAVisitFirstAtItsTabAndThenAtEnter) {
    OnboardingGate::AssumeEveryScreenExists();
    TutorialDirector::AutoBootstrap();
    StartSecondSession();
    // Forty stages, from 1-1 to 4-10, so that the modes below are all open to the player.
    for (int chapter = 1; chapter <= 4; ++chapter) {
        for (int stage = 1; stage <= 10; ++stage)
            profile->ApplyVerifiedStageProgress(fmt::format("{}-{}", chapter, stage), 3);
    }
    // One visit to the hub: waits for the message at the mode's tab, taps the ring there and
    // expects the pointer at ENTER, which it leaves untapped. The mode's name is part of the
    // pointer's sequence name, so it must be spelt as the guide spells it.
    const auto follow = [&](const std::string& mode, const std::string& message) {
        game.Load(SceneLoader::SCENE_GAMEMODES);
        game.UntilText(message, 2);
        game.Wait(0.5);
        Shot(mode + "_tab");
        game.Tap("@TutorialFocus");
        game.Wait(0.5);
        Shot(mode + "_enter");
        EXPECT_TRUE(TutorialPopup::IsShowingSequence(mode + "_mode_pointer_enter")) << mode;
    };
    Scenes::Register("Arena", [] {});
    if (OnboardingGate::CanIntroduce(Beat::Roulette)) follow("roulette", "your first summon is FREE");
    // Closes the roulette's turn, as MarkIntroDone does for the modes after it. The hub points at
    // one mode a visit, so a mode left open would stand before the next.
    profile->rouletteFreeSpinUsed = true;
    follow("arena", "The ARENA is open");
    ArenaOnboarding::MarkIntroDone();
    follow("dungeon", "A new weekly challenge");
    DungeonOnboarding::MarkIntroDone();
    OnboardingGate::ResetForTutorialReplay();  // frees the run's one deferred introduction
    follow("faction", "These elite campaigns");
    // The ring is at ENTER by now, and this mode alone is followed through to its scene.
    game.Tap("@TutorialFocus");
    game.UntilScene(SceneLoader::SCENE_FACTIONS);
    EXPECT_FALSE(TutorialPopup::IsShowing());
}

TEST_F(OnboardingTest, TheRelicPathIsPreviewedOnceToTheTreatmentGroup) {
    backend->offline = false;
    profile->clearedStages.push_back("1-10");
    StartSecondSession();
    // Stage and session are already as they should be, so this refusal is due to the missing
    // experiment alone.
    EXPECT_FALSE(Factions::TryShowRetentionRoadmapPreview());
    JoinExperiment("retention_e3_v1", "relic_path_v1", "retention_roadmap_preview_v1");
    ASSERT_TRUE(Factions::TryShowRetentionRoadmapPreview());
    Shot("roadmap");
    game.Tap("YOUR RELIC PATH");
    EXPECT_EQ(events.Last("retention_roadmap_preview")["phase"], "completed");
    EXPECT_FALSE(Factions::TryShowRetentionRoadmapPreview());
}

TEST_F(OnboardingTest, ASceneHintShowsOnceAndGivesWayToTheGuide) {
    TutorialHints::EnsureInstance("TutorialHints");
    // Answers whether the hint was up 1.5 seconds after the load. The answer is taken before the
    // five further seconds, which let the hint go before the next visit.
    const auto visitShowsHint = [&] {
        game.Load("StageSelect");
        game.Wait(1.5);
        const bool shown = game.Sees("Clear stages in order");
        game.Wait(5);
        return shown;
    };
    TutorialPopup::ShowGuide("lesson", {{.message = "Hello"}});
    EXPECT_FALSE(visitShowsHint());
    TutorialPopup::Hide("handoff");
    // The visit under the guide did not use the hint up: it still shows once the guide is gone,
    // and then no more until ResetAll.
    EXPECT_TRUE(visitShowsHint());
    EXPECT_FALSE(visitShowsHint());
    TutorialHints::ResetAll();
    EXPECT_TRUE(visitShowsHint());

    TutorialHints::ResetAll();
    // The second load comes while the hint is up. It has been shown by then, so it must neither
    // stay nor start again.
    game.Run("load StageSelect \n until-text \"Clear stages in order\" 2 \n load StageSelect");
    EXPECT_FALSE(Sees("Clear stages in order")) << "the hint outlived its screen";
}

TEST_F(OnboardingTest, ASceneHintGoesAtThePlayersFirstPress) {
    TutorialHints::EnsureInstance("TutorialHints");
    game.Run("load HeroCollection \n until-text \"Tap a hero to view their stats\" 2");
    Widget screen = Widget::Overlay("Collection", 10);
    screen.Add("Hero").Bottom({300, 120}, {0, 40}).Image(kWhite).Button(screen.AsOwner(), [] {}).Label("DIZA");
    // The press goes to a button of the screen, not to the hint. Only 0.2 seconds pass, so it is
    // the press that takes the hint away and not its time running out.
    game.Run("tap DIZA \n wait 0.2");
    EXPECT_FALSE(Sees("Tap a hero to view their stats")) << "left over the hero's page and its panels";
}

}  // namespace
}  // namespace qv
