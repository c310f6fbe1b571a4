/*
 * Drives the hero collection scene as a player would: sorting the strip, unlocking heroes with
 * shards, coming from a lost stage to upgrade a piece of gear, and going back. Most tests set up
 * the profile first and then call Open, because the page picks its hero and order on loading. The
 * unlock tests let the shards arrive after that and, when online, script the backend's answers.
 * Results are read from the strip, the detail panel, the profile and the name of the active scene.
 */
#include "heroes/hero_collection_screen.h"

#include "app/global_escape_handler.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "collection_fixture.h"
#include "core/definitions/hero_collection.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/host/window.h"
#include "engine/rig/rig.h"
#include "engine/ui/canvas.h"
#include "heroes/collection/hero_collection_chrome.h"
#include "heroes/collection/hero_sort.h"
#include "heroes/collection/hero_strip.h"
#include "heroes/hero_unlock_popup.h"
#include "support/toast_cover.h"
#include "support/tracked_events.h"
#include "tutorial/tutorial_hints.h"

namespace qv {
namespace {

using Ids = std::vector<std::string>;

class HeroCollectionScreenTest : public test::CollectionTest {
protected:
    static Ids Order() { return Scenes::FindComponent<HeroStrip>()->HeroIds(); }

    // Shards that are there on arrival would be spent without a tap.
    void OpenThenReceiveShards() {
        Open();
        // Twelve shards are two more than an unlock costs, so what is left over shows that the
        // price was taken once.
        for (const char* hero : {"Aeryn", "Kragg"}) profile->AddShards(hero, 12);
        // The shards were written straight into the profile, so the change has to be announced for
        // the page to take it in.
        OptimisticUpgradeCoordinator::ProfileChanged().Raise();
        game.Wait(0.1);
        game.Drag("@HeroStrip", {0, -3000});  // uncommon heroes come last
        game.Wait(0.2);
    }
    auto& Unlocks() { return backend->On(&IBackendService::RequestHeroProgression); }

    static Rect ShownFigure() {
        // Takes the bounds from the hero's own rig and carries them through the figure's
        // transform, so they follow the size and place at which the hero stands on the stage.
        const HeroData& hero = *HeroDetailPanel::Instance()->GetCurrentHero().data;
        return Scenes::Find("Stage/Figure")->WorldTransform().Bounds(Rig::Load(hero.battlePrefab)->Bounds());
    }
    // The square round the circle of runes, whichever way it has turned.
    static Rect RunesCircle() {
        const Node& runes = *Scenes::Find("Stage/Runes");
        const Rect local = runes.LocalRect();
        // Turning does not change the length of a vector, so half the width, carried into the
        // world, gives the same radius at any angle. The box round the turned node itself would
        // grow and shrink: at 45 degrees a square of 400 measures about 566 across.
        const float radius = runes.WorldTransform().ApplyToVector({local.width / 2, 0}).Length();
        return Rect::FromCenter(runes.LocalToWorld(local.Center()), {2 * radius, 2 * radius});
    }
};

TEST(HeroSortTest, HeroesNotOwnedComeRarestFirstThenByName) {
    std::vector<const HeroData*> heroes;
    for (const HeroData* hero : HeroDatabase::AllHeroes()) heroes.push_back(hero);
    HeroSort::SortLockedHeroes(heroes);
    ASSERT_FALSE(heroes.empty());
    EXPECT_EQ(heroes.front()->rarity, Rarity::Legendary);
    for (size_t i = 1; i < heroes.size(); ++i) {
        const int before = RarityRank(heroes[i - 1]->rarity), after = RarityRank(heroes[i]->rarity);
        // The names must be strictly ascending within a rarity, so a hero listed twice would fail
        // here too.
        EXPECT_TRUE(before > after || (before == after && heroes[i - 1]->heroName < heroes[i]->heroName))
            << heroes[i - 1]->heroName << " before " << heroes[i]->heroName;
    }
}

// The first visit's hint keeps off the hero that the page shows, the circle of runes behind it and every text, at every
// shape of the screen: for the hero that the page lands on, whose head leaves the circle showing under the rarity, and
// for the tallest, whose head rises to the hint's usual place under the rarity.
TEST_F(HeroCollectionScreenTest, TheHintLeavesTheShownHeroInView) {
    TutorialHints::EnsureInstance("TutorialHints");
    for (const std::string_view hero : {"Diza", "Seren"}) {
        // Seren's level of 30 makes the page land on her instead of Diza. She stays in the profile
        // for the rest of the test, so Diza's round has to come first.
        if (hero == "Seren") {
            profile->ownedHeroes.push_back({.heroId = "Seren", .level = 30, .instanceId = "n"});
            StarterGearGranter::MigrateAllHeroes(*profile);
        }
        for (const WindowSize size : {WindowSize{1920, 1080}, {1280, 720}, {1024, 768}}) {
            // The hint shows on the first visit only, so it is reset before each size of the
            // window.
            TutorialHints::ResetAll();
            game.Resize(size);
            Open();
            game.UntilText("Tap a hero to view their stats", 3);
            game.Wait(1);
            // Stops the test if the page landed on another hero, since the bubble would then be
            // measured against the wrong figure.
            ASSERT_EQ(ShownHero(), hero);
            const Rect bubble = test::ToastBubbleRect();
            EXPECT_FALSE(bubble.Overlaps(ShownFigure())) << hero << " at " << size.width;
            EXPECT_FALSE(bubble.Overlaps(RunesCircle())) << hero << " at " << size.width;
            for (const VisibleText& text : Canvas::VisibleTexts()) {
                // The hint's own text lies inside the bubble and would always overlap it.
                if (!text.node->IsWithin(*Scenes::Find("Toast"))) {
                    EXPECT_FALSE(bubble.Overlaps(text.screenRect)) << text.text << " at " << size.width;
                }
            }
            Shot(fmt::format("collection_hint_{}_{}", hero, size.width));
        }
    }
}

TEST_F(HeroCollectionScreenTest, LandsOnTheStrongestAndKeepsTheChosenOrder) {
    Open();
    EXPECT_EQ(ShownHero(), "Diza");
    EXPECT_TRUE(Sees("POWER ▼"));
    // POWER is already the chosen order, so this tap turns it round and the strongest hero moves
    // to the end.
    Tap("@Sort_POWER");
    EXPECT_EQ(Order().back(), kDiza);
    Tap("@Sort_RARITY");
    EXPECT_EQ(Order(), (Ids{"Seraphine", kDiza, "Garrik", "Warrior_01"}));
    Tap("@Sort_FACTION");
    EXPECT_EQ(Order().front(), "Warrior_01");
    EXPECT_EQ(Order().back(), "Garrik");
    Tap("@Sort_LEVEL");
    // Sorting moves the cards but does not change the shown hero: Garrik now leads with level 12,
    // yet Diza stays on the page.
    EXPECT_EQ(ShownHero(), "Diza");

    Open();
    EXPECT_TRUE(Sees("LEVEL ▼"));
    // The order outlives a reload of the scene: levels 12, 10, 2 and 1.
    EXPECT_EQ(Order(), (Ids{"Garrik", kDiza, "Warrior_01", "Seraphine"}));
}

TEST_F(HeroCollectionScreenTest, MergesDoublesAndSkipsUnknownHeroes) {
    // The doubles are merged by the best of each value: level 25 from this entry and 3 stars from
    // the fixture's. With the unknown hero left out, four remain in the strip.
    profile->ownedHeroes.push_back({.heroId = kDiza, .level = 25, .stars = 1});
    profile->ownedHeroes.push_back({.heroId = "Nobody"});
    Open();
    EXPECT_EQ(Order().size(), 4u);
    EXPECT_EQ(HeroDetailPanel::Instance()->GetCurrentHero().level, 25);
    EXPECT_EQ(HeroDetailPanel::Instance()->GetCurrentHero().stars, 3);
    EXPECT_TRUE(test::WasLogged("Could not resolve hero: Nobody"));
}

TEST_F(HeroCollectionScreenTest, WithoutOwnedHeroesTheRosterShowsAsCards) {
    profile->ownedHeroes.clear();
    // With nothing owned in the profile, the page takes its heroes from this collection and shows
    // cards without the sort bar.
    for (const char* id : {"Garrik", kDiza, "Ruvo"}) HeroCollection::Instance().AddHero(*HeroDatabase::GetById(id));
    Open();
    Shot("hero_cards");
    EXPECT_FALSE(game.Sees("SORT BY:"));
    Tap("Ruvo");
    EXPECT_EQ(ShownHero(), "Ruvo");
}

TEST_F(HeroCollectionScreenTest, ALockedHeroUnlocksForItsShardsWithGearAndACelebration) {
    OpenThenReceiveShards();
    Shot("hero_ready");
    // Cassian has no shards, so the tap only says that all 10 are missing.
    Tap("Cassian");
    game.UntilText("Need 10 more shards", 1);

    Tap("Aeryn");
    // 12 shards less the 10 that the unlock costs.
    EXPECT_EQ(profile->GetShardCount("Aeryn"), 2);
    ASSERT_TRUE(profile->FindEquipment("Aeryn"));
    // A new hero comes with gear already put on, so the slots must hold instance ids and not be
    // empty.
    EXPECT_NE(profile->FindEquipment("Aeryn")->weaponInstanceId, "");
    EXPECT_NE(profile->FindEquipment("Aeryn")->helmetInstanceId, "");
    EXPECT_GE(Saves(), 1);
    EXPECT_EQ(ShownHero(), "Aeryn");

    game.UntilText("HERO UNLOCKED!", 2);
    game.Wait(0.5);
    Tap("@HeroUnlockPopup/Panel/Close");
    game.Wait(1);
    EXPECT_FALSE(HeroUnlockPopup::IsOpen());
}

TEST_F(HeroCollectionScreenTest, AnUnansweredUnlockIsResumedUnderTheSameId) {
    OpenThenReceiveShards();
    GoOnline();
    Unlocks().Hang();
    Tap("Aeryn");
    // The second tap finds the first request unanswered and only brings up a message.
    Tap("Aeryn");
    game.UntilText("Another hero activation is still being verified.", 1);
    Unlocks().Release({.errorCode = "timeout"});
    game.UntilText("Hero activation could not be verified.", 1);
    // After a timeout the server may have unlocked Aeryn or not. Until that is settled under the
    // same id, no other hero can be activated, although Kragg has the shards.
    Tap("Kragg");
    game.UntilText("Retry the pending hero activation first.", 1);

    Tap("Aeryn");
    // The server had already finished the first request. This answer has an error code and no
    // success, yet the snapshot proves that Aeryn is owned, so it counts as an unlock.
    Unlocks().Release({.trustedProfile = SnapshotWith("Aeryn"), .errorCode = "request_already_finalized"});
    game.UntilText("HERO UNLOCKED!", 2);
    // Only the first tap and the retry reached the server; the taps that brought up a message sent
    // nothing.
    ASSERT_EQ(Unlocks().Calls(), 2);
    EXPECT_EQ(Unlocks().Request(0).requestId, Unlocks().Request(1).requestId);
    EXPECT_EQ(ShownHero(), "Aeryn");
}

TEST_F(HeroCollectionScreenTest, ARefusalEndsTheRequestAndALateAnswerChangesNothing) {
    OpenThenReceiveShards();
    GoOnline();
    Unlocks().Hang();
    // Answers the first request with a refusal, while the next one hangs. A refusal settles the
    // request, so the second tap goes out under a new id.
    Unlocks().AnswerOnce({.errorCode = "insufficient_shards", .errorMessage = "Not enough hero shards"});
    Tap("Aeryn");
    game.UntilText("Not enough hero shards", 1);
    Tap("Aeryn");
    EXPECT_NE(Unlocks().Request(0).requestId, Unlocks().Request(1).requestId);

    // Switching accounts replaces the profile, so the old one is kept to check that the late
    // answer reaches neither. The snapshot is built from the old one for the same reason.
    const auto formerProfile = profile;
    const auto snapshot = SnapshotWith("Aeryn");
    SwitchAccount("player-2");
    Unlocks().Release({.success = true, .heroId = "Aeryn", .trustedProfile = snapshot});
    game.Wait(0.2);
    EXPECT_FALSE(formerProfile->FindOwnedHero("Aeryn"));
    EXPECT_FALSE(profile->FindOwnedHero("Aeryn"));
}

TEST_F(HeroCollectionScreenTest, BackReturnsToTheLostStageOnlyWhileTheRescueHolds) {
    // The chosen stage is 3-7. A rescue for 3-8 still opens on Garrik but leads back to the main
    // menu. One queued for another player, or 301 s ago, is ignored altogether, so the page lands
    // on Diza as usual.
    const struct {
        const char* owner;
        const char* stageId;
        double delay;
        const char* hero;
        const char* destination;
    } cases[] = {{"player-1", "3-7", 0, "Garrik", "StageSelect"},
                 {"player-1", "3-8", 0, "Garrik", "MainMenu"},
                 {"player-2", "3-7", 0, "Diza", "MainMenu"},
                 {"player-1", "3-7", 301, "Diza", "MainMenu"}};
    CampaignContext::SelectChapter(ChapterData::LoadStory(3));
    CampaignContext::SelectStage(ChapterData::LoadStory(3)->StageAt(7));
    const test::TrackedEvents events;
    // The back key leaves as the screen's back button does.
    GlobalEscapeHandler::EnsureInstance("GlobalEscapeHandler");
    for (const bool key : {false, true}) {
        for (const auto& each : cases) {
            // No piece in the profile has the id "sold", so the rescue can show the hero but not
            // the upgrade.
            HeroCollectionScreen::QueueDefeatRescueUpgrade(each.owner, "Garrik", "sold", each.stageId);
            game.Wait(each.delay);
            Open();
            EXPECT_EQ(ShownHero(), each.hero);
            key ? game.Back() : Tap("@DetailBar/Button_Back/Icon");
            EXPECT_EQ(Scenes::ActiveName(), each.destination) << each.stageId << (key ? " by the key" : "");
        }
    }
    // The first two cases report the missing piece, once by the button and once by the key, which
    // makes four. The ignored rescues report nothing.
    EXPECT_EQ(events.Count("defeat_rescue"), 4);
    EXPECT_EQ(events.Last("defeat_rescue")["action"], "deep_link_unavailable");
}

TEST_F(HeroCollectionScreenTest, ARescueOpensItsPiecesUpgrade) {
    // Gold and ore to pay for the upgrade, so the tap on +1 LEVEL can go through.
    profile->gold = 50'000;
    profile->AddItem("UpgradeIronOre", 20);
    // An id that the profile really holds, from the gear given out in the fixture, so the page
    // opens the upgrade of this piece by itself.
    const std::string boots = profile->FindEquipment("Garrik")->bootsInstanceId;
    HeroCollectionScreen::QueueDefeatRescueUpgrade("player-1", "Garrik", boots, "3-7");
    Open();
    game.Wait(0.5);
    Tap("+1 LEVEL");
    game.UntilText("Upgrade complete. Back returns to 3-7.", 1);
    EXPECT_EQ(profile->GetGearByInstanceId(boots)->level, 1);
}

TEST_F(HeroCollectionScreenTest, BackClosesOneLayerAtATime) {
    Open();
    auto& back = *Scenes::FindComponent<HeroCollectionBackHelper>();
    // Each pair names a tab and the control on it that opens something over the page. One step
    // back must close just that and leave the detail panel showing.
    const std::pair<const char*, const char*> layers[] = {
        {"@GEARTab", "@GearTabSlot_Helmet"}, {"@GEARTab", "CHANGE EQUIPMENT"}, {"@SKILLSTab", "UPGRADE SKILLS"}};
    for (const auto& [tab, opener] : layers) {
        Tap(tab);
        Tap(opener);
        back.GoBack();
        game.Wait(0.3);
        ASSERT_EQ(Scenes::ActiveName(), "HeroCollection") << opener;
        EXPECT_TRUE(HeroDetailPanel::Instance()->IsShown()) << opener;
    }
    // Nothing is open over the page any more, so this step leaves the collection.
    back.GoBack();
    game.UntilScene("MainMenu", 1);
}

}  // namespace
}  // namespace qv
