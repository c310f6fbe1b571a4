/*
 * Pins the layout arithmetic of the faction screen, which takes plain sizes and returns scales and
 * widths, so no scene is needed.
 */
#include <gmock/gmock.h>

#include "campaign/factions/faction_screen_fit.h"

namespace qv::test {
namespace {

using namespace FactionScreenFit;

TEST(FactionScreenFit, TheTopBarSharesTheSafeWidthBetweenTitleAndResources) {
    struct Case {
        float width;
        float resourceScale;
        float backWidth;
        bool shown;
        bool twoLines;
    };
    const Case cases[] = {
        {1920, 1, 466.65082f, true, false},
        {1440, 0.72f, 466.65082f, true, false},
        {1300, 0.70252f, 436.77f, true, true},
        {1100, 0.68f, 256.11f, false, true},
    };
    for (const Case& c : cases) {
        // As the width shrinks the title first folds onto two lines, at 1300, and is then dropped,
        // at 1100, while the resources shrink less and less.
        const TopBarPlan plan = PlanTopBar(c.width, 0);
        EXPECT_NEAR(plan.resourceScale, c.resourceScale, 1e-3) << c.width;
        EXPECT_NEAR(plan.backWidth, c.backWidth, 0.1) << c.width;
        EXPECT_EQ(plan.titleShown, c.shown) << c.width;
        EXPECT_EQ(plan.titleOnTwoLines, c.twoLines) << c.width;
    }
    EXPECT_NEAR(PlanTopBar(1440, 0).titleWidth, 425.1f, 0.5);
    EXPECT_NEAR(PlanTopBar(1100, 0).titleWidth, 119.3f, 0.5);
}

TEST(FactionScreenFit, TheCardRowScalesToTheTighterOfWidthAndHeight) {
    // Height decides here: 646 / 806.88 is about 0.80, below the 1884 / 1928 = 0.98 that the width
    // allows.
    EXPECT_NEAR(CardRowScale({1884, 926}), (926.0f - 280) / 806.88f, 1e-4);
    EXPECT_NEAR(CardRowScale({1404, 926}), 1404 / 1928.0f, 1e-4);
    EXPECT_FLOAT_EQ(CardRowScale({3000, 2000}), 1);
    // The height leaves 20 / 806.88, about 0.02, so the minimum takes over.
    EXPECT_FLOAT_EQ(CardRowScale({1500, 300}), MinimumCardRowScale);
    EXPECT_FLOAT_EQ(CardRowScale({964, 926}), 964 / 1928.0f);
}

}  // namespace
}  // namespace qv::test
