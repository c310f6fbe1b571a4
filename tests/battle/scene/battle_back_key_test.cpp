// The back key in a battle of every kind on the device: during the fight it pauses, where GIVE UP asks; once the fight
// is decided it loses nothing, and on the result it goes on as CONTINUE does, the victory paid.
#include "app/global_escape_handler.h"
#include "arena/pvp_context.h"
#include "base/time.h"
#include "battle/scene/battle_ui.h"
#include "battle/scene/field/wave_director.h"
#include "battle/scene/hud/battle_pause_menu.h"
#include "battle/scene/result/victory_result_panel.h"
#include "battle_scene_fixture.h"
#include "core/records/arena_records.h"
#include "events/boss/boss_context.h"
#include "events/boss/boss_database.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_context.h"
#include "support/test_log.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

class BattleBackKey;

struct Kind {
    const char* name;
    // Chooses the battle, and says what its victory records.
    void (*choose)(BattleBackKey&);
    const char* map;
};

class BattleBackKey : public test::BattleSceneFixture, public testing::WithParamInterface<Kind> {
public:
    void Chapter(const char* asset, std::string key) {
        Select(ChapterData::Load(asset), 1);
        CampaignContext::SetParty("Dedadev", "", "");
        clearedKey = std::move(key);
    }
    void RelicBoss() {
        BossContext::Select(BossDatabase::AllBosses().front(), 1);
        clearedKey = BossContext::GetStageId();
    }
    void Arena() {
        PvPContext::StartLadderMatch(
            offline->GetLadderPage(offline->GetMyLadderEntry().Result()->rank - 1, 1).Result().entries.at(0));
    }

protected:
    void Enter() {
        SignInOffline(120);
        profile->playerLevel = 60;
        for (const char* gate : {"3-10", "9-10", "21-10"}) profile->ApplyVerifiedStageProgress(gate, 3);
        GlobalEscapeHandler::EnsureInstance("GlobalEscapeHandler");
        GetParam().choose(*this);
        game.Load("Battle");
        AwaitInput();
    }
    bool Paid() const { return clearedKey.empty() ? profile->pvpWins == 1 : profile->IsStageCleared(clearedKey); }
    // Every wave won at once, up to the moment the last is won and its end not yet announced.
    void WinEveryWave() {
        WaitUntil([] {
            if (!Battle().IsOver()) Battle().ForceEndBattle(true);
            return Battle().IsOver() && !Battle().EndAnnounced() && !BattleUI::Instance()->Waves().HasNextWave();
        });
    }
    // Up, and its CONTINUE may be pressed: an arena win waits for the ladder's shortest match.
    void AwaitTheResult() {
        WaitUntil([] {
            const VictoryResultPanel* panel = VictoryResultPanel::Instance();
            return panel && panel->IsShown() && !panel->IsRevealing() && panel->continueButton->IsUsable();
        });
        game.Wait(0.2);
    }

    std::string clearedKey;
};

const Kind kKinds[] = {
    {"Stage", [](BattleBackKey& t) { t.Chapter("Chapters/Chapter_04", "4-1"); }, "StageSelect"},
    {"Dungeon", [](BattleBackKey& t) { t.Chapter("Chapters/Chapter_Dungeon_Test", "10-1"); }, "StageSelect"},
    {"Faction", [](BattleBackKey& t) { t.Chapter("FactionChapters/Chapter_Faction_Humans", "21-1"); }, "StageSelect"},
    {"RelicBoss", [](BattleBackKey& t) { t.RelicBoss(); }, "BossStageSelect"},
    {"Arena", [](BattleBackKey& t) { t.Arena(); }, "QV_Arena_Pro"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, BattleBackKey, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

TEST_P(BattleBackKey, DuringTheFightItPausesWhereGivingUpAsks) {
    Enter();
    game.Back();
    game.Wait(0.2);
    EXPECT_EQ(Scenes::ActiveName(), "Battle");
    EXPECT_TRUE(Sees("PAUSED"));
    EXPECT_EQ(Time::Scale(), 0);
    game.Back();
    game.Wait(0.2);
    EXPECT_FALSE(game.Sees("PAUSED"));
    EXPECT_EQ(Time::Scale(), 1);

    game.Back();
    game.Tap("GIVE UP");
    EXPECT_TRUE(Sees("GIVE UP?"));
    game.Back();
    game.Wait(0.2);
    EXPECT_FALSE(game.Sees("GIVE UP?"));
    EXPECT_TRUE(Sees("PAUSED"));
    EXPECT_EQ(profile->pvpLosses, 0);
    game.Tap("GIVE UP");
    game.Tap("YES, GIVE UP");
    game.UntilScene(GetParam().map);
    EXPECT_FALSE(Paid());
    // An arena match that is given up counts as a lost attack.
    EXPECT_EQ(profile->pvpLosses, clearedKey.empty() ? 1 : 0);
    EXPECT_FALSE(PvPContext::IsActiveMatch());
    EXPECT_EQ(Time::Scale(), 1);
}

TEST_P(BattleBackKey, OnceTheFightIsDecidedItLosesNothingAndTheResultGoesOnAsContinueDoes) {
    const test::TrackedEvents events;
    Enter();
    WinEveryWave();
    game.Back();
    game.Wait(0.1);
    EXPECT_EQ(Scenes::ActiveName(), "Battle");
    EXPECT_FALSE(game.Sees("PAUSED"));
    AwaitTheResult();
    EXPECT_TRUE(Paid());
    game.Back();
    game.UntilScene(GetParam().map);
    EXPECT_TRUE(Paid());
    EXPECT_FALSE(PvPContext::IsActiveMatch());
    EXPECT_EQ(events.Count("battle_result_continue"), 1);
}

// The question was asked while a burn could still end the fight: once it has, the question goes with the menu, and the
// stall retreat, which gives up without asking, gives nothing up either.
TEST_F(BattleBackKey, AGiveUpAskedBeforeTheFightIsDecidedGivesNothingUp) {
    SignInOffline(120);
    Select(ChapterData::LoadStory(1), 3);
    game.Load("Battle");
    EndWaves({true, true});
    AwaitInput();
    game.Tap("@BattlePauseButton");
    game.Tap("GIVE UP");
    Battle().ForceEndBattle(true);
    game.Wait(0.1);
    EXPECT_FALSE(game.Sees("PAUSED"));
    EXPECT_FALSE(game.Sees("GIVE UP?"));
    BattleUI::Instance()->pauseMenu->OnGiveUp();
    game.Wait(0.5);
    EXPECT_EQ(Scenes::ActiveName(), "Battle");
    AwaitTheResult();
    EXPECT_TRUE(profile->IsStageCleared("1-3"));
}

// The system popup that stands in for a result panel that failed goes on as its CONTINUE does.
TEST_F(BattleBackKey, WithoutItsPanelTheResultGoesOnAsContinueDoes) {
    test::ExpectError("result shell failed");
    const test::TrackedEvents events;
    SignInOffline(25);
    GlobalEscapeHandler::EnsureInstance("GlobalEscapeHandler");
    Select(ChapterData::LoadStory(1), 3);
    game.Load("Battle");
    game.Wait(0.2);
    Widget(VictoryResultPanel::Instance()).Destroy();
    EndWaves({true, true, true});
    game.UntilText("Stage clear");
    game.Wait(0.5);
    game.Back();
    game.UntilScene("StageSelect");
    EXPECT_EQ(profile->GetStarsForStage("1-3"), 3);
    EXPECT_EQ(events.Count("battle_result_continue"), 1);
}

// A raid attempt of an account that is gone shows no result; its fight is over, so the key leaves it.
TEST_F(BattleBackKey, ADecidedFightThatShowsNoResultIsLeftByTheKey) {
    Scenes::Register("GuildRaid", [] {});
    SignInOffline(120);
    GlobalEscapeHandler::EnsureInstance("GlobalEscapeHandler");
    RaidContext::Select(RaidBossDatabase::Default(), 400'000, RaidDifficulty::Normal, 900'000);
    game.Load("Battle");
    AwaitInput();
    RaidCombatController::ResetForAccountChange();
    WaitUntil([] {
        if (!Battle().IsOver()) Battle().ForceEndBattle(false);
        return Battle().EndAnnounced();
    });
    game.Wait(0.5);
    EXPECT_FALSE(VictoryResultPanel::Instance()->IsShown());
    game.Back();
    game.UntilScene("GuildRaid");
}

}  // namespace
}  // namespace qv
