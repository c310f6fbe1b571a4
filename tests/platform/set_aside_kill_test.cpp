// A launch that finds the save damaged sets the file aside, begins a new one or restores the second copy, and tells
// the player with its first save. A kill anywhere on that way must leave the next launch telling the same, and holding
// the same, as the launch would have; and the player is told once.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "base/random.h"
#include "platform/prefs.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPage = 4096;
// Where the notice waits to be shown; it is looked at as the notice.
constexpr const char* kNoticeKey = "save_recovery_notice";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void WipePage(const fs::path& file, size_t page) {
    std::string bytes = ReadFile(file);
    ASSERT_GT(bytes.size(), (page + 1) * kPage);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(page * kPage), kPage, '\xA5');
    WriteFile(file, bytes);
}

void Open(const std::string& folder) { ASSERT_EQ(Prefs::Open(folder).error, ""); }

// Enough records that a wiped page costs only some of them.
void Play(const std::string& folder, int round) {
    Open(folder);
    Prefs::SetInt("round", round);
    for (int key = 0; key < 300; ++key)
        Prefs::SetString(fmt::format("key{:03}", key), std::string(300, 'a' + key % 26));
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
}

struct Damage {
    const char* name;
    void (*apply)(const fs::path& folder);
};

const Damage kDamages[] = {
    {"a page wiped, no second copy",
     [](const fs::path& folder) {
         fs::remove(folder / "prefs.copy.sqlite");
         WipePage(folder / "prefs.sqlite", 10);
     }},
    {"nothing readable, no second copy",
     [](const fs::path& folder) {
         fs::remove(folder / "prefs.copy.sqlite");
         WriteFile(folder / "prefs.sqlite", std::string(9000, '?'));
     }},
    {"nothing readable beside a sound second copy",
     [](const fs::path& folder) { WriteFile(folder / "prefs.sqlite", std::string(9000, '?')); }},
    {"lost beside a damaged second copy",
     [](const fs::path& folder) {
         fs::remove(folder / "prefs.sqlite");
         WipePage(folder / "prefs.copy.sqlite", 10);
     }},
    {"behind its second copy",
     [](const fs::path& folder) {
         const std::string older = ReadFile(folder / "prefs.sqlite");
         Play(folder.string(), 2);
         WriteFile(folder / "prefs.sqlite", older);
     }},
};

// What a launch leaves the player: the notice, every record, and the files kept aside.
struct Found {
    std::string notice;
    std::map<std::string, std::string> records;
    std::map<std::string, std::string> keptFiles;

    bool operator==(const Found&) const = default;
};

Found Look(const std::string& folder) {
    Found found{.notice = Prefs::RecoveryNotice()};
    for (const std::string& key : Prefs::Keys()) {
        if (key == kNoticeKey) continue;
        found.records[key] = fmt::format("{}|{}", Prefs::GetString(key), Prefs::GetInt(key, -1));
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        if (name.find(".unreadable") != std::string::npos && !name.ends_with("-wal")) {
            found.keptFiles[name] = ReadFile(entry.path());
        }
    }
    return found;
}

std::string Describe(const Found& found) {
    std::string kept;
    for (const auto& [name, bytes] : found.keptFiles) kept += fmt::format(" {} ({} bytes)", name, bytes.size());
    return fmt::format("notice \"{}\", {} records, kept{}", found.notice, found.records.size(), kept);
}

class SetAsideKillTest : public testing::TestWithParam<Damage> {
protected:
    void SetUp() override {
        Play(damaged.Path(), 1);
        GetParam().apply(damaged.Path());
        fs::remove(fs::path(damaged.Path()) / "prefs.sqlite-wal");
        Lay(whole.Path());
        Open(whole.Path());
        expected = Look(whole.Path());
        keptAside = fs::path(Prefs::SetAsideFile()).filename();
        Prefs::Close();
        ASSERT_NE(expected.notice, "");
    }

    // The damaged save, as every launch of a case finds it.
    void Lay(const std::string& folder) const {
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        for (const auto& entry : fs::directory_iterator(damaged.Path())) {
            fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename());
        }
    }

    // The next launch finds what the uninterrupted one did, and once it is shown the notice is gone for good. Until
    // the first save, the launch that finishes the work sets the file aside as that one did, for the sign-in to see.
    void ExpectTheNextLaunchTells(const std::string& how, bool beforeTheFirstSave) {
        Open(folder.Path());
        const Found found = Look(folder.Path());
        EXPECT_TRUE(found == expected) << how << "\nfound    " << Describe(found) << "\nexpected "
                                       << Describe(expected);
        if (beforeTheFirstSave) EXPECT_EQ(fs::path(Prefs::SetAsideFile()).filename(), keptAside) << how;
        Prefs::RecoveryNoticeShown();
        Prefs::Close();
        Open(folder.Path());
        EXPECT_EQ(Prefs::RecoveryNotice(), "") << how;
        EXPECT_TRUE(Look(folder.Path()).records == expected.records) << how;
        Prefs::Close();
    }

    TempFolder damaged;
    TempFolder whole;
    TempFolder folder;
    Found expected;
    std::string keptAside;
};

// The full disk stops the launch's first save, and Close drops what it had not saved, as a kill there would.
TEST_P(SetAsideKillTest, AKillBeforeTheFirstSaveLeavesTheNextLaunchToTell) {
    Lay(folder.Path());
    Prefs::SimulateFullDisk(true);
    Open(folder.Path());
    Prefs::SimulateFullDisk(false);
    Prefs::Close();
    ExpectTheNextLaunchTells("killed before its first save", true);

    // Killed sooner still, when the file was set aside and nothing was yet in its place.
    Lay(folder.Path());
    Prefs::SimulateFullDisk(true);
    Open(folder.Path());
    Prefs::SimulateFullDisk(false);
    Prefs::Close();
    for (const char* part : {"", "-wal"}) fs::remove(folder.Path() + "/prefs.sqlite" + part);
    ExpectTheNextLaunchTells("killed before the new file was made", true);
}

// The launch is killed at a random moment of its opening, wherever that falls.
TEST_P(SetAsideKillTest, AKillAnywhereInTheLaunchLeavesTheNextToTell) {
    Lay(folder.Path());
    const auto start = std::chrono::steady_clock::now();
    Open(folder.Path());
    Prefs::Close();
    const auto opening =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    for (int kill = 0; kill < 20 && !HasFailure(); ++kill) {
        Lay(folder.Path());
        const pid_t launch = fork();
        if (launch == 0) {
            Prefs::Open(folder.Path());
            pause();
            _exit(0);
        }
        const int delay = Random::Range(0, static_cast<int>(opening.count()));
        usleep(static_cast<useconds_t>(delay));
        ::kill(launch, SIGKILL);
        waitpid(launch, nullptr, 0);
        ExpectTheNextLaunchTells(fmt::format("killed {} µs into an opening of {}", delay, opening.count()), false);
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, SetAsideKillTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                             std::string name = info.param.name;
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name;
                         });

}  // namespace
}  // namespace qv
