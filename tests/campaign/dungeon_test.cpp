/*
 * Checks the weekly dungeon's rules without opening its map: the element rotation, the order in
 * which stages unlock, boss waves, encounter snapshots, enemy pacing, saved progress and the
 * status line. Time comes from the virtual clock, and the week from either that clock or the one
 * the server gave the profile. Progress lives both in the profile and in a stored record, so the
 * store tests depend on the order of saving, purging and restoring.
 */
#include "base/clock.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/dungeon_progress_store.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/dungeon_weekly_status_view.h"
#include "campaign/rules/chapter_data.h"
#include "engine/scene/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/prefs.h"
#include "support/signed_in_test.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv {
namespace {

using namespace DungeonWeeklyRotation;
using Ids = std::vector<std::string>;
namespace Store = DungeonProgressStore;

class Dungeon : public test::SignedInTest {
protected:
    const ChapterData crypt{.chapterNumber = 10, .configuredStagesOnly = true};
    const ChapterData sunkenSun{.chapterNumber = 11, .configuredStagesOnly = true};
    // Wave indices count from zero: with three waves, index 2 holds the boss and index 1 is the
    // wave before it.
    const StageData bossStage{.stageNumber = 10, .waves = {{}, {}, {.enemies = {{.isBoss = true}}}}};
};

TEST_F(Dungeon, WeeksTurnOnMondayAndWrapBeforeTheEpoch) {
    EXPECT_EQ(GetElement(RotationEpochUtc()), Element::Water);
    EXPECT_EQ(FormatRemaining(RotationEpochUtc()), "ACTIVE: 7D 0H");
    const DateTime justBefore = RotationEpochUtc() - TimeSpan{1};
    // The four elements repeat, and the week before the epoch is week -1, which must wrap to the
    // fourth. A plain C++ remainder would give -1 % 4 = -1 and no valid element.
    EXPECT_EQ(GetElement(justBefore), Element::Dark);
    EXPECT_EQ(GetNextResetUtc(justBefore), RotationEpochUtc());
    EXPECT_EQ(GetDisplayName(GetElement({2026, 8, 3, 23, 59})), "FLAME");
    // Sunday 00:01 is 23 hours 59 minutes short of Monday midnight; below one day the text changes
    // from days and hours to hours and minutes.
    EXPECT_EQ(FormatRemaining({2026, 8, 9, 0, 1}), "ACTIVE: 23H 59M");
}

TEST_F(Dungeon, StagesAreWonInOrderAndOnceAWeek) {
    EXPECT_FALSE(CanPlayStage(&crypt, 1, *profile));
    profile->clearedStages = {"3-10"};
    EXPECT_TRUE(CanPlayStage(&crypt, 1, *profile));
    EXPECT_FALSE(CanPlayStage(&crypt, 2, *profile));
    EXPECT_FALSE(IsUnlocked(&sunkenSun, *profile));
    // A single star counts as this week's win: it closes stage 1 to a replay and opens stage 2.
    profile->SetStarsForStage("10-1", 1);
    EXPECT_FALSE(CanPlayStage(&crypt, 1, *profile));
    EXPECT_TRUE(CanPlayStage(&crypt, 2, *profile));
}

TEST_F(Dungeon, TheLastWaveOfTheLastStageIsTheBossWave) {
    EXPECT_TRUE(IsFinalStagePreBossWave(&crypt, &bossStage, 1));
    EXPECT_FALSE(IsFinalStagePreBossWave(&crypt, &bossStage, 2));
    EXPECT_TRUE(IsFinalStageBossWave(&crypt, &bossStage, 2));
    EXPECT_FALSE(IsFinalStageBossWave(&sunkenSun, &bossStage, 2));
}

TEST_F(Dungeon, AuthorityIdsCarryTheWeek) {
    // The week is the number before the last one: 7 % 4 = 3 gives the fourth element, and 8 % 4 =
    // 0 gives the first again. One word may stand ahead of the week, but not two.
    EXPECT_EQ(TryGetAuthoritySnapshot("Dungeon_7_10"), (EncounterSnapshot{Element::Dark, 7}));
    EXPECT_EQ(TryGetAuthoritySnapshot("Dungeon_sunkenSun_8_3"), (EncounterSnapshot{Element::Water, 8}));
    for (const char* id : {"Dungeon_-1_3", "dungeon_7_3", "Dungeon_x_3", "Dungeon_a_b_7_3", ""}) {
        EXPECT_FALSE(TryGetAuthoritySnapshot(id)) << id;
    }
}

TEST_F(Dungeon, TheElementSeenWhilePickingTheSquadSurvivesTheReset) {
    CampaignContext::SelectChapter(&crypt);
    CampaignContext::SelectStage(&bossStage);
    const int week = GetWeekIndex(Clock::UtcNow());
    BeginHeroSelectionSnapshot();
    Clock::Advance(TimeSpan::FromDays(7));
    EXPECT_EQ(TryGetEncounterSnapshot(&crypt, &bossStage, Clock::UtcNow())->week, week);
    // The copy has equal contents but another address, so it does not match the stage held by the
    // snapshot and gets the clock's week instead.
    const StageData another = bossStage;
    EXPECT_EQ(TryGetEncounterSnapshot(&crypt, &another, Clock::UtcNow())->week, week + 1);
    EXPECT_FALSE(TryGetActiveBossElement());
}

TEST_F(Dungeon, FasterEnemiesHitSofterAgainstAnOverpoweredSquad) {
    const OverpowerRhythm even = ResolveOverpowerRhythm(1.35f, 300, 95);
    EXPECT_EQ(even.enemySpeed, 95);
    EXPECT_EQ(even.attackMultiplier, 1);
    const OverpowerRhythm full = ResolveOverpowerRhythm(2, 300, 95);
    EXPECT_EQ(full.enemySpeed, 220);
    EXPECT_FLOAT_EQ(full.attackMultiplier, 95 * 0.96f / 171);
    // With the first argument at 2, the second one decides how far the speed rises: 220 for 300,
    // but 180 for 100. An enemy already faster than that keeps its own speed, as 240 does below.
    EXPECT_EQ(ResolveOverpowerRhythm(2, 100, 95).enemySpeed, 180);
    EXPECT_EQ(ResolveOverpowerRhythm(2, 100, 240).enemySpeed, 240);
}

TEST_F(Dungeon, ProgressIsRestoredWithinItsWeekAndPurgedAfterIt) {
    profile->trustedDungeonProgressWeek = 12;
    profile->clearedStages = {"3-7", "21-4", "10-1", "difficulty/tier_2/dungeon/10-1"};
    profile->stageStars = {{"10-1", 2}, {"3-7", 3}};
    Store::SaveFromProfile(*profile);
    EXPECT_EQ(Prefs::GetString("dungeon_progress_v1_player-1"),
              R"({"week":12,"stars":[{"stageId":"10-1","stars":2}],"cleared":["10-1"]})");
    // Purging empties the profile but not the stored record, so a restore in the same week 12
    // brings the two stars back.
    Store::PurgeProfile(*profile);
    Store::EnsureWeekAndRestore(*profile);
    EXPECT_EQ(profile->GetStarsForStage("10-1"), 2);

    profile->trustedDungeonProgressWeek = 13;
    Store::EnsureWeekAndRestore(*profile);
    // The new week removes just the plain dungeon id. The story and faction stages stay, and so
    // does the id that merely ends in 10-1 behind a difficulty prefix.
    EXPECT_EQ(profile->clearedStages, (Ids{"3-7", "21-4", "difficulty/tier_2/dungeon/10-1"}));
    EXPECT_EQ(profile->stageStars.size(), 1u);
    EXPECT_TRUE(test::WasLogged("Weekly reset: week 12 -> 13"));
}

TEST_F(Dungeon, AWinAcrossMondayMidnightDoesNotBlockTheNewWeek) {
    profile->clearedStages = {"3-10"};
    Store::EnsureWeekAndRestore(*profile);
    profile->ApplyVerifiedStageProgress("10-1", 3);
    Store::SaveFromProfile(*profile);

    Clock::Advance(GetNextResetUtc(Clock::UtcNow()) - Clock::UtcNow());
    profile->ApplyVerifiedStageProgress("10-2", 3);
    // This save happens after midnight but before the week is checked. If it stamped the old wins
    // with the new week, the check below would find the weeks equal, keep 10-1 and block stage 1.
    Store::SaveFromProfile(*profile);
    Store::EnsureWeekAndRestore(*profile);
    EXPECT_EQ(profile->clearedStages, Ids{"3-10"});
    EXPECT_TRUE(CanPlayStage(&crypt, 1, *profile));
}

TEST_F(Dungeon, OnlyTheServersCurrentWeekIsMergedOverAnUnreadableRecord) {
    Prefs::SetString(Store::KeyFor(*profile), "{broken");
    profile->trustedDungeonProgressWeek = 13;
    profile->clearedStages = {"10-9"};
    // Week 12 is not the profile's week 13, so its 10-1 is refused; the local 10-9 goes as well,
    // having no readable record behind it.
    Store::MergeTrustedCurrentWeek(*profile, 12, {"10-1"}, {});
    EXPECT_TRUE(profile->clearedStages.empty());
    // 2-2 is no dungeon stage and is left out, while 11-1 counts as cleared on the strength of its
    // stars alone.
    Store::MergeTrustedCurrentWeek(*profile, 13, {"10-1", "2-2"}, {{"11-1", 2}});
    EXPECT_EQ(profile->clearedStages, (Ids{"10-1", "11-1"}));
}

TEST_F(Dungeon, TheStatusViewFollowsTheServersWeekWithinHalfAMinute) {
    Clock::SetVirtual(RotationEpochUtc());
    Node& header = Node::Create("Header");
    Text& element = header.AddChild("Element").AddComponent<Text>();
    Text& timer = header.AddChild("Timer").AddComponent<Text>();
    header.AddComponent<DungeonWeeklyStatusView>().Bind({}, &element, &timer);
    // The clock stands in week 0 and the server now says week 1. The element changes at the view's
    // next refresh, between 29 and 31 seconds, while the timer keeps counting by the clock.
    profile->trustedDungeonProgressWeek = 1;
    test::StepSeconds(29);
    EXPECT_EQ(element.GetText(), "THIS WEEK: FROST");
    test::StepSeconds(2);
    EXPECT_EQ(element.GetText(), "THIS WEEK: FLAME");
    EXPECT_EQ(timer.GetText(), "ACTIVE: 6D 23H");
}

}  // namespace
}  // namespace qv
