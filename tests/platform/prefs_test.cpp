#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "base/random.h"
#include "platform/device.h"
#include "support/temp_folder.h"
#include "support/test_log.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class PrefsFileTest : public testing::Test {
protected:
    void Reopen() { ASSERT_EQ(Prefs::Open(folder.Path()).error, ""); }
    std::string File() const { return folder.Path() + "/prefs.sqlite"; }

    test::TempFolder folder;
};

std::string Filler(int round) { return std::string(20'000, static_cast<char>('a' + round % 26)); }

// Reports every round that it has committed on the pipe.
[[noreturn]] void WriteRoundsForEver(const std::string& folder, int pipe) {
    Prefs::Open(folder);
    for (int round = Prefs::GetInt("first") + 1;; ++round) {
        Prefs::SetInt("first", round);
        Prefs::SetString("filler", Filler(round));
        Prefs::SetInt("last", round);
        if (!Prefs::Save() || write(pipe, &round, sizeof round) < 0) _exit(1);
    }
}

TEST_F(PrefsFileTest, KeepsWhatWasSavedWithItsTypeAndForItsOwnerOnly) {
    Reopen();
    const std::string awkward("a\0'; DROP", 9);
    Prefs::SetInt("count", 3);
    Prefs::SetFloat("volume", 1);
    Prefs::SetString("text", awkward);
    ASSERT_TRUE(Prefs::Save());
    Prefs::DeleteKey("count");
    Reopen();
    EXPECT_EQ(Prefs::GetInt("count"), 3);
    EXPECT_EQ(Prefs::GetFloat("volume"), 1);
    EXPECT_EQ(Prefs::GetString("text"), awkward);
    EXPECT_EQ(Prefs::GetInt("text", -1), -1);
    EXPECT_EQ(fs::status(File()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PrefsFileTest, AWriterKilledAtAnyMomentLeavesAWholeCommit) {
    for (int kill = 0; kill < 25; ++kill) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t writer = fork();
        if (writer == 0) WriteRoundsForEver(folder.Path(), pipeEnds[1]);
        close(pipeEnds[1]);
        int confirmed = 0;
        ASSERT_GT(read(pipeEnds[0], &confirmed, sizeof confirmed), 0);
        usleep(Random::Range(0, 20'000));
        ::kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        while (read(pipeEnds[0], &confirmed, sizeof confirmed) > 0) continue;
        close(pipeEnds[0]);

        Reopen();
        const int round = Prefs::GetInt("first");
        EXPECT_TRUE(round == confirmed || round == confirmed + 1) << round << " after " << confirmed;
        EXPECT_EQ(Prefs::GetInt("last"), round);
        EXPECT_TRUE(Prefs::GetString("filler") == Filler(round));
        Prefs::Close();
    }
}

TEST_F(PrefsFileTest, AFullDiskFailsTheSaveAndALaterOneCatchesUp) {
    Reopen();
    int failures = 0;
    Prefs::SaveFailed().Subscribe(kForever, [&] { ++failures; });
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit tight{rlim_t{64} * 1024, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &tight);
    Prefs::SetString("big", std::string(500'000, 'x'));
    const bool saved = Prefs::Save();
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_FALSE(saved);
    EXPECT_EQ(failures, 1);

    EXPECT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_EQ(Prefs::GetString("big").size(), 500'000u);
}

TEST_F(PrefsFileTest, ACorruptFileIsSetAsideAndReported) {
    const std::string rubbish(9000, '?');
    std::ofstream(File()) << rubbish;
    Reopen();
    EXPECT_EQ(fs::file_size(Prefs::SetAsideFile()), rubbish.size());
    EXPECT_TRUE(test::WasLogged("could not be read"));
    Prefs::SetInt("fresh", 1);
    EXPECT_TRUE(Prefs::Save());
}

TEST_F(PrefsFileTest, ASecondCopyOfTheGameIsRefused) {
    Reopen();
    const pid_t second = fork();
    if (second == 0) _exit(Prefs::Open(folder.Path()).error.starts_with("Quorvane is already running") ? 0 : 1);
    int status = -1;
    waitpid(second, &status, 0);
    EXPECT_EQ(status, 0);
}

TEST_F(PrefsFileTest, ABatchIsCommittedWholeAtItsEnd) {
    Reopen();
    {
        const Prefs::Batch outer;
        {
            const Prefs::Batch inner;
            Prefs::SetInt("killed", 1);
            Prefs::Save();
        }
        Prefs::DiscardUnsaved();
        Prefs::SetInt("kept", 1);
    }
    Reopen();
    EXPECT_EQ(Prefs::Keys(), std::vector<std::string>{"kept"});
}

TEST(Prefs, SettingAsideNeverOverwrites) {
    for (const char* damaged : {"one", "two"}) {
        Prefs::SetString("key", damaged);
        Prefs::SetAside("key");
    }
    EXPECT_FALSE(Prefs::HasKey("key"));
    EXPECT_EQ(Prefs::GetString("key.unreadable"), "one");
    EXPECT_EQ(Prefs::GetString("key.unreadable2"), "two");
}

TEST(Prefs, OnlyTheCopiesSetAsideUnderAPrefixAreDeleted) {
    for (const char* key : {"journal_a", "journal_b.unreadable", "journal_b.unreadable2", "journal.unreadable",
                            "other.unreadable", "journal_c.unreadable_notes"}) {
        Prefs::SetString(key, "x");
    }
    Prefs::DeleteSetAside("journal_");
    EXPECT_EQ(Prefs::Keys(), (std::vector<std::string>{"journal.unreadable", "journal_a", "journal_c.unreadable_notes",
                                                       "other.unreadable"}));
}

TEST(Links, OnlyWebAndMailLinksOpen) {
    for (const char* link : {"file:///etc/passwd", "http://example.org", "--help"}) EXPECT_FALSE(Links::Open(link));
    EXPECT_TRUE(Links::Open("https://example.org"));
    EXPECT_EQ(Links::Recorded().size(), 1u);
}

}  // namespace
}  // namespace qv
