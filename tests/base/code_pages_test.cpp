#include "base/code_pages.h"

#include <gtest/gtest.h>

#include "base/pattern.h"

namespace qv {
namespace {

// The regular expressions' library runs only when a pattern does, here.
bool Matches() { return Pattern("(?i)^q[a-z]+e$").IsFoundIn("Quorvane"); }

TEST(LibraryCode, LetsGoOfItsPagesAndMapsThemAgainWhenRunOrRestored) {
    LibraryCode code("libpcre2-8");
    ASSERT_TRUE(Matches());
    const std::size_t resident = code.Resident();
    ASSERT_GT(resident, 0u);

    EXPECT_EQ(code.Release(), resident);
    EXPECT_EQ(code.Resident(), 0u);
    EXPECT_TRUE(Matches());
    EXPECT_GT(code.Resident(), 0u);

    const std::size_t released = code.Release();
    ASSERT_GT(released, 0u);
    code.Restore();
    // The kernel may map a released page's neighbours with it, as it does for any fault on a file.
    EXPECT_GE(code.Resident(), released);
    EXPECT_TRUE(Matches());
}

// With no name, the code of the program and of every library it loaded, of which only what runs comes back.
TEST(LibraryCode, AllOfItGoesWithNoName) {
    LibraryCode pattern("libpcre2-8");
    ASSERT_TRUE(Matches());
    const std::size_t patterns = pattern.Resident();
    ASSERT_GT(patterns, 0u);
    LibraryCode all("");
    const std::size_t resident = all.Resident();
    EXPECT_GT(all.Release(), patterns);
    EXPECT_EQ(pattern.Resident(), 0u);
    EXPECT_LT(all.Resident(), resident);
    EXPECT_TRUE(Matches());
}

TEST(LibraryCode, FindsNothingOfALibraryNotLoaded) {
    LibraryCode code("libnothing-of-this-name");
    EXPECT_EQ(code.Resident(), 0u);
    EXPECT_EQ(code.Release(), 0u);
    code.Restore();
}

}  // namespace
}  // namespace qv
