/*
 * Checks the stage number shown to a player against the internal id.
 */
#include <gmock/gmock.h>

#include "campaign/rules/stage_numbering.h"

namespace qv::test {
namespace {

TEST(StageNumbering, AFactionStageCountsByItsAreaAndEveryOtherByItsChapter) {
    // Chapters 21 to 23 show as area 1, while 25 and 28 show as area 2. Ids that are not chapter
    // numbers come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"1-4", "1-4"},  {"10-10", "10-10"}, {"21-1", "1-1"},    {"23-7", "1-7"},
        {"25-3", "2-3"}, {"28-10", "2-10"},  {"arena", "arena"}, {"x-3", "x-3"},
    };
    for (const auto& [id, shown] : cases) EXPECT_EQ(StageNumbering::ForPlayer(id), shown) << id;
    EXPECT_EQ(StageNumbering::ForPlayer(27, 5), "2-5");
    EXPECT_EQ(StageNumbering::ForPlayer(3, 5), "3-5");
}

}  // namespace
}  // namespace qv::test
