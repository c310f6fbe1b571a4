/*
 * Plays the weekly dungeon's map through taps, waits and scripted server answers, and checks which
 * stages open, which message stands in the way and when the week is fetched again. The refresh
 * tests turn on two weeks, the one the clock gives and the one the profile holds from the server.
 * Profile and server script are set before the map opens; releasing or answering the fetch then
 * moves the map on.
 */
#include "base/clock.h"
#include "campaign/dungeon_progress_store.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/map/progression_hint.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "stage_map_fixture.h"

namespace qv {
namespace {

class DungeonMap : public test::StageMapTest {
protected:
    DungeonMap() {
        ClearStoryThrough(3);
        DungeonOnboarding::MarkIntroDone();
    }

    static int ClockWeek() { return DungeonWeeklyRotation::GetWeekIndex(Clock::UtcNow()); }
    std::shared_ptr<TrustedProfileSnapshot> SnapshotOfWeek(int week) const {
        auto snapshot = std::make_shared<TrustedProfileSnapshot>();
        snapshot->success = true;
        snapshot->clearedStages = profile->clearedStages;
        snapshot->dungeonProgressWeek = week;
        return snapshot;
    }
};

TEST_F(DungeonMap, AStageWonThisWeekReopensOnMonday) {
    Scenes::Register("HeroSelect", [] {});
    const auto device = std::make_shared<test::ScriptedBackend>();
    device->offline = true;
    test::SignIn(device, profile);
    Clear(10, 4);
    DungeonProgressStore::SaveFromProfile(*profile);
    Open(Crypt());
    Shot("crypt");
    game.Resize({1024, 768});
    game.Wait(0.1);
    Shot("crypt_narrow");
    TapStage(1);
    game.UntilText("Already cleared this week");
    EXPECT_EQ(CampaignContext::SelectedStage(), nullptr);

    // Two days carry the clock over the weekly reset: stage 1 can be picked again, and stage 2
    // locks behind it.
    game.Run("clock +172800 \n wait 3");
    EXPECT_FALSE(IsOpen(2));
    EXPECT_FALSE(Sees("12/30"));
    TapStage(1);
    EXPECT_EQ(CampaignContext::SelectedStage(), Crypt()->StageAt(1));
}

TEST_F(DungeonMap, TheAdviceNamesAGroupThatHelps) {
    const char* advice[] = {"FROST this week - bring STORM", "bring FROST", "bring FLAME", "bring GLOAM"};
    for (int week = 0; week < 4; ++week) {
        profile->trustedDungeonProgressWeek = week;
        const std::string text = ProgressionHint::For(*Crypt()).text;
        EXPECT_NE(text.find(advice[week]), std::string::npos) << text;
    }
}

TEST_F(DungeonMap, WithoutTheServersWeekItIsBlockedUntilARetrySucceeds) {
    server->offline = false;
    server->snapshots.Hang();
    Open(Crypt());
    EXPECT_TRUE(Sees("SYNCING DUNGEON..."));
    // The answer succeeds but names no week, and that alone keeps the stages blocked and a retry
    // on offer.
    server->snapshots.Release(SnapshotOfWeek(kNoWeek));
    game.UntilText("DUNGEON UPDATE NOT READY - TAP TO RETRY");
    Shot("crypt_failed");
    TapStage(1);
    EXPECT_EQ(CampaignContext::SelectedStage(), nullptr);

    server->snapshots.Answer(SnapshotOfWeek(ClockWeek()));
    game.Run("tap RETRY \n wait 1");
    EXPECT_FALSE(Map().IsDungeonWeekRefreshPending());
    EXPECT_FALSE(Sees("RETRY"));
}

TEST_F(DungeonMap, ItBacksOffWhileTheServerLagsTheClock) {
    server->offline = false;
    profile->trustedDungeonProgressWeek = ClockWeek() - 1;
    server->snapshots.Answer(SnapshotOfWeek(ClockWeek() - 1));
    Open(Crypt());
    game.Wait(55);
    EXPECT_EQ(test::TimesLogged("Dungeon rollover refreshed"), 1);
    // The server is still a week behind, so an answer settles nothing: one attempt falls within
    // the first 55 seconds and just one more within the next 120, with no fetch left pending in
    // between.
    game.Wait(120);
    EXPECT_EQ(test::TimesLogged("Dungeon rollover refreshed"), 2);
    EXPECT_FALSE(Map().IsDungeonWeekRefreshPending());
}

TEST_F(DungeonMap, AnAnswerForTheLastAccountStartsARefreshForTheNewOne) {
    server->offline = false;
    profile->trustedDungeonProgressWeek = ClockWeek() - 1;
    server->snapshots.Hang();
    Open(Crypt());
    TapStage(1);
    game.UntilText("Dungeon rotation is refreshing.");

    const auto next = test::MakeProfile();
    next->playerId = server->playerId = "someone-else";
    test::SignIn(server, next);
    // The previous account asked for this answer. Though it carries the current week it must be
    // dropped, which the missing log line shows, and a fetch for the new player is pending
    // instead.
    server->snapshots.Release(SnapshotOfWeek(ClockWeek()));
    game.UntilText("SYNCING DUNGEON...");
    EXPECT_TRUE(Map().IsDungeonWeekRefreshPending());
    EXPECT_FALSE(test::WasLogged("Dungeon rollover refreshed"));
}

}  // namespace
}  // namespace qv
