/*
 * Checks the activation button on locked hero cards, with three cards side by side in one row. A
 * card with enough shards gets the button, and one without shows its count instead. A tap reports
 * the hero through the callback, and the state of the request is then handed to all the cards, so
 * that no second hero can be activated meanwhile.
 */
#include "heroes/collection/hero_card.h"

#include "core/definitions/hero_database.h"
#include "engine/ui/button.h"
#include "support/game_test.h"

namespace qv {
namespace {

class HeroCardTest : public test::GameTest {
protected:
    // Sets the card up with a cost of 10 shards. The node bears the hero's id, which is how a tap
    // can pick out one card by its path.
    HeroCard& AddCard(const char* heroId, int shards) {
        HeroCard& card = _row.Add(heroId).With<HeroCard>();
        card.SetupLocked(HeroDatabase::GetById(heroId), shards, 10, [this](const HeroData* hero) { tapped = hero; });
        return card;
    }
    static Ref<Button> ActivateOf(const HeroCard& card) {
        return Widget(&card).Find("Face/LockOverlay/ActivateButton");
    }
    static std::string LabelOf(const HeroCard& card) {
        return Widget(&card).Find("Face/LockOverlay/ActivateButton/Label")->GetComponent<Text>()->GetText();
    }

    const HeroData* tapped = nullptr;

private:
    Widget _row = Widget::Overlay("Cards", 0).Add("Row").Stretch().Row({.spacing = 20});
};

TEST_F(HeroCardTest, ALockedCardOffersActivationOnlyWithItsShardsAndOneAtATime) {
    HeroCard& ready = AddCard("Aeryn", 10);
    HeroCard& other = AddCard("Kragg", 12);
    HeroCard& short4 = AddCard("Garrik", 4);
    game.Wait(0.1);
    // Four shards of ten: the button is not merely disabled, it is not there, so code that looks
    // for it must expect nothing.
    EXPECT_FALSE(Widget(&short4).Find("Face/LockOverlay/ActivateButton"));
    EXPECT_TRUE(Sees("4 / 10"));
    ASSERT_TRUE(ActivateOf(ready)->IsUsable());

    game.Tap("@Aeryn/Face/LockOverlay/ActivateButton");
    EXPECT_EQ(tapped, HeroDatabase::GetById("Aeryn"));
    // The card changes its own label on the tap, before it has been told of any request.
    EXPECT_EQ(LabelOf(ready), "ACTIVATING...");

    // A label that is only blanks counts as none and falls back to ACTIVATING... while the request
    // runs. Once it has ended the label is ACTIVATE again.
    const struct {
        bool inFlight;
        const char* label;
        const char* readyShows;
    } cases[] = {{true, "RESUMING...", "RESUMING..."}, {true, "   ", "ACTIVATING..."}, {false, "", "ACTIVATE"}};
    for (const auto& each : cases) {
        // All three cards are told which hero is being activated, including the one without a
        // button, which has to take the call as well. The other ready card keeps its label but
        // cannot be pressed until the request ends.
        for (HeroCard* card : {&ready, &other, &short4})
            card->SetActivationRequestState(HeroDatabase::GetById("Aeryn"), each.inFlight, each.label);
        EXPECT_EQ(LabelOf(ready), each.readyShows);
        EXPECT_EQ(LabelOf(other), "ACTIVATE");
        EXPECT_EQ(ActivateOf(other)->IsInteractable(), !each.inFlight);
    }
}

}  // namespace
}  // namespace qv
