#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "app/game_services.h"
#include "arena/main_menu_ranking_panel.h"
#include "base/clock.h"
#include "core/definitions/hero_database.h"
#include "core/records/daily_reward_records.h"
#include "core/records/shop_records.h"
#include "engine/assets/assets.h"
#include "engine/render/draw_list.h"
#include "engine/rig/rig_view.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "heroes/hero_unlock_popup.h"
#include "menu/feedback_community_actions.h"
#include "menu/main_menu_warmup_service.h"
#include "menu/menu_fixture.h"
#include "menu/notification_manager.h"
#include "platform/prefs.h"
#include "progression/comeback_reward_manager.h"
#include "referral/referral_popup.h"
#include "summon/roulette_controller.h"
#include "support/tracked_events.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/onboarding_gate.h"
#include "ui/common/hero_unlock_announcement.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/toast.h"

namespace qv::test {
namespace {

class MainMenuTest : public MenuTest {
protected:
    // Past the second chapter, whose arena the menu's next introduction points at, with the earlier ones behind.
    void OweTheArenaIntroduction() {
        Scenes::Register("QV_GameModes_Pro", [] {});
        for (int chapter = 1; chapter <= 2; ++chapter) {
            for (int stage = 1; stage <= 10; ++stage)
                profile->ApplyVerifiedStageProgress(fmt::format("{}-{}", chapter, stage), 3);
        }
        GearOnboarding::NotifyUpgradePerformed();
        Prefs::SetBool("tut_legacy_chain", true);
        profile->rouletteFreeSpinUsed = true;
    }
};

TEST_F(MainMenuTest, EveryButtonOpensItsScreenOrSaysThatThereIsNone) {
    const std::pair<const char*, const char*> routes[] = {
        {"PLAY!", "QV_GameModes_Pro"}, {"HEROES", "HeroCollection"}, {"SHOP", "Shop"},  {"Mission", "Missions"},
        {"BATTLE PASS", "BattlePass"}, {"BOSSES", "Bosses"},         {"GUILD", "Guild"}};
    for (const auto& [label, scene] : routes) {
        Scenes::Register(scene, [] {});
        OpenMenu();
        Press(label);
        EXPECT_EQ(Scenes::ActiveName(), scene);
    }
    OpenMenu();
    // The rankings are an overlay over the menu.
    Press("Ranking");
    EXPECT_TRUE(MainMenuRankingPanel::IsOpen());
    EXPECT_TRUE(OverlayRegistry::AnyOpen({OverlayKind::RankingPanel}));
    EXPECT_EQ(Scenes::ActiveName(), "MainMenu");
    Press("@Button_Back");
    EXPECT_FALSE(MainMenuRankingPanel::IsOpen());
    // The invitations are an overlay too.
    Press("Invite");
    EXPECT_NE(ReferralPopup::Current(), nullptr);
    EXPECT_TRUE(Sees("REWARD BOARD"));
    EXPECT_EQ(Scenes::ActiveName(), "MainMenu");
    Press("@CloseButton");
    EXPECT_EQ(ReferralPopup::Current(), nullptr);
    // The summons are an overlay over the menu itself.
    Press("SUMMON");
    EXPECT_TRUE(RouletteController::IsOpen());
    EXPECT_EQ(Scenes::ActiveName(), "MainMenu");
}

TEST_F(MainMenuTest, TheForgeOpensWithTheFirstArtifact) {
    Scenes::Register("Upgrade", [] {});
    OpenMenu();
    EXPECT_TRUE(Scenes::Find("Upgrade/Lock"));
    Press("UPGRADE");
    EXPECT_TRUE(Sees("Claim an artifact in the Crypt to unlock Upgrade."));

    profile->ownedGear.push_back(MakeGear("artifact", GearSlot::Artifact));
    profile->ownedGear.back().templateName = "Artifact_Defense";
    OpenMenu();
    EXPECT_FALSE(Scenes::Find("Upgrade/Lock"));
    Press("@Upgrade");
    EXPECT_EQ(Scenes::ActiveName(), "Upgrade");
}

TEST_F(MainMenuTest, TheStrongestHeroStandsInTheMiddle) {
    const auto& all = HeroDatabase::AllHeroes();
    profile->ownedHeroes = MakeProfile({all[0]->name, all[3]->name, all[7]->name, all[12]->name})->ownedHeroes;
    profile->ownedHeroes[2].level = 9;
    OpenMenu(4);
    Shot("menu");
    EXPECT_EQ(Scenes::FindComponents<RigView>().size(), 3u);
    EXPECT_EQ(Scenes::Find("CenterSpot/Figure")->GetComponent<RigView>()->GetRig()->Name(), all[7]->battlePrefab);
}

TEST_F(MainMenuTest, TheHeroesBadgeFollowsTheShardsForTheNextStar) {
    OwnedHeroData& diza = profile->ownedHeroes[0];
    profile->SetShardCount("Diza", HeroData::GetStarUpgradeCost(diza.stars) - 1);
    OpenMenu();
    EXPECT_FALSE(Scenes::Find("HeroesNotificationBadge"));
    profile->AddShards("Diza", 1);
    game.Wait(0.6);
    EXPECT_TRUE(Scenes::Find("HeroesNotificationBadge"));
    Shot("badge");
    diza.stars = 6;
    profile->AddShards("Diza", 9000);
    EXPECT_FALSE(NotificationManager::HasHeroCollectionPending());
    // A stored 0 is one star, whose next star costs shards.
    diza.stars = 0;
    profile->SetShardCount("Diza", 0);
    EXPECT_FALSE(NotificationManager::HasHeroCollectionPending());
}

TEST_F(MainMenuTest, BadgeRulesAtTheirEdges) {
    profile->gems = 499;
    EXPECT_FALSE(NotificationManager::HasSummonAvailable());
    profile->gems = 500;
    EXPECT_TRUE(NotificationManager::HasSummonAvailable());

    EXPECT_TRUE(NotificationManager::HasCampaignProgress());
    profile->clearedStages.push_back("9-10");
    EXPECT_FALSE(NotificationManager::HasCampaignProgress());

    EXPECT_FALSE(NotificationManager::HasRankingReward());
    profile->pvpLosses = 1;
    profile->pvpLastDailyClaimUtc = Clock::UtcNow().ToIso();
    EXPECT_FALSE(NotificationManager::HasRankingReward());
    Clock::Advance(TimeSpan::FromDays(1));
    EXPECT_TRUE(NotificationManager::HasRankingReward());
}

TEST_F(MainMenuTest, TheMarketIsFetchedOnceAMinuteAndSoonerAfterAFault) {
    auto& market = backend->On(&IBackendService::GetDailyMarket);
    const auto callsAfter = [&](double seconds) {
        Clock::Advance(TimeSpan::FromSeconds(seconds));
        Await(NotificationManager::RefreshTrustedShopState());
        return market.Calls();
    };
    EXPECT_EQ(callsAfter(0), 0) << "offline";
    GoOnline();
    EXPECT_EQ(callsAfter(0), 1);
    EXPECT_EQ(callsAfter(59), 1);
    market.Throw();
    EXPECT_EQ(callsAfter(2), 2);
    EXPECT_EQ(callsAfter(14), 2);
    EXPECT_EQ(callsAfter(2), 3);
}

TEST_F(MainMenuTest, IntroductionsComeOneAtATimeAndOnlyForScreensThatExist) {
    Scenes::Register("QV_GameModes_Pro", [] {});
    for (int chapter = 1; chapter <= 4; ++chapter) {
        for (int stage = 1; stage <= 10; ++stage)
            profile->ApplyVerifiedStageProgress(fmt::format("{}-{}", chapter, stage), 3);
    }
    GearOnboarding::NotifyUpgradePerformed();
    Prefs::SetBool("tut_legacy_chain", true);  // spares the wait for a second session
    profile->rouletteFreeSpinUsed = true;
    // The arena's screen exists, so its introduction comes first, alone.
    TrackedEvents events;
    OpenMenu(1.5);
    EXPECT_TRUE(Sees("The ARENA just opened!"));
    EXPECT_FALSE(TutorialPopup::IsShowingSequence("dungeon_play_pointer"));
    EXPECT_EQ(events.Count("onboarding_beat_started"), 1);
    Shot("pointer");
    Press("@Button_Play");
    EXPECT_EQ(Scenes::ActiveName(), "QV_GameModes_Pro");
    EXPECT_FALSE(TutorialPopup::IsShowing());
}

// A player with a skill tome who does not want the upgrade yet leaves its lesson with a tap on Diza, and then sees the
// event hub's corner, which the lesson hides while it shows; the lesson waits for the next sitting of that account,
// and another account signed in meanwhile is shown it once in its turn.
TEST_F(MainMenuTest, TheSkillLessonLeavesWithATapAndComesOnceASittingToEachAccount) {
    const auto owesTheLesson = [](PlayerProfile& player) {
        for (int stage = 1; stage <= 10; ++stage) player.ApplyVerifiedStageProgress(fmt::format("1-{}", stage), 3);
        player.rouletteFreeSpinUsed = true;
        player.shopTutorialChestClaimed = true;
        player.gold = 1'000'000;
        for (const char* tome : {"SkillTomeUncommon", "SkillTomeRare", "SkillTomeEpic", "SkillTomeLegendary"})
            player.AddItem(tome, 50);
    };
    owesTheLesson(*profile);
    GearOnboarding::NotifyUpgradePerformed();
    Prefs::SetBool("tut_pending_skilltome", true);
    const std::string lesson = "You've earned a Skill Tome! Tap HEROES to upgrade Diza's ultimate.";
    OpenMenu(2);
    ASSERT_TRUE(Sees(lesson));
    EXPECT_FALSE(Sees("EVENTS"));
    game.Tap(lesson);
    game.Wait(1.5);
    EXPECT_FALSE(TutorialPopup::IsShowing());
    EXPECT_TRUE(Sees("EVENTS"));
    EXPECT_TRUE(Sees("OFFERS"));
    Shot("menu_after_the_skill_lesson");
    OpenMenu(4);
    EXPECT_FALSE(Sees(lesson));
    EXPECT_TRUE(Sees("EVENTS"));

    const std::string first = profile->playerId;
    const auto signInAs = [this, heroes = profile->ownedHeroes, &owesTheLesson](const std::string& playerId) {
        SwitchAccount(playerId);
        profile->ownedHeroes = heroes;
        profile->tutorialComplete = true;
        profile->tutorialStep = 100;
        owesTheLesson(*profile);
    };
    signInAs("another-player");
    OpenMenu(2);
    EXPECT_TRUE(Sees(lesson));
    game.Tap(lesson);
    game.Wait(1.5);
    OpenMenu(4);
    EXPECT_FALSE(Sees(lesson));

    signInAs(first);
    OpenMenu(4);
    EXPECT_FALSE(Sees(lesson));
}

TEST_F(MainMenuTest, ANewHeroIsCelebratedOnceTheScreenIsFree) {
    HeroUnlockAnnouncement::Queue("Diza");
    {
        const Lifetime dailyReward;
        OverlayRegistry::Join(dailyReward, OverlayKind::DailyRewardPopup);
        OpenMenu(2);
        EXPECT_FALSE(game.Sees("HERO UNLOCKED!"));
    }
    game.UntilText("HERO UNLOCKED!", 2);
}

// The Orrery covers the menu: a hero that it unlocks is celebrated when the player comes back, not beneath it, where
// nobody would see the popup until it stood in the way of the menu's next tap.
TEST_F(MainMenuTest, AHeroUnlockedInTheOrreryIsCelebratedOnceItCloses) {
    profile->rouletteFreeSpinUsed = true;
    OpenMenu();
    Press("SUMMON");
    ASSERT_TRUE(RouletteController::IsOpen());
    EXPECT_TRUE(OverlayRegistry::IsOpen(OverlayKind::Roulette));
    HeroUnlockAnnouncement::Queue("Diza");
    game.Wait(3);
    EXPECT_FALSE(HeroUnlockPopup::IsOpen());
    Press("@Button_Back");
    ASSERT_FALSE(RouletteController::IsOpen());
    EXPECT_FALSE(OverlayRegistry::IsOpen(OverlayKind::Roulette));
    game.UntilText("HERO UNLOCKED!", 2);
}

// A pointer at the menu's PLAY would stand over the Orrery, its hand on a button that the Orrery covers: it waits while
// the Orrery is open, goes when the player opens it instead of following the hand, and is back once the Orrery closes.
TEST_F(MainMenuTest, AnIntroductionGivesWayToTheOrrery) {
    OweTheArenaIntroduction();
    OpenMenu(0.1);
    game.Tap("SUMMON");
    ASSERT_TRUE(RouletteController::IsOpen());
    game.Wait(4);
    EXPECT_FALSE(TutorialPopup::IsShowing());

    OpenMenu(1.5);
    ASSERT_TRUE(Sees("The ARENA just opened!"));
    Press("SUMMON");
    ASSERT_TRUE(RouletteController::IsOpen());
    EXPECT_FALSE(TutorialPopup::IsShowing());
    Press("@Button_Back");
    ASSERT_FALSE(RouletteController::IsOpen());
    game.Wait(1);
    EXPECT_TRUE(Sees("The ARENA just opened!"));
}

// The supply drop's popup stands over the lessons: a pointer waits beneath it, where its box would show around the
// popup, and comes once the player has answered it.
TEST_F(MainMenuTest, AnIntroductionWaitsForTheSupplyDropsPopup) {
    OweTheArenaIntroduction();
    GoOnline();
    ComebackRewardManager::ResetForAccountChange();
    backend->On(&IBackendService::RequestComebackReward).AnswerWith([](ComebackRewardRequest request) {
        return ComebackRewardResult{
            .success = true, .armed = true, .ready = true, .remainingSeconds = 0, .requestId = request.requestId};
    });
    OpenMenu(5);
    ASSERT_TRUE(Sees("SUPPLY DROP READY!"));
    EXPECT_FALSE(TutorialPopup::IsShowing());
    Shot("pointer_under_supply_drop");
    Press("LATER");
    game.Wait(1);
    EXPECT_TRUE(Sees("The ARENA just opened!"));
}

// A new hero's popup opens over the menu before its lessons: a pointer beneath it would lay its box over the popup and
// its ring on a PLAY that the popup covers. It comes once the popup is closed.
TEST_F(MainMenuTest, AnIntroductionWaitsForANewHerosPopup) {
    OweTheArenaIntroduction();
    HeroUnlockAnnouncement::Queue("Diza");
    OpenMenu(2);
    ASSERT_TRUE(HeroUnlockPopup::IsOpen());
    EXPECT_FALSE(TutorialPopup::IsShowing());
    Shot("pointer_under_new_hero");
    Press("@HeroUnlockPopup/Panel/Close");
    game.Wait(1);
    EXPECT_FALSE(HeroUnlockPopup::IsOpen());
    EXPECT_TRUE(Sees("The ARENA just opened!"));
}

// The other popups that open over the menu by themselves hold a lesson back the same way, however long they stay.
TEST_F(MainMenuTest, AnIntroductionWaitsForEveryPopupThatOpensByItself) {
    OweTheArenaIntroduction();
    const std::pair<OverlayKind, const char*> popups[] = {{OverlayKind::PlayerLevelPopup, "a level"},
                                                          {OverlayKind::DailyRewardPopup, "the login rewards"},
                                                          {OverlayKind::WelcomeOfferPopup, "an offer"},
                                                          {OverlayKind::ConfirmPopup, "a question"}};
    for (const auto& [kind, name] : popups) {
        SCOPED_TRACE(name);
        {
            const Lifetime popup;
            OverlayRegistry::Join(popup, kind);
            OpenMenu(5);
            EXPECT_FALSE(TutorialPopup::IsShowing());
        }
        game.Wait(1);
        EXPECT_TRUE(Sees("The ARENA just opened!"));
        TutorialPopup::Hide("test");
    }
}

// Its lesson points at its own spin button, and must not stay over the menu, where its box would take taps.
TEST_F(MainMenuTest, TheOrrerysFreeSpinLessonGoesWithIt) {
    OpenMenu();
    Press("SUMMON");
    game.Wait(1);
    ASSERT_TRUE(TutorialPopup::IsShowingSequence("roulette_free_spin"));
    Press("@Button_Back");
    EXPECT_FALSE(TutorialPopup::IsShowing());
}

TEST_F(MainMenuTest, WarmingPausesOutsideTheMenuAndEndsWhenMemoryIsLow) {
    using namespace MainMenuWarmupService;
    EXPECT_EQ(GetMemoryBudgetBytes(3072), 18 << 20);
    EXPECT_EQ(GetMemoryBudgetBytes(3073), 36 << 20);
    EXPECT_EQ(GetMemoryBudgetBytes(0), GetMemoryBudgetBytes(4097));

    Scenes::Register("Elsewhere", [] {});
    OpenMenu(1.4);
    game.Load("Elsewhere");
    const int held = HeldAssetCount();
    EXPECT_GT(held, 0);
    game.Wait(3);
    EXPECT_EQ(HeldAssetCount(), held);
    OpenMenu(4);
    EXPECT_GT(HeldAssetCount(), held);
    EXPECT_FALSE(IsRunning());
    EXPECT_EQ(TimesLogged("[MainMenuWarmup] Prepared"), 1);
    // Nor the panel of the summon wheel, which this build leaves out.
    EXPECT_FALSE(WasLogged("Missing asset"));

    Application::LowMemory().Raise();
    OpenMenu(3);
    EXPECT_EQ(HeldAssetCount(), 0);
}

// The offline backend has no supply drop and refuses every sync; the menu tries and retries as usual, quietly.
TEST_F(MainMenuTest, OfflineTheSupplyDropStaysUnarmedWithoutWarnings) {
    ASSERT_TRUE(GameServices::IsOffline());
    OpenMenu(9);
    game.Load("MainMenu");
    game.Wait(9);
    EXPECT_FALSE(ComebackRewardManager::IsArmed());
    EXPECT_EQ(TimesLogged("[ComebackReward]"), 0);
}

TEST_F(MainMenuTest, CommunityActionsLeaveOutWhatIsBlank) {
    TrackedEvents events;
    FeedbackCommunityActions::OpenDiscord(" ", " ");
    EXPECT_EQ(events.Last("community_feedback")["surface"], "unknown");
    EXPECT_FALSE(events.Last("community_feedback")["trigger"].HasValue());
    FeedbackCommunityActions::OpenFeedback("retention_prompt", "day_3");
    EXPECT_EQ(events.Last("community_feedback")["action"], "send_feedback");
    EXPECT_EQ(events.Last("community_feedback")["trigger"], "day_3");
}

// The menu's bottom shade is drawn in two parts clipped side by side, so that the part beside the motes may settle
// under what moves: at every size of the window, wherever the seam falls within a pixel, the parts meet at one column
// and span the screen, no column shaded twice or left unshaded.
TEST_F(MainMenuTest, TheBottomShadesPartsMeetAtEverySize) {
    OpenMenu();
    const Texture shade = Assets::LoadSprite("ui/fade_up").GetTexture();
    for (const Vec2 size : {Vec2{1920, 1080}, Vec2{1194, 672}, Vec2{1200, 675}, Vec2{1296, 729}, Vec2{1040, 768},
                            Vec2{2400, 1080}, Vec2{801, 599}}) {
        Screen::SetSize(size);
        StepFrames();
        DrawList list;
        Canvas::DrawAll(list);
        std::map<std::pair<int, int>, std::vector<DrawList::Scissor>> byRows;
        for (const DrawList::Run& run : list.Runs()) {
            if (run.texture == shade) byRows[{run.scissor.bottom, run.scissor.top}].push_back(run.scissor);
        }
        const auto parted = std::ranges::find_if(byRows, [](const auto& rows) { return rows.second.size() == 2; });
        ASSERT_NE(parted, byRows.end()) << size.x;
        std::vector<DrawList::Scissor> parts = parted->second;
        std::ranges::sort(parts, {}, &DrawList::Scissor::left);
        EXPECT_EQ(parts[0].left, 0) << size.x;
        EXPECT_EQ(parts[0].right, parts[1].left) << size.x << "x" << size.y;
        EXPECT_EQ(parts[1].right, static_cast<int>(size.x)) << size.x;
    }
}

}  // namespace
}  // namespace qv::test
