// A returning player who starts the game and finds nothing new: the boot writes only what the start itself changes.
// On a phone's flash every commit is four syncs that the player waits for.
#include <set>

#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "faults/played_save.h"
#include "platform/prefs_file.h"

namespace qv {
namespace {

using StillBootTest = test::GameTest;

// The save's values as the file holds them, and the count of its commits.
struct Stored {
    PrefsFile::Values values;
    int commits = 0;
};

Stored ReadStore(const std::string& folder) {
    Stored stored{.values = PrefsFile(folder + "/prefs.sqlite").ReadAll()};
    const auto generation = stored.values.extract("save_generation");
    if (generation) stored.commits = std::get<int>(generation.mapped());
    return stored;
}

std::set<std::string> ChangedKeys(const PrefsFile::Values& before, const PrefsFile::Values& after) {
    std::set<std::string> changed;
    for (const auto& [key, value] : after) {
        const auto found = before.find(key);
        if (found == before.end() || found->second != value) changed.insert(key);
    }
    for (const auto& [key, value] : before) {
        if (!after.contains(key)) changed.insert(key);
    }
    return changed;
}

// What a start changes: the boot journal's record of this attempt, the session's count, the profile, whose energy
// regeneration stamp moves to the start's moment while energy is full, and the return reminder, which the desktop's
// notifications forget between runs.
bool IsTheStartsOwn(const std::string& key) {
    return key == "analytics_boot_playable_v1" || key == "player_profile_v1" ||
           (key.starts_with("ret_account_v3_") && key.ends_with("_session_count")) ||
           (key.starts_with("push.schedule.v2.") && key.ends_with(".return_reminder"));
}

TEST_F(StillBootTest, WritesOnlyWhatTheStartChanges) {
    Launch([&] {
        PlayerProfile& player = BootPastTheTutorial();
        for (int stage = 1; stage <= 10; ++stage) player.ApplyVerifiedStageProgress(fmt::format("1-{}", stage), 3);
        GameServices::SavePlayer();
    });
    const auto start = [&] {
        Boot();
        test::FinishBoot(game);
        game.Wait(2);
    };
    // The first return makes what a week or a day makes once.
    Launch(start, Ending::Kill);
    const Stored before = ReadStore(DataPath());
    Launch(start, Ending::Kill);
    const Stored after = ReadStore(DataPath());

    for (const std::string& key : ChangedKeys(before.values, after.values)) {
        EXPECT_TRUE(IsTheStartsOwn(key)) << key;
    }
    // The journal's nineteen steps, each durable, the session's count, the boot's own marker set and cleared, the
    // daily refresh's save of the profile, and the return reminder's schedule dropped and made again.
    EXPECT_LE(after.commits - before.commits, 25);
}

}  // namespace
}  // namespace qv
