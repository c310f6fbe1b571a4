/*
 * Plays the purchase effect against a gold counter on a bare screen and follows the counter's text
 * and the completion callback. The effect ends after its full run or on a tap, and either way the
 * counter must land on the final amount.
 */
#include "shop/currency_purchase_fx.h"

#include "support/game_test.h"

namespace qv::test {
namespace {

class CurrencyPurchaseFXTest : public GameTest {
protected:
    // The amount shown is the difference: 500 to 3000 shows "+2,500 Gold".
    void Play(int64_t from, int64_t to) {
        CurrencyPurchaseFX::Play(screen, {}, false, static_cast<int>(to - from), counter, from, to, [this] { ++done; });
    }

    Widget screen = Widget::Overlay("Screen", 0);
    Ref<Text> counter = screen.Add("Gold").TopRight({240, 60}, {-40, -30}).Text("500");
    int done = 0;
};

TEST_F(CurrencyPurchaseFXTest, CountsUpAndEndsByItselfOrOnATap) {
    Play(500, 3000);
    game.Wait(0.9);
    EXPECT_TRUE(Sees("+2,500 Gold"));
    Shot("currency");
    game.Wait(1.2);
    EXPECT_EQ(counter->GetText(), "3,000");
    EXPECT_EQ(done, 1);

    Play(3000, 4000);
    game.Wait(1.1);
    game.Tap("100,100");
    EXPECT_EQ(counter->GetText(), "4,000");
    EXPECT_EQ(done, 2);
    game.Wait(1);
    EXPECT_EQ(counter->GetNode().Scale(), (Vec2{1, 1}));
}

TEST_F(CurrencyPurchaseFXTest, ASecondOneCompletesAtOnceAndABarIsNeverWritten) {
    CurrencyPurchaseFX::PlayEnergyToBar(screen, {}, 20, counter);
    Play(500, 900);
    // The energy effect is still running, so this one skips its animation and reports done
    // immediately. The 900 must then survive until the energy effect ends.
    EXPECT_EQ(done, 1);
    game.Wait(2.1);
    EXPECT_EQ(counter->GetText(), "900");
    EXPECT_FALSE(CurrencyPurchaseFX::IsPlaying());
}

}  // namespace
}  // namespace qv::test
