// Frostspire as a veteran meets it: from the main menu's BOSSES by taps, a won stage, a kill, and a sweep, while the
// week's boss rush counts the kills; the event hub shows the rush live.
#include <fstream>

#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "events/weekly_boss_event_manager.h"
#include "journeys/later_journey.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"

namespace qv {
namespace {

// What a boss victory pays and the rush counts: compared before and after a kill.
struct Haul {
    int64_t gold = 0;
    int shards = 0;
    int rushScore = 0;
    int cleared = 0;

    static Haul Of(const PlayerProfile& player) {
        int cleared = 0;
        for (const std::string& stage : player.clearedStages) cleared += stage.starts_with("Boss_IceGolem_") ? 1 : 0;
        return {player.gold, player.GetItemCount("RelicShardUncommon"), player.weeklyBossEventScore, cleared};
    }
    bool operator==(const Haul&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Haul& h) {
        return out << "gold " << h.gold << ", shards " << h.shards << ", rush " << h.rushScore << ", cleared "
                   << h.cleared;
    }
};

class RelicBossJourney : public LaterJourney {
protected:
    void Remember(const Haul& haul) {
        std::ofstream(DataPath() + "/shown_haul.txt")
            << haul.gold << ' ' << haul.shards << ' ' << haul.rushScore << ' ' << haul.cleared;
    }
    Haul Remembered() {
        Haul haul;
        std::ifstream(DataPath() + "/shown_haul.txt") >> haul.gold >> haul.shards >> haul.rushScore >> haul.cleared;
        return haul;
    }
    // Diza's lines, wherever they stand.
    void ReadDiza() {
        for (int line = 0; line < 5 && game.Sees("Diza"); ++line) TapAndWait("Diza");
    }
    void ToFrostspire() {
        game.Run("tap BOSSES \n until-scene Bosses 5 \n wait 1");
        ReadDiza();
        EXPECT_TRUE(Sees("FROSTSPIRE"));
        game.Run("tap ENTER \n until-scene BossStageSelect 5 \n wait 1");
    }
};

TEST_F(RelicBossJourney, FrostspireIsFoughtThroughAKillAndSweptWhileTheBossRushCounts) {
    // A veteran who has had the free summon and met the other modes, so that Diza points at none of them.
    Prepare(30, [](PlayerProfile& player) {
        player.rouletteFreeSpinUsed = true;
        player.shopTutorialChestClaimed = true;
        DungeonOnboarding::MarkIntroDone();
        ArenaOnboarding::MarkIntroDone();
    });
    Clock::Advance(TimeSpan::FromDays(2));  // Monday noon: the rush runs
    FromTheMenu([&] {
        ToFrostspire();
        TapAndWait("@Stage_1");
        EXPECT_TRUE(Sees("FROSTSPIRE"));
        Win();
        Shot("frostspire_victory");
        // An uncommon boss's first stage: 2 x 1 x 100 points.
        EXPECT_EQ(Player().weeklyBossEventScore, 200);
        EXPECT_EQ(Player().weeklyBossEventId, WeeklyBossEventManager::CurrentWindow().eventId);
        Remember(Haul::Of(Player()));
    });
    FromTheMenu([&] {
        const Haul shown = Remembered();
        EXPECT_EQ(Haul::Of(Player()), shown);
        EXPECT_EQ(shown.cleared, 1);
        ToFrostspire();
        Shot("frostspire_stages_after");
        for (const char* target : {"@Stage_1", "@SweepButton", "@Tick_2", "@Confirm"}) TapAndWait(target);
        EXPECT_TRUE(Sees("2 BATTLES WON"));
        EXPECT_EQ(Player().weeklyBossEventScore, shown.rushScore + 2 * 200);
        Remember(Haul::Of(Player()));
    });
    FromTheMenu([&] {
        EXPECT_EQ(Haul::Of(Player()), Remembered());
        game.Run("tap @Hub_Tournaments \n wait 1");
        Shot("frostspire_week_hub");
        EXPECT_TRUE(Sees("BOSS RUSH"));
        EXPECT_TRUE(Sees("LIVE NOW"));
        game.Run("tap @BossRushRow \n wait 1");
        EXPECT_TRUE(Sees("WEEKLY BOSS RUSH"));
        EXPECT_TRUE(Sees("Live now - ends in"));
    });
}

}  // namespace
}  // namespace qv
