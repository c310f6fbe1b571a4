// The files of a really played save are damaged on the disk, as a failing disk or a lost write would: bytes changed,
// pages wiped, the file cut short or gone, the profile's row lost; its second copy now and then too. Every launch must
// either read the save in full, restore it, or tell the player what was lost and keep the damaged file. None may lose
// progress silently.
#include <filesystem>
#include <fstream>
#include <random>

#include "backend/offline/local_mock_backend.h"
#include "base/clock.h"
#include "faults/played_save.h"
#include "faults/trial_size.h"
#include "platform/prefs.h"
#include "platform/prefs_file.h"
#include "support/temp_folder.h"
#include "support/test_log.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPage = 4096;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

using Chance = std::mt19937_64;

size_t Below(Chance& chance, size_t limit) {
    return limit == 0 ? 0 : std::uniform_int_distribution<size_t>(0, limit - 1)(chance);
}

void ChangeBytes(const fs::path& file, Chance& chance) {
    std::string bytes = ReadFile(file);
    if (bytes.empty()) return;
    for (size_t count = 1 + Below(chance, 4); count > 0; --count)
        bytes[Below(chance, bytes.size())] ^= static_cast<char>(1 + Below(chance, 255));
    WriteFile(file, bytes);
}

void WipePage(const fs::path& file, Chance& chance) {
    std::string bytes = ReadFile(file);
    if (bytes.size() < kPage) return;
    const size_t page = Below(chance, bytes.size() / kPage);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(page * kPage), kPage, Below(chance, 2) ? '\0' : '\xA5');
    WriteFile(file, bytes);
}

void CutShort(const fs::path& file, Chance& chance) {
    if (fs::exists(file)) fs::resize_file(file, Below(chance, fs::file_size(file)));
}

void Lose(const fs::path& file, Chance&) { fs::remove(file); }

// As if a write had been lost: the profile's row is gone, its second copy in the same file is not.
void LoseProfileRow(const fs::path& file, Chance&) {
    try {
        PrefsFile(file.string()).Commit({{LocalMockBackend::PROFILE_KEY, std::nullopt}});
    } catch (const PrefsFile::Error&) {
        // Damaged already: nothing to lose.
    }
}

struct Harm {
    const char* name;
    void (*apply)(const fs::path&, Chance&);
};
constexpr Harm kHarms[] = {{"bytes changed", ChangeBytes},
                           {"page wiped", WipePage},
                           {"cut short", CutShort},
                           {"lost", Lose},
                           {"profile row lost", LoseProfileRow}};

class DamagedFileTest : public test::GameTest {
protected:
    void SetUp() override {
        for (const test::Leg& leg : test::JourneyLegs()) {
            Launch([&] {
                Boot();
                test::FinishBoot(game);
                leg.play(game);
                EXPECT_FALSE(test::WasLogged("second copy")) << leg.name;
                EXPECT_FALSE(test::WasLogged("[Prefs]")) << leg.name;
            });
        }
        test::CopySave(DataPath(), _played.Path());
        _playedAt = Clock::UtcNow();
        Launch([&] {
            Boot();
            test::FinishBoot(game);
            std::ofstream(_notes.Path() + "/ledger") << test::Ledger();
        });
        _ledger = ReadFile(_notes.Path() + "/ledger");
        Restore();
    }

    void Restore() {
        test::CopySave(_played.Path(), DataPath());
        Clock::Advance(_playedAt - Clock::UtcNow());
    }

    // The save itself always; its second copy now and then as well.
    std::string Damage(Chance& chance) {
        const fs::path folder = DataPath();
        const Harm& harm = kHarms[Below(chance, std::size(kHarms))];
        harm.apply(folder / "prefs.sqlite", chance);
        std::string done = fmt::format("save {}", harm.name);
        if (Below(chance, 3) == 0) {
            const Harm& second = kHarms[Below(chance, std::size(kHarms))];
            second.apply(folder / "prefs.copy.sqlite", chance);
            done += fmt::format(", second copy {}", second.name);
        }
        return done;
    }

    bool NoFileHoldsTheProfile() const {
        return std::ranges::none_of(std::array{"/prefs.sqlite", "/prefs.copy.sqlite"}, [&](const char* name) {
            const std::string path = DataPath() + name;
            return fs::exists(path) && PrefsFile::Salvage(path).contains(LocalMockBackend::PROFILE_KEY);
        });
    }

    // One line for the parent: what the launch found.
    void Judge() {
        Boot();
        test::FinishBoot(game);
        game.Wait(2);
        const bool whole = test::Ledger() == _ledger;
        const bool told = Sees("restored") || Sees("recovered") || Sees("a new game was started");
        const bool kept = _nothingToKeep || !Prefs::SetAsideFile().empty() ||
                          std::ranges::any_of(Prefs::Keys(), [](const std::string& key) {
                              return key.find(".unreadable") != std::string::npos;
                          });
        const char* verdict = whole ? (told ? "restored" : "read") : told && kept ? "refused" : "silent";
        std::ofstream(_notes.Path() + "/verdict") << verdict;
        if (std::string_view(verdict) == "silent") {
            std::ofstream(_notes.Path() + "/found") << test::Ledger();
        }
    }

    test::TempFolder _played;
    test::TempFolder _notes;
    DateTime _playedAt;
    std::string _ledger;
    bool _nothingToKeep = false;
};

TEST_F(DamagedFileTest, NoDamageLosesProgressWithoutAWord) {
    Chance chance(static_cast<uint64_t>(test::TrialSetting("QV_SEED", 1)));
    const int trials = test::TrialSetting("QV_DAMAGED_FILES", 40);
    std::map<std::string, int> verdicts;
    for (int trial = 0; trial < trials; ++trial) {
        Restore();
        const std::string damage = Damage(chance);
        // When neither file holds the profile any more (both gone, or its row lost from the one and the other gone
        // too) there is nothing to keep, and a word to the player is all that is left.
        _nothingToKeep = NoFileHoldsTheProfile();
        fs::remove(_notes.Path() + "/verdict");
        Launch([&] { Judge(); });
        ASSERT_FALSE(HasFailure()) << "trial " << trial << ": " << damage;
        const std::string verdict = ReadFile(_notes.Path() + "/verdict");
        ++verdicts[verdict];
        EXPECT_NE(verdict, "silent") << "trial " << trial << ": " << damage << "\nplayed " << _ledger << "\nfound  "
                                     << ReadFile(_notes.Path() + "/found");
    }
    fmt::print("{} damaged saves:", trials);
    for (const auto& [verdict, count] : verdicts) fmt::print(" {} {}", count, verdict);
    fmt::print("\n");
}

}  // namespace
}  // namespace qv
