/*
 * Exercises the stage map from the profile to the screen: progress is written to the profile, the
 * scene is loaded, named nodes are tapped, and the visible text, the selected stage and the
 * profile are checked. A profile changed while the map is open reaches it through the
 * AuthoritativeProfileApplied event or a second Open. The scripted server matters where a test
 * turns offline mode off. Other tests resize the window or change the safe area to check the
 * layout, and the plain TEST cases call the geometry helpers without a scene.
 */
#include "app/game_services.h"
#include "arena/pvp_context.h"
#include "campaign/map/campaign_stage_map_layout.h"
#include "campaign/map/difficulty_toggle_slot.h"
#include "campaign/map/faction_stage_map_layout.h"
#include "campaign/map/stage_path.h"
#include "campaign/map/stage_select_safe_area.h"
#include "campaign/stars/star_reward_track.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "events/boss/boss_database.h"
#include "events/boss/rules/boss_definition.h"
#include "platform/prefs.h"
#include "prep/battle_choice.h"
#include "raid/raid_boss_definition.h"
#include "raid/raid_context.h"
#include "stage_map_fixture.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

using StageMap = test::StageMapTest;

TEST_F(StageMap, OnlyAnOpenStageCanBeChosenAndOnlyWithEnoughEnergy) {
    Scenes::Register("HeroSelect", [] {});
    ClearStoryThrough(2);
    // Four stages at two stars make the 8 of 30 shown below. Stage 5 is then the next one to
    // clear, and stage 6 stays locked behind it.
    Clear(3, 4, 2);
    // One energy short of what stage 3-5 asks: 5 is refused below and 6 is accepted.
    profile->energy = 5;
    Open(Story(3));
    Shot("story");
    EXPECT_TRUE(Sees("8/30"));
    EXPECT_FALSE(IsOpen(6));
    // A locked node says what opens it, and chooses nothing.
    TapStage(6);
    game.Wait(0.3);
    EXPECT_TRUE(Sees("Clear stage 3-5 first."));
    EXPECT_EQ(CampaignContext::SelectedStage(), nullptr);
    game.Wait(3);

    TapStage(5);
    EXPECT_EQ(CampaignContext::SelectedStage(), nullptr);
    EXPECT_TRUE(Sees("OUT OF ENERGY"));

    profile->energy = 6;
    Open(Story(3));
    TapStage(5);
    EXPECT_EQ(CampaignContext::SelectedStage(), Story(3)->StageAt(5));
    // Choosing a stage takes no energy; the balance is still 6 afterwards.
    EXPECT_EQ(profile->energy, 6);
}

// The squad screen of an arena match or a raid can be left for the shop, and the shop for the menu and the map.
TEST_F(StageMap, AChosenStageIsFoughtAsItselfAfterAnArenaMatchOrARaidLeftBehind) {
    Scenes::Register("HeroSelect", [] {});
    ClearStoryThrough(1);
    profile->energy = 30;
    const RaidBossDefinition titan;
    // Each pass leaves one kind of battle behind without finishing it. Choosing a campaign stage
    // has to end that state, or the next fight would still count as the match or the raid.
    for (const bool raid : {false, true}) {
        SCOPED_TRACE(raid ? "a raid" : "an arena match");
        if (raid) {
            RaidContext::Select(&titan, 1000);
        } else {
            PvPContext::StartLadderMatch(std::make_shared<LadderEntry>(LadderEntry{.playerId = "rival"}));
        }
        Open(Story(2));
        TapStage(1);
        EXPECT_EQ(CampaignContext::SelectedStage(), Story(2)->StageAt(1));
        EXPECT_FALSE(PvPContext::IsActiveMatch() || RaidContext::IsActive());
        EXPECT_TRUE(BattleChoice::IsCampaignStage());
    }
}

TEST_F(StageMap, FiveStarsAreClaimedOnce) {
    // Five stages at one star make 5 stars: enough for the first tile and 5 short of the second.
    Clear(1, 5, 1);
    Open(Story(1));
    // Read after the scene has loaded, so the comparison covers the taps alone.
    const int energy = profile->energy;
    game.Tap("@RewardTile_10");
    EXPECT_EQ(profile->energy, energy);
    EXPECT_TRUE(Sees("Earn 5 more stars for this reward."));
    Shot("claimable");
    game.Wait(3);

    // The second tap comes after the first claim has gone through. Paying twice would add 30
    // energy instead of 15.
    game.Run("tap @RewardTile_5 \n wait 3 \n tap @RewardTile_5");
    EXPECT_EQ(profile->energy, energy + 15);
    EXPECT_TRUE(profile->IsChapterStarRewardClaimed(1, 5));
}

TEST_F(StageMap, AClaimThatAwaitsTheServerLocksTheTrackAndAFailureFreesIt) {
    // The fixture starts offline, where a claim needs no server. Going online sends it through the
    // scripted call.
    server->offline = false;
    auto& claims = server->On(&IBackendService::ClaimStarReward);
    // The answer is held back until Release, which keeps the track in its claiming state for the
    // checks.
    claims.Hang();
    // Four stages at three stars make 12, enough for both tiles. The second tap is therefore
    // stopped by the pending claim and not by a lack of stars.
    Clear(23, 4);
    Open(Faction(23));
    game.Run("tap @RewardTile_5 \n tap @RewardTile_10");
    EXPECT_TRUE(Sees("CLAIMING..."));
    EXPECT_EQ(claims.Calls(), 1);
    Shot("faction");

    // An empty result ends the wait without granting anything, and the screen treats it as an
    // interrupted claim.
    claims.Release({});
    game.UntilText("Connection interrupted. Tap the reward again to resume.");
    EXPECT_FALSE(Sees("CLAIMING..."));
    game.Tap("@RewardTile_5");
    // A second call shows that the failure released the track; a tap on a locked track would leave
    // the count at 1.
    EXPECT_EQ(claims.Calls(), 2);
}

TEST_F(StageMap, TheArrowsLeadOnlyPastAClearedChapter) {
    const test::TrackedEvents events;
    // Chapter 2 is open but its last stage is not cleared, so the forward arrow stays put while
    // the backward one works. Chapter 21 is cleared in full, so its forward arrow leads on.
    ClearStoryThrough(1);
    Clear(21, 10);
    Open(Story(2));
    game.Tap("@NextChapter");
    EXPECT_TRUE(Sees("CHAPTER 2 / 9"));
    // The arrow that waits for the chapter's last stage says so, as the node after it would.
    EXPECT_TRUE(Sees("Clear stage 2-10 first."));
    game.Tap("@PrevChapter");
    EXPECT_TRUE(Sees("CHAPTER 1 / 9"));
    // Moving by arrow also stores the chapter now shown in the preferences.
    EXPECT_EQ(Prefs::GetInt(ChapterBrowser::HubLastCampaignChapterPrefsKey), 1);

    Open(Faction(21));
    game.Tap("@NextChapter");
    EXPECT_TRUE(Sees("AREA 2 / 2"));
    EXPECT_TRUE(Sees("ASCENDANT TARGET"));
    EXPECT_FALSE(Sees("DIFFICULTY"));
    EXPECT_EQ(events.Last("chapter_nav")["difficulty_tier"], "tier_2");
    Shot("ascendant");
}

TEST_F(StageMap, HardOpensAfterTheLastStageWithItsOwnStars) {
    // Everything up to 9-9 is cleared, so 9-10 is the one stage that keeps Hard locked.
    ClearStoryThrough(8);
    Clear(9, 9);
    Open(Story(9));
    game.Run("tap DIFFICULTY \n tap HARD");
    // The locked option says what opens it, and the menu stays open on it.
    EXPECT_TRUE(Sees("Clear Normal Campaign 9-10 to unlock Hard Campaign"));
    EXPECT_TRUE(Sees("CLEAR NORMAL 9-10"));
    EXPECT_FALSE(CampaignContext::IsHardCampaign());
    Shot("hard_locked");
    game.Wait(3);

    profile->clearedStages.push_back("9-10");
    // Changing the list alone does not tell the open screen. The event makes it read the profile
    // again, without a reload.
    GameServices::AuthoritativeProfileApplied().Raise();
    game.Tap("HARD");
    EXPECT_TRUE(Sees("HARD · CHAPTER 9"));
    EXPECT_FALSE(Sees("27/30"));
    EXPECT_TRUE(Map().Root()["Polish_Hard_StarRewardPanel"]->IsActive());
    // Hard has its own progress, which starts at chapter 1. Chapter 9 is closed from its first
    // stage even though Normal is cleared, and in chapter 1 below stage 1 alone has opened.
    EXPECT_FALSE(IsOpen(1));
    Open(Story(1));
    EXPECT_TRUE(Sees("HARD READY"));
    EXPECT_TRUE(IsOpen(1));
    EXPECT_FALSE(IsOpen(2));
    Shot("hard");

    // Taking 9-10 away closes Hard while its map is on screen. Stage 10 was locked there, so
    // finding it open shows that the screen has fallen back to Normal chapter 1, which is cleared.
    std::erase(profile->clearedStages, "9-10");
    GameServices::AuthoritativeProfileApplied().Raise();
    EXPECT_TRUE(IsOpen(10));
    EXPECT_FALSE(Sees("HARD"));
}

TEST_F(StageMap, AGuideIsShownEveryTimeButReportedOnce) {
    const test::TrackedEvents events;
    // Nine cleared stages make 1-10 the next one, and the guide speaks about that boss.
    Clear(1, 9);
    Open(Story(1));
    Open(Story(1));
    EXPECT_TRUE(Sees("First squad boss - bring 3 heroes."));
    EXPECT_EQ(events.Count("progression_guidance"), 1);
}

TEST_F(StageMap, WithoutAChapterItGoesBack) {
    Scenes::Register("Elsewhere", [] {});
    CampaignContext::SetStageSelectReturnScene("Elsewhere");
    // Loaded directly because Open would select a chapter first, and this test needs none
    // selected.
    Scenes::Load("StageSelect");
    game.UntilScene("Elsewhere");
}

TEST_F(StageMap, EveryNodeStaysOnItsRoadAndInReachAtEveryScreenShape) {
    for (const int number : {1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 22, 23, 24}) {
        const bool story = CampaignStageMapLayout::IsCampaignChapter(number);
        Open(story ? Story(number) : Faction(number));
        for (const WindowSize size : {WindowSize{1024, 768}, {2520, 1080}, {3840, 1080}, {1920, 1080}}) {
            game.Resize(size);
            game.Wait(0.1);
            if (number == 2 || number == 8 || number == 22) Shot(fmt::format("shape_{}_{}", number, size.width));
            const Rect art = Widget(Map().backgroundImage)->WorldRect();
            // The art has to cover the whole screen, from the origin to the far corner. One unit
            // of slack allows for rounding.
            EXPECT_TRUE(art.Expanded(1).Contains({}) && art.Expanded(1).Contains(Screen::Size()));
            for (int stage = 1; stage <= 10; ++stage) {
                SCOPED_TRACE(fmt::format("{}-{} at width {}", number, stage, size.width));
                // Both layouts offer the same lookup, picked here by the kind of chapter. The
                // result is dereferenced unchecked, so all ten stages of each listed chapter need
                // a coordinate.
                const Vec2 uv = *(story ? CampaignStageMapLayout::TryGetNodeUv : FactionStageMapLayout::TryGetNodeUv)(
                    number, stage);
                // The coordinate is a fraction of the art, so (0.5, 0.5) is its middle. Measuring
                // from the art's actual rectangle keeps the expectation right when the picture is
                // scaled or cropped.
                const Vec2 place = art.Min() + art.Size() * uv;
                EXPECT_LT(Distance(Stage(stage)->WorldPosition(), place), 1);
                // Being in the right place is not enough: the topmost thing at that point must be
                // the node or one of its children, or a tap there would go elsewhere.
                const Node* hit = Canvas::HitTest(place);
                EXPECT_TRUE(hit && hit->IsWithin(*Stage(stage)));
            }
        }
    }
}

TEST_F(StageMap, TheRouteFrameGivesWayToTheNodesOnThePaintedMap) {
    for (const WindowSize size : {WindowSize{1920, 1080}, {1280, 720}, {1024, 768}}) {
        game.Resize(size);
        Open(Story(2));
        game.Wait(0.1);
        Shot(fmt::format("route_frame_{}", size.width));
        const Widget root = Map().Root();
        // The labels exist and carry their text, so the checks below prove that they are hidden
        // and not merely absent.
        EXPECT_EQ(root["Polish_Stage_RouteLabel"]->GetComponent<Text>()->GetText(), "STAGE ROUTE");
        EXPECT_EQ(root["Polish_Stage_RouteHint"]->GetComponent<Text>()->GetText(),
                  "Follow the path and open reward chests");
        for (const char* part : {"Polish_Stage_MapPanel", "Polish_Stage_MapBorder", "Polish_Stage_MapGlow",
                                 "Polish_Stage_RouteLabel", "Polish_Stage_RouteHint"}) {
            SCOPED_TRACE(part);
            // Checks the hierarchy, so a part hidden through an inactive parent passes too.
            EXPECT_FALSE(root[part]->IsActiveInHierarchy());
        }
        EXPECT_FALSE(Sees("STAGE ROUTE"));
        EXPECT_TRUE(Sees("Clear the route, collect stars, unlock chapter rewards"));
    }
}

TEST_F(StageMap, TheControlsKeepInsideTheSafeArea) {
    // Left, vertical start, width and height: the right edge is 120 + 2160 = 2280, which leaves
    // 120 free on both sides of the 2400 wide screen.
    const Rect safe{120, 30, 2160, 1050};
    game.Resize({2400, 1080});
    for (const ChapterData* chapter : {Story(4), Faction(24), Crypt()}) {
        // The map opens with no safe area and gets one afterwards, so the controls have to move on
        // a live screen.
        Screen::SetSafeArea({});
        Open(chapter);
        Screen::SetSafeArea(safe);
        game.Wait(0.1);
        for (const Button* control : Scenes::FindComponents<Button>()) {
            const Rect bounds = control->GetNode().WorldRect();
            // Compares the left and right edges and leaves the vertical ones out.
            EXPECT_TRUE(bounds.Left() >= safe.Left() && bounds.Right() <= safe.Right()) << control->GetNode().Path();
        }
    }
}

TEST_F(StageMap, ABossTrackClaimsThroughTheSameTiles) {
    const BossDefinition* boss = BossDatabase::GetById("IceGolem");
    // Two stages at three stars make 6, enough for the tile at 5. With that claimed, the next
    // reward is the one at 10.
    for (const char* stage : {"Boss_IceGolem_1", "Boss_IceGolem_2"}) profile->SetStarsForStage(stage, 3);
    CampaignStagePolish::BuildBossStarRewards(Widget::Overlay("Bosses", 0), boss);
    game.Tap("@RewardTile_5");
    EXPECT_EQ(CampaignStagePolish::FindNextBossReward(boss, profile.get(), {5, 10}), 10);
    Shot("boss");
}

TEST(StagePath, DashesKeepClearOfTheNodesAndFollowADungeonsTurns) {
    const ChapterData story{.chapterNumber = 1};
    // Maps stage 1 to x = 0 and any other coordinate to x = length, which makes the route a
    // straight line of exactly that length. The exact float comparison holds because both sides
    // come from the same lookup.
    const auto dashesOver = [&](float length) {
        const float firstU = CampaignStageMapLayout::TryGetNodeUv(1, 1)->x;
        return StagePath(story, [=](Vec2 uv) { return Vec2{uv.x == firstU ? 0 : length, 0}; }).RouteDashes(1);
    };
    EXPECT_EQ(dashesOver(0).size(), 0u);
    EXPECT_EQ(dashesOver(50).back().position.x, 50);
    // 68 is kept clear at each end, together 136. The remaining 85 holds three dashes, the last at
    // 68 + 85 = 153, which is 68 before the end at 221.
    EXPECT_EQ(dashesOver(136 + 85).size(), 3u);
    EXPECT_EQ(dashesOver(136 + 85).back().position.x, 68 + 85);
    // The number of dashes is capped at 48, far fewer than the spacing above would put on a route
    // this long.
    EXPECT_EQ(dashesOver(9000).size(), 48u);

    // The map function is left empty, so these polylines have to come from the chapter's own data.
    // Four points mean two bends between the ends, and two points a straight line.
    const StagePath crypt(*ChapterData::Load("Chapters/Chapter_Dungeon_Test"), {});
    EXPECT_EQ(crypt.GetStageRoutePolyline(3).size(), 4u);
    EXPECT_EQ(crypt.GetStageRoutePolyline(4).size(), 2u);
}

TEST(DifficultyToggleSlot, TakesTheRightmostFullGapElseTheWidest) {
    const Rect band{0, 0, 1500, 76};
    // Builds an obstacle from its left and right edges. It spans 50 to 150 vertically and so
    // overlaps the band, which ends at 76.
    const auto block = [](float left, float right) { return Rect{left, 50, right - left, 100}; };
    using DifficultyToggleSlot::FindGap;
    // This obstacle starts at 80, below the band, and is ignored. The 360 wide slot then sits at
    // the right end: 1500 - 360 = 1140.
    EXPECT_EQ(FindGap(band, {{1400, 80, 100, 100}}), (Rect{1140, 0, 360, 76}));
    // Right of 1180 there are 320 free, too few for 360. The gap from 700 to 1100 is wide enough,
    // and the slot is pushed to its right end: 1100 - 360 = 740.
    EXPECT_EQ(FindGap(band, {block(1100, 1180), block(600, 700)}), (Rect{740, 0, 360, 76}));
    // The two blocks overlap and together cover 340 to 1190. That leaves 340 on the left and 310
    // on the right, so the wider left gap is used at its own width.
    EXPECT_EQ(FindGap(band, {block(340, 900), block(800, 1190)}), (Rect{0, 0, 340, 76}));
    // The gaps of 250 and 200 are both too narrow to use.
    EXPECT_EQ(FindGap(band, {block(250, 1300)}), std::nullopt);
}

TEST(RewardRail, StepsAsideForALeftNotchOnly) {
    const auto edge = [](float safeLeft, std::vector<Rect> cutouts) {
        return StageSelectRewardRailSafeArea::ResolveLeftProtectedEdgePixels({1000, 500}, {safeLeft, 0, 500, 500},
                                                                             cutouts);
    };
    EXPECT_EQ(edge(80, {}), 80);
    // The notch ends at 60 and the rail keeps 8 more from it. The next two are ignored: one lies
    // away from the left edge, the other reaches 350 across a 1000 wide screen.
    EXPECT_EQ(edge(0, {{0, 200, 60, 100}}), 68);
    EXPECT_EQ(edge(0, {{280, 200, 40, 100}}), 0);
    EXPECT_EQ(edge(0, {{0, 200, 350, 100}}), 0);
}

TEST_F(StageMap, TheStarTrackShrinksWithANarrowingWindow) {
    Open(Story(1));
    // Resized after opening, so the track has to shrink on a live screen.
    game.Resize({900, 1000});
    game.Wait(0.2);
    const Widget lastTile = Map().Root()->FindDeep("RewardTile_30");
    EXPECT_LE(lastTile->WorldRect().Right(), 900);
}

}  // namespace
}  // namespace qv
