/*
 * Covers the screen where a new player picks a first hero, and a panel that shows a hero's base
 * stats. The starter tests script the backend's answers to the registration, tap a card and
 * CONFIRM, and then check what the profile owns; a hero may join it only after an answer that
 * counts.
 */
#include "collection_fixture.h"
#include "core/records/account_records.h"
#include "heroes/legacy/hero_details_panel.h"
#include "heroes/legacy/starter_card.h"

namespace qv {
namespace {

class ChooseStarterTest : public test::CollectionTest {
protected:
    // The heroes must be gone before the scene loads, so that it opens for a player who owns none.
    ChooseStarterTest() {
        profile->ownedHeroes.clear();
        game.Load("ChooseStarter");
        game.Wait(0.1);
    }
    auto& Registrations() { return backend->On(&IBackendService::RegisterStarterHero); }
    const HeroData& Candidate(int index) const { return *HeroDatabase::AllHeroes()[index]; }
};

TEST_F(ChooseStarterTest, ARetryRegistersTheSameHeroWhateverIsTappedMeanwhile) {
    Registrations().Answer({.success = true});
    // The one-time answer is used first: CONFIRM gets Busy, and TRY AGAIN gets the success.
    Registrations().AnswerOnce({.errorMessage = "Busy"});
    Tap("CONFIRM");
    EXPECT_EQ(Registrations().Calls(), 0);
    Tap(Candidate(1).heroName);
    Shot("choose_starter");
    Tap("CONFIRM");
    Tap(Candidate(2).heroName);
    Tap("TRY AGAIN");
    game.UntilScene("MainMenu", 2);
    EXPECT_EQ(Registrations().Arguments(0), Registrations().Arguments(1));
    ASSERT_EQ(profile->ownedHeroes.size(), 1u);
    EXPECT_EQ(profile->ownedHeroes[0].heroId, Candidate(1).name);
}

TEST_F(ChooseStarterTest, EachCardIsFramedInTheColourOfItsRarity) {
    const auto frameOf = [](const HeroData& hero) {
        for (legacy::StarterCard* card : Scenes::FindComponents<legacy::StarterCard>()) {
            // Compares addresses, which works because Candidate returns the database's own object
            // and not a copy.
            if (card->Hero() == &hero) return Widget(card)["Frame"]->GetComponent<Graphic>()->GetColor();
        }
        return Color{};
    };
    ASSERT_EQ(Candidate(0).rarity, Rarity::Rare);
    ASSERT_EQ(Candidate(1).rarity, Rarity::Uncommon);
    EXPECT_EQ(frameOf(Candidate(0)), (Color{0.30f, 0.65f, 1, 1}));
    EXPECT_EQ(frameOf(Candidate(1)), kWhite);
}

TEST_F(ChooseStarterTest, OnlineItGoesOnOnlyWithTheServersHero) {
    GoOnline();
    Registrations().AnswerOnce({.success = true});
    // The first success brings no profile and is not enough; only the second, whose snapshot holds
    // the hero, lets the player go on.
    Registrations().Answer({.success = true, .trustedProfile = SnapshotWith(Candidate(0).name)});
    Tap(Candidate(0).heroName);
    Tap("CONFIRM");
    game.UntilText("Could not verify your hero yet.", 2);
    EXPECT_TRUE(profile->ownedHeroes.empty());
    Tap("TRY AGAIN");
    game.UntilScene("MainMenu", 2);
}

TEST_F(ChooseStarterTest, AnAnswerForAFormerAccountChangesNothing) {
    // Holds the answer back until the account has changed, so the success arrives for a player who
    // is gone.
    Registrations().Hang();
    Tap(Candidate(0).heroName);
    Tap("CONFIRM");
    SwitchAccount("player-2");
    Registrations().Release({.success = true});
    game.Wait(1);
    EXPECT_TRUE(Sees("Saving..."));
    EXPECT_TRUE(profile->ownedHeroes.empty());
}

using HeroDetailsPanelTest = test::GameTest;

TEST_F(HeroDetailsPanelTest, ShowsBaseStatsUntilItIsClosed) {
    // A copy, so that clearing the description leaves the database alone; the panel then has to
    // write a sentence of its own.
    HeroData hero = *HeroDatabase::GetById("Archer_01");
    hero.description.clear();
    auto& panel = Widget::Overlay("Canvas", 0).AddTemplate("HeroDetailsPanel").With<legacy::HeroDetailsPanel>();
    game.Wait(0.1);
    EXPECT_FALSE(game.Sees("HEALTH"));
    panel.Show({.data = &hero, .level = 7, .stars = 0});
    game.Wait(0.1);
    Shot("hero_details");
    // The record's 0 stars count as 1 in the health shown.
    EXPECT_TRUE(Sees(std::to_string(hero.GetHP(7, 1))));
    EXPECT_TRUE(Sees("An rare archer who fights for the Gloam."));
    EXPECT_EQ(Scenes::Find("Rarity")->GetComponent<Graphic>()->GetColor(), panel.rareColor);
    EXPECT_EQ(panel.rareColor, (Color{0.20f, 0.50f, 1, 1}));
    game.Tap("@Close");
    EXPECT_FALSE(game.Sees("HEALTH"));
}

}  // namespace
}  // namespace qv
