#include "platform/packed_text.h"

#include <gtest/gtest.h>

#include <random>

namespace qv {
namespace {

std::string Letters(size_t count, unsigned seed) {
    std::mt19937 chance(seed);
    std::string text(count, ' ');
    for (char& letter : text) letter = static_cast<char>('a' + chance() % 26);
    return text;
}

TEST(PackedText, GivesBackEveryTextWhole) {
    std::string repeated;
    for (int i = 0; i < 40'000; ++i) repeated += R"({"instanceId":"g_)" + std::to_string(i) + R"(","level":3},)";
    for (const std::string& text :
         {std::string(), std::string("a"), std::string("\0\xFF", 2), Letters(100'000, 1), repeated}) {
        const std::optional<std::string> packed = PackText(text);
        ASSERT_TRUE(packed);
        EXPECT_EQ(UnpackText(*packed, text.size()), text) << text.size();
    }
    EXPECT_LT(PackText(repeated)->size(), repeated.size() / 10);
}

TEST(PackedText, RefusesBytesThatAreNotAWholeFrame) {
    const std::string packed = PackText(Letters(50'000, 2)).value();
    std::string longer = packed + "x";
    // The frame's header records the text's length, here in the two bytes after its magic and descriptor.
    std::string otherLength = packed;
    otherLength[6] = static_cast<char>(otherLength[6] ^ 0x40);
    for (const std::string& damaged : {std::string(), std::string("plain text"), packed.substr(0, packed.size() - 1),
                                       packed.substr(0, 20), longer, otherLength}) {
        EXPECT_EQ(UnpackText(damaged, SIZE_MAX), std::nullopt) << damaged.size();
    }
}

// A few kilobytes can unpack to many megabytes: such a frame is refused before it is unpacked, by the length it claims.
TEST(PackedText, RefusesAFrameThatWouldUnpackPastTheLongestText) {
    const std::string text(16 << 20, 'x');
    const std::string packed = PackText(text).value();
    ASSERT_LT(packed.size(), 4096u);
    EXPECT_EQ(UnpackText(packed, text.size() - 1), std::nullopt);
    EXPECT_EQ(UnpackText(packed, text.size()), text);
}

}  // namespace
}  // namespace qv
