// A launch finds the save unreadable, sets it aside and begins a new game, and is killed before its first save. The
// next launch must still tell the player, once.
#include <filesystem>
#include <fstream>

#include "faults/played_save.h"
#include "platform/prefs.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotice = "Your save could not be read. It was set aside and a new game was started.";

using KilledRecoveryTest = test::GameTest;

TEST_F(KilledRecoveryTest, TheNextLaunchTellsWhatAKilledOneWouldHave) {
    Launch([&] {
        Boot();
        test::FinishBoot(game);
        test::JourneyLegs()[0].play(game);
    });
    for (const char* file : {"prefs.copy.sqlite", "prefs.copy.sqlite-wal", "prefs.sqlite-wal"}) {
        fs::remove(DataPath() + "/" + file);
    }
    std::ofstream(DataPath() + "/prefs.sqlite", std::ios::trunc) << std::string(9000, '?');

    // Its saves fail, and the kill loses what they held: as a kill just after the file was set aside.
    Launch(
        [&] {
            Prefs::SimulateFullDisk(true);
            Prefs::Open(DataPath());
        },
        Ending::Kill);

    Launch([&] {
        Boot();
        test::FinishBoot(game);
        game.Wait(2);
        EXPECT_TRUE(Sees(kNotice));
        Shot("killed_recovery_notice");
    });
    Launch([&] {
        Boot();
        test::FinishBoot(game);
        game.Wait(2);
        EXPECT_FALSE(Sees("Your save"));
    });
}

}  // namespace
}  // namespace qv
