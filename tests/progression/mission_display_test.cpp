/*
 * Checks the texts of the mission list: short numbers, progress and tier badges. The formatters
 * depend only on their arguments, and the rule behind most cases is that a text must not make a
 * mission look further along than it is.
 */
#include "progression/rules/mission_display.h"

#include <gtest/gtest.h>

#include "progression/rules/mission_data.h"

namespace qv {
namespace {

TEST(MissionDisplayTest, CompactNumbersNeverReadMoreThanTheCount) {
    // Short forms are cut and not rounded: 99,960 gives 99K, where rounding would claim 100K.
    // Smaller and negative numbers are written in full.
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {{0, "0"},          {999, "999"},         {3'150, "3,150"},    {99'960, "99K"},
                 {999'999, "999K"}, {1'250'000, "1.25M"}, {20'000'000, "20M"}, {-1'500, "-1,500"}};
    for (const auto& c : cases) EXPECT_EQ(MissionDisplay::FormatCompactNumber(c.value), c.text) << c.value;
}

TEST(MissionDisplayTest, ProgressIsWrittenInFullWhenTheCompactFormsWouldLookComplete) {
    EXPECT_EQ(MissionDisplay::FormatProgressValue(1'500, 3'000), "1,500 / 3,000");
    EXPECT_EQ(MissionDisplay::FormatProgressValue(19'999'999, 20'000'000), "19.99M / 20M");
    // Cut to two decimals, both numbers would read as 1.00 million and the mission would look
    // finished, so both are written in full.
    EXPECT_EQ(MissionDisplay::FormatProgressValue(1'000'500, 1'009'000), "1,000,500 / 1,009,000");
    EXPECT_EQ(MissionDisplay::FormatProgressValue(20'000'000, 20'000'000), "20M / 20M");
    // Progress beyond the target is shown as it is, without being lowered to 3.
    EXPECT_EQ(MissionDisplay::FormatProgressValue(4, 3), "4 / 3");
}

TEST(MissionDisplayTest, OnlyAnAchievementOfASeriesWearsATierBadge) {
    MissionData tier{.type = MissionType::Achievement,
                     .achievementSeriesId = "gold",
                     .achievementTier = 2,
                     .achievementTierCount = 5};
    EXPECT_EQ(MissionDisplay::BuildTierBadge(tier, false),
              "  <size=20><color=#F2D56B><b>TIER II · 2/5</b></color></size>");
    // Claiming changes the badge only on the last tier, and this is the second of five.
    EXPECT_EQ(MissionDisplay::BuildTierBadge(tier, true),
              "  <size=20><color=#F2D56B><b>TIER II · 2/5</b></color></size>");
    tier.achievementTier = 5;
    EXPECT_EQ(MissionDisplay::BuildTierBadge(tier, true),
              "  <size=20><color=#8BE39B><b>MAX TIER · CLAIMED</b></color></size>");
    // A tier above its count raises the count to match, 7/7 and not 7/5, and is written in digits
    // where tier 2 had a Roman numeral.
    tier.achievementTier = 7;
    EXPECT_EQ(MissionDisplay::BuildTierBadge(tier, false),
              "  <size=20><color=#F2D56B><b>TIER 7 · 7/7</b></color></size>");
    EXPECT_EQ(MissionDisplay::BuildTierBadge(MissionData{.achievementSeriesId = "gold"}, false), "");
    EXPECT_EQ(MissionDisplay::BuildTierBadge(MissionData{.type = MissionType::Achievement}, false), "");
}

}  // namespace
}  // namespace qv
