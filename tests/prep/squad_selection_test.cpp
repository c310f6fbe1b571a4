/*
 * Takes the squad screen from a stored party to the start of a battle: slots, picker, sorting,
 * advice, team power and the lesson that introduces Dedadev. A test prepares the roster and the
 * selected stage or boss first and opens the screen last, because the screen builds itself from
 * them. Taps then change the slots, and the results are read from the scene, from the party in
 * CampaignContext or from the tracked events. A second fixture opens the screen with an empty
 * roster and lets the heroes arrive afterwards.
 */
#include "prep/squad/squad_selection.h"

#include <cstring>

#include "base/clock.h"
#include "battle/rules/element_matrix.h"
#include "battle/scene/start/battle_party.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/ui/canvas.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"
#include "platform/prefs.h"
#include "prep/prep_display.h"
#include "prep/prep_fixture.h"
#include "prep/preview/reward_preview.h"
#include "prep/squad/hero_select_back_helper.h"
#include "prep/squad/hero_sort_util.h"
#include "support/tracked_events.h"
#include "tutorial/dedadev_squad_coachmark.h"
#include "tutorial/dedadev_squad_tutorial.h"
#include "tutorial/element_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/hero_unlock_announcement.h"

namespace qv {
namespace {

using Names = std::vector<std::string>;

class SquadSelectionTest : public test::PrepTest {
protected:
    // In the order of the open picker.
    static std::vector<const HeroData*> Offered() {
        // The cards are the list's children, so their order is the order on screen. Cutting the
        // prefix turns "Card_Ruvo" into "Ruvo", the display name to look up. The picker must be
        // open, as the result of Find is used unchecked.
        std::vector<const HeroData*> heroes;
        for (const Node* card : Scenes::Find("List/Viewport/Content")->Children()) {
            heroes.push_back(HeroDatabase::GetByDisplayName(card->Name().substr(std::strlen("Card_"))));
        }
        return heroes;
    }
    void OwnEveryone() {
        // Emptied first, or the starter hero would be owned twice.
        profile->ownedHeroes.clear();
        for (const HeroData* hero : HeroDatabase::AllHeroes()) Own({hero->heroName.c_str()});
    }
};

TEST_F(SquadSelectionTest, AHeroFillsOneSlotOnlyAndCanBeTakenOutAgain) {
    Own({"Ruvo"});
    Choose(Story(1), 2);
    // The leader is given by id here; the same hero is called Diza on the cards and in the slots.
    OpenSquad("Archer_01");
    EXPECT_TRUE(Sees("Chapter 1 - Stage 2"));
    EXPECT_TRUE(Sees("TEAM POWER"));

    // Diza already leads, so her card is refused and the picker stays open. That is why Ruvo's
    // card can be tapped next without opening the slot again.
    Pick("SquadSlot1", "Diza");
    EXPECT_TRUE(Sees("SELECT SQUAD HERO"));
    Press("@Card_Ruvo");
    EXPECT_EQ(TextAt("SquadSlot1/Filled/Name"), "Ruvo");

    // The delete button lies inside the slot, yet its tap must not open the picker as a tap on the
    // slot would.
    Press("@LeaderSlot/Delete");
    EXPECT_FALSE(Sees("SORT BY"));
    // Ruvo is still in the second place, but a squad without a leader cannot fight.
    EXPECT_EQ(TextAt("BattleButton"), "SELECT LEADER");
    Press("@Button_Back");
    EXPECT_EQ(Scenes::ActiveName(), "StageSelect");
}

TEST_F(SquadSelectionTest, TheElvesCampaignOffersOnlyElvesAndPrunesTheLastParty) {
    OwnEveryone();
    Choose(Faction(FactionCampaignProgression::CoreElvesChapter), 1);
    OpenSquad("Diza", "Dedadev");
    // Dedadev is not an elf and is dropped from the stored party itself, not only from the view,
    // so a battle could not bring him back.
    EXPECT_EQ(CampaignContext::GetSelectedPartyIds(), Names{"Diza"});
    Press("@SquadSlot1");
    // The count shows that no elf is left out, and the loop that nobody else is let in.
    EXPECT_EQ(Offered().size(), HeroDatabase::GetByFaction(HeroFactionGroup::Elves).size());
    for (const HeroData* hero : Offered()) EXPECT_TRUE(hero->IsFaction(HeroFactionGroup::Elves)) << hero->heroName;
}

TEST_F(SquadSelectionTest, FrostspireAsksForAFullSquadWithCassianOnlyOfThoseWhoHaveThem) {
    Choose(Story(2), 10);
    // Works on a SquadSelection without any scene. The roster is loaded anew at each call, since
    // the test adds heroes between the calls.
    const auto captionOf = [](std::array<std::string, 3> slots) {
        SquadSelection squad;
        squad.LoadOwnedHeroes();
        squad.slots = slots;
        return squad.BattleCaption();
    };
    Own({"Ruvo"});
    // Diza and Ruvo are the whole roster, so three heroes cannot be asked for and Diza may go
    // alone.
    EXPECT_EQ(captionOf({"Diza"}), "BATTLE");
    Own({"Kragg"});
    // With Kragg a full squad is possible, and two heroes no longer suffice.
    EXPECT_EQ(captionOf({"Diza", "Ruvo"}), "FULL SQUAD REQUIRED");
    EXPECT_EQ(captionOf({"Diza", "Ruvo", "Kragg"}), "BATTLE");
    Own({"Cassian"});
    // Once Cassian is owned, three heroes without him are not enough either.
    EXPECT_EQ(captionOf({"Diza", "Ruvo", "Kragg"}), "CASSIAN REQUIRED");
    EXPECT_EQ(captionOf({"Diza", "Ruvo", "Cassian"}), "BATTLE");
}

TEST_F(SquadSelectionTest, TheSortBarOrdersThePickerAndIsRemembered) {
    Own({"Kragg", "Zure", "Seraphine"});
    // The starter is at index 0 and Own appends, so index 1 is Kragg. Level 40 sets him apart from
    // the others in power.
    profile->ownedHeroes[1].level = 40;
    OpenSquad();
    Press("@LeaderSlot");
    EXPECT_EQ(Offered().front()->heroName, "Kragg");
    // The list is already sorted by power, strongest first. Pressing the active key turns the
    // order round, and Kragg goes from first to last.
    Press("@Sort_POWER");
    EXPECT_EQ(Offered().back()->heroName, "Kragg");

    Press("@Sort_RARITY");
    EXPECT_EQ(Offered().front()->rarity, Rarity::Legendary);
    EXPECT_EQ(Offered().back()->rarity, Rarity::Uncommon);
    // Drops what was not yet written to the preferences. The key is still 1 afterwards, so the
    // press on RARITY had saved it at once.
    Prefs::DiscardUnsaved();
    EXPECT_EQ(HeroSortUtil::Key(), 1);
    // The hero collection has more keys than the picker.
    Prefs::SetInt(HeroSortUtil::SortKeyPref, 3);
    // A stored 3 is brought down to 2, the last key that the picker has.
    EXPECT_EQ(HeroSortUtil::Key(), 2);
}

TEST_F(SquadSelectionTest, ARelicBossExplainsItsWeaknessOnceAndItsCountersComeFirst) {
    OwnEveryone();
    Prefs::SetBool("tut_legacy_chain", true);  // lets introductions show in a first session
    const BossDefinition* boss = BossDatabase::GetById("IceGolem");
    BossContext::Select(boss, 1);
    OpenSquad("Diza", "Zure", "Kragg");
    game.UntilText("is weak to one element");
    // The introduction counts as given as soon as it is shown, before the player closes it.
    EXPECT_FALSE(ElementOnboarding::IsIntroPending());
    // The lesson is closed first so that it does not lie over the slot that is tapped next.
    TutorialPopup::Hide("completed");
    game.Wait(0.5);
    Shot("squad_boss");

    Press("@LeaderSlot");
    Shot("picker_boss");
    EXPECT_TRUE(Sees("STRONG  +25%"));
    // Asks only that the counters stand before all the others. The order within either group is
    // left to the chosen sort key.
    EXPECT_TRUE(std::ranges::is_partitioned(
        Offered(), [&](const HeroData* hero) { return ElementMatrix::IsCounter(hero->element, boss->element); }));
}

// Diza's lesson on the weakness gem stands clear of BATTLE, which the player may press before reading it, at every
// shape of the screen.
TEST_F(SquadSelectionTest, TheWeaknessLessonLeavesBattleFreeAtEveryShape) {
    OwnEveryone();
    Prefs::SetBool("tut_legacy_chain", true);
    BossContext::Select(BossDatabase::GetById("IceGolem"), 1);
    // The shapes range from 4:3 at 1024x768 to 20:9 at 2400x1080. The widths all differ, which
    // keeps the names of the shots apart.
    for (const WindowSize size : {WindowSize{1920, 1080}, {2400, 1080}, {1280, 720}, {1024, 768}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        game.Resize(size);
        // The lesson is shown only once, so without this reset the second size would wait for a
        // text that does not come.
        ElementOnboarding::ResetForTutorialReplay();
        OpenSquad("Diza", "Zure", "Kragg");
        game.UntilText("is weak to one element");
        // The rectangles are compared after a pause, when the dialog has had time to reach its
        // place.
        game.Wait(0.5);
        const Rect battle = Scenes::Find("BattleButton")->WorldRect();
        const Rect dialog = Scenes::Find("Dialog/FrameBg")->WorldRect();
        EXPECT_FALSE(dialog.Overlaps(battle));
        Shot(fmt::format("squad_weakness_lesson_{}", size.width));
        TutorialPopup::Hide("completed");
    }
}

TEST_F(SquadSelectionTest, TheDungeonHeaderNamesAGroupThatCountersTheWeeksBoss) {
    const char* advice[] = {"STORM", "FROST", "FLAME", "GLOAM"};
    for (int week = 0; week < 4; ++week) {
        // Days 1, 8, 15 and 22 after the epoch, each one day into its week and so clear of the
        // change. The clock is set before the screen opens, because the header depends on the
        // date.
        Clock::SetVirtual(DungeonWeeklyRotation::RotationEpochUtc() + TimeSpan::FromDays(7 * week + 1));
        Choose(Crypt(), 10);
        OpenSquad("Diza");
        EXPECT_TRUE(Sees(fmt::format("BRING A {} HERO", advice[week])));
    }
}

TEST_F(SquadSelectionTest, PowerIsRedBelowThreeQuartersGoldBelowTheMarkAndGreenFromIt) {
    // At a mark of 400, three quarters is 300: 299 is red, 300 and 399 are gold, 400 is green.
    // With no mark (0) there is nothing to measure against, and 500 is gold, not green.
    const std::tuple<int, int, const char*> cases[] = {{299, 400, "#FF6060"},
                                                       {300, 400, "#FFD060"},
                                                       {399, 400, "#FFD060"},
                                                       {400, 400, "#5AE05A"},
                                                       {500, 0, "#FFD060"}};
    for (const auto& [power, recommended, color] : cases) {
        EXPECT_TRUE(
            PrepDisplay::ReadinessFigure(power, power, recommended).starts_with(fmt::format("<color={}>", color)))
            << power << " of " << recommended;
    }
}

TEST_F(SquadSelectionTest, TheSunkenSunsBadgeAimsAtTheTargetThatItsPreviewShows) {
    const ChapterData* vault = ChapterData::Load("Chapters/Chapter_Dungeon_SunkenSun");
    for (int stage = 1; stage <= static_cast<int>(vault->stages.size()); ++stage) {
        Choose(vault, stage);
        const RewardPreview preview = RewardPreview::ForStage(vault->StageAt(stage), vault->chapterNumber, stage);
        // The badge and the preview find the target by separate calls, so every stage is compared;
        // a failure prints its number.
        EXPECT_EQ(SquadSelection::RecommendedPowerForContext(), preview.recommendedPower) << stage;
    }
    // Fresh heroes stand far above the story's first stage, whose numbers the vault's first waves borrow, and far
    // below the vault's own target.
    Own({"Seraphine", "Vaelith", "Vespera"});
    Choose(vault, 1);
    OpenSquad("Seraphine", "Vaelith", "Vespera");
    // The colour is written into the text as markup. Finding red there means that the team is
    // below three quarters of the target.
    const std::string badge = Scenes::Find("TeamPowerBadge")->GetComponent<Text>()->GetText();
    EXPECT_NE(badge.find("<color=#FF6060>"), std::string::npos) << badge;
}

TEST_F(SquadSelectionTest, TheLessonHoldsTheBattleUntilDedadevIsInTheSquad) {
    const test::TrackedEvents events;
    Own({"Ruvo", "Dedadev"});
    // Queued before the screen opens, so that the lesson is waiting when the squad appears.
    DedadevSquadTutorial::QueueIfDedadev("Dedadev");
    Choose(Story(1), 4);
    OpenSquad("Diza");
    game.UntilText("Tap an empty squad slot");
    game.Wait(0.5);
    Shot("lesson");
    // Neither tap may get through while the lesson runs: no picker opens for the leader, and the
    // service is not asked for a battle.
    Press("@BattleButton");
    Press("@LeaderSlot");
    EXPECT_FALSE(Sees("SORT BY"));
    EXPECT_EQ(server->On(&IBackendService::BeginBattle).Calls(), 0);

    // The empty slot opens, but Ruvo's card does nothing, and the lesson goes on asking for
    // Dedadev in the open picker.
    Pick("SquadSlot2", "Ruvo");
    EXPECT_TRUE(Sees("Select Dedadev"));
    Shot("lesson_picker");
    // Closing the picker without a choice takes the lesson back to its first step instead of
    // ending it.
    Press("@HeroPicker/Panel/Close");
    EXPECT_TRUE(Sees("Tap an empty squad slot"));

    Pick("SquadSlot2", "Dedadev");
    EXPECT_FALSE(DedadevSquadTutorial::IsPending());
    EXPECT_FALSE(DedadevSquadCoachmark::IsShowing());
    // This list leaves out the leader and counts from zero, so index 1 is SquadSlot2, which the
    // events below call slot 2.
    EXPECT_EQ(CampaignContext::SquadHeroIds()[1], "Dedadev");

    // Each event becomes one line of step, slot and reason, with "-" where no reason was sent, so
    // that the whole sequence is compared at once.
    Names steps;
    for (const Json& step : events.Named("dedadev_squad_tutorial")) {
        steps.push_back(fmt::format("{} {} {}", step["step"].AsString(), step["slot_index"].AsInt(),
                                    step["reason"].HasValue() ? step["reason"].AsString() : "-"));
    }
    EXPECT_EQ(steps, (Names{"shown 1 -", "slot_opened 2 -", "dismissed 2 picker_closed", "picked 2 -",
                            "completed 2 dedadev_picked"}));
}

TEST_F(SquadSelectionTest, DedadevJoiningWhileThePickerIsOpenIsFeaturedAtOnce) {
    Own({"Ruvo"});
    Choose(Story(1), 4);
    OpenSquad("Diza");
    Press("@SquadSlot1");
    // Diza and Ruvo; Dedadev is not owned yet.
    EXPECT_EQ(Offered().size(), 2u);

    Own({"Dedadev"});
    DedadevSquadTutorial::QueueIfDedadev("Dedadev");
    // The announcement arrives while the picker is open, which must then rebuild its list and put
    // Dedadev first.
    HeroUnlockAnnouncement::Queue("Dedadev");
    game.UntilText("Select Dedadev");
    EXPECT_EQ(Offered().front()->heroName, "Dedadev");
    // The card is refused now that the lesson is on, so the picker stays open with its sort bar.
    Press("@Card_Ruvo");
    EXPECT_TRUE(Sees("SORT BY"));

    Press("@Card_Dedadev");
    EXPECT_FALSE(DedadevSquadTutorial::IsPending());
    EXPECT_EQ(CampaignContext::SquadHeroIds()[0], "Dedadev");
}

// Online the roster may come after the screen has restored the party, under either of a hero's names. From then on she
// is one hero: in her slot, in the picker's IN SQUAD mark, in the stored party and in the battle that it starts.
class LateRosterTest : public SquadSelectionTest {
protected:
    // Takes the roster out of the profile before the screen opens and puts it back afterwards. The
    // screen is not told of the return, so each test must send the signal that makes it look
    // again.
    void OpenBeforeTheRoster(std::string leader, std::string second = {}) {
        arriving = std::exchange(profile->ownedHeroes, {});
        Choose(Story(1), 4);
        OpenSquad(std::move(leader), std::move(second));
        // Confirms that the slot really began empty; otherwise the tests would not show that it is
        // filled later.
        ASSERT_FALSE(Scenes::Find("LeaderSlot/Filled"));
        profile->ownedHeroes.insert(profile->ownedHeroes.begin(), arriving.begin(), arriving.end());
    }
    static bool MarkedInSquad(const std::string& heroName) {
        return Scenes::Find("Card_" + heroName + "/AlreadyEquipped") != nullptr;
    }
    // Reads the party that the battle would build, not the screen, so a hero lost or doubled
    // between the two would show.
    static Names Fighting() {
        Names names;
        for (const OwnedHero& hero : BattleParty::Build()) names.push_back(hero.data->heroName);
        return names;
    }
    std::vector<OwnedHeroData> arriving;
};

TEST_F(LateRosterTest, DedadevUnlockedBringsTheRosterAndJoinsBesideTheLeader) {
    // The party holds the leader's id, while the slot, the mark and the stored party are checked
    // by the name Diza.
    OpenBeforeTheRoster("Archer_01");
    Own({"Dedadev"});
    DedadevSquadTutorial::QueueIfDedadev("Dedadev");
    HeroUnlockAnnouncement::Queue("Dedadev");
    game.UntilText("Tap an empty squad slot");
    EXPECT_EQ(TextAt("LeaderSlot/Filled/Name"), "Diza");

    Press("@SquadSlot1");
    EXPECT_TRUE(MarkedInSquad("Diza"));
    Shot("late_roster_picker");
    Press("@Card_Dedadev");
    EXPECT_EQ(TextAt("LeaderSlot/Filled/Name"), "Diza");
    EXPECT_EQ(CampaignContext::LeaderHeroId(), "Diza");
    EXPECT_EQ(Fighting(), (Names{"Diza", "Dedadev"}));
}

TEST_F(LateRosterTest, AServiceAnswerThatBringsTheRosterFillsTheSlotsThatItNames) {
    // One hero is named by id and the other by display name, and both must be found.
    OpenBeforeTheRoster("Archer_01", "Ruvo");
    Own({"Ruvo", "Kragg"});
    // The signal that the service's profile has been applied; no unlock is announced here.
    OptimisticUpgradeCoordinator::NotifyAuthoritativeProfileApplied();
    game.Wait(0.1);
    EXPECT_EQ(TextAt("LeaderSlot/Filled/Name"), "Diza");
    EXPECT_EQ(TextAt("SquadSlot1/Filled/Name"), "Ruvo");

    Press("@SquadSlot2");
    EXPECT_TRUE(MarkedInSquad("Diza"));
    EXPECT_TRUE(MarkedInSquad("Ruvo"));
    // Kragg is owned but not in the squad, which shows that the mark is not simply put on every
    // card.
    EXPECT_FALSE(MarkedInSquad("Kragg"));
    Press("@Card_Kragg");
    EXPECT_EQ(TextAt("SquadSlot2/Filled/Name"), "Kragg");
    Shot("late_roster_squad");
}

TEST_F(SquadSelectionTest, AFullSquadEndsTheLessonUnseen) {
    Own({"Ruvo", "Kragg", "Dedadev"});
    DedadevSquadTutorial::QueueIfDedadev("Dedadev");
    Choose(Story(1), 4);
    // With no empty slot to point at, the lesson is dropped although Dedadev is not in the squad.
    OpenSquad("Diza", "Ruvo", "Kragg");
    EXPECT_FALSE(DedadevSquadTutorial::IsPending());
    EXPECT_FALSE(DedadevSquadCoachmark::IsShowing());
}

TEST_F(SquadSelectionTest, TheEffectsGuideClosesOnlyOutsideItsPanel) {
    OpenSquad();
    Press("EFFECTS");
    // A tap on an entry inside the panel leaves the guide open.
    Press("HEAL BLOCK");
    EXPECT_TRUE(Sees("BATTLE EFFECTS"));
    Shot("effects");
    // A bare pair of numbers is tapped as a screen position, here beside the panel.
    Press("100,600");
    EXPECT_FALSE(Sees("BATTLE EFFECTS"));
}

// No screen of ours binds it; a scene file may.
TEST_F(SquadSelectionTest, TheBackHelperLeadsToTheMapOrHome) {
    Choose(Story(1), 1);
    OpenSquad();
    HeroSelectBackHelper& helper = Widget(Canvas::OfScene()).With<HeroSelectBackHelper>();
    helper.GoBack();
    game.Wait(1);
    EXPECT_EQ(Scenes::ActiveName(), "StageSelect");
    OpenSquad();
    // GoBack left the scene that held the first helper, so the newly opened screen gets one of its
    // own.
    Widget(Canvas::OfScene()).With<HeroSelectBackHelper>().GoHome();
    game.Wait(1);
    EXPECT_EQ(Scenes::ActiveName(), "MainMenu");
}

}  // namespace
}  // namespace qv
