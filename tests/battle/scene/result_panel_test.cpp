/*
 * Drives the battle's result panel through its victory, arena, raid and defeat forms, and checks
 * the rules that pick a defeat's reason and sort rewards into boxes. The fixture signs a profile
 * in, builds one panel on a canvas and reports a full squad as having fought; a test then shows a
 * form, steps time until its reveal has played, and reads the texts and stars on screen. Reasons
 * and titles depend on shared state, such as the squad last passed to Fight, the owned heroes and
 * gear, and the selected chapter or boss, so that state is set before the form is shown.
 */
#include "battle/fight/battle_manager.h"
#include "battle/scene/defeat_reason.h"
#include "battle/scene/result/defeat_rescue_panel.h"
#include "battle/scene/result/reward_lines.h"
#include "battle/scene/result/victory_result_panel.h"
#include "campaign/campaign_context.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/owned_hero.h"
#include "core/profile/player_profile.h"
#include "engine/particles/particle_emitter.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "events/boss/boss_context.h"
#include "events/boss/boss_database.h"
#include "platform/prefs.h"
#include "support/builders.h"
#include "support/game_test.h"
#include "support/glyph_span.h"
#include "support/scripted_backend.h"
#include "support/test_account.h"
#include "support/test_battle.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

using namespace test;

class ResultPanelTest : public GameTest {
protected:
    // The members below are initialised before this body runs, so the profile is ready to sign in.
    // Three of its four heroes fight, which fills the squad: a test that wants a short one calls
    // Fight again.
    ResultPanelTest() {
        SignIn(std::make_shared<ScriptedBackend>(), profile);
        Fight(3);
    }

    // With the first of the owned heroes.
    void Fight(int squadSize) {
        std::vector<OwnedHero> squad = HeroDatabase::ResolveOwnedHeroes(*profile);
        // This cuts the list only while squadSize is no more than the heroes owned; a larger one
        // would append default-built heroes.
        squad.resize(squadSize);
        DefeatReason::BattleStarted(squad);
    }
    // Hero and slot together name the piece, so a test can dress several heroes, but a second
    // piece for the same hero and slot would repeat the name.
    void Wear(const std::string& heroId, GearSlot slot, int value) {
        profile->ownedGear.push_back(MakeGear(heroId + ToString(slot), slot, GearStatType::Attack, value));
        profile->EquipGear(heroId, profile->ownedGear.back().instanceId);
    }
    // Gold and ore enough for an upgrade, which turns the advice for an underpowered squad from
    // sweeping to upgrading.
    void MakeRich() {
        profile->gold = 100000;
        profile->AddItem("UpgradeIronOre", 100);
    }
    int StarsShown() const {
        int count = 0;
        for (const char* place : {"Left", "Middle", "Right"}) {
            // A star under a hidden parent counts as 0 too, so forms without a star row report
            // none.
            count += panel.Content()["Stars"][place]["Star"]->IsActiveInHierarchy();
        }
        return count;
    }

    std::shared_ptr<PlayerProfile> profile = MakeProfile({"Archer_01", "Support_01", "Paladin_01", "Aeryn"});
    Widget canvas = Widget::Overlay("Canvas", 0).Image("scenery/flat/forest");
    Widget skillBar = canvas.Add("SkillBar");
    VictoryResultPanel& panel = canvas.AddTemplate("VictoryResultPanel").With<VictoryResultPanel>();
};

TEST_F(ResultPanelTest, AVictoryShowsItsStarsAndRewardsAndContinuesOnce) {
    // Five stars are asked for and three must show. The counts go with the first three drops only,
    // so x6 belongs to the iron ore.
    panel.ShowVictory(2, 4, 5, 1250, 340,
                      {"Rare Tome", "Epic Helmet", "Iron Ore", "Stardust", "Epic Relic Shard", "Diza Shard"},
                      {2, 1, 6});
    int continued = 0;
    panel.SetContinueAction([] { FAIL(); });
    // This action replaces the one above, which would fail the test if it still ran. It adds 100
    // if the panel is still showing, so a total of 1 means one call, made after the panel had
    // closed.
    panel.SetContinueAction([&] { continued += panel.IsShown() ? 100 : 1; });
    EXPECT_FALSE(Sees("+1,250"));
    StepSeconds(4);
    Shot("victory");
    EXPECT_EQ(StarsShown(), 3);
    EXPECT_FALSE(skillBar->IsActive());
    for (const char* text : {"VICTORY!", "Stage 2-4", "+1,250", "+340", "EPIC GEAR", "x6", "DIZA"})
        EXPECT_TRUE(Sees(text));
    game.Tap("CONTINUE");
    EXPECT_EQ(continued, 1);
}

TEST_F(ResultPanelTest, ASettledVictoryKeepsThePendingOnesStarsUnlessTheyDiffer) {
    panel.ShowPendingVictory(2, 4, 2);
    StepSeconds(2);
    // Zero stars leave the pending form's two in place, and they are counted at once, with no time
    // stepped: the reveal does not start over.
    panel.ShowVictory(2, 4, 0, 100, 0);
    EXPECT_EQ(StarsShown(), 2);
    StepSeconds(0.4);
    EXPECT_TRUE(Sees("+100"));

    panel.ShowPendingVictory(2, 4, 2);
    StepSeconds(2);
    panel.ShowVictory(2, 4, 3, 100, 0);
    // Three differs from the pending two, so the stars are cleared and revealed again from none.
    EXPECT_EQ(StarsShown(), 0);
    StepSeconds(2);
    EXPECT_EQ(StarsShown(), 3);
}

// A relic boss lends its fight the backdrop of a campaign chapter, and the weekly dungeon is chapter 10 in code;
// neither is a stage of the story that the player could look for on its map.
TEST_F(ResultPanelTest, ABossOrADungeonVictoryIsNamedByItsOwnStageNotByAChapter) {
    const ChapterData dungeon{.chapterNumber = DungeonWeeklyRotation::PrimaryDungeonChapterNumber,
                              .configuredStagesOnly = true};
    const ChapterData story{.chapterNumber = 5};
    // The boss case passes chapter 2, yet its title must come from the boss alone; only the last
    // case may put the chapter's number in its name.
    const struct {
        std::function<void()> select;
        int chapter, stage;
        const char* named;
    } cases[] = {
        {[] { BossContext::Select(BossDatabase::GetById("IceGolem"), 3); }, 2, 3, "Frostspire — Stage 3"},
        {[&] { CampaignContext::SelectChapter(&dungeon); }, DungeonWeeklyRotation::PrimaryDungeonChapterNumber, 7,
         "Dungeon Stage 7"},
        {[&] { CampaignContext::SelectChapter(&story); }, 5, 1, "Stage 5-1"},
    };
    for (const auto& c : cases) {
        // Both selections are dropped before each case, or the boss of the first could still name
        // the stage of the second.
        BossContext::Clear();
        CampaignContext::SelectChapter(nullptr);
        c.select();
        panel.ShowPendingVictory(c.chapter, c.stage, 3);
        StepSeconds(1);
        EXPECT_TRUE(Sees(std::string(c.named) + " cleared"));
        panel.ShowVictory(c.chapter, c.stage, 3, 100, 10);
        StepSeconds(1);
        EXPECT_TRUE(Sees(c.named));
        panel.ShowUnverifiedVictory(c.chapter, c.stage, true);
        StepSeconds(1);
        EXPECT_TRUE(Sees(std::string(c.named) + " was not saved"));
    }
}

TEST_F(ResultPanelTest, EachFormClearsWhatTheLastOneLeft) {
    // With two heroes the defeat is one of a short squad, so its advice is on the panel for the
    // arena form to clear.
    Fight(2);
    panel.ShowDefeat(3, 1);
    panel.ShowArenaVictory(12, true, 0, 2, 30);
    StepSeconds(2);
    Shot("arena");
    for (const char* text : {"NEW RANK", "#12", "+30", "You climbed the ladder!"}) EXPECT_TRUE(Sees(text));
    EXPECT_FALSE(Sees("EDIT SQUAD"));

    panel.ShowPendingRaidResult(false);
    StepSeconds(1);
    Shot("raid");
    EXPECT_FALSE(Sees("NEW RANK"));
    EXPECT_EQ(StarsShown(), 0);
    EXPECT_TRUE(Sees("SAVING..."));
    EXPECT_FALSE(panel.continueButton->IsUsable());

    panel.ShowUnverifiedVictory(1, 2, true);
    // No time is stepped here: the button that the pending raid had locked must be usable as soon
    // as the new form is shown.
    EXPECT_TRUE(Sees("Energy restored"));
    EXPECT_TRUE(panel.continueButton->IsUsable());

    panel.ShowDefeat(1, 1, "", "", true);
    EXPECT_TRUE(Sees("RETRY"));
    EXPECT_FALSE(Sees("CONTINUE") || Sees("EDIT SQUAD"));
}

// The celebration's sparkles rise over the title and never reach the lines under it: the arena's rank, its heading
// and the subtitle stay clear of every sparkle for as long as the panel shows.
TEST_F(ResultPanelTest, TheSparklesStayClearOfTheRankAndTheSubtitle) {
    panel.ShowArenaVictory(12, true, 0, 2, 30);
    const Node& sparkles = *panel.Content()["Celebration/Sparkles"];
    const auto& emitter = *sparkles.GetComponent<ParticleEmitter>();
    int seen = 0;
    // 120 frames of 0.05 seconds cover six seconds of the celebration.
    for (int frame = 0; frame < 120; ++frame) {
        StepSeconds(0.05f);
        // The emitter's bounds are its own, so the node's world transform brings them to where the
        // lines are measured.
        const Rect drawn = sparkles.WorldTransform().Bounds(emitter.DrawnBounds());
        if (drawn.IsEmpty()) continue;
        ++seen;
        for (const char* line : {"ArenaRankBlock/ArenaRankCaption", "ArenaRankBlock/ArenaRankLabel", "Subtitle"})
            ASSERT_FALSE(drawn.Overlaps(ShownLines(*panel.Content()[line]))) << line << " at frame " << frame;
    }
    // Frames without sparkles were skipped, so a panel that never drew one would pass the loop
    // without testing anything.
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(Sees("NEW RANK"));
}

// A reward's label that its box cannot hold on one line breaks where it reads well, never leaving a word alone.
TEST_F(ResultPanelTest, ARewardsLabelFitsItsLineOrBreaksEvenly) {
    const auto lines = [](const char* box) {
        return TypesetLines(*Scenes::Find(box)->Find("Label")->GetComponent<Text>());
    };
    using Lines = std::vector<std::string>;
    panel.ShowArenaVictory(12, true, 0, 2, 30);
    StepSeconds(2);
    // Broken after the first word the lines have 5 and 9 characters; ARENA CLASH over PTS would
    // have 11 and 3.
    EXPECT_EQ(lines("GoldBox"), (Lines{"ARENA", "CLASH PTS"}));

    panel.ShowVictory(1, 2, 3, 100, 0, {"Ethereal Gemstone", "FactionTokenExaltedGraveOath", "Epic Helmet"}, {});
    StepSeconds(3);
    Shot("labels");
    const std::pair<const char*, Lines> cases[] = {{"GoldBox", {"GOLD"}},
                                                   {"GearBox", {"EPIC GEAR"}},
                                                   {"MaterialsBox", {"ETHEREAL", "GEMSTONE"}},
                                                   {"FactionTokenBox", {"EXALTED", "GRAVE OATH"}}};
    for (const auto& [box, shown] : cases) EXPECT_EQ(lines(box), shown) << box;
}

TEST_F(ResultPanelTest, DropsAreSortedIntoBoxes) {
    std::vector<std::string> boxes;
    // Gold of 0 gets no line. The blank drop is left out together with its count of 9, and the
    // last two drops, which have no count, are taken as one each.
    for (const RewardLine& line :
         BuildRewardLines(0, 5,
                          {"Iron Ore", "Mythril Shard", " ", "Iron Ore", "Legendary Relic Shard", "Epic Relic Shard",
                           "FactionTokenExaltedGraveOath", "Shard", "Aegis Crest"},
                          {2, 1, 9, 3, 1, 1, 4})) {
        boxes.push_back(line.count + " " + line.label + " " + ToString(line.rarity));
    }
    // Equal materials are added up, 2 and 3 iron ore making x5, and the two relic shards share a
    // box at the higher of their rarities. The boxes keep an order of their own, not that of the
    // drops.
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "+5 XP Common",
                         "x1 <color=#FFD060>ARTIFACT</color> Uncommon",
                         "x5 <color=#FFD080>IRON ORE</color> Common",
                         "x1 <color=#FFD080>MYTHRIL SHARD</color> Epic",
                         "x2 <color=#FFB060>RELIC SHARD</color> Legendary",
                         "x4 <color=#DBB4FF>EXALTED GRAVE OATH</color> Rare",
                         "x1 <color=#FFD060>HERO</color> Legendary",
                     }));
    // Five wins at three to a token leave 2 of the next 3. Without a token's name the line falls
    // back to FACTION TOKEN, and with 0 wins to a token there is no line at all.
    EXPECT_EQ(FactionProgressLine(5, 3, 2, "FactionTokenDawnSeed", false), "\n+2 DAWN SEED • NEXT 2/3 WINS");
    EXPECT_EQ(FactionProgressLine(1, 3, 2, "", true), "\nONLY WINS ADVANCE • FACTION TOKEN 1/3 WINS");
    EXPECT_EQ(FactionProgressLine(1, 0, 2, "", false), "");
}

TEST_F(ResultPanelTest, AFullSquadIsNeverToldThatItIsShort) {
    EXPECT_EQ(DefeatReason::Resolve(2, 10, "campaign").code, "retry");
    Fight(2);
    EXPECT_EQ(DefeatReason::Resolve(2, 10, "campaign").code, "frostspire_squad");
    // Four heroes are owned, but the line says 3, the most that a squad holds.
    EXPECT_EQ(DefeatReason::Resolve(2, 10, "arena").line, "You fought with 2 of your 3 heroes.");
}

TEST_F(ResultPanelTest, AFactionsSquadIsShortOnlyOfHeroesOfItsFaction) {
    CampaignContext::SelectChapter(ChapterData::Load(FactionCampaignProgression::ChapterAssetPath(23)));
    Fight(1);
    // One hero fought and four are owned, yet this is no short squad: only one of the four belongs
    // to the chapter's faction.
    EXPECT_EQ(DefeatReason::Resolve(23, 5, "faction").code, "retry");
    // Owned only after the fight was reported, so the heroes available rise to 2 while those who
    // fought stay at 1.
    profile->ownedHeroes.push_back(OwnedHeroData::CreateNew("Divov"));
    EXPECT_EQ(DefeatReason::Resolve(23, 5, "faction").line, "You fought with 1 of your 2 heroes.");
}

// Each step adds a cause and takes none away, so a new answer shows that the later cause outranks
// all those set up before it. Reordering the steps would lose that.
TEST_F(ResultPanelTest, EachReasonGivesWayToThoseBeforeIt) {
    const auto code = [] { return DefeatReason::Resolve(1, 10, "").code; };
    auto& battle = Node::Create("Battle").AddComponent<BattleManager>();
    battle.enemyUnits = {MakeEnemy("Wolf")};
    battle.enemyUnits[0]->currentHP = 310;
    EXPECT_EQ(code(), "retry");
    // 125 hit points left read as 12%, which is close enough to be the reason; 310 were not.
    battle.enemyUnits[0]->currentHP = 125;
    EXPECT_EQ(DefeatReason::Resolve(1, 10, "").line, "So close - the enemies were down to 12% health.");

    CampaignContext::SelectChapter(ChapterData::LoadStory(1));
    profile->ApplyVerifiedStageProgress("1-4", 3);
    // The later stage has only two stars, so the sweep offered is 1-4, the one with three.
    profile->ApplyVerifiedStageProgress("1-5", 2);
    EXPECT_EQ(DefeatReason::Resolve(1, 10, "").cardTitle, "Sweep 1-4 for Gold & XP");

    Wear("Archer_01", GearSlot::Boots, 20);
    Wear("Support_01", GearSlot::Helmet, 60);
    EXPECT_EQ(code(), "underpowered_sweep");
    MakeRich();
    // Now that an upgrade can be paid for it replaces the sweep, and of the two pieces worn it
    // names the helmet of 60, not the boots of 20.
    EXPECT_EQ(DefeatReason::Resolve(1, 10, "").cardTitle, "Upgrade Cassian's Helmet");

    for (int action = 0; action < 4; ++action) DefeatReason::NoteAction({});
    EXPECT_EQ(code(), "no_special_skills");
    // The same state gives another reason at stage 3, so the stage takes part in the choice as
    // well.
    EXPECT_EQ(DefeatReason::Resolve(1, 3, "").code, "recruit_dedadev");
}

TEST_F(ResultPanelTest, TheRescueReportsItsShowingAndOnlyTheFirstChoice) {
    // Listening has to begin before the defeat is shown, because showing it sends the first event.
    TrackedEvents events;
    Wear("Archer_01", GearSlot::Boots, 20);
    MakeRich();
    panel.ShowDefeat(1, 10);
    StepSeconds(1);
    Shot("defeat");
    EXPECT_TRUE(Sees("Stage 1-10 is a boss gear check"));
    EXPECT_TRUE(Prefs::HasKey(DefeatRescuePanel::HINT_PREF));
    const Json shown = events.Last("defeat_rescue");
    EXPECT_EQ(shown["action"], "shown");
    EXPECT_EQ(shown["stage_id"], "1-10");
    EXPECT_EQ(shown["target_gear_slot"], "Boots");
    EXPECT_EQ(shown["first_clear_pending"], true);

    game.Tap("RETRY");
    game.Tap("CONTINUE");
    // One event for the showing and one for RETRY; the tap on CONTINUE after it adds none.
    EXPECT_EQ(events.Count("defeat_rescue"), 2);
    EXPECT_EQ(events.Last("defeat_rescue")["action"], "retry_clicked");
}

TEST_F(ResultPanelTest, TheRescueRowLeadsToItsRemedyAndLeavingIsReported) {
    TrackedEvents events;
    panel.ShowDefeat(3, 1);
    panel.SetContinueAction({});
    StepSeconds(1);
    EXPECT_TRUE(Sees("TRY AGAIN"));
    // A full squad without gear to improve leaves nothing to offer, so the showing is reported as
    // a reason alone.
    EXPECT_EQ(events.Last("defeat_rescue")["action"], "reason_only");
    game.Tap("CONTINUE");
    EXPECT_EQ(events.Last("defeat_rescue")["action"], "exit_clicked");

    // An empty scene is enough for the rescue row to have somewhere to lead.
    Scenes::Register("HeroSelect", [] {});
    Fight(1);
    // Showing the defeat anew allows a choice to be reported again, although the last one ended in
    // an exit.
    panel.ShowDefeat(3, 1);
    StepSeconds(1);
    game.Tap("An empty slot is free power");
    EXPECT_EQ(events.Last("defeat_rescue")["action"], "clicked");
    game.UntilScene("HeroSelect");
}

}  // namespace
}  // namespace qv
