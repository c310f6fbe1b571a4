// The game keeps much of its state in static services, so every test gets a process of its own. ctest starts one per
// test; when several are selected at once, this program forks for each.
#include <fnmatch.h>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/clock.h"
#include "base/collections.h"
#include "base/random.h"
#include "base/strings.h"
#include "engine/scene/application.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv {
namespace {

// Gives each test the same seed, start time and log watch. The shutdown comes before the error
// check, so that errors logged while shutting down also fail the test.
class FreshWorld final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        Random::Seed(1);
        Clock::SetVirtual(test::StartTime());
        test::WatchLog();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        Application::Shutdown();
        test::FailOnUnexpectedErrors();
    }
};

bool MatchesAny(const std::string& patterns, const std::string& name) {
    return AnyOf(Split(patterns, ':'), [&](auto& pattern) { return fnmatch(pattern.c_str(), name.c_str(), 0) == 0; });
}

std::vector<std::string> SelectedTests() {
    std::vector<std::string> filter = Split(GTEST_FLAG_GET(filter), '-');
    // "A.*:B.*-A.Slow" splits into what to run and what to leave out. Without a dash the second
    // part is missing, and the resize adds it empty.
    filter.resize(2);
    std::vector<std::string> names;
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    for (int i = 0; i < all.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *all.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const std::string name = fmt::format("{}.{}", suite.name(), suite.GetTestInfo(j)->name());
            // A filter that only excludes has an empty first part, which then stands for every
            // test.
            if (MatchesAny(OrElse(filter[0], "*"), name) && !MatchesAny(filter[1], name)) names.push_back(name);
        }
    }
    return names;
}

// Prints only what went wrong.
class FailurePrinter final : public testing::EmptyTestEventListener {
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed()) return;
        fmt::print("{}:{}: {}\n", result.file_name() ? result.file_name() : "", result.line_number(), result.message());
    }
};

// The child inherits the registered tests and the FreshWorld listener, and narrows the filter to
// one name.
bool PassesInChild(const std::string& name) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        GTEST_FLAG_SET(filter, name);
        auto& listeners = testing::UnitTest::GetInstance()->listeners();
        // Release hands the printer over to the caller, who has to delete it; Append gives the new
        // one to the test framework.
        delete listeners.Release(listeners.default_result_printer());
        listeners.Append(new FailurePrinter);
        // Exiting here keeps the child from returning into the parent's loop and running the
        // remaining tests as well.
        std::exit(RUN_ALL_TESTS());
    }
    int status = -1;
    waitpid(child, &status, 0);
    return status == 0;
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    // Parses the command line first, because the selection below reads the filter flag.
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new qv::FreshWorld);
    const std::vector<std::string> selected = qv::SelectedTests();
    // A single test needs no fork, as this process is still fresh, and listing runs nothing.
    if (selected.size() <= 1 || GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    int failed = 0;
    for (const std::string& name : selected) {
        if (qv::PassesInChild(name)) continue;
        fmt::print("[  FAILED  ] {}\n", name);
        ++failed;
    }
    fmt::print("{} passed, {} failed\n", qv::Count(selected) - failed, failed);
    return failed == 0 ? 0 : 1;
}
